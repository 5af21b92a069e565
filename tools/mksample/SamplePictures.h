#pragma once
// The pictures of the sample installation, drawn here (no photos): the
// cover, the plant and its levels, the users' photo, the manual.
#include <QString>

namespace vt::sample {

// A map position on a level's picture, in percent of its width and height.
struct Lugar {
    const char* clave;
    double x, y;
};

// Writes every picture into `images` and the covers into `omx`; the
// message of the first that cannot be written, else empty.
QString WritePictures(const QString& images, const QString& omx);

// The short user's manual as PDF files named as the language file names
// them ("Manual_Veltrano_ES.pdf", "..._EN.pdf") in `folder`.
QString WriteManual(const QString& folder);

// Where the sample plant puts a characteristic's label on its product's
// picture.
Lugar LugarCaracteristica(const QString& caracteristica);

} // namespace vt::sample

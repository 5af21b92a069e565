#pragma once

#include "platform/draw/Target.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

// Code 39 barcodes of the picture summary window's values, drawn from the
// ISO/IEC 16388 table itself: a character the symbology lacks is skipped
// rather than refusing the whole text, and the modules are sized from the
// box's height with no quiet zone or text line of an encoder's own.
namespace vt::mainwin {

// The 43 data characters in table order; "*" (start and stop) is the 44th
// pattern and never a data character.
const QString& CaracteresCode39();

// The nine elements (bar, space, ..., bar) of a character, true where the
// element is wide; nothing for a character outside the table. "*" gives
// the start/stop pattern.
std::optional<std::array<bool, 9>> PatronCode39(QChar c);

// The symbol "*" + text + "*" as modules of width one (true = bar): each
// character is preceded by a narrow white gap, a wide element is two
// modules, and one white module follows the stop character. Characters
// outside the table (and "*" inside the text) add nothing.
QList<bool> ModulosCode39(const QString& texto);

// Module width in pixels for a box `altoPixeles` high: height / 40 rounded
// to the nearest whole number, halves to even, and at least 1.
int ModuloBarras(int altoPixeles);

// A barcode box of the picture summary window: a picture box of its own
// height whose width follows the symbol drawn in it. It keeps the picture
// it was drawn on and can record the primitives of each drawing.
class CajaBarras : public QWidget {
public:
    explicit CajaBarras(QWidget* parent = nullptr);
    ~CajaBarras() override;

    // The picture of the last drawing (null before the first one).
    draw::ImageTarget* destino() const { return destino_.get(); }
    // Later drawings record what they draw.
    void setRecording(bool on) { grabando_ = on; }

    // Makes a fresh white picture of the given width at the box's height.
    draw::ImageTarget& nuevoDestino(int anchoPixeles);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<draw::ImageTarget> destino_;
    bool grabando_ = false;
};

// Draws `texto` as a Code 39 barcode into `caja`: upper case, bars from
// the top down to 1.5 text heights above the bottom, the text spaced out
// and centred a quarter text height under the bars. The box's width ends
// with the white module after the stop character. An empty text only
// clears the box.
void DibujaCodigoBarras(const QString& texto, CajaBarras& caja);

} // namespace vt::mainwin

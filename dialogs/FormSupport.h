#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

#include "core/formats/Caracteristicas.h"

class QLineEdit;

// Small helpers the shared dialogs use to stand where the original's forms
// stood: twips, fonts by name and size, captions from the language table.
namespace vt::forms {

// The text of item `item` of section `section` in the current language;
// the form's design text while the table has none.
QString Caption(int item, int section, const QString& design = QString());

int Px(double twips);
double Twips(int pixels);

// A child control of `padre` named and placed in pixels, as a form's
// designer left it.
template <typename W>
W* Crea(QWidget* padre, int x, int y, int w, int h, const QString& nombre)
{
    W* c = new W(padre);
    c->setObjectName(nombre);
    c->setGeometry(x, y, w, h);
    return c;
}

// Places the widget's client area at the rectangle given in twips.
void PlaceTwips(QWidget* w, double left, double top, double width, double height);
// Moves a window `left` and `top` twips from its parent window's top-left
// corner (where the original placed it on the main window); a window
// without a parent stays where it is.
void PlaceOverParent(QWidget* w, double left, double top);

QFont FontOf(const QString& family, double points, bool bold = false);

// The original's colour numbers: red + green x 256 + blue x 65536.
QColor ColorFromRgb(qint32 rgb);
qint32 RgbFromColor(const QColor& c);
qint32 Rgb(int red, int green, int blue);

// The screen's size in twips (a desktop of 1024 x 768 pixels without one).
QRect ScreenTwips();

void Beep();

// Qt's own texts (standard buttons, colour, page and file dialogs) in the
// program's language 1 to 7; a language without Qt's translation keeps
// English. Replaces what an earlier call installed. False when none loaded.
bool InstalaTraduccionQt(int idioma);

// The locale name of a language number of the program ("es", "en", ...).
QString NombreLocaleIdioma(int idioma);

} // namespace vt::forms

namespace vt {

// The typing help of a filter box: run on every change of its text. An
// operator just typed gets its operand template with the value selected;
// an unknown column is said in a message box.
void AyudaFiltro(QLineEdit* box, const ArregloCaracteristicas& caracteristicas);

} // namespace vt

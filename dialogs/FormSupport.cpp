/*
 * Turns stored layout values, colours and language numbers into what Qt widgets expect, and back.
 * Sizes pass through Px and Twips, which share one twips-per-pixel factor, and colours through a
 * packed integer with red in the lowest byte. The Qt translator is the one piece of state kept
 * between calls; the filter help at the end edits the box it is given.
 */
#include "dialogs/FormSupport.h"

#include "core/selection/Filtros.h"
#include "core/Globales.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Screen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QSignalBlocker>
#include <QTranslator>
#include <QWidget>

namespace vt::forms {

QString Caption(int item, int section, const QString& design)
{
    const QString t = LangText(item, section);
    return t.isEmpty() ? design : t;
}

int Px(double twips)
{
    return vt::vb::CLng(twips / vt::vb::TwipsPerPixel);
}

double Twips(int pixels)
{
    return static_cast<double>(pixels) * vt::vb::TwipsPerPixel;
}

void PlaceTwips(QWidget* w, double left, double top, double width, double height)
{
    w->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

void PlaceOverParent(QWidget* w, double left, double top)
{
    if (const QWidget* p = w->parentWidget()) {
        const QPoint o = p->geometry().topLeft();
        w->move(o.x() + Px(left), o.y() + Px(top));
    }
}

QFont FontOf(const QString& family, double points, bool bold)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QColor ColorFromRgb(qint32 rgb)
{
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

qint32 RgbFromColor(const QColor& c)
{
    return Rgb(c.red(), c.green(), c.blue());
}

qint32 Rgb(int red, int green, int blue)
{
    // Each channel is masked to eight bits, so 256 wraps to 0 instead of spilling into the next
    // channel. Red 255, green 128, blue 0 gives 255 + 128 x 256 = 33023.
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}

QRect ScreenTwips()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    const QSize px = s ? s->geometry().size() : QSize(1024, 768);
    return QRect(0, 0, px.width() * vt::vb::TwipsPerPixel, px.height() * vt::vb::TwipsPerPixel);
}

void Beep()
{
    QApplication::beep();
}

QString NombreLocaleIdioma(int idioma)
{
    static const char* const nombres[] = {"es", "en", "pt_BR", "zh_CN", "ja", "fr", "de"};
    // The range is tested before the array is indexed; a number outside 1 to 7 gives Spanish.
    return idioma >= 1 && idioma <= 7 ? QLatin1String(nombres[idioma - 1]) : QStringLiteral("es");
}

bool InstalaTraduccionQt(int idioma)
{
    static QTranslator* actual = nullptr;
    // The earlier translator goes first, whatever comes next, so switching to English or failing
    // to load leaves Qt's built-in English texts and not the previous language.
    if (actual) {
        QCoreApplication::removeTranslator(actual);
        delete actual;
        actual = nullptr;
    }
    if (idioma == 2)
        return true;  // Qt speaks English of itself
    auto* t = new QTranslator;
    if (!t->load(QLocale(NombreLocaleIdioma(idioma)), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    actual = t;
    return true;
}

} // namespace vt::forms

namespace vt {

void AyudaFiltro(QLineEdit* box, const ArregloCaracteristicas& caracteristicas)
{
    const AyudaFiltroT r = AyudaFiltroTexto(box->text(), caracteristicas);
    if (!r.mensaje.isEmpty()) {
        ui::MsgBox(r.mensaje, ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    if (!r.cambia)
        return;
    // Without the block, setText would signal a text change and run this help again on its own
    // result.
    const QSignalBlocker block(box);
    // setText cuts text at the maximum length, so the limit is raised first when the template is
    // longer. The selection comes last because setText clears it.
    box->setMaxLength(qMax(box->maxLength(), int(r.texto.size())));
    box->setText(r.texto);
    box->setSelection(r.selInicio, r.selLargo);
}

} // namespace vt

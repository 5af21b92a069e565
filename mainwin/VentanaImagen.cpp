/*
 * Paints the product picture under a chart heading and gives the windows built on it the measures,
 * fonts and colours for controls that stand on the picture. Form_Load reads the picture into G2,
 * and DibujaImagen draws the heading and then has AjustaPicture paint G2 and record the rectangle
 * in RectImagen. Positions are kept in page units, which Pixeles and Unidades convert to and from
 * the pixels of G1. A drawing therefore has to come before controls are placed from RectImagen.
 */
#include "mainwin/VentanaImagen.h"

#include "charts/Dibujo.h"
#include "charts/Encabezado.h"
#include "core/Globales.h"
#include "core/selection/ListasSeleccion.h"
#include "core/config/ParamGrafica.h"
#include "core/config/RutaConf.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/config/Colores.h"
#include "core/config/ParamImpresion.h"
#include "core/security/Seguridad.h"
#include "platform/vb/Format.h"
#include "mainwin/VisualCalculo.h"
#include "platform/files/Files.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

namespace vt {

namespace {

constexpr double kPuntosMinimos = 7;

// The low byte is red and the third byte blue, so 0x0000FF gives pure red and 0xFF0000 pure blue.
// This is the reverse of Qt's own packed colours, hence the unpacking by hand.
QColor ColorVb(qint32 c)
{
    return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

QImage LeeImagen(const QString& carpeta, const QString& nombre)
{
    // A blank name would leave the folder itself as the path, so it counts as no picture and
    // CargaG2 goes on to the blank one.
    if (vb::Trim(nombre).isEmpty())
        return QImage();
    return QImage(files::resolve(files::joinPath(carpeta, vb::Trim(nombre))));
}

} // namespace

bool EtapaControl(const RegCaracteristica& car)
{
    return vb::UCase(vb::Trim(car.Etapa)) == QLatin1String("C");
}

VentanaImagen::VentanaImagen(const QString& nombre, QWidget* parent) : ChartWindow(nombre, parent)
{
}

void VentanaImagen::Form_Load()
{
    ChartWindow::Form_Load();
    // The heading names the open sheet's format as the charts do.
    CargaContextoVentana(Contexto, QString());
    CargaG2();
}

void VentanaImagen::CargaG2()
{
    const QString carpeta = Globales().RutaImagenes;
    G2 = LeeImagen(carpeta, Principal().MapaProducto);
    // A picture that is missing or cannot be decoded shows the blank one,
    // as the plant map does.
    if (G2.isNull())
        G2 = LeeImagen(carpeta, QStringLiteral("Blank.jpg"));
}

void VentanaImagen::AjustaPicture(double y0)
{
    draw::Target& t = Destino();
    // Page units divided by units per pixel give the target's size in pixels: 640 units at 0.5 per
    // pixel are 1280 pixels. Screen and paper thus share the same fitting.
    const double W = AnchoPagina / t.unitsPerPixelX();
    const double H = AltoPagina / t.unitsPerPixelY();
    // Recorded even when G2 is null and nothing is painted, because the controls are placed from
    // this rectangle.
    RectImagen = mainwin::RectanguloImagen(W, H, AnchoPagina, AltoPagina, G2.width(), G2.height(), y0);
    if (!G2.isNull())
        t.PaintPicture(G2, RectImagen.left(), RectImagen.top(), RectImagen.width(), RectImagen.height());
}

void VentanaImagen::EncabezadoImagen(int i, const QString& titulo, bool sinFechas)
{
    const EstadoGlobal& g = Globales();
    const ParamGraficaT& pg = Parametros().ParamGrafica;
    // Pulls the language into 1 to 7 before it indexes the text arrays: 0 reads as 1, 9 as 7.
    const std::size_t idioma = std::size_t(std::clamp<int>(pg.NIdi, 1, 7));
    ContextoEncabezado c;
    c.titulo = titulo;
    CurrentSelectionHeading(c, int(idioma));
    c.claveFormato = g.FormatoActual;
    c.formato = Contexto.TextosFormatoVentana[idioma];
    // With i at 0 or past the array the characteristic's fields keep their defaults, and the
    // heading is drawn without them.
    if (i >= 1 && i < g.Caracteristicas.size()) {
        const RegCaracteristica& car = g.Caracteristicas[i];
        c.columna = vb::Trim(car.ClaveCar);
        c.caracteristica = car.Descripciones[idioma];
        c.tipoAnalisis = vb::Trim(car.TipoAnalisis);
        // The nominal is the one in force at this moment, not at the date of a sheet row.
        c.nominal = LMedEspEnFecha(g.HistEspecificaciones, i, vb::Now());
        c.formatoNumero = FormatoValorDe(car.Decimales);
        c.unidad = car.Unidad;
    }
    const EstadoSeleccion& s = Seleccion();
    c.primeraFila = s.RenglonIni;
    c.ultimaFila = s.RenglonFin;
    c.inicio = vb::FromDate(pg.FechaDesde);
    c.fin = vb::FromDate(pg.FechaHasta);
    c.sinFechas = sinFechas;
    c.filtro = Filtro;
    EncabezadoGrafica(RutaConfLee(QStringLiteral("VLTRHEAD.RTF")), CamposEncabezado(c));
    // The template's fonts stay on the target: the window's own comes back.
    if (Graficas().Imprimiendo)
        AplicaFuenteImpresora(*this, Destino());
    else
        AplicaFuenteGrafica(*this, Destino());
}

void VentanaImagen::DibujaImagen(int i, int seccion, bool sinFechas)
{
    const EstadoGlobal& g = Globales();
    const bool imprimiendo = Graficas().Imprimiendo;
    if (imprimiendo && Parametros().ParamImpresion.ColorByN)
        ColorLee(0);
    // The picture starts 77 of 480 units down to clear the heading. A monitor user's screen has no
    // heading, so there it starts at 2; on paper that user gets the heading too.
    double y0 = 77;
    if (g.DerechosUsuario.tiene(Derecho::Monitor) && !imprimiendo)
        y0 = 2;
    else
        EncabezadoImagen(i, g.TablaIdioma.text(Parametros().ParamGrafica.NIdi, 0, seccion), sinFechas);
    AjustaPicture(y0);
}

QString VentanaImagen::NominalTip(int i)
{
    const EstadoGlobal& g = Globales();
    if (i < 1 || i >= g.Caracteristicas.size())
        return QString();
    const RegCaracteristica& c = g.Caracteristicas[i];
    if (vb::Trim(c.TipoAnalisis) == u"L")
        return QString();
    return vb::Format(LMedEspEnFecha(g.HistEspecificaciones, i, vb::Now()), FormatoValorDe(c.Decimales))
           + QLatin1Char(' ') + c.Unidad + QLatin1Char(' ');
}

QFont VentanaImagen::FuenteControles() const
{
    // At 15 twips per pixel a smaller side of 360 pixels gives 5400 and so FuentePtos unchanged;
    // 720 pixels double it. With 10 points, a side of 180 pixels would give 5, which is raised to
    // 7.
    const double lado = std::min(G1->width(), G1->height()) * 15.0;
    QFont f(FuenteFont);
    f.setBold(FuenteNegr);
    f.setItalic(FuenteItal);
    // Never below a size that can be read on a small window.
    f.setPointSizeF(std::max(kPuntosMinimos, lado / 5400 * FuentePtos));
    return f;
}

QPoint VentanaImagen::Pixeles(const QPointF& u) const
{
    // Scales each axis by itself and rounds to the nearest pixel: with G1 1280 wide and a page of
    // 640, x = 100 becomes 200.
    return QPoint(int(std::lround(u.x() * G1->width() / AnchoPagina)),
                  int(std::lround(u.y() * G1->height() / AltoPagina)));
}

QPointF VentanaImagen::Unidades(const QPoint& p) const
{
    // The lower bound of 1 avoids a division by zero while G1 has no size. Fractions are kept
    // here, unlike in Pixeles.
    return QPointF(p.x() * AnchoPagina / std::max(1, G1->width()), p.y() * AltoPagina / std::max(1, G1->height()));
}

int VentanaImagen::AnchoPorCodigo(int codigo) const
{
    // On a G1 1000 pixels wide, codes 1, 2 and 3 give 120, 187 and 400. The -1 for other codes
    // tells the caller to keep the width the control has.
    double factor = 0;
    switch (codigo) {
    case 1: factor = 1; break;
    case 2: factor = 14.0 / 9; break;
    case 3: factor = 30.0 / 9; break;
    default: return -1;
    }
    return int(std::lround(0.12 * factor * G1->width()));
}

QPair<QColor, QColor> VentanaImagen::ColoresEstado(const std::array<qint32, 16>& codigo, int s, bool etapaC,
                                                   bool vacio)
{
    // Both results index the 16 colours unchecked, so they have to lie within 0 to 15.
    const auto [texto, fondo] = mainwin::EntradasColorVisual(s, etapaC, vacio);
    return {ColorVb(codigo[std::size_t(texto)]), ColorVb(codigo[std::size_t(fondo)])};
}

void VentanaImagen::Colorea(QWidget* w, const QPair<QColor, QColor>& colores)
{
    QPalette p = w->palette();
    // Labels, edit fields and buttons take their colours from different palette roles; setting all
    // three of each kind lets one method serve them.
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(r, colores.first);
    for (QPalette::ColorRole r : {QPalette::Window, QPalette::Base, QPalette::Button})
        p.setColor(r, colores.second);
    w->setPalette(p);
    w->setAutoFillBackground(true);
    // An editable combo box shows its text in a child line edit, which is given the palette
    // directly as well.
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit())
        c->lineEdit()->setPalette(p);
}

} // namespace vt

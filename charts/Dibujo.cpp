#include "charts/Dibujo.h"

#include "core/stats/Estadistica.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Convert.h"
#include "platform/vb/VbError.h"

#include <algorithm>
#include <cmath>

// The resources of a static library are registered by hand.
static void InitChartResources()
{
    Q_INIT_RESOURCE(Charts);
}

namespace vt {

EstadoGraficas& Graficas()
{
    static EstadoGraficas estado;
    return estado;
}

draw::Target& Destino()
{
    draw::Target* t = Graficas().DestinoGrafico;
    if (!t)
        vb::Raise(vb::err::ObjectNotSet);
    return *t;
}

qint32 ColorGrafica(int i)
{
    return Parametros().ColoresGrafica.at(static_cast<size_t>(i));
}

const QImage& PinturaBlend()
{
    QImage& blend = Graficas().Blend;
    if (blend.isNull()) {
        InitChartResources();
        blend.load(QStringLiteral(":/charts/Blend.ppm"));
    }
    return blend;
}

void PreparePicture(draw::Target& target)
{
    target.setScale(0, 0, AnchoPagina, AltoPagina);
    target.Cls();
}

void ApplyPrinterScale(draw::Target& paper)
{
    const Impresora& p = Parametros().Printer;
    paper.setScale(p.ScaleLeft, p.ScaleTop, p.ScaleWidth, p.ScaleHeight);
    paper.DrawWidth = p.DrawWidth;
}

namespace {

bool EnPapel()
{
    return Destino().isPaper();
}

bool RellenaEnPapel()
{
    return Parametros().ParamImpresion.ColorBG != 0;
}

inline int Componente(double v)
{
    return std::clamp(static_cast<int>(RedondeaPar(v)), 0, 255);
}

} // namespace

void DibujaCaja(double x1, double y1, double x2, double y2, qint32 color, bool contorno)
{
    draw::Target& t = Destino();
    if (!EnPapel() || RellenaEnPapel()) {
        if (y1 == y2) {
            t.Line(x1, y1, x2, y1, color);
        } else {
            double a = y1;
            double b = y2;
            if (a > b)
                std::swap(a, b);
            const double s = Parametros().SombraColor;
            if (s == 0) {
                t.FilledBox(x1, a, x2, b, color);
            } else {
                // The lines 0.1 unit apart of the shading, one fill per row.
                // Each line's colour: the full colour at the top (darkening) or the
                // bottom (lightening), factors worked out once for all rows.
                const double r = color & 0xFF;
                const double g = (color >> 8) & 0xFF;
                const double bl = (color >> 16) & 0xFF;
                const double paso = std::abs(s) / 100 / (b - a);
                if (s < 0) {
                    t.ShadedBox(std::min(x1, x2), a, std::max(x1, x2), b, 0.1, [=](double y) {
                        const double f = 1 + s / 100 + (b - y) * paso;
                        return draw::Rgb(Componente(r * f), Componente(g * f), Componente(bl * f));
                    });
                } else {
                    t.ShadedBox(std::min(x1, x2), a, std::max(x1, x2), b, 0.1, [=](double y) {
                        const double f = 1 - s / 100 + (y - a) * paso;
                        return draw::Rgb(Componente(255 - (255 - r) * f), Componente(255 - (255 - g) * f),
                                         Componente(255 - (255 - bl) * f));
                    });
                }
            }
        }
    }
    if (contorno)
        t.Box(x1, y1, x2, y2, 0);
}

void DibujaMarco(int izq, int arr, int der, int aba, int divX, int divY)
{
    draw::Target& t = Destino();
    DibujaCaja(izq - 3, arr - 2, der + 3, aba + 2, ColorGrafica(8), false);
    const qint32 c7 = ColorGrafica(7);
    t.Box(izq - 3, arr - 2, der + 3, aba + 2, c7);
    if (divY > 0) {
        for (int i = 0; i <= divY; ++i) {
            const double y = arr + 4 + (static_cast<double>(i) / divY) * (aba - arr - 8);
            t.Line(izq - 3, y, izq + 1, y, c7);
            t.Line(der - 1, y, der + 3, y, c7);
        }
    }
    if (divX > 0) {
        for (int i = 0; i <= divX; ++i) {
            const double x = izq + 4 + (static_cast<double>(i) / divX) * (der - izq - 8);
            t.Line(x, arr - 2, x, arr + 2, c7);
            t.Line(x, aba - 2, x, aba + 2, c7);
        }
    }
}

void DibujaMalla(int izq, int arr, int der, int aba, int divX, int divY)
{
    draw::Target& t = Destino();
    const qint32 c7 = ColorGrafica(7);
    if (divY > 0) {
        for (int i = 0; i <= divY; ++i) {
            const double y = arr + 4 + (static_cast<double>(i) / divY) * (aba - arr - 8);
            t.Line(izq + 1, y, der, y, c7);
        }
    }
    if (divX > 0) {
        for (int i = 0; i <= divX; ++i) {
            const double x = izq + 4 + (static_cast<double>(i) / divX) * (der - izq - 8);
            t.Line(x, arr + 2, x, aba - 1, c7);
        }
    }
}

void RellenaBanda(double x1, double y1, double x2, double y2, double x3, double y3, qint32 color)
{
    draw::Target& t = Destino();
    if (EnPapel() && !RellenaEnPapel())
        return;
    // The outline differs from the fill by one step of red, so that the
    // fill is bounded by the band's own edge and by nothing else drawn.
    const int rojo = color & 0xFF;
    const qint32 borde = (color & ~0xFF) | (rojo != 0 ? rojo - 1 : rojo + 1);
    const QPointF c1(x1, y1);
    const QPointF c2(x2, y2);
    const QPointF c3(x3, y3);
    const QPointF c4(x3 - (x2 - x1), y3 - (y2 - y1));
    t.FillStyle = draw::fill::Solid;
    t.FillColor = color;
    t.FillPolygon({c1, c2, c3, c4}, color);
    t.Line(c1.x(), c1.y(), c2.x(), c2.y(), borde);
    t.LineTo(c3.x(), c3.y(), borde);
    t.LineTo(c4.x(), c4.y(), borde);
    t.LineTo(c1.x(), c1.y(), borde);
}

void DibujaCirculo(double x, double y, double radio, qint32 color)
{
    draw::Target& t = Destino();
    if (EnPapel()) {
        t.Circle(x, y, radio * 0.28, color);
        return;
    }
    const double px = RedondeaPar(x * t.pixelWidth() / t.scaleWidth());
    const double py = RedondeaPar(y * t.pixelHeight() / t.scaleHeight());
    const double cx = t.CurrentX;
    const double cy = t.CurrentY;
    t.setPixelScale();
    t.Circle(px, py, radio, color);
    t.setUserScale();
    t.CurrentX = cx;
    t.CurrentY = cy;
}

namespace {

void Imprime(double x, int y, const QString& texto)
{
    draw::Target& t = Destino();
    t.CurrentX = x;
    t.CurrentY = y;
    if (!texto.isNull())
        t.Print(texto);
}

} // namespace

void ImprimeIzq(int x, int y, const QString& texto)
{
    Imprime(x, y, texto);
}

void ImprimeDer(int x, int y, const QString& texto)
{
    if (texto.isNull()) {
        Imprime(x, y, texto);
        return;
    }
    Imprime(x - Destino().TextWidth(texto), y, texto);
}

void ImprimeCentro(int x, int y, const QString& texto)
{
    if (texto.isNull()) {
        Imprime(x, y, texto);
        return;
    }
    Imprime(x - Destino().TextWidth(texto) / 2, y, texto);
}

void ImprimeIzqHasta(int x, int y, const QString& texto, double hasta)
{
    draw::Target& t = Destino();
    const double sitio = hasta - x;
    double ancho = texto.isEmpty() ? 0 : t.TextWidth(texto);
    if (ancho <= sitio || sitio <= 0) {
        ImprimeIzq(x, y, texto);
        return;
    }
    const double tamano = t.fontSize();
    // Widths do not scale exactly with the size (hinting): shrink until it fits.
    double nuevo = tamano * sitio / ancho;
    for (int k = 0; k < 20 && nuevo > 1; ++k) {
        t.setFontSize(nuevo);
        ancho = t.TextWidth(texto);
        if (ancho <= sitio)
            break;
        nuevo *= 0.95;
    }
    ImprimeIzq(x, y, texto);
    t.setFontSize(tamano);
}

void ImprimeEtiquetaValor(int xEtiqueta, int xValor, int y, const QString& etiqueta, const QString& valor)
{
    draw::Target& t = Destino();
    const double inicioValor = valor.isEmpty() ? xValor : xValor - t.TextWidth(valor) - t.TextWidth(QStringLiteral(" "));
    if (!etiqueta.isEmpty())
        ImprimeIzqHasta(xEtiqueta, y, etiqueta, inicioValor);
    if (!valor.isEmpty())
        ImprimeDer(xValor, y, valor);
}

namespace {

double LuminanciaRelativa(qint32 color)
{
    const auto canal = [](int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * canal(color & 0xFF) + 0.7152 * canal((color >> 8) & 0xFF) + 0.0722 * canal((color >> 16) & 0xFF);
}

} // namespace

double ContrasteColores(qint32 a, qint32 b)
{
    const double la = LuminanciaRelativa(a), lb = LuminanciaRelativa(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

qint32 OscureceParaPapel(qint32 color, double minimo)
{
    constexpr qint32 blanco = 0xFFFFFF;
    color &= 0xFFFFFF;
    if (ContrasteColores(color, blanco) >= minimo)
        return color;
    const auto escala = [color](double f) {
        const auto c = [f](int v) { return static_cast<int>(std::floor(v * f)); };
        return c(color & 0xFF) | (c((color >> 8) & 0xFF) << 8) | (c((color >> 16) & 0xFF) << 16);
    };
    // The largest share of each component that reaches the contrast
    // (black, the share 0, reaches 21).
    double bajo = 0, alto = 1;
    for (int k = 0; k < 20; ++k) {
        const double medio = (bajo + alto) / 2;
        if (ContrasteColores(escala(medio), blanco) >= minimo)
            bajo = medio;
        else
            alto = medio;
    }
    return escala(bajo);
}

qint32 TintaPapel(qint32 color, bool texto)
{
    return OscureceParaPapel(color, texto ? 4.5 : 3.0);
}

void FijaEstiloLinea(int estilo)
{
    draw::Target& t = Destino();
    if (EnPapel()) {
        const ParamImpresionT& pi = Parametros().ParamImpresion;
        const int slot = std::clamp<int>(pi.Posicion, 1, static_cast<int>(pi.Lineas.size()));
        t.DrawWidth = estilo == 0 ? std::max<int>(1, pi.Lineas.at(static_cast<size_t>(slot - 1))) : 1;
    }
    t.DrawStyle = estilo;
}

void MezclaTranslucida(draw::Target& destino, int izq, int arr, int ancho, int alto,
                       const QImage& fuente, int alfa)
{
    destino.Blend(fuente, QRect(izq, arr, ancho, alto), alfa);
}

void AplicaFuenteGrafica(const FuenteReporte& fuente, draw::Target& picture)
{
    picture.setFontName(fuente.FuenteFont);
    picture.setFontSize(fuente.FuentePtos
                        * std::min(picture.widthTwips() / 9195, picture.heightTwips() / 6150));
    picture.setFontBold(fuente.FuenteNegr);
    picture.setFontItalic(fuente.FuenteItal);
}

void AplicaFuenteImpresora(const FuenteReporte& fuente, draw::Target& printer)
{
    printer.setFontName(QStringLiteral("Courier New"));
    printer.setFontSize(40);
    printer.setFontName(fuente.FuenteFont);
    const double kx = (printer.widthTwips() / 9195) * DivSegura(640, printer.scaleWidth());
    const double ky = (printer.heightTwips() / 6150) * DivSegura(480, printer.scaleHeight());
    printer.setFontSize(fuente.FuentePtos * std::min(kx, ky));
    printer.setFontBold(fuente.FuenteNegr);
    printer.setFontItalic(fuente.FuenteItal);
}

QList<QPair<QString, QString>> TooltipsGrafica(const QStringList& botones)
{
    static const QList<QPair<QString, int>> items = {
        {QStringLiteral("bSele"), 25}, {QStringLiteral("bConf"), 5},   {QStringLiteral("BColor"), 6},
        {QStringLiteral("BFuen"), 7},  {QStringLiteral("bCode"), 30},  {QStringLiteral("BImpr"), -1},
        {QStringLiteral("BClip"), 9},  {QStringLiteral("bFijar"), 17}, {QStringLiteral("bFiltrar"), 20},
        {QStringLiteral("bML"), 21},
    };
    QList<QPair<QString, QString>> out;
    for (const auto& [boton, item] : items) {
        if (!botones.contains(boton))
            continue;
        const QString texto = item < 0 ? ActualbImpr() : LangText(item, 2);
        out.append({boton, QLatin1Char(' ') + texto + QLatin1Char(' ')});
    }
    return out;
}

QString ActualbImpr()
{
    const ParamImpresionT& pi = Parametros().ParamImpresion;
    QString texto = LangText(8, 2);
    if (pi.NGraficas != 1) {
        // The next chart starts a sheet when the last one filled the page;
        // otherwise the slot is written as Str writes it, after a blank.
        const QString posicion = pi.Posicion == pi.NGraficas ? QStringLiteral("1")
                                                              : QLatin1Char(' ') + vb::CStr(pi.Posicion + 1.0);
        texto += posicion + QLatin1Char('/') + vb::CStr(static_cast<double>(pi.NGraficas));
    }
    return texto + QLatin1Char(' ') + Parametros().Printer.Nombre;
}

void AjustaPxGr(qint32 n)
{
    qint32& px = Parametros().ParamGrafica.PxGr;
    px = PxGrAjustado(px, n);
}

qint32 PxGrAjustado(qint32 px, qint32 n)
{
    if (px < 1)
        px = -n;
    else if (px < n)
        px = n;
    if (px == 1)
        px = 2;
    else if (px == -1)
        px = -2;
    return px;
}

} // namespace vt

#pragma once

#include "platform/draw/Target.h"
#include "reports/FuenteReporte.h"

#include <QImage>

#include <cmath>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The charts' drawing target and primitives. Every chart draws on one
// logical page of 640 x 480 units (origin top left, y down) on the current
// target, DestinoGrafico: a window's picture (an image) or a slot of the
// printer page, whose scale maps the same page onto the slot. Colours are
// indices into Parametros().ColoresGrafica, whose meaning is fixed:
//   0 page background, 1 heading box, 2 bands beyond the tolerance
//   limits, 3 plot area, 4 control band, 5 statistics boxes, 6 rule
//   pictograms, 7 grid, frame and ticks, 8 frame background, 9 heading
//   text, 10 statistics text, 11 markers and bars, 12 series and curves,
//   13 zone lines, 14 centre line and limits, 15 axis labels, 16 point
//   labels and range lines, 19 dividing lines of multi-panel grids.
namespace vt {

constexpr double AnchoPagina = 640;
constexpr double AltoPagina = 480;

// The program-wide state of the chart drawing.
struct EstadoGraficas {
    draw::Target* DestinoGrafico = nullptr;
    bool Imprimiendo = false;
    // The source of the translucent bars (the main window's Blend picture).
    QImage Blend;
    // A line of more points than device columns is drawn as each column's
    // envelope; off, every point is joined (the reference for that form).
    bool seriesEnvelope = true;

    void reset() { *this = EstadoGraficas(); }
};

EstadoGraficas& Graficas();

// The current target; raises "Object variable not set" (91) when none.
draw::Target& Destino();
// The colour of index i of ColoresGrafica.
qint32 ColorGrafica(int i);
// The Blend picture (loaded from the resources on first use).
const QImage& PinturaBlend();

// Points the target at a new screen drawing: the 640 x 480 page, cleared.
void PreparePicture(draw::Target& target);
// The printer's slot scale of Parametros().Printer (set by InitImpre).
void ApplyPrinterScale(draw::Target& paper);


// Filled rectangle shaded by SombraColor (-100 darkens towards the bottom,
// 100 lightens towards the top, 0 flat); with `contorno` a black outline.
// On paper the fill is drawn only in colour mode ColorBG; the outline on
// every target. Equal tops draw one line; corners may come in any order.
void DibujaCaja(double x1, double y1, double x2, double y2, qint32 color, bool contorno);
// Plot frame: background 8, outline 7 and ticks 7 (4 units inset).
void DibujaMarco(int izq, int arr, int der, int aba, int divX, int divY);
// Grid lines in colour 7, on the ticks of DibujaMarco.
void DibujaMalla(int izq, int arr, int der, int aba, int divX, int divY);
// Filled parallelogram through three corners (the fourth is implied); on
// paper only in colour mode ColorBG.
void RellenaBanda(double x1, double y1, double x2, double y2, double x3, double y3, qint32 color);
// A round marker of `radio` device pixels on screen (0.28 x radio units on
// paper), filled when the caller set a solid fill style.
void DibujaCirculo(double x, double y, double radio, qint32 color);
// Text starting at, ending at or centred on x, top at y, in ForeColor. A
// null text only sets the position to (x, y).
void ImprimeIzq(int x, int y, const QString& texto);
void ImprimeDer(int x, int y, const QString& texto);
void ImprimeCentro(int x, int y, const QString& texto);
// Text starting at x, top at y, that ends by x = `hasta`: a text wider than
// the room is written in a font small enough to fit (the font comes back
// afterwards).
void ImprimeIzqHasta(int x, int y, const QString& texto, double hasta);
// A label starting at `xEtiqueta` and its value ending at `xValor` on the
// line y: a label that would run into the value (or, without one, past
// `xValor`) is written smaller, to end a blank before it.
void ImprimeEtiquetaValor(int xEtiqueta, int xValor, int y, const QString& etiqueta, const QString& valor);

// The contrast of two colours as the web accessibility guidelines measure
// it, (L1 + 0.05) / (L2 + 0.05) of their relative luminances: 1 (the same
// luminance) to 21 (black on white).
double ContrasteColores(qint32 a, qint32 b);
// `color` darkened in its own hue just enough to stand `minimo` against
// white paper; itself when it does already.
qint32 OscureceParaPapel(qint32 color, double minimo);
// The ink of a chart printed without its boxes' fills: texts reach 4.5
// against the white page (the guidelines' ratio for text), lines and
// marks 3 (theirs for graphics).
qint32 TintaPapel(qint32 color, bool texto);
// The draw style of later lines; on paper also the width (the slot's
// "Lineas" for solid lines, 1 for the others).
void FijaEstiloLinea(int estilo);
// The whole source stretched over the device rectangle at constant alpha.
void MezclaTranslucida(draw::Target& destino, int izq, int arr, int ancho, int alto,
                       const QImage& fuente, int alfa);
// The window's chart font on a picture, scaled to its size (nominal at
// 9195 x 6150 twips).
void AplicaFuenteGrafica(const FuenteReporte& fuente, draw::Target& picture);
// The window's chart font on the printer, scaled to the slot.
void AplicaFuenteImpresora(const FuenteReporte& fuente, draw::Target& printer);
// The tooltips of a chart window's toolbar buttons, for the buttons named
// in `botones` that have one: (button name, text with a blank each side).
QList<QPair<QString, QString>> TooltipsGrafica(const QStringList& botones);
// The print button's tooltip: the print text, the next slot of the page
// when a page holds several charts, a blank and the printer's name.
QString ActualbImpr();
// Adapts ParamGrafica.PxGr to a chart's point count.
void AjustaPxGr(qint32 n);
// The same rule on a given PxGr: 0 or below becomes -n (exactly n slots),
// a fixed count below n is raised to n, and 1 or -1 becomes 2 or -2.
qint32 PxGrAjustado(qint32 px, qint32 n);

// Half to the even neighbour, as every conversion to a whole number. Adding
// and taking away 1.5 x 2^52 leaves x rounded by the floating-point unit's
// default mode (to nearest, halves to even) without a library call, which
// a line of a million points notices.
inline double RedondeaPar(double x)
{
    constexpr double magia = 6755399441055744.0;
    if (!(std::abs(x) < 1e15))
        return std::nearbyint(x);
    const double r = (x + magia) - magia;
    return r == 0 ? std::copysign(0.0, x) : r;
}

} // namespace vt

/*
 * Draws the pre-control chart from an already computed CartaArcoIris and works out no verdicts of
 * its own. The layout's plot edges and the chart's vertical range give one mapping from value to
 * y, and the number of pairs gives the cell width; zones, lines, scale, texts and ranges all rest
 * on these two. The background goes down first, then the texts under the pairs, then the centre
 * line, the ranges and last the notes, so later steps lie over earlier ones.
 */
#include "charts/CartaArcoIris.h"
#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "charts/RangosDensos.h"
#include "core/stats/Estadistica.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

// Plot edges of one layout in page units, with the frame's divisions and the scale's steps and
// distance left of the plot.
struct PaginaArcoIris {
    int izq, der, arr, aba;
    int divisiones;
    int pasosEscala, xEscala;
};

constexpr PaginaArcoIris kNormal{60, 624, 95, 401, 10, 10, 11};
constexpr PaginaArcoIris kCompacta{52, 626, 18, 402, 8, 8, 10};

} // namespace

PlanoArcoIris PlanoDeArcoIris(bool compacta)
{
    const PaginaArcoIris& pg = compacta ? kCompacta : kNormal;
    return {pg.izq, pg.der, pg.arr, pg.aba};
}

void DibujaArcoIris(const CartaArcoIris& c, const OpcionesDibujoArcoIris& od, QHash<qint32, QString>& etiquetas)
{
    if (c.pares < 1)
        return;
    const PaginaArcoIris& pg = od.compacta ? kCompacta : kNormal;
    draw::Target& t = Destino();
    const auto txt = [&od](int item) { return od.texto ? od.texto(item) : QString(); };
    const int izq = pg.izq, der = pg.der, arr = pg.arr, aba = pg.aba;
    const double u = (aba - arr) * 0.005;
    const double mn = c.minimo, mx = c.maximo;
    // The range's minimum falls on aba and its maximum on arr: in the normal layout a value
    // halfway gives 95 + 306 * 0.5 = 248. With mn equal to mx, DivSegura gives 0 and every value
    // lands on aba.
    const auto y = [&](double v) { return vb::CInt(arr + (aba - arr) * (1 - DivSegura(v - mn, mx - mn))); };
    // Empty cells at the right end: the slack for notes on the last readings, and one for a
    // reading still without its partner.
    const int extra = c.Holgura + (c.incompleto ? 1 : 0);
    const double s = DivSegura(der - izq, c.pares + extra);
    const ZonasArcoIris& z = c.zonas;

    DibujaCaja(0, 0, 640, 480, ColorGrafica(0), false);
    if (!od.compacta && od.encabezado)
        od.encabezado();
    t.ForeColor = ColorGrafica(10);
    const int filas[5] = {415, 427, 442, 454, 466};
    for (int i = 0; i < 5; ++i)
        ImprimeIzq(4, filas[i], txt(2 + i));

    DibujaMarco(izq - 2, vb::CInt(arr - 5 * u), der + 2, vb::CInt(aba + 5 * u), 0, pg.divisiones);
    // The box of the whole plot comes first; the green band and the zones beyond L and U are then
    // laid over it.
    DibujaCaja(izq, arr - 3 * u, der, aba + 3 * u, ColorGrafica(3), false);
    DibujaCaja(izq, y(z.verdeSup), der, y(z.verdeInf), ColorGrafica(4), false);
    DibujaCaja(izq, y(z.L), der, aba + 4 * u, ColorGrafica(2), false);
    DibujaCaja(izq, arr - 4 * u, der, y(z.U), ColorGrafica(2), false);
    FijaEstiloLinea(draw::style::Solid);
    t.Line(izq, y(z.L), der, y(z.L), ColorGrafica(15));
    t.Line(izq, y(z.U), der, y(z.U), ColorGrafica(15));
    t.ForeColor = ColorGrafica(14);
    Escala(QStringLiteral("V"), mn, mx, izq - pg.xEscala, vb::CInt(arr - 6 * u), 0, vb::CInt(aba - u),
           pg.pasosEscala, od.decimales);

    // A label is built once and then taken from the map, so a map handed in again keeps its
    // earlier texts.
    const auto etiqueta = [&](qint32 p) -> QString {
        if (!etiquetas.contains(p) && od.etiqueta)
            etiquetas.insert(p, od.etiqueta(c.filaEtiqueta[size_t(p)], p));
        return etiquetas.value(p);
    };
    // The last pair's label serves as the sample. This may raise *od.tics, so it must come before
    // tics is read below.
    if (od.tics)
        ElevaPasoEtiquetas(od.tics, etiqueta(c.pares), s);
    // At least 1, as it is a divisor and the loop's step.
    const qint16 tics = std::max<qint16>(1, od.tics ? *od.tics : od.param.Tics);
    const bool rejilla = vb::UCase(vb::Trim(od.param.Grid)) == QLatin1String("S");
    const auto numero = [&od](double v) { return od.formato ? od.formato(v) : vb::CStr(v); };
    // Readings and verdicts are written under every pair while their cells
    // can hold them; in a denser chart under every few labelled pairs, as
    // texts on top of one another could not be read.
    const double ancho = t.TextWidth(numero(c.maximo)) * 1.1;
    // Rounded up to a multiple of tics: with ancho 30, s 4 and tics 5, 30 / 20 rounds up to 2, so
    // readings stand under every 10th pair.
    const qint32 lecturas = s >= ancho ? 1 : tics * qint32(std::ceil(ancho / (s * tics)));
    // Every pair that gets a text is a multiple of the label step (or of
    // one, when every pair gets its readings): only those are visited.
    const qint32 paso = lecturas == 1 ? 1 : tics;
    for (qint32 p = paso; p <= c.pares; p += paso) {
        const bool marcado = p % tics == 0;
        if (!marcado && p % lecturas != 0)
            continue;
        // Middle of the pair's cell, pairs counting from 1.
        const int x = vb::CInt(izq + s * (p - 0.5));
        t.ForeColor = ColorGrafica(15);
        if (marcado) {
            ImprimeCentro(x, aba + 14, vb::CStr(int(p)));
            ImprimeCentro(x, aba + 26, etiqueta(p));
            if (rejilla) {
                FijaEstiloLinea(draw::style::Dot);
                t.Line(x, arr - 7, x, aba + 7, ColorGrafica(11));
                FijaEstiloLinea(draw::style::Solid);
            }
        }
        if (p % lecturas != 0)
            continue;
        t.ForeColor = ColorGrafica(15);
        ImprimeCentro(x, aba + 41, numero(c.p.ValoresPunto(p, 1)));
        ImprimeCentro(x, aba + 53, numero(c.p.ValoresPunto(p, 2)));
        const VeredictoPar v = c.acciones[size_t(p)].veredicto;
        t.ForeColor = ColorGrafica(v == VeredictoPar::Ok ? 4 : v == VeredictoPar::Check ? 3 : 2);
        ImprimeCentro(x, aba + 65, txt(v == VeredictoPar::Ok ? 7 : v == VeredictoPar::Check ? 8 : 9));
    }
    t.Line(izq, y(z.centro), der, y(z.centro), ColorGrafica(14));
    // Takes the same extra, mx and mn as the cell width and y above, to keep the ranges in line
    // with labels and zones.
    DibujaRangosDensos(c.p, 1, 2, izq, arr, der, aba, c.pares, extra, mx, mn, 12, 2);
    if (od.notas && vb::UCase(vb::Trim(od.param.Bita)) == QLatin1String("S"))
        od.notas(c, izq, arr, der, aba, extra, mx, mn);
}

} // namespace vt

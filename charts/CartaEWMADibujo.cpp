/*
 * Paints a computed EWMA chart on the current drawing target without changing the chart.
 * DibujaEWMA picks a page layout, bundles chart, options and coordinates into a Dibujo and works
 * out the cell width. It then paints background, side panel, EWMA panel, notes, range panel, grid
 * and point labels in that order, later items over earlier ones. Both panels share the horizontal
 * step, while Altura gives each its own vertical scale. The helpers also share the target's line
 * style and text colour, so those that change the style set Solid again before returning.
 */
#include "charts/CartaEWMA.h"
#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "core/stats/Estadistica.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vt {

namespace {

constexpr int kXIzq = 60;
constexpr int kXDer = 502;

// The page of each layout.
struct PaginaEWMA {
    int cajas[2][4];
    int xArr, xAba, rArr, rAba;      // panel boxes
    double escXArr, escXAba, escRArr, escRAba;  // axis-label offsets in UnidadY
    int yEtiquetas;
    int rejilla[2][2];               // grid line extent over each panel
    int xValor;
};

constexpr PaginaEWMA kNormal{{{513, 85, 637, 475}, {513, 254, 637, 314}}, 96, 282, 323, 466, 9, 4, 13, 8, 296,
                             {{90, 288}, {317, 472}}, 635};
constexpr PaginaEWMA kMonitor{{{514, 6, 638, 472}, {514, 221, 638, 269}}, 14, 261, 314, 466, 7, 4, 9, 8, 282,
                              {{7, 269}, {308, 472}}, 636};

// Turns a value into a pixel row by linear interpolation, flipped because pixel rows grow
// downwards: mx lands on arr and mn on aba. With arr 96, aba 282 and a scale from 0 to 10, the
// value 5 gives 96 + 186 x 0.5 = 189.
int Altura(double v, double mn, double mx, int arr, int aba)
{
    return vb::CInt(arr + (aba - arr) * (1 - DivSegura(v - mn, mx - mn)));
}

void Linea(double x1, double y1, double x2, double y2, int color)
{
    Destino().Line(x1, y1, x2, y2, ColorGrafica(color));
}

// What the helpers need for one drawing. It holds references only, so the chart, options and page
// must outlive it.
struct Dibujo {
    const CartaEWMA& c;
    const OpcionesDibujoEWMA& od;
    const PaginaEWMA& pg;
    int xa = kXIzq, xb = kXDer;
    int extra = 0;  // Holgura + the incomplete subgroup's cell
    // Width of one point's cell in pixels: point t covers xCelda(t - 1) to xCelda(t), and its
    // centre is at xa + paso x (t - 0.5).
    double paso = 0;
    // Read through the pointer at each call, so a step raised during the drawing takes effect at
    // once. The floor of 1 keeps the loops that advance by it from standing still.
    qint16 tics() const { return std::max<qint16>(1, od.tics ? *od.tics : od.param.Tics); }
    QString txt(int item) const { return od.texto ? od.texto(item) : QString(); }
    QString fmt(double v) const { return od.formato ? od.formato(v) : vb::CStr(v); }
    double xCelda(qint32 t) const { return xa + paso * t; }  // right edge of point t's cell
};

// Margins are in units of 0.5% of the panel height, so they follow the layout. For the panel from
// 96 to 282 a unit is 0.93 pixels, and the outer frame runs from 91 to 287.
void Marco(int ya, int yb, int divisiones)
{
    const double u = (yb - ya) * 0.005;
    DibujaMarco(58, vb::CInt(ya - 5 * u), 504, vb::CInt(yb + 5 * u), 0, divisiones);
    DibujaCaja(kXIzq, ya - 3 * u, kXDer, yb + 3 * u, ColorGrafica(3), false);
}

// The EWMA panel: its band and limit lines follow the points' own limits,
// drawn as one step per run of points whose limits land on the same pixels
// (the limits reach their asymptote after a few dozen points, so a long
// chart costs a handful of boxes).
void InteriorX(const Dibujo& d)
{
    const CartaEWMA& c = d.c;
    const int ya = d.pg.xArr, yb = d.pg.xAba;
    Marco(ya, yb, 8);
    const double mn = c.escalaMinX(), mx = c.escalaMaxX();
    const auto y = [&](double v) { return Altura(v, mn, mx, ya, yb); };
    // One step of the band: its left and right edges, and the pixel rows of the upper (ys) and
    // lower (yi) limit.
    struct Tramo {
        double x1, x2;
        int ys, yi;
    };
    std::vector<Tramo> tramos;
    // A point whose limits equal the previous point's lands on its pixels,
    // and past the kept limits every point has the asymptote's: only a
    // change of limits is worked out. A box ends where the next one starts.
    const qint32 guardados = qint32(std::max(c.lcsPunto.size(), c.lciPunto.size()));
    double sup = 0, inf = 0;
    for (qint32 t = 1; t <= c.np; ++t) {
        const double s = c.lcsEn(t), i = c.lciEn(t);
        // The t > 1 test keeps point 1 from matching the starting zeros; a chart with both limits
        // at 0 would otherwise get no step at all.
        if (t > 1 && s == sup && i == inf) {
            // Index 0 is unused, so 31 kept entries cover points 1 to 30. From point 31 on the
            // limits come from ewma, and once one equals its predecessor no later point can
            // differ.
            if (t >= guardados)
                break;
            continue;
        }
        sup = s, inf = i;
        const int ys = y(s), yi = y(i);
        // Limits that differ in value but share both pixel rows stay in the current step; its
        // right edge is settled when the next step starts or after the loop.
        if (!tramos.empty() && tramos.back().ys == ys && tramos.back().yi == yi)
            continue;
        const double x1 = t == 1 ? d.xa : d.xCelda(t - 1);
        if (!tramos.empty())
            tramos.back().x2 = x1;
        tramos.push_back({x1, d.xCelda(t), ys, yi});
    }
    if (tramos.empty())
        return;
    tramos.back().x2 = kXDer;  // the empty cells keep the last limits
    // The band boxes go first, so that the centre line, the limit lines and the series are drawn
    // over them.
    for (const Tramo& tr : tramos)
        DibujaCaja(tr.x1, tr.ys, tr.x2, tr.yi, ColorGrafica(4), false);
    FijaEstiloLinea(draw::style::Solid);
    Linea(d.xa, y(c.ewma[1]), kXDer, y(c.ewma[1]), 14);
    FijaEstiloLinea(draw::style::DashDot);
    for (size_t k = 0; k < tramos.size(); ++k) {
        const Tramo& tr = tramos[k];
        Linea(tr.x1, tr.ys, tr.x2, tr.ys, 13);
        Linea(tr.x1, tr.yi, tr.x2, tr.yi, 13);
        // Vertical strokes join each step's limits to those of the step before, making a
        // continuous staircase.
        if (k > 0) {
            Linea(tr.x1, tramos[k - 1].ys, tr.x1, tr.ys, 13);
            Linea(tr.x1, tramos[k - 1].yi, tr.x1, tr.yi, 13);
        }
    }
    FijaEstiloLinea(draw::style::Solid);
    DibujaSerie(c.p, 1, d.xa, ya, d.xb, yb, c.np, d.extra, mx, mn, 12, 1, 0, 1);
}

// The range panel's limits are the same for each point, so one box and straight lines are enough.
// The series starts at primerDibujable, since the first moving range of individuals is not a real
// one.
void InteriorR(const Dibujo& d)
{
    const CartaEWMA& c = d.c;
    const int ya = d.pg.rArr, yb = d.pg.rAba;
    Marco(ya, yb, 6);
    const double mn = c.escalaMinR(), mx = c.escalaMaxR();
    const auto y = [&](double v) { return Altura(v, mn, mx, ya, yb); };
    DibujaCaja(d.xa, y(c.rango[2]), kXDer, y(c.rango[0]), ColorGrafica(4), false);
    FijaEstiloLinea(draw::style::Solid);
    Linea(d.xa, y(c.rango[1]), kXDer, y(c.rango[1]), 14);
    FijaEstiloLinea(draw::style::DashDot);
    Linea(d.xa - 2, y(c.rango[2]), 504, y(c.rango[2]), 13);
    Linea(d.xa - 2, y(c.rango[0]), 504, y(c.rango[0]), 13);
    FijaEstiloLinea(draw::style::Solid);
    const int primero = c.primerDibujable();
    if (c.np >= primero)
        DibujaSerie(c.p, 2, d.xa, ya, d.xb, yb, c.np, d.extra, mx, mn, 12, 1, 0, primero);
}

// Draws one panel's vertical scale from the same minimum and maximum as its interior, and with the
// same number of steps as its frame (8 or 6); change these together or the figures no longer match
// the plot.
void Escalas(const Dibujo& d, bool rango)
{
    draw::Target& t = Destino();
    t.ForeColor = ColorGrafica(15);
    const auto escala = [&](int arr, int aba, double mn, double mx, double oArr, double oAba, int pasos) {
        const double u = (aba - arr) * 0.005;
        Escala(QStringLiteral("V"), mn, mx, d.xa - 11, vb::CInt(arr - oArr * u), 0, vb::CInt(aba - oAba * u), pasos,
               d.od.decimales);
    };
    if (rango)
        escala(d.pg.rArr, d.pg.rAba, d.c.escalaMinR(), d.c.escalaMaxR(), d.pg.escRArr, d.pg.escRAba, 6);
    else
        escala(d.pg.xArr, d.pg.xAba, d.c.escalaMinX(), d.c.escalaMaxX(), d.pg.escXArr, d.pg.escXAba, 8);
}

QString Cuenta(double v) { return vb::Format(v, QStringLiteral("######0")); }

// Fills the side panel in rows 17 pixels apart. Both blocks reuse texts 10 to 17, six statistics
// and then two counts; the counts continue the same spacing, as 112 + 17 x 6 = 214 and 338 + 17 x
// 6 = 440.
void PanelNormal(const Dibujo& d)
{
    const CartaEWMA& c = d.c;
    draw::Target& t = Destino();
    t.ForeColor = ColorGrafica(10);
    ImprimeCentro(575, 93, d.od.tituloX);
    const QString x[7] = {d.fmt(c.ZMax), d.fmt(c.media), d.fmt(c.ZMin), d.fmt(c.ewma[2]), d.fmt(c.ewma[1]),
                          d.fmt(c.ewma[0]), QString()};
    const qint32 fueraX[2] = {c.FueraSupX, c.FueraInfX};
    for (int i = 0; i < 6; ++i) {
        ImprimeEtiquetaValor(519, 635, 112 + 17 * i, d.txt(10 + i), x[i]);
    }
    for (int i = 0; i < 2; ++i) {
        ImprimeEtiquetaValor(519, 635, 214 + 17 * i, d.txt(16 + i), Cuenta(fueraX[i]));
    }
    ImprimeCentro(575, 319, d.od.tituloR);
    const QString r[6] = {d.fmt(c.RMax), d.fmt(c.dispMedia), d.fmt(c.RMin), d.fmt(c.rango[2]), d.fmt(c.rango[1]),
                          d.fmt(c.rango[0])};
    const qint32 fueraR[2] = {c.FueraSupR, c.FueraInfR};
    for (int i = 0; i < 6; ++i) {
        ImprimeEtiquetaValor(519, 635, 338 + 17 * i, d.txt(10 + i), r[i]);
    }
    for (int i = 0; i < 2; ++i) {
        ImprimeEtiquetaValor(519, 635, 440 + 17 * i, d.txt(16 + i), Cuenta(fueraR[i]));
    }
    t.ForeColor = ColorGrafica(9);
    ImprimeEtiquetaValor(519, 635, 259, d.txt(18), Cuenta(c.np) + QStringLiteral(" x ") + Cuenta(c.n));

    // The capability lines, each marked when its panel has points beyond
    // their limits; a long mark is written smaller rather than run into
    // the value.
    const std::array<QString, 2> etiquetas = EtiquetasCapacidad(d.od.param.CCpk);
    const QString fuera = d.txt(33);
    const bool conEtiquetas = !etiquetas[0].isEmpty();
    const Capacidad& cap = d.od.capacidad;
    // A null sigma turns both indices into a dash, while a missing Cp affects this line alone.
    const QString cp = cap.sigmaNula || !cap.conCp ? QStringLiteral("-") : vb::Format(cap.Cp, QStringLiteral("##0.0##"));
    const QString cpk = cap.sigmaNula ? QStringLiteral("-") : vb::Format(cap.Cpk, QStringLiteral("#0.000"));
    // The range panel's counts mark this first line and the EWMA panel's counts mark the second.
    // An empty first label blanks both labels, but the values are still printed.
    ImprimeEtiquetaValor(519, 635, 276,
                         conEtiquetas ? etiquetas[0] + (c.FueraSupR + c.FueraInfR > 0 ? fuera : QString()) : QString(),
                         cp);
    ImprimeEtiquetaValor(519, 635, 293,
                         conEtiquetas ? etiquetas[1] + (c.FueraSupX + c.FueraInfX > 0 ? fuera : QString()) : QString(),
                         cpk);
}

void PanelMonitor(const Dibujo& d)
{
    const CartaEWMA& c = d.c;
    draw::Target& t = Destino();
    t.ForeColor = ColorGrafica(10);
    // Each block lists upper limit, centre line, lower limit, then the counts above and below; the
    // order must match texts 20 to 24.
    const auto bloque = [&](int yTitulo, const QString& titulo, const int (&ys)[5], const LimitesControl& l,
                            qint32 sup, qint32 inf) {
        ImprimeCentro(576, yTitulo, titulo);
        const QString v[5] = {d.fmt(l[2]), d.fmt(l[1]), d.fmt(l[0]), Cuenta(sup), Cuenta(inf)};
        for (int i = 0; i < 5; ++i) {
            ImprimeEtiquetaValor(519, 636, ys[i], d.txt(20 + i), v[i]);
        }
    };
    static const int ysX[5] = {52, 84, 116, 148, 180};
    static const int ysR[5] = {317, 348, 379, 410, 441};
    bloque(20, d.od.tituloX, ysX, c.ewma, c.FueraSupX, c.FueraInfX);
    bloque(286, d.od.tituloR, ysR, c.rango, c.FueraSupR, c.FueraInfR);
    t.ForeColor = ColorGrafica(9);
    ImprimeEtiquetaValor(519, 636, 235, d.txt(25), Cuenta(c.np) + QStringLiteral(" x ") + Cuenta(c.n));
}

void Rejilla(const Dibujo& d)
{
    if (vb::UCase(vb::Trim(d.od.param.Grid)) != QLatin1String("S"))
        return;
    FijaEstiloLinea(draw::style::Dot);
    // With a step of 5 and 12 points the lines fall on points 5 and 10, at the cell centres where
    // the labels are also placed.
    for (qint32 t = d.tics(); t <= d.c.np; t += d.tics()) {
        const double x = d.xa + d.paso * (t - 0.5);
        for (const auto& r : d.pg.rejilla)
            Linea(x, r[0], x, r[1], 11);
    }
    FijaEstiloLinea(draw::style::Solid);
}

} // namespace

int XDerEWMA(qint32 np, qint32 pxGrLocal)
{
    // At least one cell, so zero positions cannot cause a division by zero; a negative count is
    // taken by its size.
    const double celdas = std::max<qint32>(1, std::abs(pxGrLocal));
    // The 442 is kXDer - kXIzq. With 26 positions, 26 points end at 502 and 13 points at 281.
    return vb::CInt(kXIzq + 442.0 * np / celdas - 1) + 1;
}

void DibujaEWMA(const CartaEWMA& c, const OpcionesDibujoEWMA& od, QHash<qint32, QString>& etiquetas)
{
    // Leaves before anything is painted, so the target and the label map stay as they were.
    if (!c.dibujable() || c.lciPunto.empty())
        return;
    Dibujo d{c, od, od.mini ? kMonitor : kNormal};
    d.xb = XDerEWMA(c.np, od.pxGrLocal);
    d.extra = c.Holgura + (c.incompleto ? 1 : 0);
    // The extra cells share the plot's width with the points: 20 points and one incomplete
    // subgroup over 442 pixels give 442 / 21, about 21 pixels each.
    d.paso = DivSegura(d.xb - d.xa, c.np + d.extra);
    draw::Target& t = Destino();

    DibujaCaja(0, 0, 640, 480, ColorGrafica(0), false);
    if (!od.mini && od.encabezado)
        od.encabezado();
    DibujaCaja(d.pg.cajas[0][0], d.pg.cajas[0][1], d.pg.cajas[0][2], d.pg.cajas[0][3], ColorGrafica(5), true);
    DibujaCaja(d.pg.cajas[1][0], d.pg.cajas[1][1], d.pg.cajas[1][2], d.pg.cajas[1][3], ColorGrafica(1), true);
    if (od.mini)
        PanelMonitor(d);
    else
        PanelNormal(d);

    // Asks for a label only when the map has none for that point and keeps the answer. Entries
    // already there are used as they stand, so a map filled from other data would show its old
    // labels.
    const auto etiqueta = [&](qint32 p) -> QString {
        if (!etiquetas.contains(p) && od.etiqueta)
            etiquetas.insert(p, od.etiqueta(c.filaEn(p), p));
        return etiquetas.value(p);
    };
    // Has to come before Rejilla and the label loop, which both read the step; otherwise they
    // would use the one from before it was raised. The last point's label serves as the sample.
    if (od.tics)
        ElevaPasoEtiquetas(od.tics, etiqueta(c.np), d.paso);

    InteriorX(d);
    Escalas(d, false);
    if (od.notas && vb::UCase(vb::Trim(od.param.Bita)) == QLatin1String("S"))
        od.notas(c, d.xa, d.pg.xArr, d.xb, d.pg.xAba, d.extra, c.escalaMaxX(), c.escalaMinX());
    InteriorR(d);
    Escalas(d, true);
    Rejilla(d);

    t.ForeColor = ColorGrafica(15);
    for (qint32 p = d.tics(); p <= c.np; p += d.tics()) {
        const QString texto = etiqueta(p);
        if (!texto.isEmpty())
            ImprimeCentro(vb::CInt(d.xa + d.paso * (p - 0.5)), d.pg.yEtiquetas, texto);
    }
}

} // namespace vt

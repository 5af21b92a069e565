/*
 * Paints a computed variables chart onto the current drawing target, without working out any
 * statistic itself. DibujaCarta walks the stage table, turns each drawable stage's slots into an x
 * extent and hands it to InteriorX and InteriorR for the two panels, to Histogramas when that
 * option is on and, for the last stage, to Estadisticas. All of them read the same Lienzo, and
 * both panels scale every stage with the ranges in `escalas`, so heights compare across stages.
 * Later drawing covers earlier drawing, so the order of the calls decides what stays visible. The
 * drawing also writes back the stages' x extents, x labels made on demand and a raised label step.
 */
#include "charts/CartaVariables.h"

#include "charts/Curvas.h"
#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "core/stats/Estadistica.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <algorithm>
#include <cmath>

namespace vt {

// Anything but "S" (case and outer spaces ignored) counts as no histograms. The narrower plot
// leaves free the strip from x 441 on, where Histogramas draws.
int XDerGrafica(const ParamGraficaT& p)
{
    return vb::UCase(vb::Trim(p.HisH)) == QLatin1String("S") ? 431 : 502;
}

namespace {

// Left edge of both panels; the frames and the stages' x extents are all measured from it.
constexpr int kXIzq = 60;

// The page geometry of one layout: the two panel boxes, grid overshoots,
// scale tops and bottoms (as multiples of UnidadY) and the label row.
struct Geometria {
    int xArr, xAba, gX;
    // Multiples of 0.5 % of the panel's height, taken inwards from the scale's ends. In the full
    // layout the upper panel's unit is (285 - 92) x 0.005 = 0.965, so its scale runs from 92 - 7 x
    // 0.965, about 85, to 285 - 7 x 0.965, about 278.
    double escXArr, escXAba;
    int rArr, rAba, gR;
    double escRArr, escRAba;
    int yEtiquetas;
};
// Values go by field order. The label row must stay between the two panels: 296 lies between 285
// and 320 here, 282 between 266 and 312 in the compact layout, which starts higher because it
// draws no heading.
constexpr Geometria kCompleta{92, 285, 4, 7, 7, 320, 469, 4, 8, 11, 296};
constexpr Geometria kMini{15, 266, 7, 8, 4, 312, 466, 6, 10, 9, 282};

// Holds references only, so the result and the options must outlive it; DibujaCarta makes one for
// each drawing.
struct Lienzo {
    ResultadoCarta& r;
    const OpcionesDibujo& od;
    int xDer;
    bool opcion(const QString& v) const { return vb::UCase(vb::Trim(v)) == QLatin1String("S"); }
    QString fmt(double v) const { return od.formato ? od.formato(v) : vb::CStr(v); }
    QString txt(int item) const { return od.texto ? od.texto(item) : QString(); }
};

// Page y grows downwards, hence the 1 minus the fraction. With a range of 0 to 10 in a panel from
// 92 to 285, the value 7.5 falls at 92 + 193 x 0.25 = 140.25, rounded to 140. A value outside the
// range is not clamped and lands outside the panel.
int Altura(double v, double mn, double mx, int arr, int aba)
{
    return vb::CInt(arr + (aba - arr) * (1 - DivSegura(v - mn, mx - mn)));
}

// The line style stays set afterwards, so callers go back to Solid once their lines are done.
void Lineas(int xa, int xe, int y1, int y2, int estilo, qint32 color)
{
    FijaEstiloLinea(estilo);
    Destino().Line(xa, y1, xe, y2, color);
}

void Rejilla(const Lienzo& lz, const PuntosCarta& p, int xa, int xb, int arr, int aba, int g, int holgura)
{
    if (!lz.opcion(lz.od.param.Grid))
        return;
    // At least 1, since a step of 0 would keep the loop below from ending. The step is read
    // through the pointer first, so a raise made by DibujaCarta for the labels holds for the grid
    // too.
    const qint16 tics = std::max<qint16>(1, lz.od.tics ? *lz.od.tics : lz.od.param.Tics);
    // Width of one cell; the `holgura` cells at the right stay empty as room for notes.
    const double w = DivSegura(xb - xa, p.k + holgura);
    for (qint32 i = tics; i <= p.k; i += tics) {
        // The same expression places the x labels in DibujaCarta; change both together or labels
        // and grid lines part.
        const int x = vb::CInt(xa + w * (p.p.PosicionesPunto(i, 1) - 0.5));
        Lineas(x, x, arr - g, aba + g, draw::style::Dot, ColorGrafica(11));
    }
    FijaEstiloLinea(draw::style::Solid);
}

// The panel's frame and background, drawn with its first stage.
void MarcoPanel(const Lienzo& lz, int etapa, int arr, int aba)
{
    // The box spans the whole plot width, so painting it again for a later stage would cover the
    // stages already drawn.
    if (etapa != 1)
        return;
    const double u = (aba - arr) * 0.005;
    DibujaMarco(kXIzq - 2, vb::CInt(arr - 5 * u), lz.xDer + 2, vb::CInt(aba + 5 * u), 0, 6);
    DibujaCaja(kXIzq, arr - 3 * u, lz.xDer, aba + 3 * u, ColorGrafica(3), false);
}

// Paints from back to front: zones, control band, grid, limit lines, subgroup ranges and last the
// points, so that the data stay on top.
void InteriorX(const Lienzo& lz, int etapa, int xa, int arr, int xb, int aba, int g)
{
    const EtapaCarta& ec = lz.r.etapa[size_t(etapa)];
    const LimitesEtapa& l = ec.lim;
    const PuntosCarta& p = ec.puntos;
    const EscalasCarta& e = lz.r.escalas;
    const bool ultima = etapa == lz.r.etapas.NumEtapas;
    const int holgura = lz.r.etapas.HolguraEtapa[size_t(etapa)];
    MarcoPanel(lz, etapa, arr, aba);
    const auto y = [&](double v) { return Altura(v, e.XMin, e.XMax, arr, aba); };
    // The last stage's band and lines run on to the plot's edge, while its points keep to the span
    // from xa to xb.
    const int xe = ultima ? lz.xDer : xb;
    const QString lados = vb::UCase(vb::Trim(lz.od.lados));
    const bool zonas = lz.od.param.Limi.endsWith(QLatin1Char('E'), Qt::CaseInsensitive);
    const bool sup = lados == QLatin1String("B") || lados == QLatin1String("S");
    const bool inf = lados == QLatin1String("B") || lados == QLatin1String("I");
    // Columns 3 and 4 of the points are the upper and lower specification limits. A characteristic
    // with one side ("S" or "I") gets only that side's zone.
    const auto zona = [&](int estiloSup, int estiloInf) {
        if (sup)
            DibujaSerie(p.p, 3, xa, arr, xb, aba, p.k, holgura, e.XMax, e.XMin, 2, 0, estiloSup, 1);
        if (inf)
            DibujaSerie(p.p, 4, xa, arr, xb, aba, p.k, holgura, e.XMax, e.XMin, 2, 0, estiloInf, 1);
    };
    // On screen the zones are drawn twice, under the control band in one pair of styles and over
    // it in another. When printing they are drawn once, after the band.
    if (zonas && !lz.od.imprimiendo && p.k > 0)
        zona(4, 5);
    // With a fitted trend the limits change along the stage, so the band slants; with slope 0 the
    // start and end values agree and a plain box will do.
    if (lz.od.param.AjuL)
        RellenaBanda(xa, y(l.LimSupIni), xe, y(l.LimSupFin), xe, y(l.LimInfFin), ColorGrafica(4));
    else
        DibujaCaja(xa, y(l.LimSupIni), xe, y(l.LimInfFin), ColorGrafica(4), false);
    if (zonas && p.k > 0)
        lz.od.imprimiendo ? zona(4, 5) : zona(2, 3);
    Rejilla(lz, p, xa, xb, arr, aba, g, holgura);

    Lineas(xa, xe, y(l.LimCentroIni), y(l.LimCentroFin), draw::style::Solid, ColorGrafica(14));
    Lineas(xa, xe, y(l.LimInfIni), y(l.LimInfFin), draw::style::DashDot, ColorGrafica(14));
    Lineas(xa, xe, y(l.LimSupIni), y(l.LimSupFin), draw::style::DashDot, ColorGrafica(14));
    // A signed distance, negative as a rule, so positive factors fall below the centre. With
    // centre 10 and lower limit 7 it is -3, and the dotted lines lie at 8, 9, 11 and 12. The lower
    // half's distance sets the spacing on both sides.
    const double media = l.LimInf - l.LimCentro;
    for (double f : {2.0 / 3, 1.0 / 3, -1.0 / 3, -2.0 / 3})
        Lineas(xa, xe, y(l.LimCentroIni + f * media), y(l.LimCentroFin + f * media), draw::style::Dot, ColorGrafica(13));
    FijaEstiloLinea(draw::style::Solid);

    // Columns 5 and 6, the subgroup's maximum and minimum, exist only for subgroups, so
    // individuals are left out.
    if (lz.od.n > 1 && lz.opcion(lz.od.param.Rang) && p.k > 0)
        DibujaRangos(p.p, 5, 6, xa, arr, xb, aba, p.k, holgura, e.XMax, e.XMin, 16, 1, 1);
    if (p.k > 0)
        DibujaSerie(p.p, 1, xa, arr, xb, aba, p.k, holgura, e.XMax, e.XMin, 12, 1, 0, 1);
}

// `f` is the first point drawn. The limits here have no start and end values: the trend touches
// the upper panel only.
void InteriorR(const Lienzo& lz, int etapa, int xa, int arr, int xb, int aba, int g, int f)
{
    const EtapaCarta& ec = lz.r.etapa[size_t(etapa)];
    const LimitesEtapa& l = ec.lim;
    const PuntosCarta& p = ec.puntos;
    const EscalasCarta& e = lz.r.escalas;
    const bool ultima = etapa == lz.r.etapas.NumEtapas;
    const int holgura = lz.r.etapas.HolguraEtapa[size_t(etapa)];
    MarcoPanel(lz, etapa, arr, aba);
    const auto y = [&](double v) { return Altura(v, e.RMin, e.RMax, arr, aba); };
    const int xe = ultima ? lz.xDer : xb;
    DibujaCaja(xa, y(l.LimSupR), xe, y(l.LimInfR), ColorGrafica(4), false);
    Rejilla(lz, p, xa, xb, arr, aba, g, holgura);
    Lineas(xa, xe, y(l.LimCentroR), y(l.LimCentroR), draw::style::Solid, ColorGrafica(14));
    Lineas(xa, xe, y(l.LimSupR), y(l.LimSupR), draw::style::DashDot, ColorGrafica(13));
    Lineas(xa, xe, y(l.LimInfR), y(l.LimInfR), draw::style::DashDot, ColorGrafica(13));
    FijaEstiloLinea(draw::style::Solid);
    // With individuals f is 2, because point 1 has no earlier value to differ from and holds the
    // centre line as a filler. A stage of one such point draws no series.
    if (p.k >= f)
        DibujaSerie(p.p, 2, xa, arr, xb, aba, p.k, holgura, e.RMax, e.RMin, 12, 1, 0, f);
}

void Histogramas(const Lienzo& lz, const EtapaCarta& ec, const Geometria& gm)
{
    const EscalasCarta& e = lz.r.escalas;
    const LimitesEtapa& l = ec.lim;
    // `h` is half the class count: the 2h + 1 classes are laid out from the middle of the panel's
    // scale, h widths to each side. A scale of 0 to 10 with h = 5 gives centre 5, width 1 and 11
    // classes, in line with the panel beside them.
    const auto barras = [&](int c, int h, double mn, double mx, int arr, int aba) {
        std::vector<double> cuentas;
        DistFrecYYY(ec.puntos.p, c, (mx + mn) / 2, (mx - mn) / (2 * h), h, cuentas);
        QList<double> q(cuentas.begin(), cuentas.end());
        DibujaBarrasLaterales(q, 441, arr, 507, aba, h);
    };
    const qint32 m = ec.est.m;
    barras(1, ClasesHistoX(m), e.XMin, e.XMax, gm.xArr, gm.xAba);
    // The curve's sigma is a sixth of the distance between the control limits, which puts them
    // three sigmas from the centre: limits 7 and 13 give 1.
    NormalH(441, gm.xArr, 508, gm.xAba, l.LimInf, l.LimSup, l.LimCentro, (l.LimSup - l.LimInf) / 6, e.XMin, e.XMax);
    barras(2, ClasesHistoR(m), e.RMin, e.RMax, gm.rArr, gm.rAba);
    NoNormalH(441, gm.rArr, 508, gm.rAba, l.LimInfR, l.LimSupR, l.LimCentroR, l.LimInfR, l.LimSupR, e.RMin, e.RMax);
}

// Fills the block right of the plot from the last stage. The compact layout shows limits, counts,
// size and one capability line, then returns; the full one adds extremes, averages and the second
// capability line.
void Estadisticas(const Lienzo& lz, const EtapaCarta& ec)
{
    const OpcionesDibujo& od = lz.od;
    const EstadEtapa& s = ec.est;
    const LimitesEtapa& l = ec.lim;
    const PuntosCarta& p = ec.puntos;
    const bool indi = od.tipo == TipoCarta::IRm;
    const double disp = s.DispMedia(od.tipo);
    const QString entero = QStringLiteral("######0");
    const auto cuenta = [](qint32 v) { return vb::Format(double(v), QStringLiteral("######0")); };
    draw::Target& t = Destino();
    // A long label ("Límite superior") is written smaller rather than run
    // into its value.
    const auto par = [](int xl, int xv, int y, const QString& a, const QString& b) {
        ImprimeEtiquetaValor(xl, xv, y, a, b);
    };
    // Points by subgroup size, such as "25 x 5".
    const QString tam = vb::Format(double(s.m), entero) + QStringLiteral(" x ") + vb::Format(double(od.n), entero);
    const Capacidad& cap = lz.r.capacidad;
    const auto etiquetas = EtiquetasCapacidad(od.param.CCpk);
    const QString fuera = lz.txt(33);

    if (od.mini) {
        DibujaCaja(514, 7, 642, 211, ColorGrafica(5), true);
        DibujaCaja(514, 211, 642, 279, ColorGrafica(1), true);
        DibujaCaja(514, 279, 642, 473, ColorGrafica(5), true);
        t.ForeColor = ColorGrafica(10);
        ImprimeCentro(576, 20, od.tituloX);
        par(519, 636, 51, lz.txt(20), lz.fmt(l.LimSup));
        par(519, 636, 82, lz.txt(21), lz.fmt(l.LimCentro));
        par(519, 636, 113, lz.txt(22), lz.fmt(l.LimInf));
        par(519, 636, 144, lz.txt(23), cuenta(p.FueraSupX));
        par(519, 636, 175, lz.txt(24), cuenta(p.FueraInfX));
        ImprimeCentro(576, 292, od.tituloR);
        par(519, 636, 323, lz.txt(20), lz.fmt(l.LimSupR));
        par(519, 636, 354, lz.txt(21), lz.fmt(l.LimCentroR));
        par(519, 636, 385, lz.txt(22), lz.fmt(l.LimInfR));
        par(519, 636, 416, lz.txt(23), cuenta(p.FueraSupR));
        par(519, 636, 447, lz.txt(24), cuenta(p.FueraInfR));
        t.ForeColor = ColorGrafica(9);
        par(519, 636, 222, lz.txt(25), tam);
        par(519, 636, 257, etiquetas[1], cap.sigmaNula ? QStringLiteral("-")
                                                         : vb::Format(lz.r.CpkGrafica, QStringLiteral("#0.00")));
        return;
    }
    DibujaCaja(512, 85, 640, 254, ColorGrafica(5), true);
    DibujaCaja(512, 254, 640, 314, ColorGrafica(1), true);
    DibujaCaja(512, 314, 640, 475, ColorGrafica(5), true);
    t.ForeColor = ColorGrafica(10);
    ImprimeCentro(575, 93, od.tituloX);
    // Individuals show the extremes of the single values, subgroups those of their means.
    par(519, 634, 112, lz.txt(10), lz.fmt(indi ? s.ValorMax : s.MediaMax));
    par(519, 634, 129, lz.txt(11), lz.fmt(s.MediaEtapa));
    par(519, 634, 146, lz.txt(12), lz.fmt(indi ? s.ValorMin : s.MediaMin));
    par(519, 634, 163, lz.txt(13), lz.fmt(l.LimSup));
    par(519, 634, 180, lz.txt(14), lz.fmt(l.LimCentro));
    par(519, 634, 197, lz.txt(15), lz.fmt(l.LimInf));
    par(519, 634, 214, lz.txt(16), cuenta(p.FueraSupX));
    par(519, 634, 231, lz.txt(17), cuenta(p.FueraInfX));
    t.ForeColor = ColorGrafica(9);
    par(519, 634, 259, lz.txt(18), tam);
    // The capability lines, each label marked when its panel has points
    // beyond their limits; a long mark is written smaller rather than run into
    // the value.
    QString cp, cpk;
    int xValor = 634;
    if (cap.sigmaNula) {
        cp = cpk = QStringLiteral("-");
        xValor = 636;
    } else {
        const QString lados = vb::UCase(vb::Trim(od.lados));
        // Cp needs both specification limits, so a one-sided characteristic shows "-" instead.
        // With any other side letter and no Cp the value stays blank.
        if (cap.conCp)
            cp = vb::Format(cap.Cp, QStringLiteral("##0.00"));
        else if (lados == QLatin1String("I") || lados == QLatin1String("S"))
            cp = QStringLiteral("-");
        cpk = vb::Format(lz.r.CpkGrafica, QStringLiteral("#0.00"));
    }
    // An unknown capability kind has empty labels; the mark is then dropped as well, so it never
    // stands alone, but the values are still printed.
    const bool conEtiquetas = !etiquetas[0].isEmpty();
    // The first line is marked by the dispersion panel's counts, the second by the upper panel's.
    ImprimeEtiquetaValor(519, xValor, 276,
                         conEtiquetas ? etiquetas[0] + (p.FueraSupR + p.FueraInfR >= 1 ? fuera : QString()) : QString(),
                         cp);
    ImprimeEtiquetaValor(519, xValor, 293,
                         conEtiquetas ? etiquetas[1] + (p.FueraSupX + p.FueraInfX >= 1 ? fuera : QString()) : QString(),
                         cpk);
    t.ForeColor = ColorGrafica(10);
    ImprimeCentro(575, 319, od.tituloR);
    par(519, 634, 338, lz.txt(10), lz.fmt(s.DispMax));
    par(519, 634, 355, lz.txt(11), lz.fmt(disp));
    par(519, 634, 372, lz.txt(12), lz.fmt(s.DispMin));
    par(519, 634, 389, lz.txt(13), lz.fmt(l.LimSupR));
    par(519, 634, 406, lz.txt(14), lz.fmt(l.LimCentroR));
    par(519, 634, 423, lz.txt(15), lz.fmt(l.LimInfR));
    par(519, 634, 440, lz.txt(16), cuenta(p.FueraSupR));
    par(519, 634, 457, lz.txt(17), cuenta(p.FueraInfR));
}

} // namespace

// Needs a result already filled by CalculaCarta, whose stage vector is indexed from 1 like the
// stage table. Undrawable stages are skipped but keep their slots, so the others do not move.
void DibujaCarta(ResultadoCarta& r, const OpcionesDibujo& od)
{
    Lienzo lz{r, od, XDerGrafica(od.param)};
    const Geometria& gm = od.mini ? kMini : kCompleta;
    // PxGrLocal can be negative, only its size counts; the minimum of 1 keeps the divisions below
    // from dividing by 0.
    const qint32 celdas = std::max<qint32>(1, std::abs(r.PxGrLocal));
    const int f = od.tipo == TipoCarta::IRm ? 2 : 1;
    const int ultima = r.etapas.NumEtapas;
    draw::Target& t = Destino();

    for (int e = 1; e <= r.etapas.NumEtapas; ++e) {
        const EtapaCarta& ec = r.etapa[size_t(e)];
        if (!ec.dibujable)
            continue;
        const PuntosCarta& p = ec.puntos;
        // The background covers the whole page, so it comes before all other drawing, and the
        // heading right after it.
        if (e == 1) {
            DibujaCaja(0, 0, 640, 480, ColorGrafica(0), false);
            if (!od.mini && od.encabezado)
                od.encabezado();
        }
        if (e == ultima)
            Estadisticas(lz, ec);

        // Slots become pixels with one pixel trimmed at each end, which keeps neighbouring stages
        // apart; the chart's outer ends get theirs back. With the right edge at 502 and 20 slots,
        // a stage of slots 1 to 10 spans 60 to 280 and one of 11 to 20 spans 282 to 502.
        int xa = vb::CInt(kXIzq + double(lz.xDer - kXIzq) * (r.etapas.PuntoIniEtapa[size_t(e)] - 1) / celdas + 1);
        int xb = vb::CInt(kXIzq + double(lz.xDer - kXIzq) * r.etapas.PuntoFinEtapa[size_t(e)] / celdas - 1);
        if (e == 1)
            --xa;
        if (e == ultima)
            ++xb;
        r.etapas.XIniEtapa[size_t(e)] = xa;
        r.etapas.XFinEtapa[size_t(e)] = xb;

        // Labels that would overlap are thinned, in the cells the points
        // take (the empty ones kept at the right among them), and the step
        // is kept for later drawings. The first drawing measures the last
        // point's label too: it is made here when no drawing made it yet.
        PuntosCarta& pm = r.etapa[size_t(e)].puntos;
        // `p` and `pm` are the same points, so labels added through `pm` are found through `p`
        // when they are printed below.
        if (p.k > 0 && od.etiqueta && !pm.EtiquetasX.contains(p.k))
            pm.EtiquetasX.insert(p.k, od.etiqueta(p.filaPunto[size_t(p.k)], p.k));
        if (p.k > 0 && pm.EtiquetasX.contains(p.k))
            ElevaPasoEtiquetas(od.tics, pm.EtiquetasX.value(p.k),
                               DivSegura(xb - xa, p.k + r.etapas.HolguraEtapa[size_t(e)]));
        // Read only now, as the call above may have raised the step. The panels must also be drawn
        // after this, since their grid uses it.
        const qint16 tics = std::max<qint16>(1, od.tics ? *od.tics : od.param.Tics);
        if (od.etiqueta)
            for (qint32 i = tics; i <= p.k; i += tics)
                if (!pm.EtiquetasX.contains(i))
                    pm.EtiquetasX.insert(i, od.etiqueta(p.filaPunto[size_t(i)], i));

        InteriorX(lz, e, xa, gm.xArr, xb, gm.xAba, gm.gX);
        const double uX = (gm.xAba - gm.xArr) * 0.005;
        // One scale serves all stages, because they share the panel's range.
        if (e == 1) {
            t.ForeColor = ColorGrafica(15);
            Escala(QStringLiteral("V"), r.escalas.XMin, r.escalas.XMax, xa - 11, vb::CInt(gm.xArr - gm.escXArr * uX),
                   0, vb::CInt(gm.xAba - gm.escXAba * uX), 6, od.decimales);
        }
        // Drawn once the upper panel is finished, so that nothing of it covers the notes.
        if (od.notas && lz.opcion(od.param.Bita))
            od.notas(p, xa, gm.xArr, xb, gm.xAba, r.etapas.HolguraEtapa[size_t(e)], r.escalas.XMax, r.escalas.XMin,
                     od.tipo == TipoCarta::IRm ? 1 : od.n);
        InteriorR(lz, e, xa, gm.rArr, xb, gm.rAba, gm.gR, f);
        const double uR = (gm.rAba - gm.rArr) * 0.005;
        if (e == 1) {
            t.ForeColor = ColorGrafica(15);
            Escala(QStringLiteral("V"), r.escalas.RMin, r.escalas.RMax, xa - 11, vb::CInt(gm.rArr - gm.escRArr * uR),
                   0, vb::CInt(gm.rAba - gm.escRAba * uR), 6, od.decimales);
        }
        if (lz.opcion(od.param.HisH))
            Histogramas(lz, ec, gm);

        // The x labels of the points drawn.
        const double w = DivSegura(xb - xa, p.k + r.etapas.HolguraEtapa[size_t(e)]);
        t.ForeColor = ColorGrafica(15);
        // Labels start at point `tics`, not at point 1: a step of 5 over 12 points labels 5 and
        // 10.
        for (qint32 i = tics; i <= p.k; i += tics) {
            const QString texto = p.EtiquetasX.value(i);
            if (!texto.isEmpty())
                ImprimeCentro(vb::CInt(xa + w * (p.p.PosicionesPunto(i, 1) - 0.5)), gm.yEtiquetas, texto);
        }
    }
}

} // namespace vt

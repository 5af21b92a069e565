/*
 * Lays out a page of many small control charts and draws a chart as a band of values above a band
 * of ranges. A caller picks the grid from the panel count, turns a panel number into a rectangle,
 * builds the chart parameters from a characteristic and its specification history, and hands the
 * computed result to DibujaPanel. Cells are numbered from 1, left to right and then down; layout
 * and hit test agree only when given the same grid, top band and big-panel flag. Drawing goes
 * stage by stage to the target of Destino() and writes the stages' x extents and point labels back
 * into the result.
 */
#include "charts/CartaColectiva.h"

#include "charts/Cuadritos.h"
#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "core/stats/Estadistica.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

// CalcDivis takes the first entry whose `hasta` reaches the panel count, so the tables must stay
// in ascending order of `hasta`.
struct Division {
    int hasta, columnas, filas;
};

// Panel counts up to `hasta` take columns x rows.
constexpr Division kDivisiones[] = {
    {1, 1, 1},     {2, 2, 1},     {4, 2, 2},     {6, 3, 2},     {9, 3, 3},     {12, 4, 3},
    {16, 4, 4},    {20, 5, 4},    {25, 5, 5},    {30, 6, 5},    {36, 6, 6},    {42, 7, 6},
    {49, 7, 7},    {64, 8, 8},    {81, 9, 9},    {100, 10, 10}, {121, 11, 11}, {144, 12, 12},
    {169, 13, 13}, {196, 14, 14}, {225, 15, 15}, {256, 16, 16},
};

// With the big first panel: the grids of the placement tables.
constexpr Division kDivisionesGrande[] = {
    {1, 1, 1}, {3, 3, 2}, {6, 3, 3}, {9, 4, 3}, {13, 4, 4}, {15, 5, 4}, {17, 5, 5}, {22, 6, 5}, {28, 6, 6},
};

// Kept as a real number: callers multiply it by the column index and round afterwards, so rounding
// errors do not add up across the page.
double Ancho(Grilla g)
{
    return AnchoPagina / std::max(1, g.columnas);
}

double Alto(Grilla g, int arriba)
{
    return (AltoPagina - arriba) / std::max(1, g.filas);
}

} // namespace

// Five panels give 3 columns x 2 rows from the plain table (entry 6) and 3 x 3 from the table for
// a big first panel. Counts outside a table differ by mode: the plain one keeps the current grid,
// the big one falls back to 7 x 6.
Grilla CalcDivis(int paneles, Grilla actual, bool grande)
{
    if (grande) {
        // A count below 1 already matches the first entry, hence the second test inside the loop,
        // which sends it to the 7 x 6 fallback.
        for (const Division& d : kDivisionesGrande)
            if (paneles <= d.hasta)
                return paneles >= 1 ? Grilla{d.columnas, d.filas} : Grilla{7, 6};
        return {7, 6};
    }
    if (paneles < 1)
        return actual;
    for (const Division& d : kDivisiones)
        if (paneles <= d.hasta)
            return {d.columnas, d.filas};
    return actual;
}

// A plain panel fills the cell of its own number; with the big layout a panel may span from
// `primera` to `ultima`. Both outputs are written even when the answer is false, so the caller
// must test it before using them.
bool CeldasPanel(int panel, Grilla g, bool grande, int& primera, int& ultima)
{
    primera = ultima = panel;
    if (grande) {
        primera = PrimeraCeldaPanel(panel, g.filas, g.columnas);
        ultima = UltimaCeldaPanel(panel, g.filas, g.columnas);
    }
    return primera >= 1 && ultima >= 1;
}

// The left and top edges come from the panel's first cell, the right and bottom ones from its
// last, so one formula serves both layouts. A panel or grid out of range returns before `valido`
// is set.
RectPanel PanelCaracteristica(int panel, Grilla g, int arriba, bool grande)
{
    RectPanel r;
    if (panel < 1 || panel > (grande ? MaxPanelesGrande : MaxPanelesCaracteristicas) || g.columnas < 1)
        return r;
    const int C = g.columnas;
    int f = panel, l = panel;
    if (!CeldasPanel(panel, g, grande, f, l))
        return r;
    const double W = Ancho(g), H = Alto(g, arriba);
    // With cells counted from 1, (f - 1) % C is the column and (f - 1) / C the row: cell 5 of a
    // 3-column grid is column 1, row 1, both from 0. The left margin shrinks by 2.5 per column, so
    // 2 columns start at 41 - 5 = 36.
    r.x1 = vb::CInt(41 - C * 2.5 + ((f - 1) % C) * W);
    r.x2 = vb::CInt(41 + ((l - 1) % C) * W + (W - 47) - 6);
    const int h = vb::CInt(H);
    r.y1 = vb::CInt(arriba + ((f - 1) / C) * H + 0.18 * h);
    r.y2 = vb::CInt(arriba + ((l - 1) / C) * H + 0.89 * h);
    r.valido = true;
    return r;
}

RectPanel BloquePrimerPanel(int panel, Grilla g, int arriba, bool grande)
{
    RectPanel r;
    if (g.columnas < 1)
        return r;
    const int C = g.columnas;
    const int l = grande ? UltimaCeldaPanel(panel, g.filas, C) : panel;
    const double W = Ancho(g), H = Alto(g, arriba);
    r.x1 = 0;
    r.y1 = arriba;
    r.x2 = vb::CInt((l % C) * W);
    r.y2 = vb::CInt(arriba + ((l / C) + 1) * H - 1);
    r.valido = l >= 1;
    return r;
}

// Only the inner divisions are drawn, which is why both loops start at 1 and stop before the
// count. The first panel's box comes after them.
void DibujaGrillaColectiva(Grilla g, int arriba, bool primerPanel, bool grande)
{
    draw::Target& t = Destino();
    const int C = g.columnas, R = g.filas;
    for (int j = 1; j < C; ++j)
        t.Line(j * AnchoPagina / C, arriba, j * AnchoPagina / C, AltoPagina - 2, ColorGrafica(19));
    for (int j = 1; j < R; ++j)
        t.Line(0, arriba + j * (AltoPagina - arriba) / R, AnchoPagina - 1, arriba + j * (AltoPagina - arriba) / R,
               ColorGrafica(19));
    if (!primerPanel)
        return;
    const RectPanel b = BloquePrimerPanel(1, g, arriba, grande);
    if (b.valido)
        DibujaCaja(b.x1, b.y1, b.x2, b.y2, ColorGrafica(0), false);
}

// The plot takes 18 % to 95 % of the cell's width. Vertically it starts 23 below the cell's top
// and is H - 32 high, so it ends about 9 above the cell's bottom.
RectPanel PanelEstrato(int panel, Grilla g, int arriba)
{
    RectPanel r;
    if (panel < 1 || panel > MaxPanelesEstratos || g.columnas < 1)
        return r;
    const int C = g.columnas;
    const double W = Ancho(g), H = Alto(g, arriba);
    const double a = vb::CInt(((panel - 1) % C) * W);
    const double b = vb::CInt(a + W);
    r.x1 = vb::CInt(a + 0.18 * (b - a));
    r.x2 = vb::CInt(b - 0.05 * (b - a));
    r.y1 = vb::CInt(arriba + 23 + ((panel - 1) / C) * H);
    r.y2 = vb::CInt(r.y1 + (H - 48) + 16);
    r.valido = true;
    return r;
}

// The opening test also protects the arithmetic: past it AltoPagina - franja is above 0, and row
// and column stay inside the grid. In a grid of 3 columns and 2 rows the middle of the lower row
// gives 1 * 3 + 1 + 1 = 5. A plain grid returns the cell number even where no panel was drawn, so
// the caller must compare it with its panel count.
int PanelEnPunto(double x, double y, Grilla g, int franja, bool grande)
{
    if (y < franja || g.columnas < 1 || g.filas < 1 || x < 0 || x >= AnchoPagina || y >= AltoPagina)
        return 0;
    const int fila = int(std::floor((y - franja) / (AltoPagina - franja) * g.filas));
    const int columna = int(std::floor(x / AnchoPagina * g.columnas));
    const int celda = fila * g.columnas + columna + 1;
    return grande ? PanelDeCelda(celda, g.filas, g.columnas) : celda;
}

// Changes its argument: a name that is neither a fixed column nor a characteristic's key is
// replaced by TURNO, so the caller's column and the returned class stay consistent. The comparison
// ignores case and outer blanks; the search starts at index 1.
QString ClaseEstrato(QString& cstrat, const ArregloCaracteristicas& caracteristicas)
{
    const QString c = vb::UCase(vb::Trim(cstrat));
    if (c == QLatin1String("FECHA") || c == QLatin1String("OPERADOR"))
        return QStringLiteral("L");
    if (c == QLatin1String("TURNO"))
        return QStringLiteral("V");
    for (qsizetype i = 1; i < caracteristicas.size(); ++i)
        if (vb::UCase(vb::Trim(caracteristicas[i].ClaveCar)) == c)
            return vb::Trim(caracteristicas[i].TipoAnalisis);
    cstrat = QStringLiteral("TURNO");
    return QStringLiteral("V");
}

// The floor of 2 matters for individuals: with n = 1 a single reading is refused and two are
// accepted. With n = 5 it takes 5, one whole subgroup.
bool EstratoCalifica(qint64 cuenta, int n)
{
    return cuenta >= 2 && cuenta >= n;
}

QString FiltroPanelT::texto() const
{
    if (!hayEstrato())
        return filtro;
    const QString condicion = columna + QStringLiteral(" = ") + valor.toString();
    // A blank filter must not leave a dangling "and" in front of the condition.
    if (vb::Trim(filtro).isEmpty())
        return condicion;
    return vb::Trim(filtro) + QStringLiteral(" and (") + condicion + QLatin1Char(')');
}

// Limits and nominal are those in force at the end of the period, FechaHasta. A subgroup size
// below 1 counts as 1, which selects the individuals chart.
ParametrosCarta ParametrosPanel(const RegCaracteristica& c, int indice, const HistEspecificacionesT& hist,
                                const ParamGraficaT& pg, qint32 ultimoRenglon, qint32 pxGr)
{
    ParametrosCarta pc;
    const int n = std::max<int>(1, c.TamSubgrupo);
    pc.tipo = n == 1 ? TipoCarta::IRm : TipoCarta::XR;
    pc.n = n;
    pc.columna = c.ClaveCar;
    // Stages begin at the operators' marks whatever the characteristic's mode.
    pc.etapas.modo = QStringLiteral("H");
    const double fin = pg.FechaHasta;
    // The stored control limits replace the computed ones for the last stage only, passed in the
    // order lower, centre, upper.
    if (vb::UCase(vb::Trim(c.Etapa)) == QLatin1String("C")) {
        pc.modoUltimaEtapa = QStringLiteral("C");
        pc.limitesUltimaEtapa = {LInfCtlEnFecha(hist, indice, fin), LMedCtlEnFecha(hist, indice, fin),
                                 LSupCtlEnFecha(hist, indice, fin)};
    }
    pc.extremosDeMedias = true;
    pc.ultimoRenglon = ultimoRenglon;
    pc.pxGr = pxGr;
    pc.param = pg;
    // Changes the panel's own copy; the caller's parameters keep their setting.
    pc.param.Bita = QStringLiteral("N");
    pc.lados = c.LadosLimite;
    pc.nominalEsp = LMedEspEnFecha(hist, indice, fin);
    pc.lsl = LInfEspEnFecha(hist, indice, fin);
    pc.usl = LSupEspEnFecha(hist, indice, fin);
    if (pg.Limi.endsWith(QLatin1Char('E'), Qt::CaseInsensitive)) {
        pc.especSupPeriodo = LSupEMax(hist, indice, pg.FechaDesde, fin);
        pc.especInfPeriodo = LInfEMin(hist, indice, pg.FechaDesde, fin);
    }
    // The function keeps a reference to `hist`, so the history must outlive the returned
    // parameters and their copies. It answers upper first, then lower.
    pc.puntos.especEn = [&hist, indice](double fecha) {
        return std::array<double, 2>{LSupEspEnFecha(hist, indice, fecha), LInfEspEnFecha(hist, indice, fecha)};
    };
    return pc;
}

// An empty label gives an empty text, which DibujaPanel takes as nothing to print. A null sigma
// prints the label with a dash instead of a figure.
QString TextoCapacidadPanel(double sigma, double media, double lsl, double usl, const QString& lados,
                            const QString& ccpk, double sigm)
{
    const QString etiqueta = EtiquetasCapacidad(ccpk)[1];
    if (etiqueta.isEmpty())
        return QString();
    const Capacidad c = CalcCapacidad(sigma, media, lsl, usl, lados, sigm, 0);
    if (c.sigmaNula)
        return etiqueta + QLatin1Char('-');
    return etiqueta + vb::Format(c.Cpk, QStringLiteral("#0.00"));
}

namespace {

// Page heights grow downwards, so the scale is inverted: `mn` lands on `aba` and `mx` on `arr`.
// With a range of 0 to 10 between 100 and 200, the value 2.5 gives 100 + 100 * 0.75 = 175. Values
// outside the range are not clipped.
int Altura(double v, double mn, double mx, int arr, int aba)
{
    return vb::CInt(arr + (aba - arr) * (1 - DivSegura(v - mn, mx - mn)));
}

// The style is not restored here; InteriorX and InteriorR set Solid again after their last line.
void Linea(int xa, int xe, int y1, int y2, int estilo, int color)
{
    FijaEstiloLinea(estilo);
    Destino().Line(xa, y1, xe, y2, ColorGrafica(color));
}

// A view of one stage during drawing. It holds references, so it must not outlive the result and
// options it was built from.
struct Panel {
    ResultadoCarta& r;
    const OpcionesPanel& op;
    int etapa;
    int incompleto;  // SubgrupoIncompleto
    const EtapaCarta& ec() const { return r.etapa[size_t(etapa)]; }
    // Looks for an earlier drawable stage rather than comparing with 1: when stage 1 is not
    // drawable, stage 2 has to bring the frame and scales.
    bool primera() const
    {
        for (int e = 1; e < etapa; ++e)
            if (r.etapa[size_t(e)].dibujable)
                return false;
        return true;
    }
    bool ultima() const { return etapa == r.etapas.NumEtapas; }
};

// The panel's frame (`divY` ticks down its side) and background, drawn
// with its first drawable stage.
void MarcoPanel(const Panel& pn, int ya, int yb, int divY)
{
    if (!pn.primera())
        return;
    const RectPanel& rc = pn.op.rect;
    // One unit is 0.5 % of the band's height: a band 200 high gives u = 1, so the frame stands 5
    // beyond it and the background box 3.
    const double u = (yb - ya) * 0.005;
    DibujaMarco(rc.x1 - 1, vb::CInt(ya - 5 * u), rc.x2, vb::CInt(yb + 5 * u), 0, divY);
    DibujaCaja(rc.x1, ya - 3 * u, rc.x2, yb + 3 * u, ColorGrafica(3), false);
}

void InteriorX(const Panel& pn, int xa, int ya, int xb, int yb)
{
    const OpcionesPanel& op = pn.op;
    const LimitesEtapa& l = pn.ec().lim;
    const PuntosCarta& p = pn.ec().puntos;
    const EscalasCarta& e = pn.r.escalas;
    MarcoPanel(pn, ya, yb, 6);
    const auto y = [&](double v) { return Altura(v, e.XMin, e.XMax, ya, yb); };
    // The last stage's limits run on to the panel's right edge instead of stopping at its own
    // slice.
    const int xe = pn.ultima() ? op.rect.x2 : xb;
    const QString lados = vb::UCase(vb::Trim(op.lados));
    const bool zonas = op.param.Limi.endsWith(QLatin1Char('E'), Qt::CaseInsensitive) && p.k > 0;
    const bool sup = lados == QLatin1String("B") || lados == QLatin1String("S");
    const bool inf = lados == QLatin1String("B") || lados == QLatin1String("I");
    // Column 3 goes with the upper side and column 4 with the lower. Sides "B" draws both, "S" or
    // "I" one, and another value neither.
    const auto zona = [&](int estiloSup, int estiloInf) {
        if (sup)
            DibujaSerie(p.p, 3, xa, ya, xb, yb, p.k, pn.incompleto, e.XMax, e.XMin, 2, 0, estiloSup, 1);
        if (inf)
            DibujaSerie(p.p, 4, xa, ya, xb, yb, p.k, pn.incompleto, e.XMax, e.XMin, 2, 0, estiloInf, 1);
    };
    // On screen the zones are drawn twice, here beneath the control band and again over it with
    // other styles; when printing they are drawn once, after the band.
    if (zonas && !op.imprimiendo)
        zona(4, 5);
    // With AjuL the limits may differ between the stage's start and end, so the band is given by
    // its heights at both ends; otherwise a rectangle is enough.
    if (op.param.AjuL)
        RellenaBanda(xa, y(l.LimSupIni), xe, y(l.LimSupFin), xe, y(l.LimInfFin), ColorGrafica(4));
    else
        DibujaCaja(xa, y(l.LimSupIni), xe, y(l.LimInfFin), ColorGrafica(4), false);
    if (zonas)
        op.imprimiendo ? zona(4, 5) : zona(2, 3);
    Linea(xa, xe, y(l.LimCentroIni), y(l.LimCentroFin), draw::style::Solid, 14);
    Linea(xa, xe, y(l.LimInfIni), y(l.LimInfFin), draw::style::DashDot, 14);
    Linea(xa, xe, y(l.LimSupIni), y(l.LimSupFin), draw::style::DashDot, 14);
    FijaEstiloLinea(draw::style::Solid);
    if (p.k > 0)
        DibujaSerie(op.trazos ? op.trazos->de(pn.etapa, 1) : nullptr, p.p, 1, xa, ya, xb, yb, p.k,
                            pn.incompleto, e.XMax, e.XMin, 12, 1, 0, 1);
}

void InteriorR(const Panel& pn, int xa, int ya, int xb, int yb, int f)
{
    const OpcionesPanel& op = pn.op;
    const LimitesEtapa& l = pn.ec().lim;
    const PuntosCarta& p = pn.ec().puntos;
    const EscalasCarta& e = pn.r.escalas;
    MarcoPanel(pn, ya, yb, 4);
    const auto y = [&](double v) { return Altura(v, e.RMin, e.RMax, ya, yb); };
    const int xe = pn.ultima() ? op.rect.x2 : xb;
    DibujaCaja(xa, y(l.LimSupR), xe, y(l.LimInfR), ColorGrafica(4), false);
    Linea(xa, xe, y(l.LimCentroR), y(l.LimCentroR), draw::style::Solid, 14);
    Linea(xa, xe, y(l.LimSupR), y(l.LimSupR), draw::style::DashDot, 13);
    Linea(xa, xe, y(l.LimInfR), y(l.LimInfR), draw::style::DashDot, 13);
    FijaEstiloLinea(draw::style::Solid);
    // `f` is the first point that has a range: 2 for individuals, whose moving range needs a
    // previous reading, else 1. A stage with fewer points shows its limits without a series.
    if (p.k >= f)
        DibujaSerie(op.trazos ? op.trazos->de(pn.etapa, 2) : nullptr, p.p, 2, xa, ya, xb, yb, p.k,
                            pn.incompleto, e.RMax, e.RMin, 12, 1, 0, f);
}

// More rows make shorter panels, so this and PasosR lower the number of scale steps as the rows
// grow.
int PasosX(int filas)
{
    return filas <= 2 ? 6 : filas == 3 ? 5 : filas == 4 ? 4 : 3;
}

int PasosR(int filas)
{
    return filas <= 1 ? 5 : filas <= 3 ? 4 : filas == 4 ? 3 : 2;
}

} // namespace

// Stages are drawn left to right within one rectangle. The first drawable one adds the frame and
// both scales, the last one the title and capability, taken from its own estimates. Stages that
// are not drawable or have no points are skipped and leave their stored extents untouched.
void DibujaPanel(ResultadoCarta& r, const OpcionesPanel& op)
{
    draw::Target& t = Destino();
    const RectPanel& rc = op.rect;
    const bool indi = op.n <= 1;
    const int f = indi ? 2 : 1;
    // The floor of 1 keeps the divisions below valid when the result has no cells.
    const double celdas = std::max<qint32>(1, std::abs(r.PxGrLocal));
    for (int e = 1; e <= r.etapas.NumEtapas; ++e) {
        EtapaCarta& ec = r.etapa[size_t(e)];
        if (!ec.dibujable || ec.puntos.k < 1)
            continue;
        const qint32 k = ec.puntos.k;
        // Is 1 when readings are left over after the whole subgroups: 23 readings with n = 5 leave
        // 3. Individuals never have such a remainder.
        const int incompleto = !indi && qint64(ec.est.cuenta) % op.n != 0 ? 1 : 0;
        Panel pn{r, op, e, incompleto};

        if (pn.ultima()) {
            // The panel's title and capability stand on the page, not in a
            // statistics box: they take the colour of the charts' other
            // texts on the page.
            t.ForeColor = ColorGrafica(16);
            ImprimeIzq(rc.x1 - 20, rc.y1 + op.filas - 18,
                       (indi ? QStringLiteral("I-Rm   ") : QStringLiteral("X-R   ")) + op.titulo);
            const QString cap = TextoCapacidadPanel(ec.est.SigmaCapacidad, ec.est.MediaEtapa, op.lsl, op.usl,
                                                    op.lados, op.param.CCpk, op.param.Sigm);
            if (!cap.isEmpty())
                ImprimeDer(rc.x2 + 5, rc.y1 + op.filas - 18, cap);
        }

        // A stage takes the share of the width that its points have of the cells, less 1 on each
        // side. In a panel from 100 to 300 with 20 cells, points 6 to 15 give 100 + 50 + 1 = 151
        // and 100 + 150 - 1 = 249. The outer stages get that 1 back below.
        int xa = vb::CInt(rc.x1 + (rc.x2 - rc.x1) * (r.etapas.PuntoIniEtapa[size_t(e)] - 1) / celdas + 1);
        int xb = vb::CInt(rc.x1 + (rc.x2 - rc.x1) * r.etapas.PuntoFinEtapa[size_t(e)] / celdas - 1);
        if (e == 1)
            --xa;
        if (pn.ultima())
            ++xb;
        r.etapas.XIniEtapa[size_t(e)] = xa;
        r.etapas.XFinEtapa[size_t(e)] = xb;

        // The values take 1 % to 52 % of the height and the ranges 70 % to 100 %; the gap between
        // them holds the point labels, at 56 %.
        const int yaX = vb::CInt(rc.y1 + 0.01 * (rc.y2 - rc.y1));
        const int ybX = vb::CInt(rc.y1 + 0.52 * (rc.y2 - rc.y1));
        InteriorX(pn, xa, yaX, xb, ybX);
        if (pn.primera()) {
            const double u = (ybX - yaX) * 0.005;
            t.ForeColor = ColorGrafica(15);
            Escala(QStringLiteral("V"), r.escalas.XMin, r.escalas.XMax, xa - 8, vb::CInt(yaX - 10 * u), 0,
                   vb::CInt(ybX - 15 * u), PasosX(op.filas), op.decimales);
        }
        const int yaR = vb::CInt(rc.y1 + 0.7 * (rc.y2 - rc.y1));
        const int ybR = rc.y2;
        InteriorR(pn, xa, yaR, xb, ybR, f);
        if (pn.primera()) {
            const double u = (ybR - yaR) * 0.005;
            t.ForeColor = ColorGrafica(15);
            Escala(QStringLiteral("V"), r.escalas.RMin, r.escalas.RMax, xa - 8, vb::CInt(yaR - 13 * u), 0,
                   vb::CInt(ybR - 22 * u), PasosR(op.filas), op.decimales);
        }

        // The labels' step follows the panel's width; Tics itself stays as it is.
        PuntosCarta& p = ec.puntos;
        // The last point's label is needed before the loop because its width sets the step. Labels
        // are kept in the result, so a text already there is not asked for again.
        if (op.etiqueta && !p.EtiquetasX.contains(k))
            p.EtiquetasX.insert(k, op.etiqueta(p.filaPunto[size_t(k)], k));
        // Points per label so that texts do not overlap, with a third to spare: a label 30 wide in
        // a slice of 200 with 40 points gives 30 / 200 * 40 * 1.33 = 7.98, so 8. The cap keeps the
        // value within a 16-bit integer before CInt.
        const double paso = std::min(DivSegura(t.TextWidth(p.EtiquetasX.value(k)), xb - xa) * k * 1.33, 32767.0);
        // The step must be at least 1 or the label loop would not advance; Tics can only widen it.
        const int v = std::max<int>({1, vb::CInt(paso), op.param.Tics});
        // An incomplete subgroup takes a slot of its own, so the slice is divided by k + 1 in that
        // case.
        const double w = DivSegura(xb - xa, k + incompleto);
        const bool rejilla = vb::UCase(vb::Trim(op.param.Grid)) == QLatin1String("S");
        const int yEtiq = vb::CInt(rc.y1 + 0.56 * (rc.y2 - rc.y1));
        for (qint32 i = v; i <= k; i += v) {
            // Subtracting 0.5 centres the label in its slot: position 1 with w = 10 gives xa + 5.
            const int x = vb::CInt(xa + w * (p.p.PosicionesPunto(i, 1) - 0.5));
            if (op.etiqueta && !p.EtiquetasX.contains(i))
                p.EtiquetasX.insert(i, op.etiqueta(p.filaPunto[size_t(i)], i));
            t.ForeColor = ColorGrafica(15);
            ImprimeCentro(x, yEtiq, p.EtiquetasX.value(i));
            if (rejilla) {
                FijaEstiloLinea(draw::style::Dot);
                t.Line(x, rc.y1 - 1, x, rc.y1 + 0.52 * (rc.y2 - rc.y1) + 3, ColorGrafica(11));
                t.Line(x, yaR - 1, x, ybR + 1, ColorGrafica(11));
                FijaEstiloLinea(draw::style::Solid);
            }
        }
    }
}

} // namespace vt

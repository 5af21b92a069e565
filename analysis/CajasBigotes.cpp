/*
 * Turns a column's values into box-and-whisker plots and the capability index text that goes with
 * them. CalculaCaja yields the CajaT that both layouts share, and its hay() decides between a box
 * and the text "<4". For the strata layout, RangoEstratos starts the value range, RanuraEstrato
 * gives a box its slot, and DibujaCajaEstrato draws it upright with the rows of IndicesEstrato
 * beneath. For the grid, CalculaCeldaCaja completes the limits first and DibujaCeldaCaja then
 * draws the result lying down, on a scale built from histogram classes.
 */
#include "analysis/CajasBigotes.h"

#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "analysis/HistogramaColectivo.h"
#include "core/stats/Estadistica.h"
#include "platform/vb/Format.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

int I(double v)
{
    return static_cast<int>(RedondeaPar(v));
}

QString Num(double v)
{
    return vb::Format(v, QStringLiteral("#0.00"));
}

// A box's outline and fill: filled in colour 16, outlined in colour 14.
void Caja(double x1, double y1, double x2, double y2)
{
    DibujaCaja(x1, y1, x2, y2, ColorGrafica(16), false);
    Destino().Box(x1, y1, x2, y2, ColorGrafica(14));
}

} // namespace

CincoNumerosT CincoNumeros(const std::vector<double>& valores)
{
    CincoNumerosT r;
    if (valores.size() < 4)
        return r;
    r.q = CuartilesMuestra(valores.data(), valores.size());
    r.hay = true;
    return r;
}

// The indices come from the accumulator, while the five numbers come from the raw values. With no
// closed subgroup both stay at their defaults, so four values with tamSG 5 give hay() false
// although four would be enough for the quartiles.
CajaT CalculaCaja(const std::vector<double>& valores, int tamSG, const QString& ccpk, double sigm, double lsl,
                  double nominal, double usl)
{
    CajaT c;
    // A subgroup size of 0 or less is taken as 1, so that each value forms its own subgroup.
    AcumuladorHistograma acc(std::max(1, tamSG), lsl, usl);
    acc.add(valores.data(), valores.size());
    c.valores = acc.count();
    c.subgrupos = acc.subgroups();
    if (c.subgrupos == 0)
        return c;
    c.cap = CalculaCapacidad(acc, ccpk, sigm, usl, nominal, lsl, false);
    c.cinco = CincoNumeros(valores);
    return c;
}

std::array<QString, 2> NombresIndices(const QString& ccpk)
{
    if (ccpk == QLatin1String("CP")) return {QStringLiteral("Cp"), QStringLiteral("Cpk")};
    if (ccpk == QLatin1String("1/CP")) return {QStringLiteral("Cr"), QStringLiteral("Crk")};
    if (ccpk == QLatin1String("PP")) return {QStringLiteral("Pp"), QStringLiteral("Ppk")};
    if (ccpk == QLatin1String("1/PP")) return {QStringLiteral("Pr"), QStringLiteral("Prk")};
    if (ccpk == QLatin1String("CM")) return {QStringLiteral("Cm"), QStringLiteral("Cmk")};
    if (ccpk == QLatin1String("CPM")) return {QStringLiteral("Cpm"), QStringLiteral("Cpmk")};
    return {};
}

std::array<QString, 2> IndicesEstrato(const CajaT& c, const QString& lados)
{
    const bool bilateral = lados == QLatin1String("B");
    const bool superior = lados == QLatin1String("S");
    if (!bilateral && !superior && lados != QLatin1String("I"))
        return {};
    const CapacidadHisto& k = c.cap;
    if (c.subgrupos == 0 || k.sigma < kSigmaMinima)
        return {QStringLiteral("-"), QStringLiteral("-")};
    const bool inversa = CapacidadInversa(k.kind);
    // The inverse kinds show the reciprocal of the same ratio, so the formulas below are written
    // once for both families.
    const auto muestra = [&](double v) { return Num(inversa ? DivSegura(1, v) : v); };
    const double zU = DivSegura(k.upper - k.mean, k.sigma), zL = DivSegura(k.mean - k.lower, k.sigma);
    if (bilateral) {
        const double indice = DivSegura(k.upper - k.lower, 2 * k.k * k.sigma);
        // The limit nearer to the mean decides, and its sign is kept, so a mean outside the limits
        // gives a negative index. With limits 0 and 10, mean 7, sigma 1 and k 3, zU is 3 and zL is
        // 7: the rows read 1.67 and 1.00, or 0.60 and 1.00 for an inverse kind.
        const double zMin = std::fabs(zU) < std::fabs(zL) ? zU : zL;
        return {muestra(indice), muestra(DivSegura(zMin, k.k))};
    }
    return {QStringLiteral("-"), muestra(DivSegura(superior ? zU : zL, k.k))};
}

bool RangoEstratos(const QString& lados, double lsl, double usl, bool escalaManual, double escalaInf,
                   double escalaSup, double& bajo, double& alto)
{
    // The range starts inside out so that the first value to widen it sets both ends. With other
    // sides and no manual scale it is returned like this, ready for the strata's own values.
    bajo = 1E38;
    alto = -1E38;
    const auto amplia = [&](double v) {
        bajo = std::min(bajo, v);
        alto = std::max(alto, v);
    };
    if (lados == QLatin1String("I")) {
        amplia(lsl);
    } else if (lados == QLatin1String("S")) {
        amplia(usl);
    } else if (lados == QLatin1String("B")) {
        if (usl - lsl <= 0)
            return false;
        amplia(lsl);
        amplia(usl);
    }
    // The manual scale can widen the range but not narrow it: limits 10 and 20 with a scale of 12
    // to 18 still give 10 to 20.
    if (escalaManual) {
        amplia(escalaInf);
        amplia(escalaSup);
    }
    return true;
}

int YEstrato(double v, double bajo, double alto, int arriba, int abajo)
{
    // Page ordinates grow downwards, hence the 1 minus the fraction. With a plot from 100 to 412
    // and a range of 0 to 10, the value 2.5 lands at 100 + 312 * 0.75 = 334.
    return I(arriba + (abajo - arriba) * (1 - DivSegura(v - bajo, alto - bajo)));
}

void RanuraEstrato(int j, int cuenta, int& x1, int& x2)
{
    const double ancho = DivSegura(562.0, double(cuenta));
    x1 = I(64 + (j - 1) * ancho);
    // The right edge is measured from the rounded left edge, so neighbours may miss each other by
    // one unit: of three slots, the second ends at 438 and the third begins at 439.
    x2 = I(x1 + ancho);
}

int RanuraEnPunto(double x, int cuenta)
{
    // The accepted band reaches 3 units beyond the slots on either side. Written as a negated
    // test, it turns away a NaN as well.
    if (!(x > 61 && x < 629) || cuenta < 1)
        return 0;
    // As x stays below 629 the result does not pass cuenta. With two slots, x = 344 gives 1 and x
    // = 345 gives 2.
    return I(1 + std::floor((x - 61) / 568 * cuenta));
}

void DibujaCajaEstrato(const CajaT& c, int x1, int arriba, int x2, int abajo, double bajo, double alto, double u,
                       const QString& lados, const QString& etiqueta)
{
    draw::Target& t = Destino();
    const double xc = (x1 + x2) / 2.0;
    t.ForeColor = ColorGrafica(10);
    ImprimeCentro(I(xc), I(abajo + 10 * u), etiqueta);
    if (!c.hay()) {
        ImprimeIzq(x1 + 2, arriba + 2, QStringLiteral("<4"));
        return;
    }
    // Half the box width, so that the box takes 45 % of its slot and leaves a gap to its
    // neighbours.
    const double medio = 0.45 * (x2 - x1) / 2;
    std::array<double, 5> y{};
    // The same map as YEstrato but without rounding. Nothing is clamped here, so bajo and alto
    // must already cover the stratum's extremes.
    for (size_t k = 0; k < 5; ++k)
        y[k] = arriba + (abajo - arriba) * (1 - DivSegura(c.cinco.q[k] - bajo, alto - bajo));
    const qint32 color = ColorGrafica(14);
    t.Line(xc - medio, y[0], xc + medio, y[0], color);
    t.Line(xc - medio, y[4], xc + medio, y[4], color);
    t.Line(xc, y[0], xc, y[1], color);
    t.Line(xc, y[3], xc, y[4], color);
    // The box is drawn as two halves that meet at the median, which makes their shared edge the
    // median line. y[2] comes first because a larger value lies higher on the page.
    Caja(xc - medio, y[2], xc + medio, y[1]);
    Caja(xc - medio, y[3], xc + medio, y[2]);
    const std::array<QString, 2> indices = IndicesEstrato(c, lados);
    t.ForeColor = ColorGrafica(10);
    ImprimeCentro(I(xc), I(abajo + 18 * u), indices[0]);
    ImprimeCentro(I(xc), I(abajo + 26 * u), indices[1]);
}

CeldaCaja CalculaCeldaCaja(const std::vector<double>& valores, const QString& lados, const QString& tipoAnalisis,
                           int tamSG, const QString& ccpk, double sigm, double lsl, double nominal, double usl)
{
    CeldaCaja c;
    c.lados = lados;
    c.lsl = lsl, c.nominal = nominal, c.usl = usl;
    const bool bilateral = lados == QLatin1String("B");
    if (!bilateral && lados != QLatin1String("S") && lados != QLatin1String("I"))
        return c;
    // The limits are tested as given, before CompletaLimites may change them; a cell rejected here
    // keeps dibujable false.
    if (bilateral && usl - lsl <= 0)
        return c;
    // This has to come before CalculaCaja, since both the indices and the cell's scale work from
    // the completed limits.
    CompletaLimites(lados, tipoAnalisis, c.lsl, c.nominal, c.usl);
    c.caja = CalculaCaja(valores, tamSG, ccpk, sigm, c.lsl, c.nominal, c.usl);
    // A one-sided cell without a closed subgroup draws nothing; the others say "<4".
    c.dibujable = bilateral || c.caja.subgrupos > 0;
    if (c.caja.hay())
        c.texto = bilateral ? TextoIndicesBilateral(c.caja.cap, false)
                            : TextoIndiceUnilateral(c.caja.cap, lados, false);
    return c;
}

double XCeldaCaja(double v, double lsl, double usl, int inte, int x1, int x2)
{
    int a = 0, b = 0;
    ClasesHistograma(inte, a, b);
    // 2a class widths fit between the limits, and b and a half more lie beyond each. If a is 5 and
    // b is 2, limits 0 and 10 give w = 1 and a map from -2.5 to 12.5.
    const double w = DivSegura(usl - lsl, 2.0 * a);
    const double desde = lsl - (b + 0.5) * w, hasta = usl + (b + 0.5) * w;
    const double x = x1 + DivSegura(v - desde, hasta - desde) * (x2 - x1);
    // Values off the scale are pinned to the cell's edge, so a long whisker ends there. std::clamp
    // needs x1 not above x2.
    return std::clamp(x, double(x1), double(x2));
}

void DibujaCeldaCaja(const CeldaCaja& c, const RectPanel& r, int filas, int inte, const QString& titulo,
                     int decimales, const QString& textoLSL, const QString& textoUSL, const QString& textoNominal)
{
    if (!c.dibujable || !r.valido)
        return;
    draw::Target& t = Destino();
    const int x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
    if (!c.caja.hay()) {
        t.ForeColor = ColorGrafica(10);
        ImprimeCentro(x1, y1, QStringLiteral("<4"));
        return;
    }
    const bool bilateral = c.lados == QLatin1String("B");
    const int D = filas <= 2 ? 14 : filas == 3 ? 10 : filas <= 5 ? 6 : 4;
    DibujaMarco(x1 - 2, y1, x2 + 2, y2, D, 0);
    int a = 0, b = 0;
    ClasesHistograma(inte, a, b);
    const int m = a + b;
    const double w = DivSegura(c.usl - c.lsl, 2.0 * a);
    const int xc = I((x1 + x2) / 2.0);
    // This map leaves out the outer half classes that XCeldaCaja includes, and h shrinks to match,
    // so one class measures (x2 - x1) / (2m + 1) in both. With m = 7 and a cell 150 wide, h is 70
    // and a class is 10; lines and box agree up to the rounding of xc and h.
    const int h = I(double(m) / (2 * m + 1) * (x2 - x1));
    const double desde = c.lsl - b * w, hasta = c.usl + b * w;
    const auto X = [&](double v) { return xc - h + DivSegura(v - desde, hasta - desde) * 2 * h; };
    struct Linea {
        bool dibuja;
        double v;
        const QString& texto;
    };
    const Linea lineas[] = {{bilateral || c.lados == QLatin1String("I"), c.lsl, textoLSL},
                            {bilateral || c.lados == QLatin1String("S"), c.usl, textoUSL},
                            {true, c.nominal, textoNominal}};
    for (const Linea& l : lineas) {
        const double x = X(l.v);
        // Unlike XCeldaCaja, X does not clamp, so a line that falls outside the cell is left out
        // rather than drawn on its edge.
        if (!l.dibuja || !(x > x1 && x < x2))
            continue;
        t.Line(x, y1, x, y2, ColorGrafica(13));
        t.ForeColor = ColorGrafica(9);
        ImprimeCentro(I(x), y1 - 14, l.texto);
    }
    std::array<double, 5> x{};
    for (size_t k = 0; k < 5; ++k)
        x[k] = XCeldaCaja(c.caja.cinco.q[k], c.lsl, c.usl, inte, x1, x2);
    const double yc = (y1 + y2) / 2.0, medio = 0.4 * (y2 - y1) / 2;
    const qint32 color = ColorGrafica(14);
    t.Line(x[0], yc - medio, x[0], yc + medio, color);
    t.Line(x[4], yc - medio, x[4], yc + medio, color);
    t.Line(x[0], yc, x[1], yc, color);
    t.Line(x[3], yc, x[4], yc, color);
    Caja(x[1], yc - medio, x[2], yc + medio);
    Caja(x[2], yc - medio, x[3], yc + medio);
    const int pasos = PasosLegiblesH(c.lsl, c.usl, I(X(c.lsl)), I(X(c.usl)),
                                     filas <= 2 ? 6 : filas == 3 ? 4 : filas <= 5 ? 2 : 1, decimales);
    t.ForeColor = ColorGrafica(15);
    Escala(QStringLiteral("H"), c.lsl, c.usl, I(X(c.lsl)), y2 + 4, I(X(c.usl)), y2 + 4, pasos, decimales);
    const int dy = bilateral ? 16 : 17;
    t.ForeColor = ColorGrafica(10);
    ImprimeIzq(x1 - 17, y2 + dy, titulo);
    ImprimeDer(bilateral ? x2 + 16 : x2 + 15, y2 + dy, c.texto);
}

} // namespace vt

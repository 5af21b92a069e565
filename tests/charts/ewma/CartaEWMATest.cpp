/*
 * Checks the EWMA calculation against charts worked by hand, without a window or a database. Rows
 * and options go into CalculaEWMA, which returns a chart or refills one passed in; ReglasEWMA then
 * judges that chart into an alarm table, and MarcaUltimoPuntoEWMA adds the capability bit to the
 * table's last row, so the three run in that order. Expected points follow z(t) = lambda x(t) + (1
 * - lambda) z(t-1), started at the centre line. The closing tests compare a reused result with a
 * fresh one, and several threads with one, down to the bits.
 */
#include "charts/CartaEWMA.h"
#include "charts/FilasDiarias.h"
#include "charts/Reglas.h"
#include "core/stats/ConstantesCartas.h"

#include "charts/MismosBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>

using namespace vt;
using vt::test::FilasDiarias;

namespace {

// Notes are matched to the chart by this name: "@DIAM (CAP)" in a log book belongs to it, "@OTRA
// (x)" does not.
const QString kCol = QStringLiteral("DIAM");

// Mode "H" takes the centre line and sigma from the data. Mode "C" takes them from o.nominal,
// which the caller has to set as lower limit, centre, upper limit.
OpcionesEWMA Opciones(int n, double lambda, const QString& modo = QStringLiteral("H"))
{
    OpcionesEWMA o;
    o.n = n;
    o.lambda = lambda;
    o.modo = modo;
    o.columna = kCol;
    return o;
}

ParamGraficaT Param()
{
    ParamGraficaT p;
    return p;
}

} // namespace

TEST(CartaEWMA, FactorAnchoTablaDeFormulas)
{
    // sqrt(lambda / (2 - lambda) x (1 - (1 - lambda)^(2t))), worked by hand.
    struct Caso { double lambda; qint32 t; double esperado; };
    // t = 0 asks for the asymptote, the value the factor tends to as t grows. At lambda 1 the term
    // (1 - lambda)^(2t) is 0, so the factor is 1 at t = 1 already.
    const Caso casos[] = {
        {0.2, 1, 0.2},          // 0.2/1.8 x 0.36 = 0.04
        {0.2, 2, 0.2561250},    // 0.2/1.8 x 0.5904
        {0.2, 3, 0.2863289},    // 0.2/1.8 x 0.737856
        {0.2, 10, 0.3314058},   // 0.2/1.8 x (1 - 0.8^20)
        {0.2, 0, 1.0 / 3},      // asymptote sqrt(1/9)
        {0.1, 1, 0.1},          // 0.1/1.9 x 0.19 = 0.01
        {1.0, 1, 1.0}, {1.0, 10, 1.0}, {1.0, 0, 1.0},
        {0.01, 0, std::sqrt(0.01 / 1.99)},
    };
    for (const Caso& c : casos)
        EXPECT_NEAR(FactorAnchoEWMA(c.lambda, c.t), c.esperado, 1e-6) << c.lambda << " t " << c.t;
    // The limits' multiple of sigma falls with the weight, from the usual 3 at lambda 1 to 2.49 at
    // 0.01.
    EXPECT_DOUBLE_EQ(FactorLEWMA(0.2), 2.86);
    EXPECT_DOUBLE_EQ(FactorLEWMA(0.1), 2.70);
    EXPECT_DOUBLE_EQ(FactorLEWMA(0.01), 2.49);
    EXPECT_DOUBLE_EQ(FactorLEWMA(1.0), 3.0);
}

TEST(CartaEWMA, IndividuosStartAtTheCentreLineWithExactLimits)
{
    // mean 10.6, moving ranges sum 20 over 9: MR-bar 2.2222, sigma MR-bar / 1.128.
    const std::vector<double> x = {10, 12, 9, 11, 13, 8, 10, 11, 12, 10};
    const CartaEWMA c = CalculaEWMA(FilasDiarias(x), Opciones(1, 0.2));
    ASSERT_EQ(c.tipo, TipoCarta::IRm);
    ASSERT_EQ(c.np, 10);
    EXPECT_EQ(c.N, 10);
    EXPECT_NEAR(c.media, 10.6, 1e-12);
    EXPECT_NEAR(c.dispMedia, 20.0 / 9, 1e-12);
    // 1.128 is d2 for ranges of two values, which turns the mean moving range 2.2222 into a sigma
    // of about 1.970.
    const double sigma = 20.0 / 9 / 1.128;
    EXPECT_NEAR(c.sigma, sigma, 1e-12);
    EXPECT_NEAR(c.L, 2.86, 1e-12);

    // z0 = 10.6: z1 = 2 + 8.48, z2 = 2.4 + 8.384, z3 = 1.8 + 8.6272.
    EXPECT_NEAR(c.p.ValoresPunto(1, 1), 10.48, 1e-12);
    EXPECT_NEAR(c.p.ValoresPunto(2, 1), 10.784, 1e-12);
    EXPECT_NEAR(c.p.ValoresPunto(3, 1), 10.4272, 1e-12);
    // Follows the whole chain independently; z has to carry over from one point to the next,
    // starting at the mean.
    double z = 10.6;
    for (int t = 1; t <= 10; ++t) {
        z = 0.2 * x[size_t(t - 1)] + 0.8 * z;
        EXPECT_NEAR(c.p.ValoresPunto(t, 1), z, 1e-12) << t;
    }

    // The hand-worked factors of the table test. Point 1's limits are 10.6 ± 2.86 x 1.970 x 0.2,
    // about 9.473 and 11.727. The factors have seven decimals, hence the looser tolerance of 1e-5.
    const std::map<int, double> factor = {{1, 0.2}, {2, 0.2561250}, {3, 0.2863289}, {10, 0.3314058}};
    for (const auto& [t, fct] : factor) {
        EXPECT_NEAR(c.lcsEn(t), 10.6 + 2.86 * sigma * fct, 1e-5) << t;
        EXPECT_NEAR(c.lciEn(t), 10.6 - 2.86 * sigma * fct, 1e-5) << t;
    }
    // The array runs lower limit, centre, upper limit. It holds the asymptotic band, where the
    // factor is 1/3: about 12.478 at the top, wider than any single point's own limit before it.
    EXPECT_NEAR(c.ewma[2], 10.6 + 2.86 * sigma / 3, 1e-9);
    EXPECT_NEAR(c.ewma[1], 10.6, 1e-12);
    EXPECT_NEAR(c.ewma[0], 10.6 - 2.86 * sigma / 3, 1e-9);
    // Range panel: 0, MR-bar, 3.267 MR-bar.
    EXPECT_NEAR(c.rango[0], 0, 1e-12);
    // 3.267 is D4 for ranges of two, giving an upper range limit of 7.26.
    EXPECT_NEAR(c.rango[2], 3.267 * 20.0 / 9, 1e-12);

    // The first moving range holds the centre line and is neither charted
    // in the scale nor judged; the others are |x_t - x_t-1|.
    EXPECT_NEAR(c.p.ValoresPunto(1, 2), 20.0 / 9, 1e-12);
    // Point 6 is |8 - 13| = 5, the largest jump.
    EXPECT_NEAR(c.p.ValoresPunto(6, 2), 5, 1e-12);
    EXPECT_EQ(c.primerDibujable(), 2);
    // From point 2 on the ranges are 2, 3, 2, 2, 5, 2, 1, 1, 2, so the scale runs from 1 to 5.
    EXPECT_DOUBLE_EQ(c.RMin, 1);
    EXPECT_DOUBLE_EQ(c.RMax, 5);
}

TEST(CartaEWMA, SubgruposDeCuatroConLambdaUnDecimo)
{
    // Means 10, 11, 9 and ranges 2, 2, 3: x-double-bar 10, R-bar 7/3.
    const std::vector<double> x = {10, 11, 9, 10, 12, 10, 11, 11, 9, 11, 8, 8};
    const CartaEWMA c = CalculaEWMA(FilasDiarias(x), Opciones(4, 0.1));
    ASSERT_EQ(c.tipo, TipoCarta::XR);
    ASSERT_EQ(c.np, 3);
    // N counts the subgroups begun, not the twelve values; it equals np here because the third
    // subgroup is complete.
    EXPECT_EQ(c.N, 3);
    EXPECT_FALSE(c.incompleto);
    EXPECT_NEAR(c.media, 10, 1e-12);
    EXPECT_NEAR(c.dispMedia, 7.0 / 3, 1e-12);
    // This is the sigma of a mean of four: R-bar / d2 estimates a single value's sigma, and
    // dividing by sqrt(4) = 2 gives about 0.567.
    const double sigma = 7.0 / 3 / (2.059 * 2);
    EXPECT_NEAR(c.sigma, sigma, 1e-12);
    // z0 = 10: z1 = 10, z2 = 1.1 + 9, z3 = 0.9 + 9.09.
    EXPECT_NEAR(c.p.ValoresPunto(1, 1), 10, 1e-12);
    EXPECT_NEAR(c.p.ValoresPunto(2, 1), 10.1, 1e-12);
    EXPECT_NEAR(c.p.ValoresPunto(3, 1), 9.99, 1e-12);
    EXPECT_NEAR(c.p.ValoresPunto(3, 2), 3, 1e-12);
    // At t = 1 the factor is exactly 0.1.
    EXPECT_NEAR(c.lcsEn(1), 10 + 2.70 * sigma * 0.1, 1e-9);
    EXPECT_NEAR(c.ewma[2], 10 + 2.70 * sigma * std::sqrt(0.1 / 1.9), 1e-9);
    EXPECT_NEAR(c.rango[0], 0, 1e-12);
    EXPECT_NEAR(c.rango[2], Stat_dd4(4) * 7.0 / 3, 1e-12);
}

// With lambda 1 the previous z has weight 0, so each point is its own value and the limits are a
// constant 3 sigma from the first point on.
TEST(CartaEWMA, LambdaUnoEsLaCartaDeLosValores)
{
    const std::vector<double> x = {10, 12, 9, 11, 13, 8};
    const CartaEWMA c = CalculaEWMA(FilasDiarias(x), Opciones(1, 1.0));
    ASSERT_EQ(c.np, 6);
    for (int t = 1; t <= 6; ++t) {
        EXPECT_NEAR(c.p.ValoresPunto(t, 1), x[size_t(t - 1)], 1e-12);
        EXPECT_NEAR(c.lcsEn(t), c.media + 3 * c.sigma, 1e-9);
        EXPECT_NEAR(c.lciEn(t), c.media - 3 * c.sigma, 1e-9);
    }
    EXPECT_NEAR(c.ewma[2], c.media + 3 * c.sigma, 1e-9);
}

// The subgroup means are 7 and 7 and the ranges 0 and 2. Their mean range is 1, while the range
// centre line expected is 4.118, so the check tells limits in force from limits computed out of
// the data.
TEST(CartaEWMA, ModoControlUsaLosLimitesVigentes)
{
    // LIC 4, LSC 10, n 4: sigma x = 2, a mean's sigma 1; range CL 2.059 x 2.
    const std::vector<double> x = {7, 7, 7, 7, 8, 6, 7, 7};
    OpcionesEWMA o = Opciones(4, 0.2, QStringLiteral("C"));
    o.nominal = {4, 7, 10};
    const CartaEWMA c = CalculaEWMA(FilasDiarias(x), o);
    ASSERT_EQ(c.np, 2);
    // (10 - 4) / 6 = 1 is already a mean's sigma. A single value's is sqrt(4) times that, 2, and
    // it is this one that multiplies d2 = 2.059 in the range panel.
    EXPECT_NEAR(c.sigma, 1, 1e-12);
    EXPECT_NEAR(c.ewma[1], 7, 1e-12);
    EXPECT_NEAR(c.ewma[2], 7 + 2.86 / 3, 1e-9);
    EXPECT_NEAR(c.rango[1], 2.059 * 2, 1e-12);
    EXPECT_NEAR(c.rango[2], Stat_dd4(4) * 2.059 * 2, 1e-12);
    // z0 is LC, not the data's mean.
    EXPECT_NEAR(c.p.ValoresPunto(1, 1), 7, 1e-12);
    // The side panel still shows the data's mean.
    EXPECT_NEAR(c.media, 7, 1e-12);
}

TEST(CartaEWMA, UnPuntoTempranoFueraDeSuPropioLimite)
{
    // LC 7, sigma 1, lambda 0.2: asymptotic UCL 7.953, the first point's 7.572;
    // x1 = 10 gives z1 = 7.6, inside the band yet beyond its own limit.
    const std::vector<double> x = {10, 7, 7, 7, 7};
    OpcionesEWMA o = Opciones(1, 0.2, QStringLiteral("C"));
    o.nominal = {4, 7, 10};
    CartaEWMA c = CalculaEWMA(FilasDiarias(x), o);
    ASSERT_EQ(c.np, 5);
    EXPECT_NEAR(c.p.ValoresPunto(1, 1), 7.6, 1e-12);
    EXPECT_LT(c.p.ValoresPunto(1, 1), c.ewma[2]);
    EXPECT_GT(c.p.ValoresPunto(1, 1), c.lcsEn(1));
    // Counted against the point's own limit, not the band. The next point is 0.2 x 7 + 0.8 x 7.6 =
    // 7.48, under its limit of about 7.733, and from there z falls while the limits widen, so the
    // count stays at 1.
    EXPECT_EQ(c.FueraSupX, 1);

    Tabla<qint32> alarmas;
    ReglasEWMA(c, Param(), true, alarmas);
    ASSERT_EQ(alarmas.puntos(), 5);
    // Column 1 of the alarm table belongs to the EWMA panel and column 2 to the ranges. The mask
    // leaves room for bits that other rules may set on the same point.
    EXPECT_EQ(alarmas(1, 1) & BanderasAlarma::SobreLimite, BanderasAlarma::SobreLimite);
    EXPECT_EQ(alarmas(1, 2), 0);  // the first moving range is on its centre line
    // The jump back, |7 - 10| = 3 within 3.267 x 1.128: no range alarm.
    EXPECT_EQ(alarmas(2, 2), 0);
}

// Same data and limits as the test before, where the first point counted as one out. The CAP note
// on row 1 takes it out of the count, yet the rules still flag it.
TEST(CartaEWMA, CapEsDibujadoYJuzgadoPeroNoContado)
{
    const std::vector<double> x = {10, 7, 7, 7, 7};
    OpcionesEWMA o = Opciones(1, 0.2, QStringLiteral("C"));
    o.nominal = {4, 7, 10};
    CartaEWMA c = CalculaEWMA(FilasDiarias(x, {{1, QStringLiteral("@DIAM (CAP)")}}), o);
    EXPECT_EQ(c.FueraSupX, 0);
    // The list is read by point number, from 1: the note gives point 1 one line.
    EXPECT_EQ(c.RenglonesNota[1], 1);
    Tabla<qint32> alarmas;
    ReglasEWMA(c, Param(), true, alarmas);
    EXPECT_NE(alarmas(1, 1) & BanderasAlarma::SobreLimite, 0);
}

// Subgroups start at values 1, 6 and 11, and the last has just two values. It yields no point, so
// np is 2, but the alarm table still gets a third row, with no rule bits in it.
TEST(CartaEWMA, SubgrupoIncompletoTieneRenglonVacio)
{
    // 12 values at n = 5: 3 subgroup starts, 2 points.
    std::vector<double> x;
    for (int i = 0; i < 12; ++i)
        x.push_back(10 + (i % 3));
    CartaEWMA c = CalculaEWMA(FilasDiarias(x), Opciones(5, 0.2));
    EXPECT_EQ(c.N, 3);
    EXPECT_EQ(c.np, 2);
    EXPECT_TRUE(c.incompleto);
    Tabla<qint32> alarmas;
    ReglasEWMA(c, Param(), true, alarmas);
    ASSERT_EQ(alarmas.puntos(), 3);
    EXPECT_EQ(alarmas(3, 1), 0);
    EXPECT_EQ(alarmas(3, 2), 0);
    // The last row gets the capability bit, and only it.
    const AlarmaUltimoPunto a = MarcaUltimoPuntoEWMA(c, alarmas, 0.5, 1.33, true);
    EXPECT_EQ(a.punto, 3);
    EXPECT_EQ(alarmas(3, 1), BanderasAlarma::CapacidadBaja);
    EXPECT_TRUE(a.pedir);
}

TEST(CartaEWMA, PocosPuntosNiCapacidadNiAlarma)
{
    struct Caso { std::vector<double> x; int n; };
    // A single value has no moving range, three values do not fill a subgroup of four, and an
    // empty sheet has nothing at all.
    const Caso casos[] = {{{10}, 1}, {{10, 11, 12}, 4}, {{}, 1}};
    for (const Caso& k : casos) {
        CartaEWMA c = CalculaEWMA(FilasDiarias(k.x), Opciones(k.n, 0.2));
        EXPECT_FALSE(c.dibujable()) << k.x.size();
        EXPECT_EQ(c.sigmaCapacidad, 0);
        Tabla<qint32> alarmas;
        ReglasEWMA(c, Param(), true, alarmas);
        // A capability of 0 is below 1.33, but with no chart to draw it must neither set a bit nor
        // ask for the message.
        const AlarmaUltimoPunto a = MarcaUltimoPuntoEWMA(c, alarmas, 0, 1.33, true);
        EXPECT_FALSE(a.pedir);
        for (int r = 1; r <= alarmas.puntos(); ++r)
            EXPECT_EQ(alarmas(r, 1), 0);
    }
}

TEST(CartaEWMA, CapacidadPorTipo)
{
    const std::vector<double> x = {10, 12, 9, 11, 13, 8, 10, 11, 12, 10};
    const FilasCarta f = FilasDiarias(x);
    // Computes the whole chart again for each capability kind; the target of 10 matters to CPM,
    // which measures spread about it.
    auto sigma = [&](const QString& cc) {
        OpcionesEWMA o = Opciones(1, 0.2);
        o.ccpk = cc;
        o.nominalEsp = 10;
        return CalculaEWMA(f, o).sigmaCapacidad;
    };
    const double dentro = 20.0 / 9 / 1.128;
    EXPECT_NEAR(sigma(QStringLiteral("CP")), dentro, 1e-12);
    // The inverse index turns the ratio over, not the spread, so its sigma is the same.
    EXPECT_DOUBLE_EQ(sigma(QStringLiteral("1/CP")), sigma(QStringLiteral("CP")));
    // CPM adds the squared distance from mean to target: (10.6 - 10)^2 = 0.36, taking sigma from
    // about 1.970 to 2.059.
    EXPECT_NEAR(sigma(QStringLiteral("CPM")), std::sqrt(dentro * dentro + 0.36), 1e-12);
    // Overall: sum of squares about 10.6 is 20.4 over 9.
    EXPECT_NEAR(sigma(QStringLiteral("PP")), std::sqrt(20.4 / 9), 1e-12);
    EXPECT_DOUBLE_EQ(sigma(QStringLiteral("1/PP")), sigma(QStringLiteral("PP")));
    // A kind it does not know gives 0, the same value as a chart without a capability.
    EXPECT_EQ(sigma(QStringLiteral("XX")), 0);
}

TEST(CartaEWMA, NulosSeSaltan)
{
    FilasCarta f;
    f.agrega(1, 46023, 10.0);
    f.agrega(2, 46024, std::nullopt);
    f.agrega(3, 46025, 12.0);
    f.agrega(4, 46026, 11.0);
    const CartaEWMA c = CalculaEWMA(f, Opciones(1, 0.2));
    ASSERT_EQ(c.np, 3);
    EXPECT_EQ(c.N, 3);
    // The Null row makes no point and does not break the chain: the second range joins the values
    // on either side of it, |12 - 10| = 2.
    EXPECT_NEAR(c.p.ValoresPunto(2, 2), 2, 1e-12);
    EXPECT_EQ(c.filaEn(2), 2);
}

TEST(CartaEWMA, CalculoSobreElResultadoAnteriorNoArrastraNada)
{
    // A long chart with notes first, then a short one into the same result.
    std::vector<double> largo;
    for (int i = 0; i < 40; ++i)
        largo.push_back(10 + (i % 5));
    CartaEWMA c;
    // The note near the end makes Holgura positive, so the short chart has something to clear,
    // along with 40 points against its own 6.
    CalculaEWMA(FilasDiarias(largo, {{39, QStringLiteral("@DIAM (x)")}}), Opciones(1, 0.2), c);
    ASSERT_GT(c.Holgura, 0);
    const FilasCarta corto = FilasDiarias({10, 12, 9, 11, 13, 8});
    CalculaEWMA(corto, Opciones(1, 0.2), c);
    const CartaEWMA nuevo = CalculaEWMA(corto, Opciones(1, 0.2));
    EXPECT_EQ(c.np, nuevo.np);
    EXPECT_EQ(c.Holgura, 0);
    // Whole lists are compared, so entries left behind the sixth point would show as a difference
    // in length.
    EXPECT_EQ(c.RenglonesNota, nuevo.RenglonesNota);
    EXPECT_EQ(c.lcsPunto, nuevo.lcsPunto);
    EXPECT_EQ(c.ZMax, nuevo.ZMax);
    for (int t = 1; t <= nuevo.np; ++t)
        EXPECT_EQ(c.p.ValoresPunto(t, 1), nuevo.p.ValoresPunto(t, 1));
}

TEST(CartaEWMA, LosLimitesPropiosLleganALaAsintotaYSeQuedan)
{
    // 400 points: at lambda 0.2 the limits reach the asymptote within a
    // hundred points, at 0.05 only after about four hundred; every point's
    // limits follow the exact formula, and once at the asymptote stay on
    // the band's lines to the last digit.
    std::vector<double> x;
    for (int i = 0; i < 400; ++i)
        x.push_back(10 + (i % 7) * 0.5);
    for (double lambda : {0.2, 0.05}) {
        // 0.8^(2t) is below 1e-17 by t = 90, where 1 minus it rounds to exactly 1 in a double. At
        // 0.05 the power is 0.95^(2t), which takes about four times as many points to vanish.
        const CartaEWMA c = CalculaEWMA(FilasDiarias(x), Opciones(1, lambda));
        ASSERT_EQ(c.np, 400);
        const double ancho = c.L * c.sigma;
        for (qint32 t = 1; t <= c.np; ++t) {
            EXPECT_NEAR(c.lcsEn(t), c.ewma[1] + ancho * FactorAnchoEWMA(lambda, t), 1e-12) << lambda << " t " << t;
            EXPECT_NEAR(c.lciEn(t), c.ewma[1] - ancho * FactorAnchoEWMA(lambda, t), 1e-12) << lambda << " t " << t;
        }
        if (lambda == 0.2) {
            // Own limits are stored just for the early points, fewer than 120 of the 400; past the
            // list's end lcsEn has to give the band's line, and exactly, hence EXPECT_EQ.
            EXPECT_LT(c.lcsPunto.size(), 120u);
            for (qint32 t = 120; t <= c.np; ++t)
                EXPECT_EQ(c.lcsEn(t), c.ewma[2]) << t;
        }
        // Early limits lie inside the band, so the scale's top needs only the highest z and the
        // asymptotic line.
        EXPECT_DOUBLE_EQ(c.escalaMaxX(), std::max(c.ZMax, c.ewma[2]));
    }
}

TEST(CartaEWMA, CualquierNumeroDeHilosDaLosMismosBits)
{
    // Sheets long enough for several blocks of points: notes ("CAP", other
    // columns', plain), Nulls, and an infinite and a NaN value whose chain
    // no block can start afresh from. Each thread count computes every
    // configuration into one reused result, as a window does.
    test::HilosRestaurados restaura;
    // A fixed seed keeps the sheets the same on each run; the three draw from one generator in
    // turn, so their values differ.
    std::mt19937 gen(5);
    std::normal_distribution<double> normal(10, 1);
    const auto hoja = [&](int filas, bool nulos, bool raros) {
        FilasCarta f;
        for (int i = 1; i <= filas; ++i) {
            const QString nota = i % 4999 == 0 ? QStringLiteral("@DIAM (CAP)")
                                 : i % 3001 == 0 ? QStringLiteral("@DIAM (revisado)")
                                 : i % 2003 == 0 ? QStringLiteral("@OTRA (x)")
                                                 : QString();
            // Drawn even for rows that then become Null, infinite or NaN, so such a row does not
            // shift the values after it.
            std::optional<double> v = normal(gen);
            if (nulos && i % 97 == 0)
                v.reset();
            if (raros && i == 70001)
                v = std::numeric_limits<double>::infinity();
            if (raros && i == 150001)
                v = std::numeric_limits<double>::quiet_NaN();
            f.agrega(i, 46023 + i / 1440.0, v, nota);
        }
        return f;
    };
    // Config::hoja is an index into this array: 0 plain, 1 with Nulls, 2 with the infinite and NaN
    // values.
    const FilasCarta hojas[] = {hoja(200000, false, false), hoja(200000, true, false), hoja(200000, false, true)};
    struct Config { int hoja; int n; double lambda; const char* modo; qint32 ultimo; };
    std::vector<Config> configs;
    // The weights 0, 1.5 and 2.5 lie outside the usual range. By the formula 1 - lambda is then 1,
    // -0.5 and -1.5, so old values need not fade, and the bits still have to agree.
    for (int h = 0; h < 3; ++h)
        for (int n : {1, 3})
            for (double lambda : {0.2, 0.05, 1.0, 0.0, 1.5, 2.5})
                configs.push_back({h, n, lambda, "H", std::numeric_limits<qint32>::max()});
    // With an infinite or a NaN value the mean is one too: only limits in
    // force give the chain a finite start for the blocks to miss.
    for (int h = 0; h < 3; ++h)
        configs.push_back({h, 1 + 2 * (h % 2), 0.2, "C", std::numeric_limits<qint32>::max()});
    // These two stop the chart partway through the sheet, at rows 150000 and 120000.
    configs.push_back({0, 5, 0.1, "C", 150000});
    configs.push_back({1, 1, 0.3, "H", 120000});
    const auto calcula = [&](int hilos) {
        FijaHilosCalculo(hilos);
        // Declared outside the loop on purpose: each configuration writes over the last one's
        // chart and alarms, so leftovers would surface as differences.
        CartaEWMA c;
        Tabla<qint32> alarmas;
        std::vector<std::pair<CartaEWMA, Tabla<qint32>>> r;
        for (const Config& k : configs) {
            OpcionesEWMA o = Opciones(k.n, k.lambda, QString::fromLatin1(k.modo));
            o.nominal = {4, 10, 16};
            o.ultimoRenglon = k.ultimo;
            CalculaEWMA(hojas[k.hoja], o, c);
            ReglasEWMA(c, Param(), true, alarmas);
            // Stored as copies, because the next round overwrites c and alarmas.
            r.emplace_back(c, alarmas);
        }
        return r;
    };
    // The single-thread run is the reference for the others.
    const auto uno = calcula(1);
    for (int hilos : {2, 3, 8}) {
        const auto varios = calcula(hilos);
        for (size_t i = 0; i < configs.size(); ++i) {
            const CartaEWMA &a = uno[i].first, &b = varios[i].first;
            SCOPED_TRACE(testing::Message() << hilos << " threads, sheet " << configs[i].hoja << " n "
                                            << configs[i].n << " lambda " << configs[i].lambda << " "
                                            << configs[i].modo << " to " << configs[i].ultimo);
            // Guards against a comparison of two empty charts, which would pass without proving
            // anything.
            ASSERT_GT(a.np, 0);
            // Bits are compared because == is false for two NaNs, and the third sheet brings NaN
            // into the chain.
            EXPECT_TRUE(test::MismosBits(a.p.ValoresPunto, b.p.ValoresPunto));
            EXPECT_TRUE(test::MismosBits(a.p.AlarmasEtapa, b.p.AlarmasEtapa));
            EXPECT_TRUE(test::MismosBits(uno[i].second, varios[i].second));
            EXPECT_TRUE(test::MismosBits(a.lciPunto, b.lciPunto));
            EXPECT_TRUE(test::MismosBits(a.lcsPunto, b.lcsPunto));
            EXPECT_TRUE(test::MismosBits(a.RenglonesNota, b.RenglonesNota));
            EXPECT_TRUE(test::MismosBits(a.filaPunto, b.filaPunto));
            // The scale's extremes, mean and sigma gather contributions from many rows, so they
            // would reveal sums or minima that depend on how the rows were split.
            for (auto [x, y] : {std::pair{a.ZMin, b.ZMin}, {a.ZMax, b.ZMax}, {a.RMin, b.RMin}, {a.RMax, b.RMax},
                                {a.media, b.media}, {a.sigma, b.sigma}})
                EXPECT_TRUE(test::MismosBits(x, y)) << x << " " << y;
            EXPECT_EQ(std::tie(a.N, a.np, a.FueraSupX, a.FueraInfX, a.FueraSupR, a.FueraInfR, a.Holgura),
                      std::tie(b.N, b.np, b.FueraSupX, b.FueraInfX, b.FueraSupR, b.FueraInfR, b.Holgura));
        }
    }
}

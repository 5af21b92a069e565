#include "TablasEstadisticasFixture.h"

#include "core/stats/Estadistica.h"
#include "core/Paralelo.h"

#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>

using namespace vt;
using vt::test::StatTables;

TEST(Estadistica, SmallNumericHelpers)
{
    EXPECT_EQ(DivSegura(0, 0), 0);
    EXPECT_EQ(DivSegura(5, 0), 0);
    EXPECT_EQ(DivSegura(0, 5), 0);
    EXPECT_EQ(DivSegura(6, 4), 1.5);
    EXPECT_EQ(EnteroLargo(-2.5), -3);
    EXPECT_EQ(EnteroLargo(2.9), 2);
    EXPECT_EQ(EnteroLargo(1e12), std::numeric_limits<qint32>::max());
    EXPECT_EQ(EnteroLargo(-1e12), std::numeric_limits<qint32>::min());
    EXPECT_EQ(EstaEntre(3, 3, 5), -1);
    EXPECT_EQ(EstaEntre(5, 3, 5), -1);
    EXPECT_EQ(EstaEntre(6, 3, 5), 0);
    double a = 1, b = 2;
    MayorPrimero(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    MayorPrimero(a, b);
    EXPECT_EQ(a, 2);
}

TEST(Estadistica, TextoANumeroSaturatesAndFallsBackToTheLeadingNumber)
{
    EXPECT_EQ(TextoANumero("12.5"), 12.5);
    EXPECT_EQ(TextoANumero(" -3 "), -3);
    EXPECT_EQ(TextoANumero("1E400"), 1.797E308);
    EXPECT_EQ(TextoANumero("-1E400"), -1.797E308);
    EXPECT_EQ(TextoANumero("12abc"), 12);
    EXPECT_EQ(TextoANumero("abc"), 0);
    EXPECT_EQ(TextoANumero(""), 0);
}

TEST(Estadistica, CuentaAtributos)
{
    double count = -1, accepted = -1, rejected = -1;
    CuentaAtributos({QString("A"), std::nullopt, QString("R1"), QString("Aprobado"), QString("x"), QString("a")},
                    count, accepted, rejected);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(accepted, 2);
    EXPECT_EQ(rejected, 1);
}

TEST(Estadistica, TendenciaLinealBySubgroupNumber)
{
    // Rows 2 to 8 hold six values in subgroups of three (x = 1, 1, 1, 2, 2, 2);
    // a Null is skipped and the rows outside the bounds are not used.
    const std::vector<FilaValor> rows = {{1, 100.0}, {2, 1.0}, {3, 1.0}, {4, std::nullopt}, {5, 1.0},
                                         {6, 3.0},   {7, 3.0}, {8, 3.0}, {9, 100.0}};
    double slope, intercept, r;
    TendenciaLineal(rows, 2, 8, 3, slope, intercept, r);
    EXPECT_NEAR(slope, 2, 1e-12);
    EXPECT_NEAR(intercept, -1, 1e-12);
    EXPECT_NEAR(r, 1, 1e-12);

    const std::vector<FilaValor> single = {{1, 3.0}, {2, 5.0}, {3, 7.0}};
    TendenciaLineal(single, 1, 3, 1, slope, intercept, r);
    EXPECT_NEAR(slope, 2, 1e-12);
    EXPECT_NEAR(intercept, 1, 1e-12);

    // A start row that does not exist leaves nothing to fit.
    TendenciaLineal(single, 7, 9, 1, slope, intercept, r);
    EXPECT_EQ(slope, 0);
    EXPECT_EQ(intercept, 0);
    EXPECT_EQ(r, 0);
}

namespace {
std::vector<std::optional<double>> Values(std::initializer_list<double> v)
{
    return {v.begin(), v.end()};
}
} // namespace

TEST_F(StatTables, IndicesCapacidadTwoSided)
{
    // 9, 10, 11 with limits 7 and 13 about the nominal 10: sdN1 = 1, moving
    // ranges 1 and 1, so sdR = 1 / 1.128.
    IndicesCap c;
    IndicesCapacidad(Values({9, 10, 11}), "B", 13, 10, 7, 1, c);
    EXPECT_EQ(c.count, 3);
    EXPECT_EQ(c.min, 9);
    EXPECT_EQ(c.max, 11);
    EXPECT_NEAR(c.mean, 10, 1e-12);
    EXPECT_NEAR(c.sdN, std::sqrt(2.0 / 3), 1e-12);
    EXPECT_NEAR(c.sdN1, 1, 1e-12);
    EXPECT_NEAR(c.meanRange, 1, 1e-12);
    EXPECT_NEAR(c.sdR, 1 / 1.128, 1e-12);
    EXPECT_NEAR(c.sdT, c.sdR, 1e-12);
    EXPECT_NEAR(c.Pp, 1, 1e-12);
    EXPECT_NEAR(c.Ppk, 1, 1e-12);
    EXPECT_NEAR(c.Cp, 1.128, 1e-12);
    EXPECT_NEAR(c.Cpk, 1.128, 1e-12);
    EXPECT_NEAR(c.Cpm, 1.128, 1e-12);
    EXPECT_NEAR(c.Cpmk, 1.128, 1e-12);
    // z = 3.384 is read as 3.38.
    const double tail = 1 - boost::math::cdf(boost::math::normal(), 3.38);
    EXPECT_NEAR(c.below, tail, 1e-6);
    EXPECT_NEAR(c.above, tail, 1e-6);
    EXPECT_NEAR(c.inside, 1 - 2 * tail, 2e-6);
}

// The one-pass statistics of values far from 0 agree with those of the
// same spread about 0: sums of raw squares at an offset of 100000 lose the
// digits of a spread of a few units.
TEST_F(StatTables, OnePassStatisticsKeepTheirDigitsFarFromZero)
{
    std::mt19937_64 rng(3);
    std::normal_distribution<double> spread(0, 0.7);
    std::vector<double> base(500);
    for (double& v : base) v = spread(rng);
    for (const double offset : {1e5, 1e7}) {
        SCOPED_TRACE(offset);
        std::vector<std::optional<double>> near, far;
        std::vector<FilaValor> rowsNear, rowsFar;
        SumasMomentos momentsNear, momentsFar;
        for (std::size_t i = 0; i < base.size(); ++i) {
            near.push_back(base[i]);
            far.push_back(offset + base[i]);
            rowsNear.push_back({qint32(i + 1), base[i] + 0.01 * i});
            rowsFar.push_back({qint32(i + 1), offset + base[i] + 0.01 * i});
            momentsNear.add(base[i]);
            momentsFar.add(offset + base[i]);
        }
        IndicesCap a, b;
        IndicesCapacidad(near, "B", 2, 0, -2, 5, a);
        IndicesCapacidad(far, "B", offset + 2, offset, offset - 2, 5, b);
        EXPECT_NEAR(b.mean - offset, a.mean, 1e-9 * offset);
        EXPECT_NEAR(b.sdN, a.sdN, 1e-9 * a.sdN * offset / 1e5);
        EXPECT_NEAR(b.sdN1, a.sdN1, 1e-9 * a.sdN1 * offset / 1e5);
        EXPECT_NEAR(b.Pp, a.Pp, 1e-6);
        double s1, i1, r1, s2, i2, r2;
        TendenciaLineal(rowsNear, 1, 500, 5, s1, i1, r1);
        TendenciaLineal(rowsFar, 1, 500, 5, s2, i2, r2);
        EXPECT_NEAR(s2, s1, 1e-9);
        EXPECT_NEAR(i2 - offset, i1, 1e-9 * offset);
        EXPECT_NEAR(r2, r1, 1e-9);
        double skew1, kurt1, skew2, kurt2;
        momentsNear.asimetriaCurtosis(skew1, kurt1);
        momentsFar.asimetriaCurtosis(skew2, kurt2);
        EXPECT_NEAR(skew2, skew1, 1e-6);
        EXPECT_NEAR(kurt2, kurt1, 1e-6);
    }
}

TEST_F(StatTables, IndicesCapacidadRangesBySubgroup)
{
    IndicesCap c;
    IndicesCapacidad(Values({1, 3, 2}), "B", 5, 2, 0, 1, c);
    EXPECT_NEAR(c.meanRange, 1.5, 1e-12);
    EXPECT_NEAR(c.sdR, 1.5 / 1.128, 1e-12);

    // Twelve values in subgroups of five: two complete groups (ranges 4 and
    // 4); the last two values count for the mean and deviations only.
    std::vector<std::optional<double>> v;
    for (int i = 1; i <= 12; ++i) {
        v.push_back(double(i));
        if (i == 6) v.push_back(std::nullopt);
    }
    IndicesCapacidad(v, "B", 20, 6.5, 0, 5, c);
    EXPECT_EQ(c.count, 12);
    EXPECT_NEAR(c.mean, 6.5, 1e-12);
    EXPECT_NEAR(c.meanRange, 4, 1e-12);
    EXPECT_NEAR(c.sdR, 4 / 2.326, 1e-12);
    EXPECT_NEAR(c.sdN1, std::sqrt(13.0), 1e-12);
}

TEST_F(StatTables, IndicesCapacidadOneSidedAndUnknownSides)
{
    IndicesCap c;
    IndicesCapacidad(Values({9, 10, 11}), "S", 13, 10, 7, 1, c);
    EXPECT_EQ(c.Pp, 0);
    EXPECT_EQ(c.Cp, 0);
    EXPECT_NEAR(c.Ppk, 1, 1e-12);
    EXPECT_EQ(c.below, 0.5);
    EXPECT_GT(c.above, 0);

    IndicesCapacidad(Values({9, 10, 11}), "I", 100, 10, 7, 1, c);
    EXPECT_EQ(c.Pp, 0);
    EXPECT_NEAR(c.Ppk, 1, 1e-12);
    EXPECT_EQ(c.above, 0.5);

    IndicesCap kept;
    kept.Pp = kept.Ppk = kept.Cp = kept.Cpk = kept.Cpm = kept.Cpmk = 42;
    IndicesCapacidad(Values({9, 10, 11}), "X", 13, 10, 7, 1, kept);
    for (double v : {kept.Pp, kept.Ppk, kept.Cp, kept.Cpk, kept.Cpm, kept.Cpmk}) EXPECT_EQ(v, 42);
    EXPECT_EQ(kept.inside, 0);
    EXPECT_EQ(kept.below, 0.5);
    EXPECT_EQ(kept.above, 0.5);

    IndicesCap empty;
    IndicesCapacidad({std::nullopt}, "B", 1, 0, -1, 1, empty);
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(empty.mean, 0);
    EXPECT_EQ(empty.sdN1, 0);
    EXPECT_EQ(empty.Cp, 0);
}

TEST(Estadistica, PolyRegres2)
{
    double a0, a1, a2;
    PolyRegres2({0, 1, 2, 3}, {0, 3, 5, 7}, a0, a1, a2);
    EXPECT_NEAR(a2, 0, 1e-12);
    EXPECT_NEAR(a1, 2, 1e-12);
    EXPECT_NEAR(a0, 1, 1e-12);

    std::vector<double> x = {0}, y = {0};
    for (double v = -2; v <= 3; v += 0.5) {
        x.push_back(v);
        y.push_back(1 - 2 * v + 0.25 * v * v);
    }
    PolyRegres2(x, y, a0, a1, a2);
    EXPECT_NEAR(a0, 1, 1e-9);
    EXPECT_NEAR(a1, -2, 1e-9);
    EXPECT_NEAR(a2, 0.25, 1e-9);

    // Points that share one x: a singular system, whether its determinant
    // comes out as exactly 0 or as rounding noise.
    for (double same : {2.0, 0.1}) {
        PolyRegres2({0, same, same, same}, {0, 1, 2, 3}, a0, a1, a2);
        EXPECT_EQ(a0, 3E-33) << same;
        EXPECT_EQ(a1, 3E-33) << same;
        EXPECT_EQ(a2, 3E-33) << same;
    }
}

namespace {

// Least squares by Householder QR of the design matrix [1 x x^2] over
// x[1..n], a route to the coefficients that never forms the normal
// equations.
std::array<double, 3> QrFit(const std::vector<double>& x, const std::vector<double>& y)
{
    const std::size_t n = x.size() - 1;
    std::vector<std::array<double, 3>> A(n);
    std::vector<double> b(n);
    for (std::size_t i = 0; i < n; ++i) {
        A[i] = {1, x[i + 1], x[i + 1] * x[i + 1]};
        b[i] = y[i + 1];
    }
    for (std::size_t k = 0; k < 3; ++k) {
        double norm = 0;
        for (std::size_t i = k; i < n; ++i) norm += A[i][k] * A[i][k];
        norm = std::sqrt(norm);
        const double alpha = A[k][k] > 0 ? -norm : norm;
        std::vector<double> v(n, 0);
        for (std::size_t i = k; i < n; ++i) v[i] = A[i][k];
        v[k] -= alpha;
        double vv = 0;
        for (std::size_t i = k; i < n; ++i) vv += v[i] * v[i];
        auto reflect = [&](auto&& get) {
            double d = 0;
            for (std::size_t i = k; i < n; ++i) d += v[i] * get(i);
            for (std::size_t i = k; i < n; ++i) get(i) -= 2 * d / vv * v[i];
        };
        for (std::size_t j = k; j < 3; ++j) reflect([&](std::size_t i) -> double& { return A[i][j]; });
        reflect([&](std::size_t i) -> double& { return b[i]; });
    }
    std::array<double, 3> c{};
    c[2] = b[2] / A[2][2];
    c[1] = (b[1] - A[1][2] * c[2]) / A[1][1];
    c[0] = (b[0] - A[0][1] * c[1] - A[0][2] * c[2]) / A[0][0];
    return c;
}

} // namespace

// x far from 0 makes the raw-power normal equations nearly singular; the
// fit must still agree with the closed form through three exact points and
// with a QR solve, and only truly collinear x (fewer than three distinct
// values) is singular.
TEST(Estadistica, PolyRegres2FarFromZero)
{
    double a0, a1, a2;
    {
        const double x1 = 49.5, x2 = 50, x3 = 50.5, y1 = 3, y2 = 3.4, y3 = 3.1;
        const double c2 = ((y3 - y2) / (x3 - x2) - (y2 - y1) / (x2 - x1)) / (x3 - x1);
        const double c1 = (y2 - y1) / (x2 - x1) - c2 * (x1 + x2);
        const double c0 = y1 - c1 * x1 - c2 * x1 * x1;
        PolyRegres2({0, x1, x2, x3}, {0, y1, y2, y3}, a0, a1, a2);
        EXPECT_NEAR(a2, c2, 1e-9 * std::fabs(c2));
        EXPECT_NEAR(a1, c1, 1e-9 * std::fabs(c1));
        EXPECT_NEAR(a0, c0, 1e-9 * std::fabs(c0));
    }
    struct Case { double centre, halfWidth, q2, q1; };
    std::mt19937_64 rng(11);
    for (const Case c : {Case{50, 0.5, -1.5, 0.3}, Case{150, 50, 0.001, -0.2}}) {
        SCOPED_TRACE(c.centre);
        std::uniform_real_distribution<double> where(c.centre - c.halfWidth, c.centre + c.halfWidth);
        std::normal_distribution<double> noise(0, 0.01);
        std::vector<double> x = {0}, y = {0};
        for (int i = 0; i < 40; ++i) {
            const double d = where(rng) - c.centre;
            x.push_back(c.centre + d);
            y.push_back(2 + c.q1 * d + c.q2 * d * d + noise(rng));
        }
        PolyRegres2(x, y, a0, a1, a2);
        const auto ref = QrFit(x, y);
        EXPECT_NEAR(a2, ref[2], 1e-6 * std::fabs(ref[2]));
        for (std::size_t i = 1; i < x.size(); ++i)
            EXPECT_NEAR(a0 + a1 * x[i] + a2 * x[i] * x[i], ref[0] + ref[1] * x[i] + ref[2] * x[i] * x[i], 1e-6);
    }
    PolyRegres2({0, 50, 50, 51, 51}, {0, 1, 2, 3, 4}, a0, a1, a2);
    EXPECT_EQ(a2, 3E-33);
    PolyRegres2({0, 1, 2}, {0, 1, 2}, a0, a1, a2);
    EXPECT_EQ(a0, 3E-33);
}

TEST(Estadistica, OrdenaRapidoSortsInPlaceWithALogarithmicStack)
{
    const int n = 1 << 20;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(-1e6, 1e6);
    std::vector<double> random(n);
    for (double& v : random) v = u(rng);
    std::vector<double> sorted = random;
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> reversed(sorted.rbegin(), sorted.rend());
    std::vector<double> equal(n, 3.5);
    std::vector<double> organ(n);
    for (int i = 0; i < n; ++i) organ[i] = std::min(i, n - i);
    std::vector<double> few(n);
    for (int i = 0; i < n; ++i) few[i] = double(rng() % 3);

    for (auto* data : {&random, &sorted, &reversed, &equal, &organ, &few}) {
        std::vector<double> expected = *data;
        std::sort(expected.begin(), expected.end());
        OrdenaRapido(*data, 0, n - 1);
        EXPECT_EQ(*data, expected);
        EXPECT_LE(ProfundidadOrdenaRapido(), 20);
    }

    // Only the range asked for moves.
    std::vector<double> part = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    OrdenaRapido(part, 2, 6);
    EXPECT_EQ(part, std::vector<double>({9, 8, 3, 4, 5, 6, 7, 2, 1, 0}));
    std::vector<double> one = {1};
    OrdenaRapido(one, 0, 0);
    EXPECT_EQ(one, std::vector<double>({1}));
}

TEST(Estadistica, TheDeviationAboutAShiftKeepsTheSpreadOfValuesFarFromZero)
{
    // Readings on a grid of 1/64 so that adding the offset changes no
    // digit of them: any change of s is the arithmetic's. About 0 the
    // square sums of values near 1e9 keep no digit of a spread of 1.
    const double base[] = {10.25, 11.5, 9.75, 10.0, 12.125, 8.5, 10.0625, 11.0};
    SumasDesplazadas cerca;
    for (double x : base) cerca.agrega(x);
    const double s = cerca.desviacion();
    ASSERT_GT(s, 1);
    for (const double offset : {1e3, 1e6, 1e9}) {
        SumasDesplazadas lejos;
        for (double x : base) lejos.agrega(x + offset);
        EXPECT_NEAR(lejos.desviacion(), s, 1e-12 * s) << offset;
        EXPECT_NEAR(lejos.media() - offset, cerca.media(), 1e-12 * offset) << offset;
    }
    // Fewer than two values, or none apart: no spread.
    SumasDesplazadas uno;
    uno.agrega(1e9);
    EXPECT_EQ(uno.desviacion(), 0);
    EXPECT_EQ(DesviacionDesplazada(0, 0, 0), 0);
    EXPECT_EQ(DesviacionDesplazada(3, 0, 0), 0);
}

TEST(Estadistica, CuartilesMuestraAreThoseOfTheSortedValuesOnAnyCores)
{
    // Against the rule applied to a sorted copy: positions (n + 1) k / 4
    // for odd n, n k / 4 + 1/2 for even n, interpolated. Small samples go
    // through the copy; large ones through the brackets of a sample, with
    // data that could mislead one: sorted either way, one value repeated,
    // a few values, a period, a run of equal values at a quartile.
    const auto regla = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        std::array<double, 5> q{v.front(), 0, 0, 0, v.back()};
        for (int k = 1; k <= 3; ++k) {
            const double p = n % 2 == 1 ? double(n + 1) * k / 4 : double(n) * k / 4 + 0.5;
            const std::size_t t = std::clamp<std::size_t>(std::size_t(std::floor(p)), 1, n);
            const double f = p - double(t);
            q[size_t(k)] = f > 0 && t < n ? v[t - 1] + f * (v[t] - v[t - 1]) : v[t - 1];
        }
        return q;
    };
    std::mt19937_64 rng(11);
    std::normal_distribution<double> normal(10, 0.3);
    const auto datos = [&](int patron, std::size_t n) {
        std::vector<double> v(n);
        for (std::size_t i = 0; i < n; ++i) {
            switch (patron) {
            case 0: v[i] = normal(rng); break;
            case 1: v[i] = double(i); break;
            case 2: v[i] = double(n - i); break;
            case 3: v[i] = 4.25; break;
            case 4: v[i] = double(rng() % 3); break;
            case 5: v[i] = double(i % 256) + 0.001 * double(i % 7); break;
            default: v[i] = i % 4 == 1 ? 7.0 : std::round(normal(rng) * 1000) / 1000; break;
            }
        }
        return v;
    };
    struct Restaura {
        ~Restaura() { FijaHilosCalculo(0); }
    } restaura;
    for (std::size_t n : {1, 2, 3, 4, 5, 6, 7, 100, 8192, 8193, 20000, 300001, 1000000})
        for (int patron = 0; patron <= 6; ++patron) {
            const std::vector<double> v = datos(patron, n);
            const std::vector<double> copia = v;
            const std::array<double, 5> esperado = regla(v);
            FijaHilosCalculo(0);
            EXPECT_EQ(CuartilesMuestra(v.data(), n), esperado) << n << " values, pattern " << patron;
            EXPECT_EQ(v, copia) << "the values are left as they are";
            FijaHilosCalculo(1);
            EXPECT_EQ(CuartilesMuestra(v.data(), n), esperado) << n << " values on one thread, pattern " << patron;
        }
    EXPECT_EQ(CuartilesMuestra(nullptr, 0), (std::array<double, 5>{}));
}

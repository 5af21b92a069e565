// The normality study without a window: quartiles, normal scores, the
// probability-plot correlation and its critical value, the scale.

#include "analysis/Normalidad.h"
#include "MismosBits.h"
#include "TablasEstadisticasFixture.h"
#include "core/Paralelo.h"
#include "core/stats/Estadistica.h"

#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace vt::test {
namespace {

using Normalidad = StatTables;

// 1-based, as the study holds them.
std::vector<double> Uno(std::vector<double> v)
{
    v.insert(v.begin(), 0.0);
    return v;
}

EstudioNormalidad Estudio(const std::vector<double>& values, int n = 1, const QString& kind = QStringLiteral("PP"),
                          int decimals = 3)
{
    AcumuladorHistograma acc(n, -1E300, 1E300);
    acc.add(values.data(), values.size());
    return CalculaNormalidad(acc, values, kind, 3, 0, 10, true, 0, 0, decimals);
}

TEST(NormalidadCuartiles, ByHandForFourToSevenValues)
{
    // Positions (N + 1) k / 4 for odd N, N k / 4 + 1/2 for even N.
    const struct {
        std::vector<double> sorted;
        CincoNumeros expected;
    } cases[] = {
        {{1, 2, 4, 8}, {1, 1.5, 3, 6, 8}},                 // 1.5, 2.5, 3.5
        {{1, 2, 4, 8, 16}, {1, 1.5, 4, 12, 16}},           // 1.5, 3, 4.5
        {{1, 2, 4, 8, 16, 32}, {1, 2, 6, 16, 32}},         // 2, 3.5, 5
        {{1, 2, 4, 8, 16, 32, 64}, {1, 2, 8, 32, 64}},     // 2, 4, 6
    };
    for (const auto& c : cases) {
        const CincoNumeros q = Cuartiles(c.sorted);
        EXPECT_DOUBLE_EQ(q.minimo, c.expected.minimo) << c.sorted.size();
        EXPECT_DOUBLE_EQ(q.q1, c.expected.q1) << c.sorted.size();
        EXPECT_DOUBLE_EQ(q.mediana, c.expected.mediana) << c.sorted.size();
        EXPECT_DOUBLE_EQ(q.q3, c.expected.q3) << c.sorted.size();
        EXPECT_DOUBLE_EQ(q.maximo, c.expected.maximo) << c.sorted.size();
    }
}

TEST_F(Normalidad, TheQuartilesOfALongPeriodAreThoseOfEveryValue)
{
    // n values in falling order: the first 8003 (the ones the tests of
    // normality take) are the largest, yet the five numbers are those of
    // all n by the interpolation rule.
    const struct {
        int n;
        CincoNumeros q;
    } casos[] = {
        {20000, {1, 5000.5, 10000.5, 15000.5, 20000}},
        {8003, {1, 2001, 4002, 6003, 8003}},
        {8002, {1, 2001, 4001.5, 6002, 8002}},
    };
    for (const auto& c : casos) {
        std::vector<double> v;
        for (int i = c.n; i >= 1; --i) v.push_back(i);
        const EstudioNormalidad e = Estudio(v);
        EXPECT_EQ(e.N, c.n);
        EXPECT_EQ(e.probados, std::min(c.n, 8003));
        EXPECT_DOUBLE_EQ(e.cuartiles.minimo, c.q.minimo) << c.n;
        EXPECT_DOUBLE_EQ(e.cuartiles.q1, c.q.q1) << c.n;
        EXPECT_DOUBLE_EQ(e.cuartiles.mediana, c.q.mediana) << c.n;
        EXPECT_DOUBLE_EQ(e.cuartiles.q3, c.q.q3) << c.n;
        EXPECT_DOUBLE_EQ(e.cuartiles.maximo, c.q.maximo) << c.n;
    }
}

TEST_F(Normalidad, TheClassCountsQuartilesAndCorrelationAreThoseOfTheirOwnPasses)
{
    // The study counts the classes while its quartiles' pass reads the
    // values on the cores, and works out the normal scores there: on any
    // number of threads, for samples below, at and above the size a
    // sample brackets and over several blocks, the counts are those of
    // one count of every value, the five numbers those of the values
    // alone, and r that of one thread, to the bit.
    const HilosRestaurados restaura;
    std::mt19937 gen(11);
    std::normal_distribution<double> normal(10, 0.3);
    for (const int n : {6, 8192, 8193, 100000, 1000000}) {
        std::vector<double> azar, cayendo;
        for (int i = 0; i < n; ++i) {
            azar.push_back(normal(gen));
            cayendo.push_back(n - i);
        }
        for (const std::vector<double>* v : {&azar, &cayendo}) {
            FijaHilosCalculo(1);
            const double r1 = Estudio(*v).r;
            for (const int hilos : {1, 3, 8}) {
                FijaHilosCalculo(hilos);
                const EstudioNormalidad e = Estudio(*v);
                EXPECT_TRUE(MismosBits(e.frecuencias, CuentaClases(e.clases, *v))) << n << " on " << hilos;
                const CincoNumeros q = Cuartiles(*v);
                EXPECT_TRUE(MismosBits(std::vector<double>{e.cuartiles.minimo, e.cuartiles.q1, e.cuartiles.mediana,
                                                           e.cuartiles.q3, e.cuartiles.maximo},
                                       std::vector<double>{q.minimo, q.q1, q.mediana, q.q3, q.maximo}))
                    << n << " on " << hilos;
                EXPECT_TRUE(MismosBits(e.r, r1)) << n << " on " << hilos;
            }
        }
    }
}

TEST(NormalidadCuantil, EqualsBoostToFullPrecision)
{
    const boost::math::normal normal;
    for (double p : {1E-12, 1E-6, 0.001, 0.02425, 0.1, 0.3, 0.5, 0.7, 0.97575, 0.999, 1 - 1E-9})
        EXPECT_NEAR(CuantilNormal(p), boost::math::quantile(normal, p), 1E-12 * (1 + std::fabs(CuantilNormal(p))))
            << p;
}

TEST(NormalidadCorrelacion, EqualsTheClosedFormOnBlomScores)
{
    const std::vector<double> sample = {9.81, 9.93, 9.97, 10.02, 10.04, 10.05, 10.11, 10.16, 10.24, 10.48};
    const boost::math::normal normal;
    const double n = double(sample.size());
    double sx = 0, sz = 0, sxx = 0, szz = 0, sxz = 0;
    for (size_t i = 0; i < sample.size(); ++i) {
        const double z = boost::math::quantile(normal, (double(i + 1) - 3.0 / 8) / (n + 1.0 / 4));
        const double x = sample[i];
        sx += x, sz += z, sxx += x * x, szz += z * z, sxz += x * z;
    }
    const double r = (n * sxz - sx * sz) / std::sqrt((n * sxx - sx * sx) * (n * szz - sz * sz));
    EXPECT_NEAR(CorrelacionBlom(Uno(sample), 10), r, 1E-10);
    // No spread, no correlation.
    EXPECT_EQ(CorrelacionBlom(Uno({5, 5, 5, 5, 5}), 5), 0);
}

TEST(NormalidadCorrelacion, CriticalValuesOfThePublishedTable)
{
    // Looney and Gulledge (1985), The American Statistician 39, 75-79: the
    // 5 % points of the correlation with Blom's positions.
    const struct {
        qint64 n;
        double r;
    } table[] = {{10, .918}, {20, .951}, {50, .977}, {100, .987}};
    for (const auto& t : table) EXPECT_DOUBLE_EQ(CriticoCorrelacion(t.n), t.r) << t.n;
    // Linear between rows; none below five values.
    EXPECT_NEAR(CriticoCorrelacion(55), (.977 + .980) / 2, 1E-12);
    EXPECT_EQ(CriticoCorrelacion(4), 0);
    // Beyond the table, Royston's Shapiro-Francia points go on from its
    // last row and rise towards 1.
    EXPECT_NEAR(CriticoCorrelacion(101), .987, 0.001);
    EXPECT_GT(CriticoCorrelacion(8003), CriticoCorrelacion(1000));
    EXPECT_LT(CriticoCorrelacion(8003), 1);
}

TEST_F(Normalidad, NormalSamplePassesSkewedAndBimodalFail)
{
    std::mt19937 gen(43);
    std::normal_distribution<double> normal(10, 0.5);
    std::exponential_distribution<double> exponential(1.0);
    std::vector<double> gauss, skewed, bimodal;
    for (int i = 0; i < 200; ++i) gauss.push_back(normal(gen));
    for (int i = 0; i < 50; ++i) skewed.push_back(10 + exponential(gen));
    for (int i = 0; i < 50; ++i) bimodal.push_back(normal(gen) + (i % 2 == 0 ? -2 : 2));
    const EstudioNormalidad g = Estudio(gauss), s = Estudio(skewed), b = Estudio(bimodal);
    EXPECT_EQ(g.probados, 200);
    EXPECT_TRUE(g.hayCritico());
    EXPECT_TRUE(g.normal()) << g.r << " " << g.critico;
    EXPECT_FALSE(s.normal()) << s.r << " " << s.critico;
    EXPECT_FALSE(b.normal()) << b.r << " " << b.critico;
}

TEST_F(Normalidad, FiveValuesInCompleteSubgroupsAreNeeded)
{
    EXPECT_TRUE(Estudio({1, 2, 3, 4, 5}).suficientes);
    EXPECT_FALSE(Estudio({1, 2, 3, 4}).suficientes);
    // Subgroups of 5 over 12 values: 10 in complete subgroups, all 12 counted.
    std::vector<double> doce;
    for (int i = 0; i < 12; ++i) doce.push_back(10 + 0.1 * (i % 4));
    const EstudioNormalidad e = Estudio(doce, 5);
    EXPECT_EQ(e.completos, 10);
    EXPECT_EQ(e.N, 12);
    double total = 0;
    for (double f : e.frecuencias) total += f;
    EXPECT_EQ(total, 12);
}

TEST_F(Normalidad, ScaleOfNaturalLimitsAndOfValuesWithoutSpread)
{
    // x̄ ± 3s over 1..5 (s = 1.5811), to 2 decimals.
    const EstudioNormalidad e = Estudio({1, 2, 3, 4, 5}, 1, QStringLiteral("PP"), 2);
    EXPECT_DOUBLE_EQ(e.escalaInf, -1.74);
    EXPECT_DOUBLE_EQ(e.escalaSup, 7.74);
    // All equal: 0.99 and 1.01 of the mean.
    const EstudioNormalidad igual = Estudio({50, 50, 50, 50, 50}, 1, QStringLiteral("PP"), 2);
    EXPECT_DOUBLE_EQ(igual.escalaInf, 49.5);
    EXPECT_DOUBLE_EQ(igual.escalaSup, 50.5);
    // All 0: one unit of the last decimal each side, not a zero-wide axis.
    const EstudioNormalidad cero = Estudio({0, 0, 0, 0, 0}, 1, QStringLiteral("PP"), 2);
    EXPECT_DOUBLE_EQ(cero.escalaInf, -0.01);
    EXPECT_DOUBLE_EQ(cero.escalaSup, 0.01);
    EXPECT_GT(cero.ejeMax - cero.ejeMin, 0);
    EXPECT_EQ(cero.frecuencias[size_t(cero.clases.g)], 5);
}

TEST_F(Normalidad, ClassScoresEndAtTheLastClass)
{
    const EstudioNormalidad e = Estudio({1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_EQ(e.puntajes.size(), e.frecuencias.size());
    // The last class holds every value: its score is 6, never plotted.
    EXPECT_EQ(e.puntajes.back(), 6);
    double acumulada = 0;
    for (size_t k = 0; k + 1 < e.frecuencias.size(); ++k) {
        acumulada += e.frecuencias[k];
        EXPECT_NEAR(e.puntajes[k], ZInversa(acumulada / 8), 1E-12);
    }
}

} // namespace
} // namespace vt::test

// The one-sided capability histogram without a window: the mirrored
// limit, the one-sided index, the shares and the automatic scale.

#include "analysis/HistoUnLimite.h"
#include "TablasEstadisticasFixture.h"

#include <boost/math/distributions/normal.hpp>

#include <cmath>

namespace vt::test {
namespace {

using HistoUnLimite = StatTables;

CapacidadUnLimite Estudio(const std::vector<double>& values, const LimiteUnico& l, const QString& kind,
                          bool pearson = false)
{
    AcumuladorHistograma acc(1, l.lower, l.upper);
    acc.add(values.data(), values.size());
    return CalculaCapacidadUnLimite(acc, kind, 3, l, pearson);
}

TEST(HistoUnLimiteLimites, MirroredAboutTheNominal)
{
    const struct {
        bool superior;
        double given, nominal;
        bool atributos;
        double lower, nominal2, upper, T;
    } cases[] = {
        {true, 10, 8, false, 6, 8, 10, 4},
        {true, 10, 10, false, 10 - 2E-6, 10 - 1E-6, 10, 2E-6},   // nominal on the limit
        {false, 0.5, 2, true, 0.5, 2, 3.5, 3},
        {true, 2, 0.5, true, 0, 0.5, 2, 2},                      // -1 becomes 0 for attributes
        {false, 4, 3, false, 4, 4 + 1E-6, 4 + 2E-6, 2E-6},       // nominal below a lower limit
    };
    for (const auto& c : cases) {
        const LimiteUnico l = LimiteReflejado(c.superior, c.given, c.nominal, c.atributos);
        EXPECT_NEAR(l.lower, c.lower, 1E-12) << c.given << " " << c.nominal;
        EXPECT_NEAR(l.nominal, c.nominal2, 1E-12) << c.given << " " << c.nominal;
        EXPECT_NEAR(l.upper, c.upper, 1E-12) << c.given << " " << c.nominal;
        EXPECT_NEAR(l.T, c.T, 1E-12) << c.given << " " << c.nominal;
    }
}

TEST_F(HistoUnLimite, BeyondCountsOnlyTheGivenSide)
{
    const LimiteUnico l = LimiteReflejado(true, 10, 8, false);
    // 5 lies below the mirrored limit 6 and is not beyond; 10.5 and 11 are.
    const CapacidadUnLimite u = Estudio({5, 8, 8.5, 9, 9.5, 10.5, 11, 8, 7.5, 9}, l, QStringLiteral("PP"));
    EXPECT_DOUBLE_EQ(u.observadoFuera, 0.2);
    const boost::math::normal normal;
    const double zu = (10 - u.c.mean) / u.c.sigma;
    EXPECT_NEAR(u.z, zu, 1E-12);
    EXPECT_NEAR(u.indice, zu / 3, 1E-12);
    // The share table holds z by hundredths.
    const auto centesimas = [](double z) { return std::round(z * 100) / 100; };
    EXPECT_NEAR(u.esperadoFuera, boost::math::cdf(boost::math::complement(normal, centesimas(zu))), 1E-4);
    // Lower side: the share below the given limit.
    const LimiteUnico li = LimiteReflejado(false, 7, 9, false);
    const CapacidadUnLimite d = Estudio({5, 8, 8.5, 9, 9.5, 10.5, 11, 8, 7.5, 9}, li, QStringLiteral("PP"));
    const double zl = (d.c.mean - 7) / d.c.sigma;
    EXPECT_DOUBLE_EQ(d.observadoFuera, 0.1);
    EXPECT_NEAR(d.esperadoFuera, boost::math::cdf(normal, -centesimas(zl)), 1E-4);
}

TEST_F(HistoUnLimite, InverseKindShowsTheReciprocal)
{
    // x̄ = 10 and s = 2: a lower limit 1.5 s below the mean gives ZL = 1.5.
    const std::vector<double> v = {8, 12, 8, 12, 10, 10};
    double m = 10, q = 0;
    for (double x : v) q += (x - m) * (x - m);
    const double s = std::sqrt(q / 5);
    const LimiteUnico l = LimiteReflejado(false, 10 - 1.5 * s, 12, false);
    const CapacidadUnLimite u = Estudio(v, l, QStringLiteral("1/PP"));
    EXPECT_NEAR(u.z, 1.5, 1E-12);
    EXPECT_EQ(TextoIndice(u.indice, u.shown), QStringLiteral("2.000"));
    // Without spread: "-" for a direct kind, "0.000" for an inverse one.
    const CapacidadUnLimite d = Estudio({9, 9, 9}, l, QStringLiteral("PP"));
    const CapacidadUnLimite i = Estudio({9, 9, 9}, l, QStringLiteral("1/CP"));
    EXPECT_EQ(TextoIndice(d.indice, d.shown), QStringLiteral("-"));
    EXPECT_EQ(TextoIndice(i.indice, i.shown), QStringLiteral("0.000"));
}

TEST_F(HistoUnLimite, AutomaticScaleEndsAtTheNominal)
{
    // Lower limit 1, nominal 5: the values lie far below the nominal, so
    // x̄ + 3σ stays under it and the scale ends there.
    const LimiteUnico l = LimiteReflejado(false, 1, 5, false);
    const CapacidadUnLimite u = Estudio({2, 2.1, 1.9, 2.05, 1.95}, l, QStringLiteral("PP"));
    double lo = 0, hi = 0;
    ExtremosUnLimite(u, lo, hi);
    EXPECT_DOUBLE_EQ(hi, 5);
    EXPECT_DOUBLE_EQ(lo, 1);
    // Upper side: from the nominal up to the limit.
    const LimiteUnico s = LimiteReflejado(true, 10, 8, false);
    const CapacidadUnLimite w = Estudio({8.9, 9, 9.1, 9, 9.05}, s, QStringLiteral("PP"));
    ExtremosUnLimite(w, lo, hi);
    EXPECT_DOUBLE_EQ(lo, 8);
    EXPECT_DOUBLE_EQ(hi, 10);
}

} // namespace
} // namespace vt::test

// The OC curves' probabilities against an independent implementation
// (Boost.Math) over a grid of sample sizes, acceptance numbers and
// qualities.

#include "analysis/Probabilidades.h"

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/poisson.hpp>
#include <boost/math/special_functions/binomial.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace vt::test {
namespace {

// Relative to the reference. Below 1e-200 the products of powers reach the
// double range's subnormal floor, and such probabilities compare as
// absolute (no curve or table can show them).
void Cerca(double valor, double referencia, const char* que, int n, int c, double p)
{
    const double tolerancia = std::max(1e-12 * std::abs(referencia), 1e-200);
    EXPECT_NEAR(valor, referencia, tolerancia) << que << " n=" << n << " c=" << c << " p=" << p;
}

const int kN[] = {1, 2, 3, 5, 13, 50, 125, 500, 1250, 2000, 3150};
const int kC[] = {0, 1, 2, 3, 5, 10, 14, 21, 30, 44};

TEST(Probabilidades, CombinacionesSonLasDeBoost)
{
    for (int n : kN)
        for (int k : kC)
            if (k <= n)
                Cerca(Combinaciones(n, k), boost::math::binomial_coefficient<double>(unsigned(n), unsigned(k)),
                      "C", n, k, 0);
    // C(n, 0) and C(n, n) are 1 (the empty product over itself).
    for (int n : {0, 1, 7, 44}) {
        EXPECT_EQ(Combinaciones(n, 0), 1.0);
        EXPECT_EQ(Combinaciones(n, n), 1.0);
    }
}

TEST(Probabilidades, BinomialAcumEsLaDistribucionBinomial)
{
    const double ps[] = {1e-5, 1e-4, 0.001, 0.004, 0.01, 0.025, 0.065, 0.1, 0.2, 0.35, 0.5, 0.8};
    for (int n : kN)
        for (int c : kC) {
            if (c >= n)
                continue;
            const std::vector<double> coef = CoeficientesBinomiales(n, c);
            for (double p : ps)
                Cerca(BinomialAcum(n, c, p, coef), boost::math::cdf(boost::math::binomial(n, p), c), "binomial", n,
                      c, p);
            // No defectives at all: the batch is always accepted.
            EXPECT_EQ(BinomialAcum(n, c, 0, coef), 1.0);
        }
    // c = 0 is the chance of a clean sample.
    for (double p : ps)
        EXPECT_DOUBLE_EQ(BinomialAcum(80, 0, p, CoeficientesBinomiales(80, 0)), std::pow(1 - p, 80));
}

TEST(Probabilidades, PoissonAcumEsLaDistribucionDePoisson)
{
    // p in defects per hundred units: the mean is n p / 100.
    const double ps[] = {0.01, 0.1, 0.65, 1, 2.5, 10, 25, 100, 400, 1000, 4000};
    for (int n : kN)
        for (int c : kC)
            for (double p : ps) {
                const double m = n * p / 100;
                if (m > 600)
                    continue;
                Cerca(PoissonAcum(n, c, p), boost::math::cdf(boost::math::poisson(m), c), "poisson", n, c, p);
            }
    for (int c : {0, 3, 44})
        EXPECT_EQ(PoissonAcum(200, c, 0), 1.0);
    // Means of hundreds with acceptance numbers around them: m^d, d! or
    // e^-m leave the double range on the way, the sum may not.
    const struct {
        int n, c;
        double p;
    } grandes[] = {{2000, 130, 10}, {100000, 480, 0.5}, {100000, 500, 0.5}, {100000, 600, 0.5}, {3150, 800, 25},
                   {20000, 2000, 10}};
    for (const auto& g : grandes) {
        const double pa = PoissonAcum(g.n, g.c, g.p);
        Cerca(pa, boost::math::cdf(boost::math::poisson(g.n * g.p / 100), g.c), "poisson", g.n, g.c, g.p);
        EXPECT_LE(pa, 1.0);
    }
}

} // namespace
} // namespace vt::test

#include "core/stats/ConstantesCartas.h"
#include "platform/ui/TestUi.h"

#include <boost/math/distributions/normal.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <utility>

using namespace vt;

namespace {

// Mean and standard deviation of the range of n standard normal values,
// integrated by Boost's adaptive quadrature as a reference independent of
// the library's own integration.
std::pair<double, double> ReferenceRange(int n)
{
    using Quad = boost::math::quadrature::gauss_kronrod<double, 61>;
    const boost::math::normal N;
    auto below = [&](double r) {
        auto inner = [&](double x) {
            return n * boost::math::pdf(N, x) * std::pow(boost::math::cdf(N, x + r) - boost::math::cdf(N, x), n - 1);
        };
        return Quad::integrate(inner, -10.0, 10.0, 15, 1e-12);
    };
    const double m1 = Quad::integrate([&](double r) { return 1 - below(r); }, 0.0, 16.0, 10, 1e-11);
    const double m2 = Quad::integrate([&](double r) { return 2 * r * (1 - below(r)); }, 0.0, 16.0, 10, 1e-11);
    return {m1, std::sqrt(m2 - m1 * m1)};
}

} // namespace

TEST(ConstantesCartas, TablesAtTheirEnds)
{
    for (qint16 n = 1; n <= 6; ++n) EXPECT_EQ(Stat_dd3(n), 0) << n;
    EXPECT_EQ(Stat_dd3(7), 0.076);
    EXPECT_EQ(Stat_dd4(1), 3.267);
    EXPECT_EQ(Stat_dd4(2), 3.267);
    EXPECT_EQ(Stat_d2f(1), 1.128);
    EXPECT_EQ(Stat_d2f(25), 3.931);
    EXPECT_EQ(Stat_c2f(25), 0.9696);
    EXPECT_EQ(Stat_dd1(20), 1.55);
    EXPECT_EQ(Stat_dd2(20), 5.92);
    // Beyond the tables the exact values continue them smoothly.
    EXPECT_NEAR(Stat_d2f(26), 3.964, 0.0005);
    EXPECT_NEAR(Stat_d2f(55), 4.572, 0.0005);
    EXPECT_NEAR(Stat_dd3(21), 1 - 3 * Stat_d3f(21) / ExactD2(21), 1e-12);
    EXPECT_NEAR(Stat_dd1(21), ExactD2(21) - 3 * Stat_d3f(21), 1e-12);
}

TEST(ConstantesCartas, SingleValueFactorsWarnAndGiveZero)
{
    ui::TestUi ui;
    for (int i = 0; i < 5; ++i) ui.answer(ui::Answer::Ok);
    EXPECT_EQ(Stat_dd1(1), 0);
    EXPECT_EQ(Stat_dd2(1), 0);
    EXPECT_EQ(Stat_c2f(1), 0);
    // B3 and B4 take s / c2 as 0 when c2 is 0.
    EXPECT_EQ(Stat_bb3(1), 1);
    EXPECT_EQ(Stat_bb4(1), 1);
    ASSERT_EQ(ui.shown().size(), 5);
    EXPECT_EQ(ui.messages(), QStringList({"GrVar. Stat_dd1. Error.", "GrVar. Stat_dd2. Error.",
                                          "GrVar. Stat_c2f. Error.", "GrVar. Stat_c2f. Error.",
                                          "GrVar. Stat_c2f. Error."}));
    for (const auto& box : ui.shown()) {
        EXPECT_EQ(box.icon, ui::Icon::None);
        EXPECT_EQ(box.buttons, ui::Buttons::Ok);
    }
}

// Published values: d2(30) = 4.086, d2(50) = 4.498, d2(100) = 5.015 from
// Harter's tables of the range (Ann. Math. Statist. 31, 1960);
// c4(30) = 0.9914, c4(50) = 0.9949, c4(100) = 0.9975 as the control-chart
// manuals tabulate them, with c2 = c4 * sqrt((n - 1) / n). d3 is compared
// with Boost's integration of the range distribution.
TEST(ConstantesCartas, LargeSubgroupsAgreeWithPublishedValues)
{
    struct Case { qint16 n; double d2, c4; };
    for (const Case c : {Case{30, 4.086, 0.9914}, Case{50, 4.498, 0.9949}, Case{100, 5.015, 0.9975}}) {
        SCOPED_TRACE(c.n);
        EXPECT_NEAR(Stat_d2f(c.n), c.d2, 0.0005);
        EXPECT_NEAR(Stat_c2f(c.n), c.c4 * std::sqrt((c.n - 1.0) / c.n), 0.00006);
        const auto [m, sd] = ReferenceRange(c.n);
        EXPECT_NEAR(Stat_d2f(c.n), m, 1e-6);
        EXPECT_NEAR(Stat_d3f(c.n), sd, 1e-5);
        // The S-chart factors from the exact c2: B3 = 1 - 3 sqrt(1 - c4^2) / c4.
        const double c4 = std::sqrt(2.0 / (c.n - 1)) * boost::math::tgamma_ratio(c.n / 2.0, (c.n - 1) / 2.0);
        EXPECT_NEAR(Stat_bb3(c.n), 1 - 3 * std::sqrt(1 - c4 * c4) / c4, 1e-9);
        EXPECT_NEAR(Stat_bb4(c.n), 1 + 3 * std::sqrt(1 - c4 * c4) / c4, 1e-9);
    }
}

// Every factor against the reference integration (d2, d3) and the gamma
// function (c2) for the subgroup sizes charts use. Where a published table
// covers n, its value was computed from rounded d2 and d3 and agrees within
// a unit of its last decimal; everywhere else the factor is the exact one
// to 1e-5. A single value charts the moving range of two.
TEST(ConstantesCartas, EveryFactorAgreesWithTheReference)
{
    std::vector<int> sizes;
    for (int n = 1; n <= 30; ++n) sizes.push_back(n);
    for (int n : {40, 50, 75, 100, 150}) sizes.push_back(n);
    for (const int size : sizes) {
        SCOPED_TRACE(size);
        const qint16 n = static_cast<qint16>(size);
        const int m = size < 2 ? 2 : size;
        const auto [d2, d3] = ReferenceRange(m);
        const double c2 = std::sqrt(2.0 / m) * boost::math::tgamma_ratio(m / 2.0, (m - 1) / 2.0);
        auto near = [](double value, double reference, bool tabled, double unit) {
            return std::fabs(value - reference) <= (tabled ? unit : 1e-5);
        };
        EXPECT_TRUE(near(Stat_d2f(n), d2, m <= 25, 0.0005)) << Stat_d2f(n) << " d2 " << d2;
        EXPECT_NEAR(Stat_d3f(n), d3, 1e-5);
        const double d3ref = 1 - 3 * d3 / d2, d4ref = 1 + 3 * d3 / d2;
        EXPECT_TRUE(near(Stat_dd3(n), std::max(0.0, d3ref), size <= 20, 0.001)) << Stat_dd3(n) << " D3 " << d3ref;
        EXPECT_TRUE(near(Stat_dd4(n), d4ref, size <= 20, 0.001)) << Stat_dd4(n) << " D4 " << d4ref;
        if (size >= 2) {
            EXPECT_TRUE(near(Stat_dd1(n), std::max(0.0, d2 - 3 * d3), size <= 20, 0.01)) << Stat_dd1(n);
            EXPECT_TRUE(near(Stat_dd2(n), d2 + 3 * d3, size <= 20, 0.01)) << Stat_dd2(n);
            EXPECT_TRUE(near(Stat_c2f(n), c2, size <= 25, 0.00005)) << Stat_c2f(n) << " c2 " << c2;
            const double sc = std::sqrt((m - 1.0) / m - c2 * c2) / c2;
            EXPECT_NEAR(Stat_bb3(n), std::max(0.0, 1 - 3 * sc), 1e-5);
            EXPECT_NEAR(Stat_bb4(n), 1 + 3 * sc, 1e-5);
        }
    }
}

TEST(ConstantesCartas, RangeLimitsStayOrderedForLargeSubgroups)
{
    for (qint16 n : {21, 26, 51, 118, 119, 300, 1000, 32767}) {
        SCOPED_TRACE(n);
        EXPECT_GE(Stat_dd3(n), 0);
        EXPECT_LT(Stat_dd3(n), 1);
        EXPECT_GT(Stat_dd4(n), 1);
        EXPECT_GT(Stat_d2f(n), Stat_d2f(static_cast<qint16>(n - 1)));
        EXPECT_GT(Stat_c2f(n), Stat_c2f(static_cast<qint16>(n - 1)));
        EXPECT_LT(Stat_c2f(n), 1);
    }
}

TEST(ConstantesCartas, EwmaMultiplier)
{
    struct Case { double lambda, L; };
    for (const Case c : {Case{0.01, 2.49}, Case{0.05, 2.49}, Case{0.1, 2.70}, Case{0.15, 2.78},
                         Case{0.2, 2.86}, Case{0.6, 2.988}, Case{0.75, 3.0}, Case{1, 3.0}})
        EXPECT_NEAR(FactorLEWMA(c.lambda), c.L, 1e-12) << c.lambda;
}

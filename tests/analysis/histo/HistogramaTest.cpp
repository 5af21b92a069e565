/*
 * Checks the histogram study from values to printed text. A pass (AcumuladorHistograma) takes the
 * values and keeps running sums, ranges and a first block of held values; ClasesYEscala fixes the
 * classes and axis; CalculaCapacidad turns a finished pass into indices, shares and normality
 * figures. Expected results come from a separate route: formulas worked here, Boost's normal
 * distribution, or classing one value at a time with classOf. Tests that call CalculaCapacidad run
 * on the StatTables fixture, while those on classes, frequency rows and the bare pass need none.
 * Classes to be counted during a pass are handed over before its first value.
 */
#include "analysis/Histograma.h"
#include "TablasEstadisticasFixture.h"
#include "core/config/ParamGrafica.h"
#include "platform/vb/Format.h"

#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <random>

namespace vt::test {
namespace {

using Histograma = StatTables;

// Feeds the values through the one-value form of add, in order, because subgroups are formed from
// consecutive values. The argument n is the subgroup size, with 1 meaning individuals, and the
// limits are needed up front since the pass itself counts the values beyond them.
AcumuladorHistograma Pass(const std::vector<double>& values, int n, double lower, double upper)
{
    AcumuladorHistograma acc(n, lower, upper);
    for (double v : values) acc.add(v);
    return acc;
}

// Needs at least one value; an empty vector gives 0/0, which is NaN. The start value 0.0 makes the
// sum a double; a plain 0 would truncate every partial sum to int.
double Mean(const std::vector<double>& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

// Sample standard deviation with divisor n - 1, so it needs at least two values. This is the
// overall s, as opposed to the within sigma taken from ranges.
double Sd(const std::vector<double>& v)
{
    const double m = Mean(v);
    double q = 0;
    for (double x : v) q += (x - m) * (x - m);
    return std::sqrt(q / double(v.size() - 1));
}

TEST(HistogramaClases, TenIntervalsOverNineToEleven)
{
    // The two ends sit on the centres of classes 1 and 9, eight widths of 0.25 apart, which leaves
    // one spare class on each side: the centres run from 8.75 to 11.25.
    double lo = 9, hi = 11;
    const ClasesHisto c = ClasesYEscala(10, true, 9.0, 11.0, 2, lo, hi);
    EXPECT_EQ(c.classes(), 11);
    EXPECT_EQ(c.p, 4);
    EXPECT_EQ(c.q, 1);
    EXPECT_DOUBLE_EQ(c.width, 0.25);
    EXPECT_DOUBLE_EQ(c.axisMin, 8.75);
    EXPECT_DOUBLE_EQ(c.axisMax, 11.25);
    for (int j = 0; j <= 10; ++j) EXPECT_DOUBLE_EQ(c.centreOf(j), 8.75 + 0.25 * j) << j;
    // The class is the distance from the first centre in widths: (9.0 - 8.75) / 0.25 = 1. For
    // 9.125 it is 1.5 and for 9.375 it is 2.5, and both round to 2. Values outside the axis go to
    // the first or last class and are not dropped.
    EXPECT_EQ(c.classOf(9.0), 1);
    EXPECT_EQ(c.classOf(11.0), 9);
    // Halfway between two centres goes to the even class.
    EXPECT_EQ(c.classOf(9.125), 2);
    EXPECT_EQ(c.classOf(9.375), 2);
    EXPECT_EQ(c.classOf(-1000), 0);
    EXPECT_EQ(c.classOf(1000), 10);
    // 8.0 and 12.0 lie off the axis and are counted in classes 0 and 10; 9.0 goes to 1, 9.125 to 2
    // and both tens to 5. The counts therefore always add up to the number of values.
    const std::vector<double> counts = CuentaClases(c, {8.0, 9.0, 10.0, 10.0, 12.0, 9.125});
    EXPECT_EQ(counts, (std::vector<double>{1, 1, 1, 0, 0, 2, 0, 0, 0, 0, 1}));
}

TEST(HistogramaClases, AutomaticEndsAreRoundedHalfToEvenAndStored)
{
    // In automatic mode lo and hi are outputs. At two decimals 8.125 becomes 8.12 and 11.875
    // becomes 11.88, both to the even digit. Both inputs are exact in binary, so these are true
    // ties, and the centre is computed from the rounded ends: (8.12 + 11.88) / 2 = 10.
    double lo = 0, hi = 0;
    const ClasesHisto c = ClasesYEscala(10, true, 8.125, 11.875, 2, lo, hi);
    EXPECT_DOUBLE_EQ(lo, 8.12);
    EXPECT_DOUBLE_EQ(hi, 11.88);
    EXPECT_DOUBLE_EQ(c.centre, 10.0);
}

TEST(HistogramaClases, ManualScaleSpansExactlyItsBounds)
{
    // In manual mode lo and hi are inputs and must come back unchanged, while the ends 123 and 456
    // are ignored. The bounds are the first and last centres, so 11 classes over 0 to 10 are 1
    // wide, with no spare class at either side.
    double lo = 0, hi = 10;
    const ClasesHisto c = ClasesYEscala(10, false, 123, 456, 2, lo, hi);
    EXPECT_DOUBLE_EQ(c.axisMin, 0);
    EXPECT_DOUBLE_EQ(c.axisMax, 10);
    EXPECT_DOUBLE_EQ(c.width, 1);
    EXPECT_DOUBLE_EQ(lo, 0);
    EXPECT_DOUBLE_EQ(hi, 10);
}

TEST(HistogramaClases, IntervalCountsGiveOddClassCounts)
{
    // An even request goes up to the next odd number, so that one class is in the middle. Too
    // small a request is raised (5 gives 7) and too large a one is capped (40 gives 31).
    const struct {
        int inte, classes;
    } cases[] = {{5, 7}, {7, 7}, {10, 11}, {12, 13}, {31, 31}, {40, 31}};
    for (const auto& t : cases) {
        double lo = 0, hi = 1;
        EXPECT_EQ(ClasesYEscala(t.inte, false, 0, 1, 2, lo, hi).classes(), t.classes) << t.inte;
    }
}

TEST(HistogramaClases, ZeroWidthPutsEveryValueInTheCentre)
{
    // Equal ends give a width of 0, and a class cannot then be found by dividing by the width.
    // Values on either side of 5 must still get one valid class index.
    double lo = 0, hi = 0;
    const ClasesHisto c = ClasesYEscala(10, true, 5, 5, 2, lo, hi);
    EXPECT_EQ(c.classOf(-3), c.g);
    EXPECT_EQ(c.classOf(7), c.g);
}

// The subgroups of four and the individuals of the kind tests.
const std::vector<double> kGroups = {10.0, 10.2, 9.9, 10.1, 10.3, 10.0, 10.1, 9.8, 9.7, 10.0,
                                     10.2, 10.1, 10.4, 10.1, 9.9, 10.0, 10.0, 9.8, 10.2, 10.3};
// Twelve values give eleven moving ranges that add up to 3.0, so the within sigma is 3.0 / 11 /
// 1.128, about 0.242. The mean is 5.1, off the nominal 5.0 used below, which makes the CPM sigma
// differ from the within sigma.
const std::vector<double> kSingles = {5.1, 5.3, 4.9, 5.0, 5.2, 5.4, 4.8, 5.1, 5.0, 5.2, 4.9, 5.3};

// The sigma chosen for a kind and its two indices, already inverted for the kinds that start with
// 1/.
struct Expected {
    double sigma, i1, i2;
};

// PP, 1/PP and CM use the overall s; CP and 1/CP use the within sigma; CPM widens the within sigma
// by the distance from mean to nominal. The first index compares the tolerance with 2k sigma, the
// second the nearer limit with k sigma. For kGroups with CP and k = 3: sigma 0.2234, mean 10.055,
// limits 9 and 11 give 2 / 1.340 = 1.492 and 0.945 / 0.670 = 1.410. The inverted kinds divide by
// both indices, so neither may be 0 here.
Expected ByHand(const QString& kind, double k, double within, double s, double mean, double nominal,
                double lower, double upper)
{
    double sigma = within;
    if (kind.contains(QLatin1String("PP")) || kind == QLatin1String("CM")) sigma = s;
    if (kind == QLatin1String("CPM")) sigma = std::sqrt(within * within + (mean - nominal) * (mean - nominal));
    const double zu = (upper - mean) / sigma, zl = (mean - lower) / sigma;
    const double direct1 = (upper - lower) / (2 * k * sigma), direct2 = std::min(zu, zl) / k;
    if (kind.startsWith(QLatin1Char('1'))) return {sigma, 1 / direct1, 1 / direct2};
    return {sigma, direct1, direct2};
}

TEST_F(Histograma, EveryKindMatchesTheFormulasWorkedByHand)
{
    // Within sigma by hand: five ranges of four (d2 = 2.059), eleven moving ranges (d2 = 1.128).
    double groupRanges = 0;
    for (size_t g = 0; g < 5; ++g) {
        const auto first = kGroups.begin() + static_cast<long>(4 * g);
        groupRanges += *std::max_element(first, first + 4) - *std::min_element(first, first + 4);
    }
    double moving = 0;
    for (size_t i = 1; i < kSingles.size(); ++i) moving += std::fabs(kSingles[i] - kSingles[i - 1]);
    // The five group ranges are 0.3, 0.5, 0.5, 0.5 and 0.5, so the first within sigma is 0.46 /
    // 2.059, about 0.2234. The nominals are off the middle of the limits and off the means, so
    // mixing up nominal, mean and midpoint changes the results.
    const struct {
        const std::vector<double>* values;
        int n;
        double within, lower, nominal, upper;
    } sets[] = {{&kGroups, 4, groupRanges / 5 / 2.059, 9.0, 10.05, 11.0},
                {&kSingles, 1, moving / 11 / 1.128, 4.5, 5.0, 5.8}};
    for (const auto& set : sets) {
        const AcumuladorHistograma acc = Pass(*set.values, set.n, set.lower, set.upper);
        EXPECT_NEAR(acc.meanRange() / (set.n == 1 ? 1.128 : 2.059), set.within, 1E-12);
        const double mean = Mean(*set.values), s = Sd(*set.values);
        for (const char* kind : {"CP", "1/CP", "PP", "1/PP", "CM", "CPM"})
            for (double k : {3.0, 2.5}) {
                // The limits go in as upper, nominal, lower, the reverse of Pass and ByHand. All
                // are doubles, so a swapped pair compiles without a warning.
                const CapacidadHisto c =
                    CalculaCapacidad(acc, QLatin1String(kind), k, set.upper, set.nominal, set.lower, false);
                const Expected e = ByHand(QLatin1String(kind), k, set.within, s, mean, set.nominal,
                                          set.lower, set.upper);
                SCOPED_TRACE(std::string(kind) + " k " + std::to_string(k) + " n " + std::to_string(set.n));
                EXPECT_NEAR(c.mean, mean, 1E-12);
                EXPECT_NEAR(c.sigma, e.sigma, 1E-12);
                EXPECT_NEAR(c.index1, e.i1, 1E-9);
                EXPECT_NEAR(c.index2, e.i2, 1E-9);
                EXPECT_TRUE(c.shown1 && c.shown2);
                EXPECT_NEAR(c.naturalUpper - c.naturalLower, 2 * k * e.sigma, 1E-12);
            }
    }
}

TEST_F(Histograma, NoSpreadAndUnknownKinds)
{
    // Eight equal values make every range and s zero, so each z would be a division by zero. The
    // result carries 99.999 for z and shows a dash for the direct indices, while the inverted kind
    // shows 0.000, the limit of 1 / index as sigma shrinks.
    const AcumuladorHistograma flat = Pass(std::vector<double>(8, 10.0), 4, 9, 11);
    const CapacidadHisto cp = CalculaCapacidad(flat, QStringLiteral("CP"), 3, 11, 10, 9, false);
    EXPECT_EQ(TextoIndice(cp.index1, cp.shown1), QStringLiteral("-"));
    EXPECT_EQ(TextoIndice(cp.index2, cp.shown2), QStringLiteral("-"));
    EXPECT_DOUBLE_EQ(cp.zU, 99.999);
    // The shares are those at z clamped to 6.
    double in6 = 0, below6 = 0, above6 = 0;
    AreasNormal(6, 6, in6, below6, above6);
    EXPECT_DOUBLE_EQ(cp.expectedInside, in6);
    EXPECT_DOUBLE_EQ(cp.expectedAbove, above6);
    const CapacidadHisto inv = CalculaCapacidad(flat, QStringLiteral("1/CP"), 3, 11, 10, 9, false);
    EXPECT_EQ(TextoIndice(inv.index1, inv.shown1), QStringLiteral("0.000"));
    EXPECT_EQ(TextoIndice(inv.index2, inv.shown2), QStringLiteral("0.000"));
    // The starting kind of old installations is no kind at all.
    const CapacidadHisto unknown = CalculaCapacidad(Pass(kGroups, 4, 9, 11), QStringLiteral("Cpk"), 3, 11, 10, 9, false);
    EXPECT_EQ(unknown.sigma, 0);
    EXPECT_FALSE(unknown.shown1 || unknown.shown2);
}

TEST(HistogramaCapacidad, ANewInstallationStartsOnAKnownKind)
{
    // The default has to be one of the kinds that CalculaCapacidad knows, otherwise a fresh set of
    // parameters would show no indices.
    EXPECT_EQ(ParamGraficaT{}.CCpk, QStringLiteral("CP"));
    EXPECT_TRUE(CapacidadConocida(ParamGraficaT{}.CCpk));
}

TEST_F(Histograma, InverseOfAZeroCpkShowsZero)
{
    // Mean on the upper limit: Cpk = 0, and its reciprocal is written 0.000.
    const std::vector<double> values = {10.9, 11.1, 11.0, 11.0, 10.8, 11.2, 11.0, 11.0};
    const CapacidadHisto c = CalculaCapacidad(Pass(values, 4, 9, 11), QStringLiteral("1/CP"), 3, 11, 10, 9, false);
    EXPECT_NEAR(c.mean, 11.0, 1E-12);
    EXPECT_EQ(TextoIndice(c.index2, c.shown2), QStringLiteral("0.000"));
}

TEST_F(Histograma, ExpectedSharesFollowTheNormalDistribution)
{
    const boost::math::normal normal;
    // The limits are tight on purpose so that both tails are large enough to compare: with s about
    // 0.182, z is about 1.95 below and 2.99 above.
    const AcumuladorHistograma acc = Pass(kGroups, 4, 9.7, 10.6);
    const CapacidadHisto c = CalculaCapacidad(acc, QStringLiteral("PP"), 3, 10.6, 10.05, 9.7, false);
    // The table holds z by hundredths to four decimals.
    const double zl = std::round(c.zL * 100) / 100, zu = std::round(c.zU * 100) / 100;
    EXPECT_NEAR(c.expectedBelow, boost::math::cdf(normal, -zl), 1E-4);
    EXPECT_NEAR(c.expectedAbove, boost::math::cdf(boost::math::complement(normal, zu)), 1E-4);
    EXPECT_NEAR(c.expectedInside, 1 - c.expectedBelow - c.expectedAbove, 1E-9);
}

TEST_F(Histograma, ObservedSharesCountBeyondEachLimit)
{
    // Of 200 values, 6 lie above 11 and 2 below 9, so the shares are 3 %, 1 % and 4 % outside. The
    // fields hold fractions: the percent format multiplies by 100, and the parts per million are
    // the fraction times 1E6.
    std::vector<double> values(192, 10.0);
    values.insert(values.end(), 6, 11.5);
    values.insert(values.end(), 2, 8.5);
    const CapacidadHisto c = CalculaCapacidad(Pass(values, 4, 9, 11), QStringLiteral("CP"), 3, 11, 10, 9, false);
    const QString pct = QStringLiteral("##0.00 %"), ppm = QStringLiteral("######0");
    EXPECT_EQ(vb::Format(c.observedInside, pct), QStringLiteral("96.00 %"));
    EXPECT_EQ(vb::Format(c.observedBelow, pct), QStringLiteral("1.00 %"));
    EXPECT_EQ(vb::Format(c.observedAbove, pct), QStringLiteral("3.00 %"));
    EXPECT_EQ(vb::Format(c.observedOutside, pct), QStringLiteral("4.00 %"));
    EXPECT_EQ(vb::Format(c.observedBelow * 1E6, ppm), QStringLiteral("10000"));
    EXPECT_EQ(vb::Format(c.observedAbove * 1E6, ppm), QStringLiteral("30000"));
    EXPECT_EQ(vb::Format(c.observedOutside * 1E6, ppm), QStringLiteral("40000"));
}

// Anderson-Darling statistic with mean and s estimated from the sample, times the small-sample
// factor, which is 1.043 for n = 20. Each i-th smallest value is paired with the i-th largest, so
// the values must be sorted; the copy taken by value leaves the caller's order alone. The
// complement keeps digits in the upper tail that 1 - cdf would lose before the logarithm. Equal
// values give s = 0, which the normal distribution does not accept.
double AndersonDarlingBoost(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const double m = Mean(v), s = Sd(v);
    const boost::math::normal normal(m, s);
    const double n = double(v.size());
    double sum = 0;
    for (size_t i = 1; i <= v.size(); ++i)
        sum += (2.0 * double(i) - 1) *
               (std::log(boost::math::cdf(normal, v[i - 1])) +
                std::log(boost::math::cdf(boost::math::complement(normal, v[v.size() - i]))));
    return (-n - sum / n) * (1 + 0.75 / n + 2.25 / (n * n));
}

TEST_F(Histograma, AndersonDarlingUsesTheSamplesOwnMeanAndS)
{
    const std::vector<double> sample(kGroups.begin(), kGroups.end());
    // Within sigma differs from s here: the old choice of the kind's sigma would be off.
    for (const char* kind : {"CP", "CPM", "PP", "none"}) {
        // The kind "none" is unknown and yields no indices, yet the statistic must still be there,
        // since it does not depend on the kind.
        const CapacidadHisto c = CalculaCapacidad(Pass(sample, 4, 9, 11), QLatin1String(kind), 3, 11, 10, 9, false);
        EXPECT_NEAR(c.andersonDarling, AndersonDarlingBoost(sample), 0.02) << kind;
    }
}

TEST_F(Histograma, NineThousandValuesHoldTheFirst8003ForAndersonDarling)
{
    std::vector<double> values;
    // The first 8003 values lie between 10 and 10.1 and the other 997 between 50 and 56. One late
    // value among the held ones, or a mean taken over all 9000, would therefore show at once.
    for (int i = 0; i < 9000; ++i) values.push_back(i < 8003 ? 10 + 0.001 * ((i * 37) % 101) : 50.0 + i % 7);
    const AcumuladorHistograma acc = Pass(values, 1, 0, 100);
    // Element 0 of held() is not a value: the held values start at index 1, hence 8004 entries for
    // 8003 values.
    ASSERT_EQ(acc.held().size(), size_t(8004));
    const std::vector<double> first(values.begin(), values.begin() + 8003);
    EXPECT_NEAR(acc.mean8003(), Mean(first), 1E-9);
    EXPECT_NEAR(acc.sd8003(), Sd(first), 1E-9);
    const CapacidadHisto c = CalculaCapacidad(acc, QStringLiteral("PP"), 3, 100, 50, 0, false);
    EXPECT_NEAR(c.mean, Mean(values), 1E-9);
    EXPECT_NEAR(c.sdOverall, Sd(values), 1E-9);
    // The tolerance is relative because 8003 evenly spread values are far from normal and make the
    // statistic large.
    EXPECT_NEAR(c.andersonDarling, AndersonDarlingBoost(first), 0.05 * AndersonDarlingBoost(first));
}

TEST_F(Histograma, SkewnessAndKurtosisAreTheBiasedMoments)
{
    const std::vector<double> base = {1, 2, 2, 3, 3, 3, 4, 4, 9};
    for (double origin : {0.0, 1000000.0}) {
        // Skewness and kurtosis do not change under shift and scale, so both rounds have the same
        // answer. The second squeezes the range 1 to 9 into 0.01 at an origin of 1E6, where sums
        // of raw third and fourth powers would lose the spread completely. The moments divide by n
        // = 9, not by n - 1, and 3 is taken off the kurtosis so that a normal sample gives 0.
        const double scale = origin == 0 ? 1 : 0.01 / 8;
        std::vector<double> v;
        for (double b : base) v.push_back(origin + b * scale);
        const double m = Mean(v);
        double m2 = 0, m3 = 0, m4 = 0;
        for (double x : v) {
            m2 += std::pow(x - m, 2) / 9;
            m3 += std::pow(x - m, 3) / 9;
            m4 += std::pow(x - m, 4) / 9;
        }
        const CapacidadHisto c = CalculaCapacidad(Pass(v, 1, -1E9, 1E9), QStringLiteral("PP"), 3, 1E9, 0, -1E9, false);
        EXPECT_NEAR(c.skew, m3 / std::pow(m2, 1.5), 1E-6) << origin;
        EXPECT_NEAR(c.kurt, m4 / (m2 * m2) - 3, 1E-6) << origin;
    }
}

TEST_F(Histograma, PearsonAtNoSkewNorKurtosisEqualsTheNormalIndices)
{
    // A symmetric sample of excess kurtosis 0 is not at hand, so the Pearson
    // points are checked against the closed form x̄ ± 3σ at skewness 0, kurtosis 0.
    double lp = 0, up = 0, med = 0;
    // With mean 10 and sigma 0.2 the outer points are 9.4 and 10.6, and the median falls on the
    // mean.
    PercentilesPearson(0, 0, 10, 0.2, lp, up, med);
    EXPECT_NEAR(lp, 10 - 3 * 0.2, 1E-3);
    EXPECT_NEAR(up, 10 + 3 * 0.2, 1E-3);
    EXPECT_NEAR(med, 10, 1E-9);
}

TEST(FrecuenciaTabla, ElevenClassesWithoutCounts)
{
    // The two bounds are the first and last centres, so the step is (11.25 - 8.75) / 10 = 0.25.
    // With a total of 0 the percents must read 0.0 and not the result of 0/0.
    const std::vector<QStringList> rows =
        FilasFrecuencia(std::vector<double>(11, 0.0), 8.75, 11.25, QStringLiteral("###0.00"));
    ASSERT_EQ(rows.size(), size_t(11));
    EXPECT_EQ(rows[0], (QStringList{"1", "8.75", "0", "0.0", "0", "0.0"}));
    EXPECT_EQ(rows[1][1], QStringLiteral("9.00"));
    EXPECT_EQ(rows[10][0], QStringLiteral("11"));
    EXPECT_EQ(rows[10][1], QStringLiteral("11.25"));
}

TEST(FrecuenciaTabla, PercentsAndCumulativeCounts)
{
    // A row holds the class number from 1, centre, count, percent, cumulative count and cumulative
    // percent. The second class has 2 of 4 values, 50.0 %, and 1 + 2 = 3 so far, 75.0 %.
    const std::vector<QStringList> rows = FilasFrecuencia({1, 2, 1}, 0, 2, QStringLiteral("0.0"));
    EXPECT_EQ(rows[1], (QStringList{"2", "1.0", "2", "50.0", "3", "75.0"}));
    EXPECT_EQ(rows[2][5], QStringLiteral("100.0"));
}

TEST(HistogramaPasada, TheBulkPassAndClassCountsAgreeWithTheOneValueForms)
{
    // 20,011 values past the held 8003, at subgroup sizes 1 and 5 (an
    // incomplete last subgroup), some beyond each limit, some on class
    // boundaries of a 0.25 width.
    std::vector<double> v;
    for (int i = 0; i < 20011; ++i) v.push_back(i % 13 == 0 ? 9.125 + 0.25 * (i % 9) : 8 + 0.0003 * ((i * 7919) % 13331));
    for (int n : {1, 5}) {
        AcumuladorHistograma uno(n, 9, 11), todos(n, 9, 11);
        for (double x : v) uno.add(x);
        // The split at 17 falls inside a subgroup of 5 (three full ones and two values), so the
        // second call has to carry on an open subgroup. For n = 1 the moving range has to span the
        // same seam.
        todos.add(v.data(), 17);
        todos.add(v.data() + 17, v.size() - 17);
        EXPECT_EQ(todos.count(), uno.count()) << n;
        EXPECT_EQ(todos.subgroups(), uno.subgroups()) << n;
        EXPECT_EQ(todos.above(), uno.above()) << n;
        EXPECT_EQ(todos.below(), uno.below()) << n;
        EXPECT_EQ(todos.held(), uno.held()) << n;
        EXPECT_DOUBLE_EQ(todos.meanRange(), uno.meanRange()) << n;
        EXPECT_DOUBLE_EQ(todos.mean(), uno.mean()) << n;
        EXPECT_DOUBLE_EQ(todos.sdOverall(), uno.sdOverall()) << n;
        EXPECT_DOUBLE_EQ(todos.moments().s3, uno.moments().s3) << n;
        EXPECT_DOUBLE_EQ(todos.moments().s4, uno.moments().s4) << n;
        EXPECT_DOUBLE_EQ(todos.moments().n, uno.moments().n) << n;
    }
    double lo = 9, hi = 11;
    const ClasesHisto c = ClasesYEscala(10, true, 9.0, 11.0, 2, lo, hi);
    std::vector<double> want(size_t(c.classes()), 0);
    for (double x : v) want[size_t(c.classOf(x))] += 1;
    EXPECT_EQ(CuentaClases(c, v), want);
}

TEST(HistogramaPasada, HowTheValuesAreHandedOverChangesNoBitOfThePass)
{
    // The same values one at a time, in one call, and in pieces of 1 to 37
    // that start anywhere in a subgroup and in a lane of the vector sums:
    // every sum, count and class count bit for bit the same. Subgroup sizes
    // with and without an unrolled loop, moving ranges, values beyond both
    // limits and on class boundaries.
    std::vector<double> v;
    // Boundary values are placed only in the first 700 of every 3000, so long stretches with and
    // without them alternate. Adding and taking away 1E6 rounds the other values to multiples of
    // 2^-33.
    for (int i = 0; i < 30011; ++i)
        v.push_back(i % 11 == 0 && i % 3000 < 700 ? 9.125 + 0.25 * (i % 9)
                                                  : 1E6 + 8 + 0.0003 * ((i * 7919) % 13331) - 1E6);
    double lo = 9, hi = 11;
    const ClasesHisto clases = ClasesYEscala(10, true, 9.0, 11.0, 2, lo, hi);
    for (int n : {1, 2, 5, 12}) {
        SCOPED_TRACE(n);
        AcumuladorHistograma uno(n, 9, 11), todos(n, 9, 11), trozos(n, 9, 11);
        // The classes have to be set before the first add, because the pass counts each value as
        // it goes by.
        for (AcumuladorHistograma* a : {&uno, &todos, &trozos}) a->countClasses(clases);
        for (double x : v) uno.add(x);
        todos.add(v.data(), v.size());
        // Piece lengths run 1, 2, up to 37 and then start again at 1. The step i += k comes before
        // k changes, so it moves by the length just handed over, and std::min shortens the last
        // piece to what is left.
        for (size_t i = 0, k = 1; i < v.size(); i += k, k = k % 37 + 1)
            trozos.add(v.data() + i, std::min(k, v.size() - i));
        for (const AcumuladorHistograma* a : {&todos, &trozos}) {
            // Plain equality is intended, also for the doubles: EXPECT_DOUBLE_EQ would let a few
            // units in the last place through.
            EXPECT_EQ(a->count(), uno.count());
            EXPECT_EQ(a->subgroups(), uno.subgroups());
            EXPECT_EQ(a->above(), uno.above());
            EXPECT_EQ(a->below(), uno.below());
            EXPECT_EQ(a->meanRange(), uno.meanRange());
            EXPECT_EQ(a->mean(), uno.mean());
            EXPECT_EQ(a->sdOverall(), uno.sdOverall());
            EXPECT_EQ(a->moments().s3, uno.moments().s3);
            EXPECT_EQ(a->moments().s4, uno.moments().s4);
            // The assertion stops the test here, since the next line dereferences the pointer.
            ASSERT_NE(a->classCounts(clases), nullptr);
            EXPECT_EQ(*a->classCounts(clases), *uno.classCounts(clases));
        }
    }
}

TEST(HistogramaClases, CountsEqualOneClassAtATime)
{
    // Stretches with and without values halfway between two centres (those
    // are classed one by one), values beyond both ends, far from 0, and odd
    // lengths; the study's fewest and most classes.
    std::mt19937 gen(3);
    std::normal_distribution<double> normal(0, 1);
    struct Case {
        const char* what;
        int inte;
        double centre, spread;
        size_t count;
        int halfway;   // every so many values in the first stretch, 0: none
    };
    for (const Case k : {Case{"random", 10, 10, 0.4, 50001, 0}, Case{"halfway in one stretch", 10, 10, 0.4, 9000, 7},
                         Case{"beyond both ends", 5, 10, 3, 20003, 0}, Case{"far from 0", 30, 1E6, 0.01, 30000, 0},
                         Case{"a few", 12, 10, 0.3, 37, 0}}) {
        SCOPED_TRACE(k.what);
        double lo = 0, hi = 0;
        const double ancho = k.spread * 2;
        const ClasesHisto c = ClasesYEscala(k.inte, true, k.centre - ancho, k.centre + ancho, 4, lo, hi);
        std::vector<double> v;
        // Halfway values appear only in the first 256, every seventh one, each half a width above
        // a class centre; the rest of the sample has none placed on purpose.
        for (size_t i = 0; i < k.count; ++i)
            v.push_back(k.halfway && i < 256 && i % size_t(k.halfway) == 0
                            ? c.centreOf(int(i) % c.classes()) + c.width / 2
                            : k.centre + k.spread * normal(gen));
        std::vector<double> want(size_t(c.classes()), 0);
        for (double x : v) want[size_t(c.classOf(x))] += 1;
        EXPECT_EQ(CuentaClases(c, v), want);
    }
    // A value that is not a number counts in the last class.
    double lo = 0, hi = 0;
    const ClasesHisto c = ClasesYEscala(10, true, 9, 11, 2, lo, hi);
    // The two NaN sit far apart in the vector, so they are met in different stretches of it. They
    // leave 598 tens, and the total is still 600.
    std::vector<double> v(600, 10.0);
    v[3] = v[500] = std::nan("");
    const std::vector<double> f = CuentaClases(c, v);
    EXPECT_EQ(f.back(), 2);
    EXPECT_EQ(f[size_t(c.classOf(10))], 598);
}

TEST_F(Histograma, TheHeldValuesComeBackSortedWhateverTheirSigns)
{
    // Samples past the held 8003 and below them: negative and positive
    // values, repeats, zeros of both signs, a wide range of magnitudes.
    std::mt19937 gen(11);
    std::normal_distribution<double> normal(0, 1);
    struct Case {
        const char* what;
        int count;
        std::function<double(int)> value;
    };
    // The lambdas share one generator by reference, so each case continues the random sequence of
    // the one before. Moving or adding a case changes the values of those after it.
    const Case cases[] = {
        {"normal about 10", 9000, [&](int) { return 10 + 0.3 * normal(gen); }},
        {"both signs and repeats", 8003, [&](int i) { return i % 5 == 0 ? -2.5 : normal(gen) * 1E3; }},
        {"zeros and magnitudes", 8500,
         [&](int i) { return i % 7 == 0 ? (i % 2 ? -0.0 : 0.0) : std::ldexp(normal(gen), i % 200 - 100); }},
        {"a few values", 600, [&](int i) { return std::sin(i * 0.37) * 4; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<double> values;
        for (int i = 0; i < k.count; ++i) values.push_back(k.value(i));
        AcumuladorHistograma acc(1, -1E300, 1E300);
        acc.add(values.data(), values.size());
        std::vector<double> sorted;
        CalculaCapacidad(acc, QStringLiteral("PP"), 3, 1, 0, -1, false, &sorted);
        // Both vectors leave element 0 unused, so the values are compared from index 1. std::equal
        // treats -0.0 and 0.0 as equal, so the order among zeros of different sign is free.
        std::vector<double> want(acc.held().begin() + 1, acc.held().end());
        std::sort(want.begin(), want.end());
        ASSERT_EQ(sorted.size(), want.size() + 1);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), sorted.begin() + 1));
    }
}

TEST_F(Histograma, ThePassCountsTheForeseenClassesAndOnlyThose)
{
    // A capable process (x̄ ± 3σ inside 9 to 11): the automatic scale ends
    // at the limits, so the pass's counts are the study's, held values and
    // bulk alike; a wide process widens the scale past them, and the counts
    // come from the values. Either way they equal one class at a time.
    struct Case {
        const char* what;
        double spread;
        bool foreseen;
    };
    // The spread of 0.2 gives s near 0.28 and x̄ ± 3σ of about 9.16 to 10.85, inside the limits.
    // With 1.5 the same span reaches several units past both limits.
    for (const Case k : {Case{"capable", 0.2, true}, Case{"wider than the limits", 1.5, false}}) {
        SCOPED_TRACE(k.what);
        std::vector<double> v;
        for (int i = 0; i < 12000; ++i)
            v.push_back(i % 17 == 0 ? 9.125 + 0.25 * (i % 9) : 10 + k.spread * std::sin(i * 0.731) * 1.7);
        AcumuladorHistograma acc(5, 9, 11);
        // This happens before any value is known, so the automatic scale is foreseen from the
        // limits alone; the last two arguments are manual bounds and play no part here.
        acc.countClasses(ClasesPrevistas(10, true, 9, 11, 2, 0, 0));
        acc.add(v.data(), v.size());
        const CapacidadHisto cap = CalculaCapacidad(acc, QStringLiteral("PP"), 3, 11, 10, 9, false);
        double lo = 0, hi = 0, inf = 0, sup = 0;
        ExtremosAutomaticos(cap, lo, hi);
        const ClasesHisto c = ClasesYEscala(10, true, lo, hi, 2, inf, sup);
        // classCounts answers null when asked for classes other than those it counted, and that is
        // how a wrong forecast shows.
        EXPECT_EQ(acc.classCounts(c) != nullptr, k.foreseen);
        std::vector<double> want(size_t(c.classes()), 0);
        for (double x : v) want[size_t(c.classOf(x))] += 1;
        EXPECT_EQ(CuentaClases(c, v, acc), want);
    }
    // A manual scale is known before the pass whatever the values.
    AcumuladorHistograma acc(1, 9, 11);
    // The manual bounds 8 and 12 decide the classes alone: the later call passes 0 and 0 as
    // automatic ends and still matches. The values 7.0 and 13.0 beyond the scale do not change
    // that.
    acc.countClasses(ClasesPrevistas(12, false, 9, 11, 2, 8, 12));
    const std::vector<double> v = {8.5, 9.0, 10.0, 13.0, 7.0};
    acc.add(v.data(), v.size());
    double inf = 8, sup = 12;
    EXPECT_NE(acc.classCounts(ClasesYEscala(12, false, 0, 0, 2, inf, sup)), nullptr);
}

} // namespace
} // namespace vt::test

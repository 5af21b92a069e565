#include "TablasEstadisticasFixture.h"

#include "core/stats/Estadistica.h"
#include "core/config/ParamGrafica.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Convert.h"

#include <boost/math/distributions/beta.hpp>
#include <boost/math/distributions/exponential.hpp>
#include <boost/math/distributions/gamma.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/quadrature/gauss_kronrod.hpp>

#include <QFile>

#include <chrono>
#include <functional>
#include <limits>
#include <cmath>
#include <thread>

using namespace vt;
using vt::test::StatTables;

namespace {

const boost::math::normal kNormal;

QByteArray FileBytes(const QString& path)
{
    return vt::test::readAll(path);
}

// The 6-character cell of a Pearson table at skewness a/10, kurtosis
// -1.4 + 0.2 b.
QByteArray PearsonCell(const QByteArray& file, int a, int b)
{
    return file.mid(qint64(b) * 133 + 5 + 6 * a, 6);
}


// The standardized 0.135 %, 99.865 % and 50 % points of the Pearson curve
// with the given skewness (>= 0) and excess kurtosis, as the distances the
// tables hold. The type follows the sign of 2 beta2 - 3 beta1 - 6 and
// Pearson's kappa; types I and II are beta curves, III a gamma curve, VII
// Student's t (Boost.Math), IV Heinrich's form integrated by quadrature.
// On and beyond the border lies the two-point distribution.
struct Points { double lower, upper, median; };

Points ReferencePearson(double skew, double kurt)
{
    const double b1 = skew * skew, b2 = kurt + 3;
    if (b2 - b1 - 1 <= 1e-12) {
        // Values 0 and 1, the rarer one with probability p, skewness skew.
        double lo = 0, hi = 0.5;
        for (int i = 0; i < 200; ++i) {
            const double p = (lo + hi) / 2;
            ((1 - 2 * p) / std::sqrt(p * (1 - p)) > skew ? lo : hi) = p;
        }
        const double p = (lo + hi) / 2, sd = std::sqrt(p * (1 - p));
        return {p / sd, (1 - p) / sd, skew > 0 ? p / sd : 0};
    }
    std::function<double(double)> q;
    const double c2 = 2 * b2 - 3 * b1 - 6;
    if (std::fabs(c2) < 1e-9 && skew > 0) {
        const double k = 4 / b1;
        const boost::math::gamma_distribution<> g(k);
        q = [=](double p) { return (boost::math::quantile(g, p) - k) / std::sqrt(k); };
    } else if (c2 < 0) {
        const double r = 6 * (b2 - b1 - 1) / (6 + 3 * b1 - 2 * b2);
        const double root = std::sqrt(b1 * (r + 2) * (r + 2) + 16 * (r + 1));
        const double p = r / 2 * (1 - (r + 2) * skew / root);
        const double qq = r / 2 * (1 + (r + 2) * skew / root);
        const double length = root / 2, start = -length * p / r;
        const boost::math::beta_distribution<> beta(p, qq);
        q = [=](double prob) { return start + length * boost::math::quantile(beta, prob); };
    } else if (skew == 0) {
        const double nu = 4 + 6 / kurt;
        q = [=](double p) { return boost::math::quantile(boost::math::students_t(nu), p) * std::sqrt((nu - 2) / nu); };
    } else {
        const double kappa = b1 * (b2 + 3) * (b2 + 3) / (4 * (4 * b2 - 3 * b1) * c2);
        EXPECT_LT(kappa, 1) << "no reference for type VI at " << skew << " " << kurt;
        using Quad = boost::math::quadrature::gauss_kronrod<double, 61>;
        const double inf = std::numeric_limits<double>::infinity();
        const double r = 6 * (b2 - b1 - 1) / c2, m = (r + 2) / 2;
        const double w = 16 * (r - 1) - b1 * (r - 2) * (r - 2);
        const double nu = -r * (r - 2) * skew / std::sqrt(w), a = std::sqrt(w) / 4;
        const double lambda = -(r - 2) * skew / 4;
        auto f = [=](double x) {
            const double v = (x - lambda) / a;
            return std::pow(1 + v * v, -m) * std::exp(-nu * std::atan(v));
        };
        const double total = Quad::integrate(f, -inf, inf, 15, 1e-13);
        q = [=](double p) {
            double lo = -30, hi = 30;
            for (int i = 0; i < 60; ++i) {
                const double mid = (lo + hi) / 2;
                (Quad::integrate(f, -inf, mid, 15, 1e-13) / total < p ? lo : hi) = mid;
            }
            return (lo + hi) / 2;
        };
    }
    return {-q(0.00135), q(0.99865), -q(0.5)};
}

} // namespace

TEST_F(StatTables, FilesHaveTheFixedLayouts)
{
    struct Layout { const char* name; int line; int lines; };
    for (const Layout l : {Layout{"VTacnt.OMX", 94, 43}, Layout{"vttstudent.omx", 65, 58},
                           Layout{"vttab1A.omx", 133, 69}, Layout{"vttab1B.omx", 133, 69},
                           Layout{"vttab2.omx", 133, 69}}) {
        SCOPED_TRACE(l.name);
        const QByteArray bytes = FileBytes(conf() + l.name);
        ASSERT_EQ(bytes.size(), qint64(l.line) * l.lines);
        for (int i = 0; i < l.lines; ++i)
            ASSERT_EQ(bytes.mid(qint64(i + 1) * l.line - 2, 2), "\r\n") << "line " << i + 1;
    }
    const QByteArray normal = FileBytes(conf() + "VTacnt.OMX");
    EXPECT_EQ(normal.left(12), "0.0  .000000");
    // The eleventh field repeats the next record's first.
    EXPECT_EQ(normal.mid(84, 8), normal.mid(94 + 4, 8));
    EXPECT_EQ(normal.mid(39 * 94 + 84, 8), " .499968");
    const QByteArray student = FileBytes(conf() + "vttstudent.omx");
    EXPECT_EQ(student.mid(65, 63), "      1  3.078  6.314 12.706 31.821 63.657127.321318.309636.619");
    EXPECT_EQ(student.mid(57 * 65, 7), "   9999");
}

TEST_F(StatTables, AreasOfTheNormalTable)
{
    double between, below, above;
    AreasNormal(3, 3, between, below, above);
    EXPECT_NEAR(between, 0.9973, 1e-9);
    EXPECT_NEAR(below, 0.00135, 1e-9);
    EXPECT_NEAR(above, 0.00135, 1e-9);
    // A z of 7 is read as 6; -0.004 rounds to 0.00.
    AreasNormal(-0.004, 7, between, below, above);
    EXPECT_NEAR(above, 0.5 - boost::math::cdf(kNormal, 6.0) + 0.5, 1e-9);
    EXPECT_EQ(below, 0.5);
    EXPECT_EQ(AreaNormal(-0.004), 0);
    EXPECT_EQ(AreaNormal(std::nan("")), 0);
}

// A(z) against Boost at z rounded as the table is read: to hundredths up
// to 3.99, to tenths beyond; six decimals, and 1e-10 in the far tail.
TEST_F(StatTables, AreaAgreesWithBoostAtTheTablePrecision)
{
    for (double z = -5.97; z <= 5.97; z += 0.173) {
        SCOPED_TRACE(z);
        const bool tenths = std::fabs(z) >= 3.995;
        const double zr = tenths ? std::floor(10 * z + 0.5) / 10 : std::floor(100 * z + 0.5) / 100;
        const double expected = boost::math::cdf(kNormal, zr) - 0.5;
        EXPECT_NEAR(AreaNormal(z), expected, tenths ? 1e-10 : 6e-7);
    }
}

TEST_F(StatTables, ZInversaAgreesWithBoost)
{
    EXPECT_EQ(ZInversa(0.5), 0);
    EXPECT_NEAR(ZInversa(0.975), 1.96, 1e-4);
    EXPECT_EQ(ZInversa(0.9999999999), 6);
    EXPECT_EQ(ZInversa(0.0000000001), -6);
    for (double p = 0.0005; p < 1; p += 0.0277) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(ZInversa(p), boost::math::quantile(kNormal, p), 2e-4);
    }
    // Beyond z = 4 the table is by tenths.
    for (double q : {1e-5, 1e-6, 1e-7, 1e-8}) {
        SCOPED_TRACE(q);
        EXPECT_NEAR(ZInversa(1 - q), boost::math::quantile(kNormal, 1 - q), 0.03);
        EXPECT_NEAR(ZInversa(q), -boost::math::quantile(kNormal, 1 - q), 0.03);
    }
}

TEST_F(StatTables, TStudentAgreesWithBoostAndInterpolates)
{
    const double probs[] = {0.9, 0.95, 0.975, 0.99, 0.995, 0.9975, 0.999, 0.9995};
    for (int df : {1, 2, 3, 5, 8, 13, 21, 30, 40, 50, 100, 1000}) {
        const boost::math::students_t t(df);
        for (double p : probs) EXPECT_NEAR(TStudent(df, p), boost::math::quantile(t, p), 0.0005) << df << " " << p;
    }
    // Between tabulated probabilities the interpolation is linear in p.
    EXPECT_NEAR(TStudent(10, 0.98), TStudent(10, 0.975) + (TStudent(10, 0.99) - TStudent(10, 0.975)) / 3, 1e-12);
    EXPECT_NEAR(TStudent(41, 0.95), (TStudent(40, 0.95) + TStudent(42, 0.95)) / 2, 1e-12);
    EXPECT_EQ(TStudent(0, 0.5), TStudent(1, 0.9));
    EXPECT_NEAR(TStudent(0, 0.5), 3.078, 1e-12);
    EXPECT_NEAR(TStudent(100000, 0.975), 1.96, 1e-12);
}

// Reference points are closed-form members of the Pearson system, their
// quantiles computed with Boost.Math: the normal curve (skewness 0,
// kurtosis 0), the uniform (type II, kurtosis -1.2; 1.727 as in Clements'
// published table), Student t with 4 + 6/kurtosis degrees of freedom
// (type VII), the exponential (type III, skewness 2, kurtosis 6) and beta
// curves (type I) whose parameters follow from the moments by Pearson's
// formulas (Elderton and Johnson, Systems of Frequency Curves, 1969).
TEST_F(StatTables, PearsonTablesAgreeWithClosedFormCurves)
{
    EXPECT_NEAR(TablaPearson("1A", 0, 0), 3.0, 1e-12);
    EXPECT_NEAR(TablaPearson("1B", 0, 0), 3.0, 1e-12);
    EXPECT_EQ(TablaPearson("2", 0, 0), 0);

    const double lowP = 0.00135, highP = 0.99865;
    EXPECT_NEAR(TablaPearson("1A", 0, -1.2), std::sqrt(3.0) * (1 - 2 * lowP), 0.0006);
    EXPECT_NEAR(TablaPearson("1B", 0, -1.2), std::sqrt(3.0) * (1 - 2 * lowP), 0.0006);
    for (double kurt : {0.6, 1.2, 2.0, 6.0, 12.0}) {
        const double nu = 4 + 6 / kurt;
        const double x = boost::math::quantile(boost::math::students_t(nu), highP) * std::sqrt((nu - 2) / nu);
        EXPECT_NEAR(TablaPearson("1A", 0, kurt), x, 0.0006) << kurt;
        EXPECT_NEAR(TablaPearson("1B", 0, kurt), x, 0.0006) << kurt;
    }

    const boost::math::exponential e(1);
    const QByteArray t1a = FileBytes(conf() + "vttab1A.omx");
    const QByteArray t1b = FileBytes(conf() + "vttab1B.omx");
    const QByteArray t2 = FileBytes(conf() + "vttab2.omx");
    const int b6 = 37;  // kurtosis 6.0
    EXPECT_NEAR(vb::Val(QString::fromLatin1(PearsonCell(t1a, 20, b6))), 1 - boost::math::quantile(e, lowP), 0.0006);
    EXPECT_NEAR(vb::Val(QString::fromLatin1(PearsonCell(t1b, 20, b6))), boost::math::quantile(e, highP) - 1, 0.0006);
    EXPECT_NEAR(vb::Val(QString::fromLatin1(PearsonCell(t2, 20, b6))), 1 - boost::math::quantile(e, 0.5), 0.0006);

    struct Cell { double skew, kurt; };
    for (const Cell c : {Cell{0.4, -0.6}, Cell{0.8, 0.01}, Cell{0.3, -1.2}, Cell{1.0, 0.4}}) {
        SCOPED_TRACE(testing::Message() << c.skew << " " << c.kurt);
        const double b1 = c.skew * c.skew, b2 = c.kurt + 3;
        const double r = 6 * (b2 - b1 - 1) / (6 + 3 * b1 - 2 * b2);
        const double root = std::sqrt(b1 * (r + 2) * (r + 2) + 16 * (r + 1));
        const double p = r / 2 * (1 - (r + 2) * c.skew / root);
        const double q = r / 2 * (1 + (r + 2) * c.skew / root);
        const double length = root / 2;
        const double start = -length * p / r;
        const boost::math::beta_distribution<> beta(p, q);
        auto x = [&](double prob) { return start + length * boost::math::quantile(beta, prob); };
        EXPECT_NEAR(TablaPearson("1A", c.skew, c.kurt), -x(lowP), 0.0006);
        EXPECT_NEAR(TablaPearson("1B", c.skew, c.kurt), x(highP), 0.0006);
        EXPECT_NEAR(TablaPearson("2", c.skew, c.kurt), -x(0.5), 0.0006);
    }
}

// Type IV cells against the curve in Heinrich's parametrisation (J.
// Heinrich, A guide to the Pearson type IV distribution, 2004), integrated
// by Boost's quadrature; the reference checks its own mean and skewness.
TEST_F(StatTables, PearsonTypeFourCellsAgreeWithHeinrichsForm)
{
    using Quad = boost::math::quadrature::gauss_kronrod<double, 61>;
    const double inf = std::numeric_limits<double>::infinity();
    struct Cell { double skew, kurt; };
    for (const Cell c : {Cell{1.0, 3.0}, Cell{0.5, 1.0}, Cell{1.5, 8.0}}) {
        SCOPED_TRACE(testing::Message() << c.skew << " " << c.kurt);
        const double b1 = c.skew * c.skew, b2 = c.kurt + 3;
        const double r = 6 * (b2 - b1 - 1) / (2 * b2 - 3 * b1 - 6);
        const double m = (r + 2) / 2;
        const double w = 16 * (r - 1) - b1 * (r - 2) * (r - 2);
        ASSERT_GT(w, 0);
        const double nu = -r * (r - 2) * c.skew / std::sqrt(w);
        const double a = std::sqrt(w) / 4;
        const double lambda = -(r - 2) * c.skew / 4;
        auto f = [&](double x) {
            const double u = (x - lambda) / a;
            return std::pow(1 + u * u, -m) * std::exp(-nu * std::atan(u));
        };
        const double total = Quad::integrate(f, -inf, inf, 15, 1e-13);
        auto moment = [&](int k) {
            return Quad::integrate([&](double x) { return std::pow(x, k) * f(x); }, -inf, inf, 15, 1e-13) / total;
        };
        ASSERT_NEAR(moment(1), 0, 1e-7);
        ASSERT_NEAR(moment(2), 1, 1e-7);
        ASSERT_NEAR(moment(3), c.skew, 1e-6);
        auto quantile = [&](double p) {
            double lo = -20, hi = 20;
            for (int i = 0; i < 60; ++i) {
                const double mid = (lo + hi) / 2;
                (Quad::integrate(f, -inf, mid, 15, 1e-13) / total < p ? lo : hi) = mid;
            }
            return (lo + hi) / 2;
        };
        EXPECT_NEAR(TablaPearson("1A", c.skew, c.kurt), -quantile(0.00135), 0.0006);
        EXPECT_NEAR(TablaPearson("1B", c.skew, c.kurt), quantile(0.99865), 0.0006);
        EXPECT_NEAR(TablaPearson("2", c.skew, c.kurt), -quantile(0.5), 0.0006);
    }
}

// Type VI cells against the beta-prime curve with the same skewness and
// kurtosis, its shape parameters solved from the textbook moment formulas
// of the beta-prime distribution and its quantiles taken from Boost.
TEST_F(StatTables, PearsonTypeSixCellsAgreeWithTheBetaPrimeCurve)
{
    auto moments = [](double a, double b) {
        const double skew = 2 * (2 * a + b - 1) / (b - 3) * std::sqrt((b - 2) / (a * (a + b - 1)));
        const double kurt = 6 * (a * (a + b - 1) * (5 * b - 11) + (b - 1) * (b - 1) * (b - 2))
                            / (a * (a + b - 1) * (b - 3) * (b - 4));
        return std::pair{skew, kurt};
    };
    struct Cell { double skew, kurt; };
    for (const Cell c : {Cell{1.0, 1.6}, Cell{2.0, 7.0}}) {
        SCOPED_TRACE(testing::Message() << c.skew << " " << c.kurt);
        // Newton's method on log(alpha) and log(beta - 4).
        double x = std::log(5.0), y = std::log(11.0);
        auto params = [&](double u, double v) { return std::pair{std::exp(u), std::exp(v) + 4}; };
        for (int it = 0; it < 100; ++it) {
            const auto [a, b] = params(x, y);
            const auto [s0, k0] = moments(a, b);
            const double h = 1e-7;
            const auto [sa, ka] = moments(params(x + h, y).first, b);
            const auto [sb, kb] = moments(a, params(x, y + h).second);
            const double j00 = (sa - s0) / h, j01 = (sb - s0) / h, j10 = (ka - k0) / h, j11 = (kb - k0) / h;
            const double det = j00 * j11 - j01 * j10;
            x -= ((s0 - c.skew) * j11 - (k0 - c.kurt) * j01) / det;
            y -= (j00 * (k0 - c.kurt) - j10 * (s0 - c.skew)) / det;
        }
        const auto [alpha, beta] = params(x, y);
        const auto [skew, kurt] = moments(alpha, beta);
        ASSERT_NEAR(skew, c.skew, 1e-9);
        ASSERT_NEAR(kurt, c.kurt, 1e-9);
        const double mean = alpha / (beta - 1);
        const double sd = std::sqrt(alpha * (alpha + beta - 1) / ((beta - 2) * (beta - 1) * (beta - 1)));
        const boost::math::beta_distribution<> b(alpha, beta);
        auto standardized = [&](double p) {
            const double q = boost::math::quantile(b, p);
            return (q / (1 - q) - mean) / sd;
        };
        // The lookup stops short of skewness 2, so the cells are read as stored.
        const int col = static_cast<int>(std::lround(10 * c.skew));
        const int line = static_cast<int>(std::lround(5 * (c.kurt + 1.4)));
        auto cell = [&](const char* name) {
            return vb::Val(QString::fromLatin1(PearsonCell(FileBytes(conf() + name), col, line)));
        };
        EXPECT_NEAR(cell("vttab1A.omx"), -standardized(0.00135), 0.0006);
        EXPECT_NEAR(cell("vttab1B.omx"), standardized(0.99865), 0.0006);
        EXPECT_NEAR(cell("vttab2.omx"), -standardized(0.5), 0.0006);
    }
}

TEST_F(StatTables, PearsonCellsWithoutACurveHoldTheTwoPointLimit)
{
    // Kurtosis must exceed skewness^2 - 2; on and beyond that line the cell
    // holds the two-point distribution of its column's skewness.
    const QByteArray t1a = FileBytes(conf() + "vttab1A.omx");
    const QByteArray t1b = FileBytes(conf() + "vttab1B.omx");
    const QByteArray t2 = FileBytes(conf() + "vttab2.omx");
    struct Cell { int a, b; };
    for (const Cell c : {Cell{10, 2}, Cell{20, 17}, Cell{8, 0}, Cell{20, 0}}) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        const Points ref = ReferencePearson(c.a / 10.0, -1.4 + 0.2 * c.b - 1e-9);
        EXPECT_NEAR(vb::Val(QString::fromLatin1(PearsonCell(t1a, c.a, c.b))), ref.lower, 0.0006);
        EXPECT_NEAR(vb::Val(QString::fromLatin1(PearsonCell(t1b, c.a, c.b))), ref.upper, 0.0006);
        EXPECT_NEAR(vb::Val(QString::fromLatin1(PearsonCell(t2, c.a, c.b))), ref.median, 0.0006);
    }
    EXPECT_NE(PearsonCell(t1a, 7, 0), "      ");
    EXPECT_NEAR(TablaPearson("1A", 1.0, -1.0), ReferencePearson(1.0, -1.0).lower, 1e-9);
    EXPECT_EQ(TablaPearson("3", 0, 0), 0);
    // Out-of-range arguments read the nearest cells, never outside the file.
    EXPECT_NEAR(TablaPearson("1A", -0.5, 0), 3.0, 1e-12);
    EXPECT_NEAR(TablaPearson("1A", std::nan(""), std::nan("")), 3.0, 1e-12);
    EXPECT_GT(TablaPearson("1B", 5, 40), 5.9);
}

// The lookup against the fitted curves at the grid's corners and edges,
// where it must read the last column and the first and last lines, and at
// points between the grid lines next to the border, where the curves bend
// sharply towards the two-point limit.
TEST_F(StatTables, PearsonLookupAgreesWithTheCurvesAtTheEdgesAndTheBorder)
{
    struct Case { double skew, kurt, tolerance; };
    const Case cases[] = {
        // corners
        {0, -1.4, 0.0006}, {2.0, -1.4, 0.0006}, {0, 12.2, 0.0006}, {2.0, 12.2, 0.0006},
        // edges
        {0, -1.0, 0.0006}, {0, 3.0, 0.0006}, {0.6, -1.4, 0.0006}, {1.0, -1.4, 0.0006},
        {2.0, 2.0, 0.0006}, {2.0, 3.0, 0.0006}, {2.0, 6.0, 0.0006}, {2.0, 11.0, 0.0006},
        {1.3, 12.2, 0.0006},
        // between the grid lines, on and next to the border
        {0.83, -1.3, 0.01}, {1.05, -0.88, 0.01}, {1.33, -0.2, 0.01}, {1.57, 0.5, 0.01},
        {1.91, 1.7, 0.01}, {1.96, 1.85, 0.01}, {1.45, 0.1025, 0.01}, {1.75, 1.3, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.skew << " " << c.kurt);
        const Points ref = ReferencePearson(c.skew, c.kurt);
        EXPECT_NEAR(TablaPearson("1A", c.skew, c.kurt), ref.lower, c.tolerance);
        EXPECT_NEAR(TablaPearson("1B", c.skew, c.kurt), ref.upper, c.tolerance);
        EXPECT_NEAR(TablaPearson("2", c.skew, c.kurt), ref.median, c.tolerance);
    }
}

// A gauge of coarse resolution: 85 readings of 10.00 and 15 of 10.01 lie
// on the border; the natural limits are the two readings themselves.
TEST_F(StatTables, TwoValuedSampleKeepsItsReadingsInsideTheNaturalLimits)
{
    std::vector<double> values(85, 10.00);
    values.insert(values.end(), 15, 10.01);
    double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    for (double v : values) {
        const double d = v - values.front();
        s1 += d;
        s2 += d * d;
        s3 += d * d * d;
        s4 += d * d * d * d;
    }
    const double n = double(values.size());
    double skew = 0, kurt = 0;
    AsimetriaCurtosis(n, s1, s2, s3, s4, skew, kurt);
    EXPECT_NEAR(skew, 0.7 / std::sqrt(0.15 * 0.85), 1e-6);
    const double mean = values.front() + s1 / n;
    const double sd = std::sqrt(s2 / n - (s1 / n) * (s1 / n));
    double lower = 0, upper = 0, median = 0;
    PercentilesPearson(skew, kurt, mean, sd, lower, upper, median);
    EXPECT_GE(upper, 10.01 - 1e-9);
    EXPECT_NEAR(upper, 10.01, 1e-6);
    EXPECT_NEAR(lower, 10.00, 1e-6);
    EXPECT_NEAR(median, 10.00, 1e-6);
}

TEST_F(StatTables, PercentilesPearsonMirrorsNegativeSkewness)
{
    double lo, hi, med;
    PercentilesPearson(0, 0, 10, 2, lo, hi, med);
    EXPECT_NEAR(lo, 4, 1e-9);
    EXPECT_NEAR(hi, 16, 1e-9);
    EXPECT_NEAR(med, 10, 1e-9);
    double lo2, hi2, med2;
    PercentilesPearson(0.8, 1.0, 10, 2, lo, hi, med);
    PercentilesPearson(-0.8, 1.0, 10, 2, lo2, hi2, med2);
    EXPECT_NEAR(10 - lo, hi2 - 10, 1e-12);
    EXPECT_NEAR(hi - 10, 10 - lo2, 1e-12);
    EXPECT_NEAR(10 - med, med2 - 10, 1e-12);
    EXPECT_LT(med, 10);  // positive skewness: the median lies below the mean
}

// Worked by hand: five values at z = -1.5, -0.5, 0, 0.5, 1.5 (mean 0,
// sd 1); F from the normal table 0.06681, 0.30854, 0.5, 0.69146, 0.93319.
// By symmetry ln F_i + ln(1 - F_(6-i)) = 2 ln F_i, so the sum is
// 2 (1 (-2.70590) + 3 (-1.17590) + 5 (-0.69315) + 7 (-0.36895)
// + 9 (-0.06915)) = -25.80864; A^2 = -5 + 25.80864 / 5 = 0.16173 and the
// adjusted statistic 0.16173 x (1 + 0.15 + 0.09) = 0.20054.
TEST_F(StatTables, AndersonDarlingAgreesWithAHandComputedExample)
{
    const std::vector<double> sorted = {0, -1.5, -0.5, 0, 0.5, 1.5};
    double result = -1;
    PruebaAndersonDarling(5, sorted, 0, 1, result);
    EXPECT_NEAR(result, 0.20054, 0.0002);
    // The same values shifted and scaled give the same statistic.
    std::vector<double> scaled = sorted;
    for (double& v : scaled) v = 20 + 3 * v;
    PruebaAndersonDarling(5, scaled, 20, 3, result);
    EXPECT_NEAR(result, 0.20054, 0.0002);
    PruebaAndersonDarling(0, {0}, 0, 1, result);
    EXPECT_EQ(result, 0);
}

TEST_F(StatTables, MissingTableShowsTheMessageAndEndsTheProgram)
{
    Globales().TablaIdioma.resize(2, 10, 10);
    Globales().IdiomaActual = 1;
    Globales().TablaIdioma.set(1, 6, 5, "No se encuentra el archivo.");
    Globales().TablaIdioma.set(1, 7, 5, "Revise la carpeta de configuración en");
    ASSERT_TRUE(QFile::remove(conf() + "VTacnt.OMX"));
    int ends = 0;
    const auto previous = SetOpenDatEnd([&] { ++ends; });
    ui::TestUi ui;
    ui.answer(ui::Answer::Ok);
    EXPECT_EQ(ZInversa(0.975), 0);
    SetOpenDatEnd(previous);
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.last().icon, ui::Icon::Critical);
    EXPECT_EQ(ui.last().text, "Stat. OpenDat.\n\nVeltrano\n53.- File not found\n\n" + conf() + "VTacnt.OMX\n"
                              "No se encuentra el archivo.\nRevise la carpeta de configuración en " + conf()
                              + "VTDIREC.OMX.");
}

TEST_F(StatTables, OpenDatNamesAMissingFolderAndFindsNamesWithoutCase)
{
    QFile file;
    EXPECT_TRUE(OpenDat(conf() + "VTacnt.OMX", file));
    EXPECT_TRUE(file.isOpen());
    file.close();
    // The tables are found whatever the case of the name on disk.
    ASSERT_TRUE(QFile::rename(conf() + "vttstudent.omx", conf() + "VTTSTUDENT.OMX"));
    OlvidaTablasEstadisticas();
    EXPECT_NEAR(TStudent(1, 0.9), 3.078, 1e-12);

    int ends = 0;
    const auto previous = SetOpenDatEnd([&] { ++ends; });
    ui::TestUi ui;
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(OpenDat(conf() + "nofolder/x.omx", file));
    SetOpenDatEnd(previous);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(ui.last().text.startsWith("Stat. OpenDat.\n\nVeltrano\n76.- Path not found\n\n"));
}

TEST(OpenRetrying, RetriesAFileInUseAndGivesUpAtTheLimit)
{
    int attempts = 0;
    QList<int> waits;
    auto wait = [&](int ms) { waits << ms; };
    EXPECT_EQ(OpenRetrying([&] { return ++attempts < 3 ? OpenAttempt::InUse : OpenAttempt::Opened; }, 10000, wait),
              OpenAttempt::Opened);
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(waits, QList<int>({200, 200}));

    attempts = 0;
    EXPECT_EQ(OpenRetrying([&] { ++attempts; return OpenAttempt::Failed; }, 10000, wait), OpenAttempt::Failed);
    EXPECT_EQ(attempts, 1);

    attempts = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OpenRetrying([&] { ++attempts; return OpenAttempt::InUse; }, 300,
                           [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }),
              OpenAttempt::InUse);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_GE(attempts, 2);
    EXPECT_LE(attempts, 4);
}

TEST(AsimetriaCurtosis, MomentsOfKnownSamples)
{
    double skew = 9, kurt = 9;
    // A constant sample, with values that do not cancel exactly.
    AsimetriaCurtosis(7, 7 * 0.1, 7 * 0.01, 7 * 0.001, 7 * 0.0001, skew, kurt);
    EXPECT_EQ(skew, 0);
    EXPECT_EQ(kurt, -3);
    // Values 0, 0, 0, 1: a Bernoulli sample with p = 1/4, skewness
    // (1 - 2p)/sqrt(p(1 - p)) and excess kurtosis (1 - 6p(1 - p))/(p(1 - p)).
    AsimetriaCurtosis(4, 1, 1, 1, 1, skew, kurt);
    EXPECT_NEAR(skew, 0.5 / std::sqrt(0.1875), 1e-12);
    EXPECT_NEAR(kurt, (1 - 6 * 0.1875) / 0.1875, 1e-12);
    AsimetriaCurtosis(0, 0, 0, 0, 0, skew, kurt);
    EXPECT_EQ(skew, 0);
    EXPECT_EQ(kurt, -3);
}

TEST(ClasesHistograma, SplitOfTheIntervalCount)
{
    struct Case { int inte, inner, outer; };
    for (const Case c : {Case{0, 2, 1}, Case{7, 2, 1}, Case{9, 3, 1}, Case{13, 5, 1}, Case{14, 5, 2},
                         Case{17, 6, 2}, Case{21, 7, 3}, Case{29, 10, 4}, Case{30, 11, 4}, Case{40, 11, 4}}) {
        int inner = 0, outer = 0;
        ClasesHistograma(c.inte, inner, outer);
        EXPECT_EQ(inner, c.inner) << c.inte;
        EXPECT_EQ(outer, c.outer) << c.inte;
    }
    Parametros().ParamGrafica.Inte = 17;
    int inner = 0, outer = 0;
    ClasesHistograma(inner, outer);
    EXPECT_EQ(inner, 6);
    EXPECT_EQ(outer, 2);
    Parametros().reset();
    for (int count = 8; count <= 30; count += 2) {
        int inner = 0, outer = 0;
        ClasesHistograma(count, inner, outer);
        EXPECT_EQ(2 * (inner + outer), count) << count;
    }
}

TEST(InterpolaBilineal, CornersAndCentre)
{
    EXPECT_EQ(InterpolaBilineal(1, 2, 3, 4, 0, 0), 1);
    EXPECT_EQ(InterpolaBilineal(1, 2, 3, 4, 1, 0), 2);
    EXPECT_EQ(InterpolaBilineal(1, 2, 3, 4, 0, 1), 3);
    EXPECT_EQ(InterpolaBilineal(1, 2, 3, 4, 1, 1), 4);
    EXPECT_EQ(InterpolaBilineal(1, 2, 3, 4, 0.5, 0.5), 2.5);
}

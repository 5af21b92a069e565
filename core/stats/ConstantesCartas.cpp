#include "core/stats/ConstantesCartas.h"

#include "platform/ui/Ui.h"

#include <QString>

#include <cmath>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

namespace vt {

namespace {

constexpr double kD2[] = {0, 0, 1.128, 1.693, 2.059, 2.326, 2.534, 2.704, 2.847, 2.97,
                          3.078, 3.173, 3.258, 3.336, 3.407, 3.472, 3.532, 3.588, 3.64,
                          3.689, 3.735, 3.778, 3.819, 3.858, 3.895, 3.931};
constexpr double kD1[] = {0, 0, 0, 0, 0, 0, 0, 0.2, 0.39, 0.55, 0.69, 0.81, 0.92, 1.03,
                          1.12, 1.21, 1.28, 1.36, 1.43, 1.49, 1.55};
constexpr double kDD2[] = {0, 0, 3.69, 4.36, 4.7, 4.92, 5.08, 5.2, 5.31, 5.39, 5.47, 5.53,
                           5.59, 5.65, 5.69, 5.74, 5.78, 5.82, 5.85, 5.89, 5.92};
constexpr double kD3[] = {0, 0, 0, 0, 0, 0, 0, 0.076, 0.136, 0.184, 0.223, 0.256, 0.283,
                          0.307, 0.328, 0.347, 0.363, 0.378, 0.391, 0.403, 0.415};
constexpr double kD4[] = {0, 3.267, 3.267, 2.574, 2.282, 2.114, 2.004, 1.924, 1.864, 1.816,
                          1.777, 1.744, 1.717, 1.693, 1.672, 1.653, 1.637, 1.622, 1.608,
                          1.597, 1.585};
constexpr double kC2[] = {0, 0, 0.5642, 0.7236, 0.7979, 0.8407, 0.8686, 0.8882, 0.9027,
                          0.9139, 0.9227, 0.93, 0.9359, 0.941, 0.9453, 0.949, 0.9523, 0.9551,
                          0.9576, 0.9599, 0.9619, 0.9638, 0.9655, 0.967, 0.9684, 0.9696};

void ShowError(const char* procedure)
{
    ui::MsgBox(QStringLiteral("GrVar. %1. Error.").arg(QLatin1String(procedure)));
}

// Mean and standard deviation of the range of n standard normal values.
// d2 = integral of 1 - Phi^n - (1 - Phi)^n; E[R^2] = 2 * integral of
// r (1 - F(r)) with F(r) = n * integral of phi(x) (Phi(x + r) - Phi(x))^(n-1).
// The inner integrals run over the whole line, where the trapezoid rule
// converges geometrically; the outer one starts at r = 0 and uses Simpson.
std::pair<double, double> RangeMoments(int n)
{
    static std::map<int, std::pair<double, double>> cache;
    if (const auto it = cache.find(n); it != cache.end()) return it->second;

    constexpr double h = 0.02;
    constexpr int xSteps = 1000;       // x from -10 to 10
    constexpr int rSteps = 800;        // r from 0 to 16 (even, for Simpson)
    const int points = xSteps + rSteps + 1;
    std::vector<double> cdf(points), tail(points), dens(points);
    for (int i = 0; i < points; ++i) {
        const double x = -10 + h * i;
        cdf[i] = 0.5 * std::erfc(-x / std::numbers::sqrt2);
        tail[i] = 0.5 * std::erfc(x / std::numbers::sqrt2);
        dens[i] = std::exp(-0.5 * x * x) / std::sqrt(2 * std::numbers::pi);
    }
    double d2 = 0;
    for (int i = 0; i <= xSteps; ++i)
        d2 += 1 - std::pow(cdf[i], n) - std::pow(tail[i], n);
    d2 *= h;

    double m1 = 0, m2 = 0;
    for (int k = 0; k <= rSteps; ++k) {
        const double r = h * k;
        double f = 0;
        for (int i = 0; i <= xSteps; ++i) {
            // The difference of the upper tails keeps its digits where both
            // probabilities are close to 1.
            const double between = i > xSteps / 2 ? tail[i] - tail[i + k] : cdf[i + k] - cdf[i];
            f += dens[i] * std::pow(between, n - 1);
        }
        const double survival = 1 - n * h * f;
        const double w = (k == 0 || k == rSteps) ? 1 : (k % 2 ? 4 : 2);
        m1 += w * survival;
        m2 += w * r * survival;
    }
    m1 *= h / 3;
    m2 *= 2 * h / 3;
    const double var = m2 - m1 * m1;
    const std::pair<double, double> result{d2, var > 0 ? std::sqrt(var) : 0};
    cache.emplace(n, result);
    return result;
}

} // namespace

double ExactC2(int n)
{
    if (n < 2) return 0;
    return std::sqrt(2.0 / n) * std::exp(std::lgamma(n / 2.0) - std::lgamma((n - 1) / 2.0));
}

double ExactD2(int n)
{
    return n < 2 ? 0 : RangeMoments(n).first;
}

double ExactD3(int n)
{
    return n < 2 ? 0 : RangeMoments(n).second;
}

double Stat_d2f(qint16 n)
{
    // A single value is charted with the moving range of two.
    if (n <= 1) return kD2[2];
    if (n <= 25) return kD2[n];
    return ExactD2(n);
}

double Stat_d3f(qint16 n)
{
    // There is no published table of d3 that charts rely on, and a fitted
    // curve is off in the third decimal, so d3 is always the integrated
    // value; a single value takes the moving range of two, like d2 and D4.
    return ExactD3(n <= 1 ? 2 : n);
}

double Stat_dd1(qint16 n)
{
    if (n <= 1) {
        ShowError("Stat_dd1");
        return 0;
    }
    if (n <= 20) return kD1[n];
    return ExactD2(n) - 3 * ExactD3(n);
}

double Stat_dd2(qint16 n)
{
    if (n <= 1) {
        ShowError("Stat_dd2");
        return 0;
    }
    if (n <= 20) return kDD2[n];
    return ExactD2(n) + 3 * ExactD3(n);
}

double Stat_dd3(qint16 n)
{
    if (n <= 1) return 0;
    if (n <= 20) return kD3[n];
    const double v = 1 - 3 * ExactD3(n) / ExactD2(n);
    return v < 0 ? 0 : v;
}

double Stat_dd4(qint16 n)
{
    if (n <= 1) return kD4[1];
    if (n <= 20) return kD4[n];
    return 1 + 3 * ExactD3(n) / ExactD2(n);
}

double Stat_c2f(qint16 n)
{
    if (n <= 1) {
        ShowError("Stat_c2f");
        return 0;
    }
    if (n <= 25) return kC2[n];
    return ExactC2(n);
}

namespace {

// s / c2 of the S chart: s = sqrt((n - 1)/n - c2^2), 0 when either is 0.
// The quotient magnifies the rounding of the four-decimal c2 table about
// twelvefold, so the exact c2 is used wherever there is one; a single value
// still goes through Stat_c2f and its message.
double SOverC2(qint16 n)
{
    const double c2 = n >= 2 ? ExactC2(n) : Stat_c2f(n);
    const double nn = n;
    const double radicand = (2 * nn - 2 - 2 * nn * c2 * c2) / 2 / nn;
    const double s = radicand > 0 ? std::sqrt(radicand) : 0;
    if (s == 0 || c2 == 0) return 0;
    return s / c2;
}

} // namespace

double Stat_bb3(qint16 n)
{
    // Like D3, a lower limit factor below 0 means no lower limit.
    const double v = 1 - 3 * SOverC2(n);
    return v < 0 ? 0 : v;
}

double Stat_bb4(qint16 n)
{
    return 1 + 3 * SOverC2(n);
}

double FactorLEWMA(double lambda)
{
    static constexpr double pts[][2] = {{0.05, 2.49}, {0.1, 2.70}, {0.2, 2.86}, {0.3, 2.93},
                                        {0.4, 2.96}, {0.5, 2.98}, {0.75, 3.0}};
    if (lambda <= pts[0][0]) return pts[0][1];
    for (std::size_t i = 1; i < std::size(pts); ++i) {
        if (lambda <= pts[i][0]) {
            const double t = (lambda - pts[i - 1][0]) / (pts[i][0] - pts[i - 1][0]);
            return pts[i - 1][1] + t * (pts[i][1] - pts[i - 1][1]);
        }
    }
    return 3.0;
}

} // namespace vt

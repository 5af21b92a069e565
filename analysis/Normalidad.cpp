#include "analysis/Normalidad.h"

#include "core/stats/Estadistica.h"
#include "core/stats/TablasEstadisticas.h"
#include "platform/vb/Convert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <numbers>

namespace vt {

namespace {

// Looney and Gulledge (1985), "Use of the correlation coefficient with
// normal probability plots", The American Statistician 39, 75-79: the 5 %
// points of r for the positions (i - 3/8) / (n + 1/4).
struct FilaCritica {
    int n;
    double r;
};
constexpr std::array<FilaCritica, 35> kCriticos{{
    {5, .880},   {6, .888},   {7, .898},   {8, .906},   {9, .912},   {10, .918},  {11, .923},
    {12, .928},  {13, .932},  {14, .935},  {15, .939},  {16, .941},  {17, .944},  {18, .946},
    {19, .949},  {20, .951},  {21, .952},  {22, .954},  {23, .956},  {24, .957},  {25, .959},
    {26, .960},  {27, .961},  {28, .962},  {29, .963},  {30, .964},  {35, .969},  {40, .972},
    {45, .974},  {50, .977},  {60, .980},  {70, .983},  {80, .985},  {90, .986},  {100, .987},
}};

// Royston (1993), "A pocket-calculator algorithm for the Shapiro-Francia
// test for non-normality": ln(1 - W') is nearly normal with this mean and
// sigma; its upper 5 % point gives the lowest W' accepted.
double CriticoRoyston(double n)
{
    const double ln = std::log(n), lnln = std::log(ln);
    const double mu = 1.0521 * (lnln - ln) - 1.2725;
    const double sigma = 1.0308 - 0.26758 * (lnln + 2 / ln);
    const double w = 1 - std::exp(mu + 1.6448536269514722 * sigma);
    return std::sqrt(w);
}

CincoNumeros DeCinco(const std::array<double, 5>& q)
{
    return {q[0], q[1], q[2], q[3], q[4]};
}

// The class counts and the five numbers of the values in one reading: the
// quartiles' pass runs on the machine's cores, and each stretch it reads is
// counted into the classes while it is at hand. The counts are whole, so
// the stretches' counts added in any order are those of one count of all.
void ClasesYCuartiles(const ClasesHisto& clases, const std::vector<double>& values,
                      std::vector<double>& frecuencias, CincoNumeros& cinco)
{
    frecuencias.assign(size_t(std::max(clases.classes(), 0)), 0.0);
    std::mutex junta;
    cinco = DeCinco(CuartilesMuestra(values.data(), values.size(), [&](const double* x, std::size_t k) {
        ContadorClases contador(clases);
        contador.add(x, k);
        const std::vector<double> f = contador.counts();
        const std::lock_guard<std::mutex> l(junta);
        for (size_t i = 0; i < f.size(); ++i)
            frecuencias[i] += f[i];
    }));
}

} // namespace

CincoNumeros Cuartiles(const std::vector<double>& values)
{
    return DeCinco(CuartilesMuestra(values.data(), values.size()));
}

double CuantilNormal(double p)
{
    // Acklam's rational approximation (relative error below 1.2E-9), then
    // one Halley step on the exact distribution function.
    static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
                                   1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
    static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                                   6.680131188771972e+01, -1.328068155288572e+01};
    static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                                   -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
    static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                                   3.754408661907416e+00};
    if (!(p > 0 && p < 1)) return p <= 0 ? -INFINITY : INFINITY;
    constexpr double bajo = 0.02425;
    double x = 0;
    if (p < bajo) {
        const double q = std::sqrt(-2 * std::log(p));
        x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    } else if (p <= 1 - bajo) {
        const double q = p - 0.5, r = q * q;
        x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
            (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
    } else {
        const double q = std::sqrt(-2 * std::log1p(-p));
        x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    }
    // The upper tail is refined on its own complement, which keeps its digits.
    const double e = p > 0.5 ? (1 - p) - 0.5 * std::erfc(x / std::numbers::sqrt2)
                             : 0.5 * std::erfc(-x / std::numbers::sqrt2) - p;
    const double u = e * std::sqrt(2 * std::numbers::pi) * std::exp(x * x / 2);
    return x - u / (1 + x * u / 2);
}

double CorrelacionBlom(const std::vector<double>& sorted, qint64 n)
{
    if (n < 2 || static_cast<qint64>(sorted.size()) <= n) return 0;
    // Two passes about the means: values far from 0 keep their spread.
    std::vector<double> z(size_t(n) + 1, 0.0);
    double mx = 0, mz = 0;
    // The scores are symmetric about the middle: half of them are worked
    // out, the other half mirrored.
    for (qint64 i = 1; 2 * i <= n + 1; ++i) {
        z[size_t(i)] = CuantilNormal((double(i) - 0.375) / (double(n) + 0.25));
        z[size_t(n + 1 - i)] = -z[size_t(i)];
    }
    for (qint64 i = 1; i <= n; ++i) {
        mx += sorted[size_t(i)];
        mz += z[size_t(i)];
    }
    mx /= double(n);
    mz /= double(n);
    double sxz = 0, sxx = 0, szz = 0;
    for (qint64 i = 1; i <= n; ++i) {
        const double dx = sorted[size_t(i)] - mx, dz = z[size_t(i)] - mz;
        sxz += dx * dz;
        sxx += dx * dx;
        szz += dz * dz;
    }
    const double q = sxx * szz;
    return q > 0 ? sxz / std::sqrt(q) : 0;
}

double CriticoCorrelacion(qint64 n)
{
    if (n < kCriticos.front().n) return 0;
    if (n > kCriticos.back().n) return CriticoRoyston(double(n));
    for (size_t i = 0; i + 1 < kCriticos.size(); ++i) {
        const FilaCritica a = kCriticos[i], b = kCriticos[i + 1];
        if (n <= b.n) return a.r + (b.r - a.r) * double(n - a.n) / double(b.n - a.n);
    }
    return kCriticos.back().r;
}

std::vector<double> PuntajesClases(const std::vector<double>& counts, qint64 N)
{
    std::vector<double> z;
    z.reserve(counts.size());
    double acumulada = 0;
    for (double f : counts) {
        acumulada += f;
        z.push_back(ZInversa(DivSegura(acumulada, double(N))));
    }
    return z;
}

EstudioNormalidad CalculaNormalidad(const AcumuladorHistograma& acc, const std::vector<double>& values,
                                    const QString& kind, double k, double nominal, int inte, bool automatic,
                                    double escalaInf, double escalaSup, int decimals)
{
    EstudioNormalidad e;
    e.N = acc.count();
    e.completos = acc.subgroups() * acc.n();
    e.suficientes = e.completos > 4;
    if (!e.suficientes) return e;
    // The histogram's statistics of the kind; no limits take part here.
    std::vector<double> sorted;
    e.c = CalculaCapacidad(acc, kind, k, nominal, nominal, nominal, false, &sorted);
    if (e.c.sigma >= kSigmaMinima) {
        e.natInf = e.c.mean - k * e.c.sigma;
        e.natSup = e.c.mean + k * e.c.sigma;
    } else {
        e.natInf = 0.99 * e.c.mean;
        e.natSup = 1.01 * e.c.mean;
    }
    double inf = automatic ? e.natInf : escalaInf, sup = automatic ? e.natSup : escalaSup;
    inf = vb::Round(inf, decimals);
    sup = vb::Round(sup, decimals);
    if (inf == sup) {
        // All values 0 (or too close for the decimals): the axis would have
        // no width, so it spans one unit of the last decimal each side.
        const double unidad = std::pow(10.0, -std::max(decimals, 0));
        inf -= unidad;
        sup += unidad;
    }
    e.clases = ClasesYEscala(inte, true, inf, sup, decimals, e.escalaInf, e.escalaSup);
    e.ejeMin = e.clases.axisMin - e.clases.width / 2;
    e.ejeMax = e.clases.axisMax + e.clases.width / 2;
    ClasesYCuartiles(e.clases, values, e.frecuencias, e.cuartiles);
    e.puntajes = PuntajesClases(e.frecuencias, e.N);
    e.probados = static_cast<qint64>(sorted.size()) - 1;
    e.r = CorrelacionBlom(sorted, e.probados);
    e.critico = CriticoCorrelacion(e.probados);
    return e;
}

} // namespace vt

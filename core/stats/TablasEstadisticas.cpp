#include "core/stats/TablasEstadisticas.h"

#include "core/Errores.h"
#include "core/stats/Estadistica.h"
#include "core/Globales.h"
#include "core/stats/PearsonBorde.h"
#include "core/config/ParamGrafica.h"
#include "core/Utilidades.h"
#include "platform/files/Files.h"
#include "platform/vb/Convert.h"
#include "platform/vb/VbError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

namespace vt {

namespace {

std::function<void()>& EndHandler()
{
    static std::function<void()> handler = [] { std::exit(1); };
    return handler;
}

constexpr int kInUseRetryMs = 200;
constexpr int kInUseLimitMs = 10000;

// The table files, read once per path.
std::map<QString, QByteArray>& Cache()
{
    static std::map<QString, QByteArray> cache;
    return cache;
}

const QByteArray& Table(const QString& name)
{
    static const QByteArray empty;
    // Keyed by the path as asked, so that a lookup costs no directory scan.
    const QString asked = files::joinPath(Globales().RutaConf, name);
    auto& cache = Cache();
    if (const auto it = cache.find(asked); it != cache.end()) return it->second;
    QFile file;
    if (!OpenDat(files::resolve(asked), file)) return empty;
    return cache.emplace(asked, file.readAll()).first->second;
}

// The number at the start of `width` characters from 1-based character
// `column` of the line that starts at byte `lineStart`; what lies beyond
// the file reads as 0, like an empty field.
double Field(const QByteArray& bytes, qint64 lineStart, int column, int width)
{
    const qint64 at = lineStart + column - 1;
    if (at < 0 || at >= bytes.size()) return 0;
    try {
        return vb::Val(QString::fromLatin1(bytes.mid(at, width)));
    } catch (const vb::VbError&) {
        // A field too large for a double reads like an empty one; the
        // tables hold none, and the lookups must not stop a chart.
        return 0;
    }
}

constexpr int kNormalRecord = 94;
constexpr int kStudentLine = 65;
constexpr int kPearsonLine = 133;

double NormalField(const QByteArray& t, int record, int column, int width)
{
    return Field(t, qint64(record - 1) * kNormalRecord, column, width);
}

} // namespace

std::function<void()> SetOpenDatEnd(std::function<void()> handler)
{
    auto previous = EndHandler();
    EndHandler() = handler ? std::move(handler) : [] { std::exit(1); };
    return previous;
}

OpenAttempt OpenRetrying(const std::function<OpenAttempt()>& opener, int limitMs,
                         const std::function<void(int)>& wait)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const OpenAttempt a = opener();
        if (a != OpenAttempt::InUse || clock.elapsed() >= limitMs) return a;
        wait(kInUseRetryMs);
    }
}

bool OpenDat(const QString& path, QFile& file)
{
    file.close();
    ErrorInfo error;
    error.source = Globales().NombreSistema;
    auto fail = [&](int number) {
        error.number = number;
        error.description = vb::ErrorDescription(number);
    };
    auto opener = [&]() {
        const QFileInfo info(path);
        if (path.isEmpty() || info.fileName().isEmpty()) {
            fail(vb::err::BadFileName);
            return OpenAttempt::Failed;
        }
        if (!info.dir().exists()) {
            fail(vb::err::PathNotFound);
            return OpenAttempt::Failed;
        }
        if (!info.exists()) {
            fail(vb::err::FileNotFound);
            return OpenAttempt::Failed;
        }
        file.setFileName(path);
        if (file.open(QIODevice::ReadOnly)) return OpenAttempt::Opened;
        if (file.error() == QFileDevice::PermissionsError) {
            fail(vb::err::PermissionDenied);
            return OpenAttempt::InUse;
        }
        fail(vb::err::PathFileAccess);
        return OpenAttempt::Failed;
    };
    auto wait = [](int ms) { EsperaSegundos(ms / 1000.0); };
    if (OpenRetrying(opener, kInUseLimitMs, wait) == OpenAttempt::Opened) return true;

    QString tail = QStringLiteral("\n\n") + path;
    const bool missing = error.number == vb::err::FileNotFound || error.number == vb::err::BadFileName
                         || error.number == vb::err::PathNotFound;
    if (missing) {
        tail += QLatin1Char('\n') + LangText(6, 5) + QLatin1Char('\n') + LangText(7, 5)
                + QLatin1Char(' ') + Globales().RutaConf + QStringLiteral("VTDIREC.OMX.");
    }
    ReportError(QStringLiteral("Stat. OpenDat."), error, tail, ui::Icon::Critical);
    EndHandler()();
    return false;
}

void OlvidaTablasEstadisticas()
{
    Cache().clear();
}

double AreaNormal(double z)
{
    if (std::isnan(z)) z = 0;
    if (z > 6) z = 6;
    if (z < -6) z = -6;
    const QByteArray& t = Table(QStringLiteral("VTacnt.OMX"));
    if (std::fabs(z) < 3.995) {
        const double h = std::floor(100 * z + 0.5);   // z in hundredths
        const int ah = static_cast<int>(std::fabs(h));
        const double a = NormalField(t, ah / 10 + 1, 5 + 8 * (ah % 10), 8);
        return h < 0 ? -a : a;
    }
    const double d = std::floor(10 * z + 0.5);        // z in tenths
    const int ad = static_cast<int>(std::fabs(d));
    const double a = 0.4999 + NormalField(t, ad / 10 + 37, 5 + 8 * (ad % 10), 8) / 10000;
    return d < 0 ? -a : a;
}

void AreasNormal(double zLower, double zUpper, double& between, double& below, double& above)
{
    const double aL = AreaNormal(zLower);
    const double aU = AreaNormal(zUpper);
    between = aU + aL;
    below = 0.5 - aL;
    above = 0.5 - aU;
}

double ZInversa(double p)
{
    const double b = std::fabs(p - 0.5);
    const double sign = p < 0.5 ? -1 : 1;
    if (b > 0.499999999) return 6 * sign;
    const QByteArray& t = Table(QStringLiteral("VTacnt.OMX"));
    // Records 1 to 40 by hundredths; beyond them records 41 and 42 by tenths.
    const bool tail = b > 0.499968;
    const int first = tail ? 41 : 1, last = tail ? 42 : 40;
    const double step = tail ? 0.1 : 0.01;
    auto value = [&](int record, int column) {
        const double v = NormalField(t, record, column, 7);
        return tail ? 0.4999 + v / 10000 : v;
    };
    for (int r = first; r <= last; ++r) {
        if (value(r, 86) < b) continue;
        const double z0 = tail ? r - 37 : (r - 1) / 10.0;
        for (int k = 1; k <= 10; ++k) {
            const double f1 = value(r, 8 * k - 2);
            const double f2 = value(r, 8 * k + 6);
            if (b <= f2) return sign * (z0 + step * (k - 1) + step * DivSegura(b - f1, f2 - f1));
        }
    }
    return 0;
}

double TStudent(double df, double p)
{
    static constexpr double probs[8] = {0.9, 0.95, 0.975, 0.99, 0.995, 0.9975, 0.999, 0.9995};
    static constexpr int rows[58] = {0,  1,  2,  3,  4,  5,  6,  7,  8,   9,   10,  11,  12,  13,  14,
                                     15, 16, 17, 18, 19, 20, 21, 22, 23,  24,  25,  26,  27,  28,  29,
                                     30, 31, 32, 33, 34, 35, 36, 37, 38,  39,  40,  42,  44,  46,  48,
                                     50, 60, 70, 80, 90, 100, 120, 150, 200, 300, 500, 1000, 9999};
    if (df < 1) df = 1;
    if (df > 9999) df = 9999;
    if (p < 0.9) p = 0.9;
    if (p > 0.9995) p = 0.9995;
    int j = 0;
    while (j < 6 && p >= probs[j + 1]) ++j;
    const double tp = (p - probs[j]) / (probs[j + 1] - probs[j]);
    int lo, hi;
    if (df <= 40) {
        lo = hi = static_cast<int>(std::floor(df));
    } else {
        lo = 40;
        while (lo < 57 && rows[lo + 1] <= df) ++lo;
        hi = rows[lo] == df || lo == 57 ? lo : lo + 1;
    }
    const double u = hi == lo ? 0 : (df - rows[lo]) / (rows[hi] - rows[lo]);
    const QByteArray& t = Table(QStringLiteral("vttstudent.omx"));
    auto at = [&](int row, int col) { return Field(t, qint64(row) * kStudentLine, 8 + 7 * col, 7); };
    return InterpolaBilineal(at(lo, j), at(lo, j + 1), at(hi, j), at(hi, j + 1), tp, u);
}

double TablaPearson(const QString& table, double skew, double kurt)
{
    QString name;
    if (table == QLatin1String("1A")) name = QStringLiteral("vttab1A.omx");
    else if (table == QLatin1String("1B")) name = QStringLiteral("vttab1B.omx");
    else if (table == QLatin1String("2")) name = QStringLiteral("vttab2.omx");
    else return 0;
    auto border = [&](double s) {
        const PearsonBorderPoints limit = PearsonBorderLimit(s);
        return table == QLatin1String("1A") ? limit.lower
               : table == QLatin1String("1B") ? limit.upper : limit.median;
    };
    // The grid: skewness 0 to 2.0 by 0.1 (columns 0 to 20), excess kurtosis
    // -1.4 to 12.2 by 0.2 (lines 0 to 68); arguments beyond it read its
    // edge, and the cell index stops one short of the last column and line
    // so that the interpolation reads them as its far corner. The tables
    // hold non-negative skewness only.
    constexpr int kLastColumn = 20, kLastLine = 68;
    if (std::isnan(skew)) skew = 0;
    if (std::isnan(kurt)) kurt = 0;
    skew = std::clamp(skew, 0.0, kLastColumn / 10.0);
    kurt = std::clamp(kurt, -1.4, -1.4 + 0.2 * kLastLine);
    // Sample moments on the border (a two-valued sample) or beyond it by
    // rounding have the border's limit.
    if (!PearsonCurveExists(skew, kurt)) return border(skew);
    const int a = std::min(static_cast<int>(std::floor((skew + 0.000001) / 0.1)), kLastColumn - 1);
    const int b = std::min(static_cast<int>(std::floor((kurt + 1.400001) / 0.2)), kLastLine - 1);
    const QByteArray& bytes = Table(name);
    auto at = [&](int line, int col) {
        return Field(bytes, qint64(line) * kPearsonLine, 6 + 6 * col, 6);
    };
    // The fractions are taken against the cell actually read, so that a
    // value a hair below a grid line never reads the next cell.
    const double t = std::clamp(10 * skew - a, 0.0, 1.0);
    const double u = std::clamp(5 * (kurt + 1.4) - b, 0.0, 1.0);
    const double k0 = -1.4 + 0.2 * b, k1 = k0 + 0.2;
    const double sLeft = a / 10.0, sRight = (a + 1) / 10.0;
    if (PearsonCurveExists(sRight, k0))
        return InterpolaBilineal(at(b, a), at(b, a + 1), at(b + 1, a), at(b + 1, a + 1), t, u);

    // Next to the border the curves bend sharply towards the two-point
    // limit, and a cell without a curve holds only the limit of its own
    // skewness: interpolate between cells with a curve and the border
    // point of the same skewness or kurtosis instead.
    auto column = [&](int col, double s) -> std::optional<double> {
        if (!PearsonCurveExists(s, kurt)) return std::nullopt;
        if (PearsonCurveExists(s, k0)) return at(b, col) + u * (at(b + 1, col) - at(b, col));
        const double from = PearsonBorderKurtosis(s);
        const double v0 = border(s);
        return v0 + std::clamp((kurt - from) / (k1 - from), 0.0, 1.0) * (at(b + 1, col) - v0);
    };
    // The left column has a curve wherever the point has one, since the
    // border rises with the skewness.
    const double left = column(a, sLeft).value_or(border(sLeft));
    if (const auto right = column(a + 1, sRight)) return left + t * (*right - left);
    const double sBorder = std::sqrt(kurt + 2);
    return left + std::clamp((skew - sLeft) / (sBorder - sLeft), 0.0, 1.0) * (border(sBorder) - left);
}

void PercentilesPearson(double skew, double kurt, double mean, double sd, double& lower,
                        double& upper, double& median)
{
    double dLower, dUpper;
    if (skew >= 0) {
        dLower = TablaPearson(QStringLiteral("1A"), skew, kurt);
        dUpper = TablaPearson(QStringLiteral("1B"), skew, kurt);
    } else {
        dLower = TablaPearson(QStringLiteral("1B"), -skew, kurt);
        dUpper = TablaPearson(QStringLiteral("1A"), -skew, kurt);
    }
    const double dMedian = TablaPearson(QStringLiteral("2"), std::fabs(skew), kurt);
    lower = mean - sd * dLower;
    upper = mean + sd * dUpper;
    median = skew >= 0 ? mean - sd * dMedian : mean + sd * dMedian;
}

void PruebaAndersonDarling(int n, const std::vector<double>& sorted, double mean, double sd,
                           double& result)
{
    if (n <= 0 || static_cast<qint64>(sorted.size()) <= n) {
        result = 0;
        return;
    }
    std::vector<double> f(n + 1);
    // Sorted values fall on the same table cell many times in a row: the
    // cell AreaNormal reads (hundredths of |z| below 3.995, tenths above)
    // is looked up once per run of them.
    double celda = -1, a = 0;
    for (int i = 1; i <= n; ++i) {
        double z = DivSegura(sorted[i] - mean, sd);
        if (z > 6) z = 6;
        if (z < -6) z = -6;
        const double az = std::isnan(z) ? 0 : std::fabs(z);
        const double c = az < 3.995 ? std::floor(100 * az + 0.5) : 1000 + std::floor(10 * az + 0.5);
        if (c != celda) {
            a = AreaNormal(az);
            celda = c;
        }
        f[i] = z <= 0 ? 0.5 - a : 0.5 + a;
    }
    double s = 0;
    for (int i = 1; i <= n; ++i) s += (2.0 * i - 1) * (std::log(f[i]) + std::log(1 - f[n + 1 - i]));
    const double a2 = -n - s / n;
    result = a2 * (1 + 0.75 / n + 2.25 / (double(n) * n));
}

void AsimetriaCurtosis(double n, double s1, double s2, double s3, double s4, double& skew,
                       double& kurt)
{
    const double m1 = DivSegura(s1, n), m2 = DivSegura(s2, n);
    const double m3 = DivSegura(s3, n), m4 = DivSegura(s4, n);
    double v = m2 - m1 * m1;
    // What is left of m2 - m1^2 for a constant sample is rounding only.
    if (v <= 1e-14 * std::fabs(m2)) v = 0;
    skew = DivSegura(m3 - 3 * m1 * m2 + 2 * m1 * m1 * m1, v > 0 ? std::pow(v, 1.5) : 0);
    kurt = DivSegura(m4 - 4 * m1 * m3 + 6 * m1 * m1 * m2 - 3 * m1 * m1 * m1 * m1, v * v) - 3;
    if (kurt < -3) kurt = -3;
}

void SumasMomentos::add(double v)
{
    if (n == 0) shift = v;
    const double d = v - shift, d2 = d * d;
    ++n;
    s1 += d;
    s2 += d2;
    s3 += d2 * d;
    s4 += d2 * d2;
}

void SumasMomentos::asimetriaCurtosis(double& skew, double& kurt) const
{
    AsimetriaCurtosis(n, s1, s2, s3, s4, skew, kurt);
}

void ClasesHistograma(int inte, int& inner, int& outer)
{
    static constexpr int split[][2] = {{3, 1}, {4, 1}, {5, 1}, {5, 2}, {6, 2}, {7, 2},
                                       {7, 3}, {8, 3}, {9, 3}, {9, 4}, {10, 4}};
    if (inte <= 7) {
        inner = 2;
        outer = 1;
    } else if (inte >= 30) {
        inner = 11;
        outer = 4;
    } else {
        inner = split[(inte - 8) / 2][0];
        outer = split[(inte - 8) / 2][1];
    }
}

void ClasesHistograma(int& inner, int& outer)
{
    ClasesHistograma(Parametros().ParamGrafica.Inte, inner, outer);
}

double InterpolaBilineal(double p, double q, double r, double s, double t, double u)
{
    const double x = p + t * (q - p);
    const double y = r + t * (s - r);
    return x + u * (y - x);
}

} // namespace vt

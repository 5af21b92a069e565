#include "core/stats/Estadistica.h"

#include "core/stats/ConstantesCartas.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "core/stats/TablasEstadisticas.h"
#include "platform/vb/Convert.h"
#include "platform/vb/VbError.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace vt {

qint32 EnteroLargo(double x)
{
    const double f = std::floor(x);
    if (!(f >= -2147483648.0)) return std::numeric_limits<qint32>::min();
    if (f > 2147483647.0) return std::numeric_limits<qint32>::max();
    return static_cast<qint32>(f);
}

double EstaEntre(double a, double b, double c)
{
    return (b <= a && a <= c) ? -1 : 0;
}

void MayorPrimero(double& a, double& b)
{
    if (a < b) std::swap(a, b);
}

double TextoANumero(const QString& text)
{
    const double big = text.startsWith(QLatin1Char('-')) ? -1.797E308 : 1.797E308;
    // A text that is no number is an expected input here (a captured value
    // with a unit, a blank cell): its leading number, or 0, is the answer.
    try {
        return vb::CDbl(text);
    } catch (const vb::VbError& e) {
        if (e.number() == vb::err::Overflow) return big;
    }
    try {
        return vb::Val(text);
    } catch (const vb::VbError& e) {
        if (e.number() == vb::err::Overflow) return big;
    }
    return 0;
}

void CuentaAtributos(const std::vector<std::optional<QString>>& values, double& count,
                     double& accepted, double& rejected)
{
    count = accepted = rejected = 0;
    for (const auto& v : values) {
        if (!v) continue;
        ++count;
        if (v->startsWith(QLatin1Char('A'))) ++accepted;
        else if (v->startsWith(QLatin1Char('R'))) ++rejected;
    }
}

void TendenciaLineal(const std::vector<FilaValor>& rows, qint32 from, qint32 to, int n,
                     double& slope, double& intercept, double& r)
{
    // The y sums are taken about the first value, so that values far from 0
    // keep their digits in Syy and Sxy; the subgroup numbers start near 0.
    double k = 0, x = 0, sx = 0, sy = 0, sxy = 0, sx2 = 0, sy2 = 0, shift = 0;
    std::size_t i = 0;
    while (i < rows.size() && rows[i].N != from) ++i;
    for (; i < rows.size(); ++i) {
        const FilaValor& row = rows[i];
        if (row.valor) {
            if (k == 0) shift = *row.valor;
            const double y = *row.valor - shift;
            ++k;
            // The subgroup number grows on the first value of each subgroup.
            if (n <= 1 || std::fmod(k, n) == 1) ++x;
            sx += x;
            sy += y;
            sxy += x * y;
            sx2 += x * x;
            sy2 += y * y;
        }
        if (row.N == to) break;
    }
    const double sxx = sx2 - DivSegura(sx * sx, k);
    const double sxyc = sxy - DivSegura(sx * sy, k);
    const double syy = sy2 - DivSegura(sy * sy, k);
    slope = DivSegura(sxyc, sxx);
    intercept = (k > 0 ? shift + sy / k : 0) - slope * DivSegura(sx, k);
    const double product = sxx * syy;
    r = DivSegura(sxyc, product > 0 ? std::sqrt(product) : 0);
}

AcumuladorCapacidad::AcumuladorCapacidad(int n) : n_(n < 1 ? 1 : n) {}

void AcumuladorCapacidad::add(double v)
{
    // The sums are taken about the first value: about 0, the square sums of
    // values far from 0 (100000 +- 1) cancel away the digits of the spread.
    if (count_ == 0) shift_ = v;
    ++count_;
    if (v < min_) min_ = v;
    if (v > max_) max_ = v;
    const double d = v - shift_;
    sum_ += d;
    sum2_ += d * d;
    if (n_ == 1) {
        if (count_ > 1) {
            rangeSum_ += std::fabs(previous_ - v);
            ++ranges_;
        }
        previous_ = v;
        return;
    }
    if (v < groupMin_) groupMin_ = v;
    if (v > groupMax_) groupMax_ = v;
    // A subgroup closes on every n-th value. The count of values in the
    // open subgroup is kept apart: the remainder of the double count would
    // cost more than the rest of the sums together.
    if (++inGroup_ == n_) {
        rangeSum_ += groupMax_ - groupMin_;
        ++ranges_;
        inGroup_ = 0;
        groupMin_ = 1E39;
        groupMax_ = -1E39;
    }
}

void AcumuladorCapacidad::add(const double* values, const bool* present, std::size_t n)
{
    // In this file the one-value add is inlined into the loop, as it is
    // for the arrays of IndicesCapacidad.
    for (std::size_t i = 0; i < n; ++i)
        if (present[i]) add(values[i]);
}

namespace {

// The potential and centred index of one sigma, by sides.
void IndexPair(const QString& sides, double upper, double lower, double mean, double sigma,
               double& potential, double& centred, double& zU, double& zL)
{
    zU = DivSegura(upper - mean, sigma);
    zL = DivSegura(mean - lower, sigma);
    if (sides == QLatin1String("B")) {
        potential = DivSegura(upper - lower, 6 * sigma);
        centred = (std::fabs(zU) <= std::fabs(zL) ? zU : zL) / 3;
    } else if (sides == QLatin1String("S")) {
        zL = 0;
        potential = 0;
        centred = zU / 3;
    } else if (sides == QLatin1String("I")) {
        zU = 0;
        potential = 0;
        centred = zL / 3;
    } else {
        zU = zL = 0;
    }
}

} // namespace

void AcumuladorCapacidad::finish(const QString& sides, double upper, double nominal, double lower,
                                 IndicesCap& out) const
{
    out.count = count_;
    out.min = min_;
    out.max = max_;
    out.mean = count_ > 0 ? shift_ + sum_ / count_ : 0;
    const double ss = sum2_ - DivSegura(sum_ * sum_, count_);
    const double vN = DivSegura(ss, count_);
    const double vN1 = DivSegura(ss, count_ - 1);
    out.sdN = vN > 0 ? std::sqrt(vN) : 0;
    out.sdN1 = vN1 > 0 ? std::sqrt(vN1) : 0;
    out.meanRange = DivSegura(rangeSum_, ranges_);
    out.sdR = DivSegura(out.meanRange, Stat_d2f(static_cast<qint16>(n_ > 32767 ? 32767 : n_)));
    const double off = out.mean - nominal;
    out.sdT = std::sqrt(out.sdR * out.sdR + off * off);
    double zU = 0, zL = 0;
    IndexPair(sides, upper, lower, out.mean, out.sdN1, out.Pp, out.Ppk, zU, zL);
    IndexPair(sides, upper, lower, out.mean, out.sdR, out.Cp, out.Cpk, zU, zL);
    IndexPair(sides, upper, lower, out.mean, out.sdT, out.Cpm, out.Cpmk, zU, zL);
    // The fractions out of specification follow the sigma about the nominal.
    AreasNormal(zL, zU, out.inside, out.below, out.above);
}

void IndicesCapacidad(const std::vector<std::optional<double>>& values, const QString& sides,
                      double upper, double nominal, double lower, int n, IndicesCap& out)
{
    AcumuladorCapacidad acc(n);
    for (const auto& v : values)
        if (v) acc.add(*v);
    acc.finish(sides, upper, nominal, lower, out);
}

void PolyRegres2(const std::vector<double>& x, const std::vector<double>& y, double& a0,
                 double& a1, double& a2)
{
    const std::size_t n = x.empty() ? 0 : x.size() - 1;
    if (n == 0) {
        PolyRegres2(nullptr, nullptr, 0, a0, a1, a2);
        return;
    }
    if (y.size() >= x.size()) {
        PolyRegres2(x.data() + 1, y.data() + 1, n, a0, a1, a2);
        return;
    }
    // A shorter y reads as 0 past its end.
    std::vector<double> yy(x.size(), 0.0);
    std::copy(y.begin(), y.end(), yy.begin());
    PolyRegres2(x.data() + 1, yy.data() + 1, n, a0, a1, a2);
}

void PolyRegres2(const double* x, const double* y, std::size_t n, double& a0, double& a1, double& a2)
{
    // The sums of raw powers of x lose every digit of the fit when x lies
    // far from 0 compared with its spread (x about 50 +- 0.5), so the
    // equations are formed in u = (x - centre) / spread, which spans -1 to 1,
    // and the coefficients are carried back to x afterwards.
    double lo = 0, hi = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0 || x[i] < lo) lo = x[i];
        if (i == 0 || x[i] > hi) hi = x[i];
    }
    const double centre = lo + (hi - lo) / 2;
    const double spread = (hi - lo) / 2;
    if (n < 3 || !(spread > 0)) {
        a0 = a1 = a2 = 3E-33;
        return;
    }
    SumasParabola s;
    s.n = double(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double ui = (x[i] - centre) / spread;
        const double yi = y[i];
        const double u2 = ui * ui;
        s.s1 += ui;
        s.s2 += u2;
        s.s3 += u2 * ui;
        s.s4 += u2 * u2;
        s.t0 += yi;
        s.t1 += ui * yi;
        s.t2 += u2 * yi;
    }
    double b[3];
    if (!ResuelveParabola(s, b)) {
        a0 = a1 = a2 = 3E-33;
        return;
    }
    ParabolaEnX(b, centre, spread, a0, a1, a2);
}

bool ResuelveParabola(const SumasParabola& s, double b[3])
{
    if (s.n < 3)
        return false;
    const double m[3][3] = {{s.n, s.s1, s.s2}, {s.s1, s.s2, s.s3}, {s.s2, s.s3, s.s4}};
    const double t[3] = {s.t0, s.t1, s.t2};
    // Cofactors; the inverse is their transpose (the adjugate) over the
    // determinant.
    double c[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int r0 = (i + 1) % 3, r1 = (i + 2) % 3, k0 = (j + 1) % 3, k1 = (j + 2) % 3;
            c[i][j] = m[r0][k0] * m[r1][k1] - m[r0][k1] * m[r1][k0];
        }
    }
    const double det = m[0][0] * c[0][0] + m[0][1] * c[0][1] + m[0][2] * c[0][2];
    // In u the system is well scaled, so a determinant that is only
    // rounding noise means x takes fewer than three distinct values.
    double scale = 0;
    for (int j = 0; j < 3; ++j)
        scale += std::fabs(m[0][j]) * (std::fabs(m[1][(j + 1) % 3] * m[2][(j + 2) % 3])
                                       + std::fabs(m[1][(j + 2) % 3] * m[2][(j + 1) % 3]));
    if (det == 0 || std::fabs(det) <= 1e-12 * scale)
        return false;
    for (int i = 0; i < 3; ++i) b[i] = (c[0][i] * t[0] + c[1][i] * t[1] + c[2][i] * t[2]) / det;
    return true;
}

void ParabolaEnX(const double b[3], double centre, double spread, double& a0, double& a1, double& a2)
{
    // y = b0 + b1 u + b2 u^2 with u = (x - centre) / spread.
    const double q1 = b[1] / spread, q2 = b[2] / (spread * spread);
    a2 = q2;
    a1 = q1 - 2 * q2 * centre;
    a0 = b[0] - q1 * centre + q2 * centre * centre;
}

namespace {
int lastSortDepth = 0;
}

void OrdenaRapido(std::vector<double>& values, qint64 low, qint64 high)
{
    lastSortDepth = 0;
    if (values.empty()) return;
    if (low < 0) low = 0;
    if (high >= static_cast<qint64>(values.size())) high = static_cast<qint64>(values.size()) - 1;
    if (high <= low) return;
    // The smaller part is always sorted first and the larger one waits, so
    // at most log2(n) ranges are ever pending. A range split too often
    // without shrinking enough (inputs that defeat the pivot choice) is
    // finished by heapsort, so the time stays n log n as well.
    struct Range { qint64 low, high; int budget; };
    std::array<Range, 64> pending;
    int depth = 0;
    int budget = 2 * static_cast<int>(std::log2(double(high - low + 1))) + 2;
    double* a = values.data();
    for (;;) {
        while (high - low > 16) {
            if (budget-- <= 0) {
                std::make_heap(a + low, a + high + 1);
                std::sort_heap(a + low, a + high + 1);
                low = high;
                break;
            }
            // The median of the first, middle and last values.
            double x = a[low], y = a[low + (high - low) / 2], z = a[high];
            if (x > y) std::swap(x, y);
            if (y > z) y = z;
            const double pivot = x > y ? x : y;
            qint64 i = low, j = high;
            while (i <= j) {
                while (a[i] < pivot) ++i;
                while (a[j] > pivot) --j;
                if (i <= j) {
                    std::swap(a[i], a[j]);
                    ++i;
                    --j;
                }
            }
            // Left part [low, j], right part [i, high].
            if (j - low < high - i) {
                if (i < high) pending[depth++] = {i, high, budget};
                high = j;
            } else {
                if (low < j) pending[depth++] = {low, j, budget};
                low = i;
            }
            if (depth > lastSortDepth) lastSortDepth = depth;
        }
        // Short ranges: straight insertion.
        for (qint64 k = low + 1; k <= high; ++k) {
            const double v = a[k];
            qint64 m = k - 1;
            while (m >= low && a[m] > v) {
                a[m + 1] = a[m];
                --m;
            }
            a[m + 1] = v;
        }
        if (depth == 0) break;
        --depth;
        low = pending[depth].low;
        high = pending[depth].high;
        budget = pending[depth].budget;
    }
}

int ProfundidadOrdenaRapido()
{
    return lastSortDepth;
}

namespace {

// A field's value as a number: stored numbers as they are, texts through
// the system's own reading of captured values.
std::optional<double> NumberOf(const QVariant& v)
{
    if (v.isNull()) return std::nullopt;
    if (v.typeId() == QMetaType::QString) return TextoANumero(v.toString());
    return v.toDouble();  // Qt form: a number the database stored as a number, no text involved
}

QString TextOf(const QVariant& v)
{
    if (v.isNull()) return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return vb::CStr(v.toDouble());  // Qt form: a stored number, formatted by the runtime layer
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return vb::CStr(v.toLongLong());
    case QMetaType::Bool:
        return vb::CStr(v.toBool());
    default:
        return v.toString();  // Qt form: texts as stored; the layer keeps dates as text
    }
}

void ReportDbError(const char* procedure, const LayerError& e)
{
    ReportError(QStringLiteral("Stat. %1.").arg(QLatin1String(procedure)), ToErrorInfo(e));
}

} // namespace

void CuentaAtributos(db::Recordset& rows, const QString& field, double& count, double& accepted,
                     double& rejected)
{
    count = accepted = rejected = 0;
    try {
        if (rows.Eof() && rows.Bof()) return;
        for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
            const QVariant v = rows.value(field);
            if (v.isNull()) continue;
            ++count;
            const QString text = TextOf(v);
            if (text.startsWith(QLatin1Char('A'))) ++accepted;
            else if (text.startsWith(QLatin1Char('R'))) ++rejected;
        }
    } catch (const LayerError& e) {
        ReportDbError("CuentaAtributos", e);
    }
}

void TendenciaLineal(db::Recordset& rows, const QString& field, qint32 from, qint32 to, int n,
                     double& slope, double& intercept, double& r)
{
    std::vector<FilaValor> values;
    try {
        if (!(rows.Eof() && rows.Bof())) {
            bool started = false;
            for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
                const auto nRow = NumberOf(rows.value(QStringLiteral("N")));
                const qint32 N = nRow ? EnteroLargo(*nRow) : 0;
                if (!started && N != from) continue;
                started = true;
                values.push_back({N, NumberOf(rows.value(field))});
                if (N == to) break;
            }
        }
    } catch (const LayerError& e) {
        ReportDbError("TendenciaLineal", e);
    }
    TendenciaLineal(values, from, to, n, slope, intercept, r);
}

void IndicesCapacidad(db::Recordset& rows, const QString& field, const QString& sides, double upper,
                      double nominal, double lower, int n, IndicesCap& out)
{
    AcumuladorCapacidad acc(n);
    try {
        if (!(rows.Eof() && rows.Bof())) {
            const db::Field f = rows.field(field);
            for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
                if (const auto v = NumberOf(f.Value())) acc.add(*v);
        }
    } catch (const LayerError& e) {
        ReportDbError("IndicesCapacidad", e);
    }
    acc.finish(sides, upper, nominal, lower, out);
}

QString ValorConsulta(const db::Conexion& connection, const QString& query, const QString& field)
{
    try {
        db::Recordset rs;
        rs.Open(query, connection, db::CursorType::Keyset, db::LockType::Optimistic);
        if (rs.Eof()) return field + QLatin1Char('?');
        return TextOf(rs.value(field));
    } catch (const LayerError& e) {
        ReportDbError("ValorConsulta", e);
    }
    return field + QLatin1Char('?');
}

QString ValorConsulta(const QString& query, const QString& field)
{
    return ValorConsulta(Globales().ConConfig, query, field);
}

} // namespace vt

/*
 * Computes the figures behind a histogram. AcumuladorHistograma takes the values in one pass and
 * keeps moments, subgroup ranges, counts outside the limits and, when asked, class counts.
 * CalculaCapacidad turns those sums into sigma, indices, expected and observed fractions and a
 * normality test. ClasesYEscala lays out the classes, CuentaClases fills them and FilasFrecuencia
 * writes the table. countClasses has to come before the first value if its counts are to cover the
 * whole sample.
 */
#include "charts/Histograma.h"

#include "core/ConstantesCartas.h"
#include "core/Estadistica.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

// s from sums taken about a value of the sample, so that values far from 0
// with a small spread keep the digits of that spread.
double DesviacionDesplazada(double n, double s1, double s2)
{
    // The shift cancels out in this formula. Rounding can leave a tiny negative result for equal
    // values, which gives 0 and not the root of a negative number.
    const double q = DivSegura(s2 - DivSegura(s1 * s1, n), n - 1);
    return q > 0 ? std::sqrt(q) : 0;
}

// A block of the vector class pass.
constexpr size_t kBloqueClases = 256;

// The cost model GCC uses at -O2 leaves this loop scalar; AVX2, where the
// processor has it, classes four values at a time.
#if defined(__clang__)
#define VT_CLASES_VECTORIALES
#else
#define VT_CLASES_VECTORIALES                                                                      \
    __attribute__((optimize("vect-cost-model=dynamic"), target_clones("avx2", "default")))
#endif

// One full block; true when a value lies near halfway.
VT_CLASES_VECTORIALES bool BloqueClases(double centre, double inversa, double g, const double* x, unsigned* out)
{
    constexpr double kRedondeo = ClaseRapida::kRedondeo;
    int cerca = 0;
    for (size_t i = 0; i < kBloqueClases; ++i) {
        // The clamp to -g..g and the added g bring the class number into 0..2g, so the later
        // conversion to int stays in range even for far outliers.
        const double u = std::min(std::max((x[i] - centre) * inversa, -g), g) + g;
        // Adding the constant and taking it away again rounds to a whole number with plain
        // additions, which a vector loop can do.
        const double r = (u + kRedondeo) - kRedondeo;
        // With centre 50, width 2 and g = 5, the value 53 gives u = 6.5, exactly halfway, and
        // flags the block. Collecting the flag with |= keeps the loop free of branches.
        cerca |= std::fabs(std::fabs(u - r) - 0.5) < 1E-6;
        out[i] = static_cast<unsigned>(static_cast<int>(r));
    }
    return cerca != 0;
}

} // namespace

void IndicesClase(const ClaseRapida& clase, const double* values, size_t count, unsigned* out)
{
    // Near halfway, multiplying by the inverse width may round to another class than dividing
    // would. A flagged block is therefore classed again one value at a time through ClaseRapida's
    // own call, as are the values left over after the last full block.
    size_t i = 0;
    for (; i + kBloqueClases <= count; i += kBloqueClases)
        if (BloqueClases(clase.centre, clase.inversa, clase.g, values + i, out + i))
            for (size_t j = i; j < i + kBloqueClases; ++j) out[j] = unsigned(clase(values[j]));
    for (; i < count; ++i) out[i] = unsigned(clase(values[i]));
}

// Needs 4 x m entries in `tally`, as four partial tallies one after the other, which the caller
// adds up. Counts are added to what is already there, so the caller clears it first.
void SumaClases(const ClaseRapida& clase, const double* values, size_t count, size_t m, qint64* tally)
{
    if (m == 0) return;
    unsigned indices[kBloqueClases];
    // A class beyond the last (a value that is not a number) counts in it.
    const unsigned ultima = unsigned(m - 1);
    for (size_t i = 0; i < count; i += kBloqueClases) {
        const size_t n = std::min(kBloqueClases, count - i);
        IndicesClase(clase, values + i, n, indices);
        size_t j = 0;
        // With m = 10, four values in a row of class 6 go to entries 6, 16, 26 and 36. The up to
        // three values left over go to the first tally.
        for (; j + 4 <= n; j += 4) {
            ++tally[std::min(indices[j], ultima)];
            ++tally[m + std::min(indices[j + 1], ultima)];
            ++tally[2 * m + std::min(indices[j + 2], ultima)];
            ++tally[3 * m + std::min(indices[j + 3], ultima)];
        }
        for (; j < n; ++j) ++tally[std::min(indices[j], ultima)];
    }
}

AcumuladorHistograma::AcumuladorHistograma(int n, double lower, double upper)
    : n_(std::max(n, 1)), lower_(lower), upper_(upper)
{
}

void AcumuladorHistograma::add(double x)
{
    groupMin_ = std::min(groupMin_, x);
    groupMax_ = std::max(groupMax_, x);
    ++count_;
    // Only a full subgroup adds a range; values of an unfinished last one count in the moments but
    // not in the mean range.
    if (++inGroup_ == n_) {
        inGroup_ = 0;
        ++subgroups_;
        if (n_ == 1) {
            // Individuals use the moving range between neighbours, and the first value has none:
            // 5, 8, 6 add 3 and 2.
            if (subgroups_ > 1) ranges_ += std::fabs(previous_ - x);
            previous_ = x;
        } else {
            ranges_ += groupMax_ - groupMin_;
            // Start values that the next value replaces, so no subgroup sees the extremes of the
            // one before.
            groupMin_ = 1E38;
            groupMax_ = -1E38;
        }
    }
    moments_.add(x);
    if (count_ <= kValoresHisto) held_.push_back(x);
    if (x > upper_) ++above_;
    if (x < lower_) ++below_;
    if (counting_)
        counts_[ClaseRapida(classes_)(x)] += 1;
    // Mean and deviation are frozen when the held values are complete, because the normality test
    // later runs on those values alone.
    if (count_ == kValoresHisto) {
        mean8003_ = moments_.shift + moments_.s1 / double(kValoresHisto);
        sd8003_ = DesviacionDesplazada(double(kValoresHisto), moments_.s1, moments_.s2);
    }
}

void AcumuladorHistograma::add(const double* values, size_t count)
{
    size_t i = 0;
    // The held values and the moment's shift come from the one-value path.
    for (; i < count && (count_ < kValoresHisto || moments_.n == 0); ++i)
        add(values[i]);
    if (i == count)
        return;
    // The rest in locals, so the sums stay in registers.
    double gmin = groupMin_, gmax = groupMax_, previous = previous_, ranges = ranges_;
    const double shift = moments_.shift;
    double s1 = moments_.s1, s2 = moments_.s2, s3 = moments_.s3, s4 = moments_.s4;
    qint64 subgroups = subgroups_, above = above_, below = below_;
    int inGroup = inGroup_;
    const int n = n_;
    const double lower = lower_, upper = upper_;
    const size_t desde = i;
    // The class counts in the same loop when asked: four partial tallies,
    // so values of one class in a row do not wait on each other's increment.
    const size_t m = counting_ ? counts_.size() : 0;
    std::vector<qint64> tally(4 * m, 0);
    const ClaseRapida clase(classes_);
    // Repeats the steps of the one-value add, so a change to one must be made in the other.
    // Holding values and freezing the mean are left out: by now kValoresHisto values have been
    // taken.
    for (; i < count; ++i) {
        const double x = values[i];
        if (m)
            ++tally[(i & 3) * m + clase(x)];
        gmin = std::min(gmin, x);
        gmax = std::max(gmax, x);
        if (++inGroup == n) {
            inGroup = 0;
            ++subgroups;
            if (n == 1) {
                if (subgroups > 1) ranges += std::fabs(previous - x);
                previous = x;
            } else {
                ranges += gmax - gmin;
                gmin = 1E38;
                gmax = -1E38;
            }
        }
        const double d = x - shift, d2 = d * d;
        s1 += d;
        s2 += d2;
        s3 += d2 * d;
        s4 += d2 * d2;
        // Each comparison adds 0 or 1 without a branch.
        above += x > upper;
        below += x < lower;
    }
    // Only the values from `desde` on are added here; those before it were counted by the
    // one-value path.
    count_ += qint64(count - desde);
    moments_.n += double(count - desde);
    groupMin_ = gmin, groupMax_ = gmax, previous_ = previous, ranges_ = ranges;
    moments_.s1 = s1, moments_.s2 = s2, moments_.s3 = s3, moments_.s4 = s4;
    subgroups_ = subgroups, above_ = above, below_ = below;
    inGroup_ = inGroup;
    for (size_t j = 0; j < m; ++j)
        counts_[j] += double(tally[j] + tally[m + j] + tally[2 * m + j] + tally[3 * m + j]);
}

// Starts the counts again at zero for these classes. Values added earlier are not counted, and a
// layout without classes turns counting off.
void AcumuladorHistograma::countClasses(const ClasesHisto& classes)
{
    counting_ = classes.classes() > 0;
    classes_ = classes;
    counts_.assign(size_t(std::max(classes.classes(), 0)), 0.0);
}

const std::vector<double>* AcumuladorHistograma::classCounts(const ClasesHisto& classes) const
{
    // The counts serve only the very classes they were made for; null tells the caller to count by
    // itself. The pointer is to the accumulator's own vector, so it must not outlive it.
    return counting_ && classes == classes_ ? &counts_ : nullptr;
}

double AcumuladorHistograma::mean() const
{
    return count_ == 0 ? 0 : moments_.shift + moments_.s1 / double(count_);
}

double AcumuladorHistograma::sdOverall() const
{
    return DesviacionDesplazada(double(count_), moments_.s1, moments_.s2);
}

double AcumuladorHistograma::meanRange() const
{
    // Individuals have one moving range fewer than values.
    return n_ == 1 ? DivSegura(ranges_, double(subgroups_ - 1)) : DivSegura(ranges_, double(subgroups_));
}

bool CapacidadConocida(const QString& kind)
{
    static const QStringList known = {QStringLiteral("CP"), QStringLiteral("1/CP"), QStringLiteral("PP"),
                                      QStringLiteral("1/PP"), QStringLiteral("CM"), QStringLiteral("CPM")};
    return known.contains(kind);
}

bool CapacidadInversa(const QString& kind)
{
    return kind == QLatin1String("1/CP") || kind == QLatin1String("1/PP");
}

CapacidadHisto CalculaCapacidad(const AcumuladorHistograma& data, const QString& kind, double k,
                           double upper, double nominal, double lower, bool pearson,
                           std::vector<double>* sortedHeld)
{
    CapacidadHisto c;
    c.kind = kind;
    c.k = k;
    c.upper = upper;
    c.nominal = nominal;
    c.lower = lower;
    c.T = upper - lower;
    const double N = double(data.count());
    c.mean = data.mean();
    c.sdOverall = data.sdOverall();
    // Within-subgroup sigma is the mean range over d2. The cap keeps a huge subgroup size from
    // wrapping in the 16-bit argument.
    const double within = DivSegura(data.meanRange(), Stat_d2f(static_cast<qint16>(std::min(data.n(), 32767))));
    if (kind == QLatin1String("CP") || kind == QLatin1String("1/CP"))
        c.sigma = within;
    else if (kind == QLatin1String("PP") || kind == QLatin1String("1/PP") || kind == QLatin1String("CM"))
        c.sigma = c.sdOverall;
    else if (kind == QLatin1String("CPM"))
        c.sigma = std::sqrt(within * within + (c.mean - nominal) * (c.mean - nominal));
    else
        c.sigma = 0;

    const bool inverse = CapacidadInversa(kind);
    const double spread = 2 * k * c.sigma;
    // With almost no spread the z values are set to a fixed large figure and not divided by sigma.
    // An inverse index can still be computed, since sigma is in its numerator; a direct one is
    // marked as not shown.
    if (c.sigma < kSigmaMinima) {
        c.zU = c.zL = 99.999;
        if (inverse) {
            c.index1 = DivSegura(spread, c.T);
            c.index2 = 0;
        } else {
            c.shown1 = c.shown2 = false;
        }
    } else {
        c.zU = DivSegura(upper - c.mean, c.sigma);
        c.zL = DivSegura(c.mean - lower, c.sigma);
        // The nearer limit decides, and its sign is kept. Limits 4 and 10, mean 8, sigma 0.5 and k
        // = 3 give zL = 8 and zU = 4, so the direct indices are 6 / 3 = 2 and 4 / 3 = 1.333. A
        // mean outside the limits makes the second one negative.
        const double zMin = std::fabs(c.zL) < std::fabs(c.zU) ? c.zL : c.zU;
        const double direct1 = DivSegura(c.T, spread);
        const double direct2 = DivSegura(zMin, k);
        c.index1 = inverse ? DivSegura(spread, c.T) : direct1;
        c.index2 = inverse ? DivSegura(1, direct2) : direct2;
        if (!CapacidadConocida(kind)) c.shown1 = c.shown2 = false;
    }
    c.naturalLower = c.mean - k * c.sigma;
    c.naturalUpper = c.mean + k * c.sigma;
    c.naturalSpread = spread;
    AreasNormal(c.zL, c.zU, c.expectedInside, c.expectedBelow, c.expectedAbove);
    const double A = double(data.above()), B = double(data.below());
    // These are fractions of N, not percentages.
    c.observedInside = DivSegura(N - A - B, N);
    c.observedBelow = DivSegura(B, N);
    c.observedAbove = DivSegura(A, N);
    c.observedOutside = DivSegura(A + B, N);
    data.moments().asimetriaCurtosis(c.skew, c.kurt);

    c.pearson = pearson;
    if (pearson) {
        PercentilesPearson(c.skew, c.kurt, c.mean, c.sigma, c.Lp, c.Up, c.M);
        const double cpType = DivSegura(c.T, c.Up - c.Lp);
        c.CpL = DivSegura(c.M - lower, c.M - c.Lp);
        c.CpU = DivSegura(upper - c.M, c.Up - c.M);
        const double cpkType = std::min(c.CpL, c.CpU);
        c.pearson1 = inverse ? DivSegura(1, cpType) : cpType;
        c.pearson2 = inverse ? DivSegura(1, cpkType) : cpkType;
        // A one-sided index is a distance in units of three sigma, so times 3 it is a z value
        // again, as AreasNormal gets above.
        AreasNormal(3 * c.CpL, 3 * c.CpU, c.pearsonInside, c.pearsonBelow, c.pearsonAbove);
    }

    // The held vector is used from index 1, hence one value fewer than its size. The sort works on
    // a copy, as `data` is const.
    const qint64 heldCount = static_cast<qint64>(data.held().size()) - 1;
    std::vector<double> sorted = data.held();
    if (heldCount > 0) OrdenaRapido(sorted, 1, heldCount);
    // From kValoresHisto on, the mean and deviation must be those of the held values, not of the
    // whole sample.
    if (data.count() >= kValoresHisto)
        PruebaAndersonDarling(int(heldCount), sorted, data.mean8003(), data.sd8003(), c.andersonDarling);
    else
        PruebaAndersonDarling(int(heldCount), sorted, c.mean, c.sdOverall, c.andersonDarling);
    // The sorted copy is handed over only after the test has used it.
    if (sortedHeld) *sortedHeld = std::move(sorted);
    return c;
}

QString TextoIndice(double value, bool shown)
{
    return shown ? vb::Format(value, QStringLiteral("#0.000")) : QStringLiteral("-");
}

int ClasesHisto::classOf(double x) const
{
    double t = DivSegura(x - centre, width);
    // Clamping comes before rounding, so values beyond the ends fall in the first or last class.
    // With centre 50, width 2 and g = 5, x = 90 gives 20, clamped to 5, so class 10; x = 53 gives
    // 6.5, which rounds to the even 6.
    t = std::clamp(t, double(-g), double(g));
    return static_cast<int>(std::nearbyint(t + g));
}

ClasesHisto ClasesYEscala(int inte, bool automatic, double lo, double hi, int decimals,
                          double& scaleMin, double& scaleMax)
{
    ClasesHisto c;
    ClasesHistograma(inte, c.p, c.q);
    c.g = c.p + c.q;
    double a = 0, b = 0;
    // Automatic scaling writes scaleMin and scaleMax from the rounded extremes; otherwise they are
    // read as the wanted ends of the axis.
    if (automatic) {
        b = vb::Round(lo, decimals);
        a = vb::Round(hi, decimals);
        scaleMin = b;
        scaleMax = a;
    } else {
        // The margin h is chosen so that the axis ends land on the given scale. With p = 4, q = 1
        // and a scale of 0 to 100, h = 10, a = 90 and b = 10; the width is 80 / 4 / 2 = 10, and
        // the axis runs from 0 to 100 again.
        const double h = c.q * (scaleMax - scaleMin) / (2.0 * c.g);
        a = scaleMax - h;
        b = scaleMin + h;
    }
    c.width = DivSegura(a - b, double(c.p)) / 2;
    c.centre = (a + b) / 2;
    c.axisMin = b - c.q * c.width;
    c.axisMax = a + c.q * c.width;
    return c;
}

void ExtremosAutomaticos(const CapacidadHisto& c, double& lo, double& hi)
{
    // The range covers at least both limits and widens when the distribution reaches past them.
    if (c.pearson) {
        lo = std::min(c.lower, c.Lp);
        hi = std::max(c.upper, c.Up);
    } else {
        lo = std::min(c.lower, c.mean - 3 * c.sigma);
        hi = std::max(c.upper, c.mean + 3 * c.sigma);
    }
}

std::vector<double> CuentaClases(const ClasesHisto& classes, const std::vector<double>& values)
{
    const size_t m = static_cast<size_t>(classes.classes());
    std::vector<qint64> tally(4 * m, 0);
    SumaClases(ClaseRapida(classes), values.data(), values.size(), m, tally.data());
    std::vector<double> counts(m, 0.0);
    for (size_t j = 0; j < m; ++j)
        counts[j] = double(tally[j] + tally[m + j] + tally[2 * m + j] + tally[3 * m + j]);
    return counts;
}

std::vector<double> CuentaClases(const ClasesHisto& classes, const std::vector<double>& values,
                                 const AcumuladorHistograma& pass)
{
    // Saves a second walk over the values when the pass already counted these same classes.
    if (const std::vector<double>* counted = pass.classCounts(classes))
        return *counted;
    return CuentaClases(classes, values);
}

ClasesHisto ClasesPrevistas(int inte, bool automatic, double lower, double upper, int decimals,
                            double scaleMin, double scaleMax)
{
    // The scale arguments are copies, so the caller's scale stays as it was. With automatic
    // scaling the result equals the final classes when ExtremosAutomaticos returns the limits
    // unwidened.
    return ClasesYEscala(inte, automatic, lower, upper, decimals, scaleMin, scaleMax);
}

std::vector<QStringList> FilasFrecuencia(const std::vector<double>& counts, double first,
                                         double last, const QString& format)
{
    std::vector<QStringList> rows;
    if (counts.empty()) return rows;
    const qint64 L = static_cast<qint64>(counts.size()) - 1;
    double total = 0;
    for (double f : counts) total += f;
    double cumulative = 0;
    for (qint64 i = 0; i <= L; ++i) {
        const double f = counts[static_cast<size_t>(i)];
        cumulative += f;
        // Centres are spaced evenly from the first to the last: 10 to 20 in 5 classes gives 12.5
        // for the second. A single class takes `first`, which avoids dividing by L = 0.
        const double centre = L == 0 ? first : first + (last - first) * double(i) / double(L);
        rows.push_back({vb::Format(double(i + 1), QString()), vb::Format(centre, format), vb::Format(f, QString()),
                        vb::Format(DivSegura(f, total) * 100, QStringLiteral("0.0")),
                        vb::Format(cumulative, QString()),
                        vb::Format(DivSegura(cumulative, total) * 100, QStringLiteral("0.0"))});
    }
    return rows;
}

} // namespace vt

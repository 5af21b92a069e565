#pragma once

#include "core/stats/TablasEstadisticas.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

// The computing side of the histogram and capability study, shared by every
// histogram window: one pass over a column's values, the capability kinds,
// the classes and their scale, the class counts and the frequency table.
namespace vt {

// The values held for the Anderson-Darling test; the rest are only summed.
inline constexpr qint64 kValoresHisto = 8003;

// The classes of a histogram: m = 2g + 1 classes numbered 0 to 2g, class j
// centred at centre + (j - g) width.
struct ClasesHisto {
    int p = 0, q = 0, g = 0;
    double centre = 0, width = 0, axisMin = 0, axisMax = 0;
    int classes() const { return 2 * g + 1; }
    double centreOf(int j) const { return centre + (j - g) * width; }
    // The class a value counts in; values beyond the ends go to 0 or 2g and
    // a value halfway between two centres to the even one.
    int classOf(double x) const;
    bool operator==(const ClasesHisto& o) const
    {
        return p == o.p && q == o.q && g == o.g && centre == o.centre && width == o.width
               && axisMin == o.axisMin && axisMax == o.axisMax;
    }
};

// The class of a value as classOf gives it, in a few operations: a product
// by the reciprocal instead of the quotient, and the rounding to nearest
// (half to even) of a value in 0 to 2g by adding and taking away 2^52, as
// nearbyint does in the default rounding mode. Where product and quotient
// could round to different classes (within a millionth of a class of
// halfway) the quotient decides. A value that is not a number counts in
// the last class.
struct ClaseRapida {
    double centre = 0, width = 0, g = 0, inversa = 0;
    static constexpr double kRedondeo = 4503599627370496.0;  // 2^52
    ClaseRapida() = default;
    explicit ClaseRapida(const ClasesHisto& c)
        : centre(c.centre), width(c.width), g(c.g), inversa(c.width == 0 ? 0 : 1 / c.width)
    {
    }
    // t within -g to g, g when t is not a number.
    double acota(double t) const
    {
        t = t < g ? t : g;
        return t < -g ? -g : t;
    }
    size_t exacta(double x) const
    {
        const double e = acota((x - centre) / width) + g;
        return static_cast<unsigned>((e + kRedondeo) - kRedondeo);
    }
    size_t operator()(double x) const
    {
        const double u = acota((x - centre) * inversa) + g;
        const double r = (u + kRedondeo) - kRedondeo;
        if (std::fabs(std::fabs(u - r) - 0.5) < 1E-6 && width != 0)
            return exacta(x);
        return static_cast<unsigned>(r);
    }
};

// Counts values in the classes of a histogram, handed over in any pieces.
// Blocks of values are classed a vector at a time, two values together as
// one cell of an m x m table (the first's class times m plus the
// second's), so that one increment counts two values; a block with a value
// near halfway between two centres is classed one value at a time.
class ContadorClases {
public:
    ContadorClases() = default;
    explicit ContadorClases(const ClasesHisto& classes);
    void add(const double* values, size_t count);
    size_t classes() const { return m_; }
    std::vector<double> counts() const;

private:
    void vacia();
    ClaseRapida clase_;
    size_t m_ = 0;
    std::vector<quint32> pares_;     // four tables of m x m cells, or none for many classes
    std::vector<qint64> contados_;   // m classes counted value by value
    quint64 sinVaciar_ = 0;          // values in pares_
};

// Running sums of one pass kept in kCarriles lanes: value number c (from 0)
// adds to lane c mod kCarriles, whether it comes alone or in a block that
// is summed a vector at a time, so that the sums do not hang on how the
// values are handed over. The lanes are added up in one fixed order when
// read. Sums are taken about the first value, so that values far from 0
// with a small spread keep the digits of that spread.
class SumasCarriles {
public:
    static constexpr int kCarriles = 4;
    // Powers 1 to `orden` (2 or 4) of each value's distance to the first;
    // with `moviles`, the moving ranges |x(c - 1) - x(c)|; the counts of
    // values above each of `mayores` and below each of `menores` (up to
    // three each).
    SumasCarriles(int orden, bool moviles, std::vector<double> mayores, std::vector<double> menores);
    void add(const double* values, size_t count);
    qint64 count() const { return count_; }
    double shift() const { return shift_; }
    double suma(int potencia) const;   // the lanes of one power, added up
    double rangos() const;             // the moving ranges, added up
    qint64 mayores(int k) const { return mayores_[k]; }
    qint64 menores(int k) const { return menores_[k]; }

private:
    void paso(double x);
    int orden_;
    bool moviles_;
    std::vector<double> umbralMayor_, umbralMenor_;
    qint64 count_ = 0;
    double shift_ = 0, previo_ = 0;
    double s_[4][kCarriles] = {};
    double rangos_[kCarriles] = {};
    qint64 mayores_[3] = {}, menores_[3] = {};
};

// One pass over the non-null values of a column, in row order.
class AcumuladorHistograma {
public:
    AcumuladorHistograma(int n, double lower, double upper);
    void add(double x);
    // The same for each of `count` values in order, a vector at a time.
    void add(const double* values, size_t count);
    // Counts the values added from now on in these classes too: when the
    // study's classes turn out to be these, the pass has counted them.
    void countClasses(const ClasesHisto& classes);
    // The counts in `classes` when those are the classes counted, else null.
    const std::vector<double>* classCounts(const ClasesHisto& classes) const;

    int n() const { return n_; }
    qint64 count() const { return count_; }        // N
    qint64 subgroups() const { return subgroups_; } // i, complete subgroups
    qint64 above() const { return sumas_.mayores(0); } // A, values > upper limit
    qint64 below() const { return sumas_.menores(0); } // B, values < lower limit
    double mean() const;                            // x̄ over every value
    double sdOverall() const;                       // s over every value
    double meanRange() const;                       // R̄ (moving range when n = 1)
    SumasMomentos moments() const;
    // The first kValoresHisto values, 1-based (element 0 unused).
    const std::vector<double>& held() const { return held_; }
    double mean8003() const { return mean8003_; }
    double sd8003() const { return sd8003_; }

private:
    int n_;
    qint64 count_ = 0, subgroups_ = 0;
    int inGroup_ = 0;  // values of the current subgroup (count_ mod n)
    double groupMin_ = 1E38, groupMax_ = -1E38;
    // The ranges of subgroups 0, 4, 8, ... in lane 0, 1, 5, 9, ... in lane
    // 1, and so on, so that four subgroups can be taken side by side.
    double ranges_[4] = {};
    double mean8003_ = 0, sd8003_ = 0;
    // Moments, counts beyond the limits and, for n = 1, the moving ranges.
    SumasCarriles sumas_;
    void pasada(const double* values, size_t count);
    void rangosSubgrupos(const double* values, size_t count);
    void add1Rango(double x);
    std::vector<double> held_{0.0};
    bool counting_ = false;
    ClasesHisto classes_;
    ContadorClases contador_;
    // contador_'s counts, taken when asked for after values were added.
    mutable std::vector<double> counts_;
    mutable bool contados_ = false;
};

// The capability kinds: "CP", "1/CP", "PP", "1/PP", "CM", "CPM"; any other
// text is unknown (sigma 0, indices not shown).
bool CapacidadConocida(const QString& kind);
bool CapacidadInversa(const QString& kind);

// Sigma below this counts as no spread.
inline constexpr double kSigmaMinima = 1E-7;

struct CapacidadHisto {
    QString kind;
    double k = 3, T = 0, lower = 0, nominal = 0, upper = 0;
    double mean = 0, sigma = 0, sdOverall = 0;
    double zU = 0, zL = 0;
    // The indices as shown: reciprocals for the inverse kinds.
    double index1 = 0, index2 = 0;
    bool shown1 = true, shown2 = true;   // false: "-"
    double naturalLower = 0, naturalUpper = 0, naturalSpread = 0;
    double expectedInside = 0, expectedBelow = 0, expectedAbove = 0;
    double observedInside = 0, observedBelow = 0, observedAbove = 0, observedOutside = 0;
    double skew = 0, kurt = 0, andersonDarling = 0;
    // Pearson fit: percentile points and the indices by the percentile method.
    bool pearson = false;
    double Lp = 0, M = 0, Up = 0, CpL = 0, CpU = 0;
    double pearson1 = 0, pearson2 = 0;   // as shown (reciprocals for inverse kinds)
    double pearsonInside = 0, pearsonBelow = 0, pearsonAbove = 0;
};

// Every statistic of a two-sided study from the pass over its values; k the
// sigma multiplier. Anderson-Darling is taken with the sample's own mean and
// overall s (of the held values once kValoresHisto are reached), since its
// size adjustment holds only for those. Needs at least one complete subgroup.
// `sortedHeld`, when given, receives the held values sorted (1-based) for
// the studies that read them further.
CapacidadHisto CalculaCapacidad(const AcumuladorHistograma& data, const QString& kind, double k,
                           double upper, double nominal, double lower, bool pearson,
                           std::vector<double>* sortedHeld = nullptr);

// An index as the panels write it: "#0.000", or "-" when not shown.
QString TextoIndice(double value, bool shown);

// The classes for `inte` intervals. Automatic scale: the inner ends lo and
// hi are rounded to `decimals` (half to even) and written into scaleMin and
// scaleMax; manual scale: the axis spans exactly scaleMin to scaleMax.
ClasesHisto ClasesYEscala(int inte, bool automatic, double lo, double hi, int decimals,
                          double& scaleMin, double& scaleMax);

// The inner ends of the automatic scale: the limits widened to x̄ ± 3σ (a
// normal fit) or to the Pearson points.
void ExtremosAutomaticos(const CapacidadHisto& c, double& lo, double& hi);

// Class counts of the values.
std::vector<double> CuentaClases(const ClasesHisto& classes, const std::vector<double>& values);
// The same, taken from the pass when it counted these classes.
std::vector<double> CuentaClases(const ClasesHisto& classes, const std::vector<double>& values,
                                 const AcumuladorHistograma& pass);
// The classes a study of `inte` intervals will have if its automatic scale
// ends at the specification limits (a capable process: x̄ ± 3σ, or the
// Pearson points, fall inside them), or its manual scale's: what the pass
// counts in before the statistics are known.
ClasesHisto ClasesPrevistas(int inte, bool automatic, double lower, double upper, int decimals,
                            double scaleMin, double scaleMax);

// The rows of the frequency table: class number, centre in `format`, count,
// percent, cumulative count, cumulative percent; one row per count, classes
// centred from `first` to `last`.
std::vector<QStringList> FilasFrecuencia(const std::vector<double>& counts, double first,
                                         double last, const QString& format);

} // namespace vt

#pragma once

#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"

#include <QString>

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// The numeric core shared by charts and reports: safe division and the
// small numeric helpers, the standard deviation from sums about a shift
// and the five numbers of a sample, capability statistics, the linear trend against
// the subgroup number, attribute counts, a second-degree regression and an
// in-place sort. Row sets are given as the values of one field in row
// order, a Null field as an empty optional.
namespace vt {

// a / b, but 0 when a or b is 0 (inline: the chart passes call it per row).
inline double DivSegura(double a, double b)
{
    return a == 0 || b == 0 ? 0 : a / b;
}
// The sample standard deviation (divisor n - 1) of n values from s1, the
// sum of their distances to a shift, and s2, the sum of the squared
// distances. The shift is one of the values (the first, as a rule): taken
// about 0 the square sums of plant readings far from 0 (a length of
// 1,000,000 um +- 1) cancel away the digits of their spread, and at 1e9
// all of them. 0 for fewer than two values or a variance that is not
// positive. Every standard deviation of the charts and studies goes
// through it.
inline double DesviacionDesplazada(double n, double s1, double s2)
{
    const double q = DivSegura(s2 - DivSegura(s1 * s1, n), n - 1);
    return q > 0 ? std::sqrt(q) : 0;
}

// Running sums of a sample about its first value, in one pass.
struct SumasDesplazadas {
    double n = 0, origen = 0, s1 = 0, s2 = 0;

    void agrega(double x)
    {
        if (n == 0)
            origen = x;
        const double d = x - origen;
        ++n;
        s1 += d;
        s2 += d * d;
    }
    double media() const { return n > 0 ? origen + s1 / n : 0; }
    double desviacion() const { return DesviacionDesplazada(n, s1, s2); }
};

// Minimum, lower quartile, median, upper quartile and maximum of the n
// values at `valores`, in any order (left as they are). Quartile k lies at
// position p = (n + 1) k / 4 of the sorted values for an odd n and
// n k / 4 + 1/2 for an even one (positions from 1): with t = Int(p), x(t)
// + (p - t)(x(t + 1) - x(t)). All 0 for no value. A large sample is not
// sorted: the ranks are found among the few values a sample of it
// brackets them with, in one pass on the machine's cores, and a copy of
// the values is made only when that sample misleads.
std::array<double, 5> CuartilesMuestra(const double* valores, std::size_t n);
// A stretch of the values: its first and how many.
using PorTramo = std::function<void(const double* desde, std::size_t cuantos)>;
// The same, and `tambien` is handed every value once, in stretches that
// together cover the n values, while the pass has them at hand: a second
// reading of every value (the study's class counts) then costs no pass of
// its own. A large sample's stretches come from the machine's cores,
// several at a time and in any order, so `tambien` keeps what it finds
// apart per call or behind a lock. Not called for no value.
std::array<double, 5> CuartilesMuestra(const double* valores, std::size_t n, const PorTramo& tambien);

// The whole part of x toward minus infinity, saturated to 32 bits.
qint32 EnteroLargo(double x);
// -1 when b <= a <= c, else 0.
double EstaEntre(double a, double b, double c);
// Swaps the two when a < b, so that afterwards a >= b.
void MayorPrimero(double& a, double& b);
// The text as a number by the locale-aware conversion; on overflow
// 1.797E308 (-1.797E308 when the text begins with "-"); otherwise the
// leading numeric characters (none gives 0).
double TextoANumero(const QString& text);

// Over every value: count = values that are not Null, accepted = those
// whose text begins with "A", rejected = those beginning with "R".
void CuentaAtributos(const std::vector<std::optional<QString>>& values, double& count,
                     double& accepted, double& rejected);

// One row of a selection: its row number N and the field's value.
struct FilaValor {
    qint32 N = 0;
    std::optional<double> valor;
};

// Least-squares line of the values of rows N = from to N = to against
// their subgroup number (subgroups of n values).
void TendenciaLineal(const std::vector<FilaValor>& rows, qint32 from, qint32 to, int n,
                     double& slope, double& intercept, double& r);

// The outputs of IndicesCapacidad. The six indices keep their previous
// values when the sides letter is not "B", "S" or "I".
struct IndicesCap {
    double count = 0, min = 0, max = 0, mean = 0;
    double sdN = 0, sdN1 = 0, sdR = 0, sdT = 0, meanRange = 0;
    double Pp = 0, Ppk = 0, Cp = 0, Cpk = 0, Cpm = 0, Cpmk = 0;
    double inside = 0, below = 0, above = 0;
};

// Capability statistics of the values in one pass: sides "B" (both
// limits), "S" (upper only) or "I" (lower only); n the subgroup size.
void IndicesCapacidad(const std::vector<std::optional<double>>& values, const QString& sides,
                      double upper, double nominal, double lower, int n, IndicesCap& out);

// The potential and centred index of one sigma by sides: for "B" the
// spread (upper - lower) / 6 sigma and the nearer side's z / 3, for "S"
// and "I" 0 and that side's z / 3, the other side's z 0; any other letter
// leaves both indices as they are and both z 0. zU = (upper - mean) /
// sigma, zL = (mean - lower) / sigma, each 0 when a term is 0.
void IndicesDeSigma(const QString& sides, double upper, double lower, double mean, double sigma,
                    double& potential, double& centred, double& zU, double& zL);

// The same, accumulating values one at a time, for callers that walk a
// row set of their own.
class AcumuladorCapacidad {
public:
    explicit AcumuladorCapacidad(int n);
    void add(double v);
    // add(values[i]) for each i < n where present[i] is true, in order.
    void add(const double* values, const bool* present, std::size_t n);
    void finish(const QString& sides, double upper, double nominal, double lower,
                IndicesCap& out) const;

private:
    int n_;
    int inGroup_ = 0;
    double count_ = 0, min_ = 1E39, max_ = -1E39, sum_ = 0, sum2_ = 0, shift_ = 0;
    double rangeSum_ = 0, ranges_ = 0, previous_ = 0;
    double groupMin_ = 1E39, groupMax_ = -1E39;
};

// y = a0 + a1 x + a2 x^2 by least squares over x[1..n], y[1..n] (n from
// the upper bound of x; element 0 is not used). The fit is formed about the
// centre of x, so x far from 0 loses no digits. A singular system (x with
// fewer than three distinct values) gives 3E-33 for all three coefficients.
void PolyRegres2(const std::vector<double>& x, const std::vector<double>& y, double& a0,
                 double& a1, double& a2);
// The same over x[0..n-1], y[0..n-1].
void PolyRegres2(const double* x, const double* y, std::size_t n, double& a0, double& a1, double& a2);

// The parabola's normal equations in u = (x - centre) / spread, for callers
// that take the sums in a pass of their own: n pairs, s1..s4 the sums of
// u^1..u^4, t0..t2 those of y, u y and u^2 y.
struct SumasParabola {
    double n = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, t0 = 0, t1 = 0, t2 = 0;
};
// y = b0 + b1 u + b2 u^2 from the sums; false when the system is singular
// (fewer than three pairs, or u with fewer than three distinct values).
bool ResuelveParabola(const SumasParabola& s, double b[3]);
// The same parabola's coefficients in x.
void ParabolaEnX(const double b[3], double centre, double spread, double& a0, double& a1, double& a2);

// Sorts values[low..high] ascending, in place.
void OrdenaRapido(std::vector<double>& values, qint64 low, qint64 high);
// The deepest pending-range stack the last OrdenaRapido used.
int ProfundidadOrdenaRapido();

// The same routines over a recordset of the selection: every row (or the
// rows N = from to N = to), the named field's values; a text value is read
// through TextoANumero. A database error is reported under the routine's
// name and ends the walk.
void CuentaAtributos(db::Recordset& rows, const QString& field, double& count, double& accepted,
                     double& rejected);
void TendenciaLineal(db::Recordset& rows, const QString& field, qint32 from, qint32 to, int n,
                     double& slope, double& intercept, double& r);
void IndicesCapacidad(db::Recordset& rows, const QString& field, const QString& sides, double upper,
                      double nominal, double lower, int n, IndicesCap& out);

// IndicesCapacidad of several fields in one walk of the rows, each with
// the same results as its own call: out[i] for campos[i].
struct CampoCapacidad {
    QString field, sides;
    double upper = 0, nominal = 0, lower = 0;
    int n = 1;
};
void IndicesCapacidad(db::Recordset& rows, const std::vector<CampoCapacidad>& campos, std::vector<IndicesCap>& out);

// Runs the query on the connection (keyset, optimistic) and gives the named
// field of the first row as text (Null as empty), or the field name and
// "?" when there is no row (or the query fails, after its message).
QString ValorConsulta(const db::Conexion& connection, const QString& query, const QString& field);

// The same on the catalog connection the program holds open (ConConfig).
QString ValorConsulta(const QString& query, const QString& field);

} // namespace vt

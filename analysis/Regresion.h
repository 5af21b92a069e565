#pragma once

// The regression of one characteristic Y on another X of the same rows,
// kept apart from its windows so that tests and benchmarks call it
// directly: the pairing of Y with X a number of rows earlier, the straight
// line or parabola fitted to the pairs, and the plot drawn from them on any
// target (the single window and each panel of the collective one).

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace vt {

// One column's cells in row order: the values in one array and, beside
// them, a mark for each row that has none (a Null), so that a million
// rows are read as two plain arrays. A row without a value holds 0.
class CeldasRegresion {
public:
    void push_back(std::optional<double> v)
    {
        valor_.push_back(v.value_or(0));
        falta_.push_back(v ? 0 : 1);
    }
    void reserve(size_t n)
    {
        valor_.reserve(n);
        falta_.reserve(n);
    }
    size_t size() const { return valor_.size(); }
    bool tiene(size_t i) const { return falta_[i] == 0; }
    std::optional<double> operator[](size_t i) const
    {
        return tiene(i) ? std::optional<double>(valor_[i]) : std::nullopt;
    }
    const double* valores() const { return valor_.data(); }
    const unsigned char* faltas() const { return falta_.data(); }

private:
    std::vector<double> valor_;
    std::vector<unsigned char> falta_;  // 1 where the row has no value
};

// A cell as the regression reads it: a Null has no value, a stored number
// is taken as it is, a text through the runtime's conversion (a text that
// is no number is an error the drawing reports).
std::optional<double> CeldaRegresion(const QVariant& v);

// The complete pairs, in row order. When no row drops out, the pairs are
// the cells themselves, read in place: the cells must then outlive them.
class ParesRegresion {
public:
    ParesRegresion() = default;
    // Pairs of their own.
    ParesRegresion(std::vector<double> x, std::vector<double> y);
    // Pairs read in place from n values at x and at y.
    static ParesRegresion Vista(const double* x, const double* y, size_t n);

    size_t size() const { return n_; }
    const double* xs() const { return vista_ ? vx_ : x_.data(); }
    const double* ys() const { return vista_ ? vy_ : y_.data(); }
    double x(size_t i) const { return xs()[i]; }
    double y(size_t i) const { return ys()[i]; }

    // Sums and extremes taken while pairing, so that the fit needs no
    // walk of its own for the means; absent for pairs made otherwise.
    struct Resumen {
        double sx = 0, sy = 0, xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    };
    std::optional<Resumen> resumen;

private:
    friend ParesRegresion EmparejaRegresion(const CeldasRegresion&, const CeldasRegresion&, int);
    std::vector<double> x_, y_;
    const double* vx_ = nullptr;
    const double* vy_ = nullptr;
    size_t n_ = 0;
    bool vista_ = false;
};

// Y of row k + retraso meets X of row k; a row missing either value drops
// out after the shift, so the lag counts rows, not complete pairs.
ParesRegresion EmparejaRegresion(const CeldasRegresion& x, const CeldasRegresion& y, int retraso);

struct AjusteRegresion {
    int orden = 1;
    qint64 n = 0;  // pairs
    double xMin = 1E38, xMax = -1E39, yMin = 1E38, yMax = -1E39;
    double xMedia = 0, yMedia = 0;
    double pendiente = 0, ordenada = 0;  // the straight line y = ordenada + pendiente x
    double a0 = 0, a1 = 0, a2 = 0;       // the parabola y = a0 + a1 x + a2 x^2
    bool determinanteCero = false;       // the parabola has no single solution
    double r = 0;                        // signed for the line; R of the parabola
    double r2() const { return r * r; }
    // The fitted value at x.
    double en(double x) const { return orden == 2 ? a0 + x * (a1 + x * a2) : ordenada + pendiente * x; }
};

// Fits the pairs: order 2 the parabola, any other order the straight line.
// The sums are taken about the means, so that data far from zero keep
// their digits. A quotient with a zero operand is 0 (no variation gives
// slope 0 and r 0); a parabola through values that do not vary has R 0.
AjusteRegresion AjustaRegresion(const ParesRegresion& p, int orden);

// One panel of the collective regression: Y on the column `columna`.
struct AjusteColumna {
    int columna = 0;
    ParesRegresion pares;  // may read the columns in place
    AjusteRegresion ajuste;
};
// Y (`columnas[y]`) on each column of `xs`, in that order, every fit from
// the columns kept: one reading serves all panels.
std::vector<AjusteColumna> AjustaColumnas(const std::vector<CeldasRegresion>& columnas, int y,
                                          const std::vector<int>& xs, int retraso, int orden);

// " + " or " - " and the absolute value in the number format.
QString FixSign(double valor, const QString& formato);

// What one plot draws besides the fit and the pairs.
struct PlotRegresion {
    int x1 = 84, y1 = 96, x2 = 613, y2 = 348;  // the plot box
    int decimalesX = 0, decimalesY = 0;        // at least these on the axes
    int pasos = 10;                            // axis label steps (the grid has 10 divisions)
    double radio = 2.5;                        // of the circle round each point
};

// The frame and grid, the fitted line or curve (its y range widened to the
// fit's ends), the pairs as dots in circles and both axes' labels on
// Destino(). The fit's extremes are widened in place, as the drawing
// leaves them.
void DibujaPlotRegresion(AjusteRegresion& a, const ParesRegresion& p, const PlotRegresion& plot);

} // namespace vt

#pragma once

// Box-and-whisker plots without their window: the five numbers of a
// column's values, the capability indices under a box, and the boxes of
// the two layouts (a horizontal box in each cell of a grid, "WBCOL", and
// vertical boxes side by side on one value axis, "WBEST").

#include "charts/CartaColectiva.h"
#include "analysis/Histograma.h"

#include <QString>

#include <array>
#include <vector>

namespace vt {

// Minimum, lower quartile, median, upper quartile and maximum of every one
// of `valores` (in any order) when there are at least 4: the quartile
// positions interpolate, (n + 1) k / 4 for an odd count and n k / 4 + 1/2
// for an even one (CuartilesMuestra), however many values the period has.
struct CincoNumerosT {
    bool hay = false;   // false: fewer than 4 values
    std::array<double, 5> q{};
};
CincoNumerosT CincoNumeros(const std::vector<double>& valores);

// One box: the five numbers and the capability of its values (sigma by the
// kind, mean over every value; the box of every value too). `hay` false: no closed subgroup or fewer
// than 4 values ("<4").
struct CajaT {
    qint64 valores = 0;
    qint64 subgrupos = 0;
    CincoNumerosT cinco;
    CapacidadHisto cap;
    bool hay() const { return subgrupos > 0 && cinco.hay; }
};
CajaT CalculaCaja(const std::vector<double>& valores, int tamSG, const QString& ccpk, double sigm, double lsl,
                  double nominal, double usl);

// The two index rows under a stratum's box ("B": both; "S"/"I": "-" and
// the one-sided index; sigma below 1e-7: "-" and "-"; other sides: none).
std::array<QString, 2> IndicesEstrato(const CajaT& c, const QString& lados);

// The names of the two index rows by the capability kind ("Cp", "Cpk").
std::array<QString, 2> NombresIndices(const QString& ccpk);

// The value range of the strata plot before the strata widen it: by the
// limits the sides give, and by the manual scale when it is set. False
// when two-sided limits are inverted (USL not above LSL).
bool RangoEstratos(const QString& lados, double lsl, double usl, bool escalaManual, double escalaInf,
                   double escalaSup, double& bajo, double& alto);

// The page position of value v on the strata plot from `arriba` down to
// `abajo` (412), rounded; a zero range puts every value at the top.
int YEstrato(double v, double bajo, double alto, int arriba, int abajo);

// The slot of box j (1-based) of `cuenta` slots between x = 64 and 626.
void RanuraEstrato(int j, int cuenta, int& x1, int& x2);
// The slot a page abscissa falls in (1-based), 0 outside the plot.
int RanuraEnPunto(double x, int cuenta);

// Draws one vertical box between x1 and x2 on the plot from `arriba` to
// `abajo`, with its label and index rows under it (unit u).
void DibujaCajaEstrato(const CajaT& c, int x1, int arriba, int x2, int abajo, double bajo, double alto, double u,
                       const QString& lados, const QString& etiqueta);

// A horizontal box in a grid cell: the value map and the drawing.
struct CeldaCaja {
    double lsl = 0, nominal = 0, usl = 0;  // one-sided: the missing limit mirrored
    QString lados;
    bool dibujable = false;                // false: nothing is drawn
    CajaT caja;
    QString texto;                         // the index line
};
CeldaCaja CalculaCeldaCaja(const std::vector<double>& valores, const QString& lados, const QString& tipoAnalisis,
                           int tamSG, const QString& ccpk, double sigm, double lsl, double nominal, double usl);
// The cell's value map: the page abscissa of v, clamped to [x1, x2].
double XCeldaCaja(double v, double lsl, double usl, int inte, int x1, int x2);
void DibujaCeldaCaja(const CeldaCaja& c, const RectPanel& r, int filas, int inte, const QString& titulo,
                     int decimales, const QString& textoLSL, const QString& textoUSL, const QString& textoNominal);

} // namespace vt

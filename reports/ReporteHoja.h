#pragma once

// The data-sheet report: the selected rows of the open sheet for the
// characteristics of the data selection, under four head rows
// (descriptions, titles, units, codes), followed by the summary lines
// (count, sums, limits at the selection's end, extremes, mean), the
// capability lines (within subgroups, overall, Taguchi) and the formulas.

#include "core/formats/Caracteristicas.h"
#include "core/formats/Especificaciones.h"
#include "core/stats/Estadistica.h"
#include "platform/db/Recordset.h"

#include <QString>

#include <optional>

namespace vt {

class EscritorHTML;

// The window's check boxes.
struct OpcionesHoja {
    bool datos = true;      // chkDatos: the data rows
    bool bitacora = false;  // chkBitas: the log-book column
    bool resumen = true;    // chkResum: the summary lines
    bool sumas = false;     // chkSumas: the sums line
    bool formulas = false;  // chkFormu: the formulas after the table
    bool capCp = false, capPp = false, capCm = false, capCpm = false;
};

// The ticks at load for ParamGrafica.CCpk: "CP"/"1/CP" Cp, "PP"/"1/PP" Pp,
// "CM" Cm, "CPM" Cpm; another value ticks none.
void CapacidadInicial(const QString& cCpk, OpcionesHoja& o);

// One characteristic's sums over the report's rows.
struct AcumuladorHoja {
    explicit AcumuladorHoja(int tamano = 1) : size(tamano < 1 ? 1 : tamano) {}
    double n = 0;              // values that are not Null, any kind
    SumasDesplazadas sumas;    // about the first value: the overall sigma keeps its digits
    double sx = 0;             // the plain sum, for the sums line
    double max = -1e38, min = 1e38;
    int size = 1;              // values per subgroup
    qint64 k = 0;              // completed subgroups
    double sR = 0;             // sum of the subgroups' ranges; of moving ranges for size 1
    double submax = -1e38, submin = 1e38;
    double prev = 0;
    int enSubgrupo = 0;        // n modulo size, kept as it goes: a remainder per value costs

    // A value that is not Null of a characteristic of another kind.
    void Cuenta()
    {
        ++n;
        if (++enSubgrupo == size)
            enSubgrupo = 0;
    }
    // A value of kind V or A.
    void Agrega(double x);

    // Σx / n, 0 when either is 0.
    double Media() const { return DivSegura(sx, n); }
    // The within-subgroup sigma: the mean range (moving ranges over k - 1
    // for size 1) over d2 of the size.
    double SigmaR() const;
    // The overall sigma (divisor n - 1), 0 for fewer than two values.
    double SigmaP() const { return sumas.desviacion(); }
    // The Taguchi sigma about the nominal value.
    double SigmaM(double nominal) const;
};

// The indices of a sigma for the limit sides ("B", "S", "I"; another has
// none: empty). Cp: (USL - LSL) / 6 sigma for "B". Cpk: the smaller in
// size of Zu and Zl (Zu when equal) for "B", Zl for "I", Zu for "S", over 3.
// Each quotient is 0 when a term of it is 0.
std::optional<double> IndiceCp(const QString& lados, double usl, double lsl, double sigma);
std::optional<double> IndiceCpk(const QString& lados, double usl, double lsl, double media, double sigma);

// The rows of the report over the selection `rs` (N, FECHA, TURNO,
// OPERADOR, BITACORA, FLAGS and every characteristic of `car`, in order):
// "<table ...>", the head rows, the data rows, the summary and capability
// lines, for the characteristics `lista` (indices of `car`), with their
// limits at `fechaFin` and texts in language `idioma`.
void VaciaHoja(db::Recordset& rs, const ArregloCaracteristicas& car, const HistEspecificacionesT& hist,
               double fechaFin, const QList<int>& lista, const OpcionesHoja& op, int idioma, EscritorHTML& salida);

// The formulas after the table: a style line for the indent and one
// paragraph "code = formula" per listed characteristic with one.
void FormulasHoja(const ArregloCaracteristicas& car, const QList<int>& lista, EscritorHTML& salida);

} // namespace vt

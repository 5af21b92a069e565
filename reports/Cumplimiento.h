#pragma once

// The compliance report: for each machine, product, format and
// characteristic of a scope, the values the sampling plan asked for in a
// period (less the downtime the log books note) against those taken, the
// values out of specification and how many of them carry a note, and Cp
// and Cpk. A run empties the work database's table C and fills it in one
// transaction, so that a run that fails or is stopped leaves the rows of
// the run before; the table is then listed through one of three listing
// definitions, by the grouping chosen.
//
// Each value is judged by the limits in force at its row's date; Cp and
// Cpk by those in force at the last value's date.

#include "core/selection/Filtros.h"
#include "reports/InfGenera.h"
#include "reports/ReporteAmbito.h"
#include "reports/ReporteHoja.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace vt::cumplimiento {

// The window's choices for one run.
struct PeticionCumplimiento {
    QString ventana = QStringLiteral("RCumpli");  // names the window in the error boxes
    double desde = 0, hasta = 0;                  // the period, date-times
    QStringList formatos, maquinas, productos;    // the scope
    std::array<bool, 4> niveles{false, true, true, true};  // 1 minor, 2 major, 3 critical
    int minimo = 2;                               // values a characteristic needs to be judged
    double cpkMinimo = -9999, cpkMaximo = 9999;   // the Cpk window of the rows written
    QString cCpk = QStringLiteral("CP");          // ParamGrafica.CCpk: which sigma
    std::function<void(const QString&)> progreso; // lblDoing (empty clears it)
};

// One row of table C.
struct FilaC {
    QString maquina, proceso, formato, caracteristica;
    double nPlan = 0, nReal = 0, nFuera = 0, nBitacora = 0;
    std::optional<double> cp;   // none for a one-sided specification
    double cpk = 0;
};

// The hours of downtime a row's log book gives the value of `columna`: the
// number after "@" + the column + " TM=" (the column's own note), else the
// number after a "TM=" that no "@" comes before (the row's general text,
// for every characteristic). 0 without either.
double HorasParo(const QString& bitacora, const QString& columna);

// The characteristics a run counts: kinds V, A and D whose criticality
// level (1 to 3) is ticked; a level outside 1 to 3 has no box and counts.
QList<int> CaracteristicasContadas(const ArregloCaracteristicas& car, const std::array<bool, 4>& niveles);

// What one characteristic gathers over one sheet's rows.
struct CuentaCaracteristica {
    explicit CuentaCaracteristica(int tamano = 1) : acc(tamano) {}
    AcumuladorHoja acc;       // values taken, sums and subgroups
    double paroDias = 0;      // downtime of its values' rows
    double fuera = 0;         // values out of specification
    double bitacora = 0;      // of them, with a note of the column
    double ultimaFecha = 0;   // the date of its last value
};

// Reads the rows of a sheet's selection (FECHA, BITACORA, then the
// characteristics `lista`, in that order) to the end. A value its row marks as a re-analysis counts nowhere.
QList<CuentaCaracteristica> CuentaHoja(db::Recordset& rs, const ArregloCaracteristicas& car,
                                       const HistEspecificacionesT& hist, const QList<int>& lista);

// The rows of table C one sheet gives, for a period of `periodoDias` days:
// none when no characteristic has a value; else one for each
// characteristic with at least p.minimo values, limit sides "B", "I" or "S"
// and a Cpk inside the window. nPlan never falls below 0.
QList<FilaC> JuzgaHoja(const PeticionCumplimiento& p, const HojaAmbito& h, const QList<int>& lista,
                       const QList<CuentaCaracteristica>& cuentas, double periodoDias);

// Adds one row to table C on the work connection.
void Grabar(db::Conexion& trabajo, const FilaC& f);

// The rows of one format: every sheet of its products and machines in the
// scope, written through Grabar. A failure shows the stop box
// "<ventana>. HabiliProcDeta." and ends the format; the rows already
// written stay.
void HabiliProcDeta(const PeticionCumplimiento& p, const QString& formato, const ArregloCaracteristicas& car,
                    db::Conexion& trabajo);

struct ResultadoCumplimiento {
    bool ok = false;             // table C holds this run's rows
    bool algunFormato = false;   // a format of the scope had characteristics
    int filas = 0;               // rows written
};

// Empties table C and fills it for the scope, all in one transaction.
// A work database without table C says so; any other failure shows the
// stop box "<ventana>. HabiliProc."; either way the table keeps the rows
// it had.
ResultadoCumplimiento HabiliProc(const PeticionCumplimiento& p);

// The three groupings of the listing (the window's Option1 to Option3):
// the definition's name and the fixed order of the rows.
QString NombreDefinicion(int agrupacion);
QString OrdenAgrupacion(int agrupacion);

// The columns of table C a listing's filter may name.
QList<ColumnaFiltro> ColumnasTablaC();

// What the listing shows.
struct ListadoCumplimiento {
    QString ventana = QStringLiteral("RCumpli");
    int agrupacion = 1;
    QString filtro;          // the window's Filt: a condition on table C's columns
    double desde = 0, hasta = 0;
    FuenteReporte fuente;
    ProgresoListado progreso;
};

// Writes the listing of table C into a new file under "_Reports/" + the
// definition's name; the path written, or empty when nothing was (a
// refused filter shows the checker's message, any other failure its box).
QString ListaCumplimiento(const ListadoCumplimiento& l);

} // namespace vt::cumplimiento

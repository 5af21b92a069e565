#pragma once

// The status roll-up that colours the plant map: run when the open data
// sheet is closed, it judges the rows changed since FechaCambioEstado per
// characteristic (CXPDISPO), then rolls the statuses up to the product
// (PXMDISPO and the four review marks), the machine (MXEDISPO) and the
// station (EXUDISPO). Logic only; the main window adds the pointer, the
// lists and its characteristic label.

#include "core/formats/Caracteristicas.h"
#include "core/Errores.h"
#include "platform/db/Conexion.h"

#include <QString>

#include <functional>
#include <vector>

namespace vt {

// The status value, the same at every level of the plant.
namespace estadomapa {
inline constexpr int FueraControl = 1;
inline constexpr int FueraEspec = 2;
inline constexpr int FueraRango = 4;
// The review bits of the four supervisors (FLAGS 16, 32, 64, 128).
inline constexpr int MascaraRevision = 240;
} // namespace estadomapa

// The rows of one pass, read once: FECHA, BITACORA and FLAGS of each row
// and the value of every characteristic column (Null when absent).
struct FilasMonitor {
    double desde = 0;                          // no row is older
    std::vector<double> fecha;                 // empty when no limit changes after `desde`
    std::vector<QString> bitacora;
    std::vector<int> flags;                    // a Null word counts as 0
    // Per characteristic 1..: each row's value as a number (NaN when
    // absent) and its first letter in upper case (0 when absent), the two
    // readings the scans make of a cell.
    std::vector<std::vector<double>> numeros;
    std::vector<std::vector<char16_t>> letras;
    qsizetype size() const { return qsizetype(flags.size()); }
    double fechaFila(qsizetype r) const { return fecha.empty() ? desde : fecha[size_t(r)]; }
};

// "Select <columns> from <table> where Fecha >=<date and time> order by Fecha,N".
QString ConsultaFilasMonitor(const QString& columnasSelect, const QString& tabla, const QString& tipoBD, double desde);

// Runs the query on the sheet's connection and keeps the columns the scans
// read: FECHA, BITACORA, FLAGS (by name) and characteristics 1 to `num` of
// `car` in the order of `columnasSelect` after the six reserved columns, as
// a number for kinds "V" and "A" and by first letter for "D". Every row
// is dated `desde` or later; the dates themselves are kept only `conFechas`
// (converting them is most of the reading).
FilasMonitor LeeFilasMonitor(db::Conexion& con, const QString& sql, const ArregloCaracteristicas& car, int num, double desde,
                             bool conFechas = true);

// Whether the control limits of history element `indice` change at some
// moment after `desde`, so that the rows must be judged by their own dates.
bool LimitesCambianDesde(const HistEspecificacionesT& hist, int indice, double desde);

// The status (0..7) of characteristic `indice` of `car` over the rows.
// Kinds "V" and "A" are judged by value (control and range only in stage
// "C"), "D" by rejects (a text starting with "R" or "r"), any other kind
// is 0. `mascara`, the review mask of the pass, is narrowed by the FLAGS of
// every flagged row the scan reads; a scan stops early only once the mask
// is exhausted and every bit it can still set is set. `hist` gives the
// control limits in force at each row's date.
int EstadoCaracteristica(const RegCaracteristica& car, int indice, const FilasMonitor& filas,
                         const HistEspecificacionesT& hist, int& mascara);

// The statement that counts, among the rows of `tabla` ("CXP", "PXM" or
// "MXE") of the level above, those with status bit 1, 2 and 4 (FCX, FE,
// FCR), in the form of the engine `tipoBD`. The keys are bound: machine and
// product for CXP, the machine for PXM, the station for MXE.
QString ConteoEstados(const QString& tipoBD, const QString& tabla);

// The status of a level from its three counts.
int EstadoDeConteos(double fcx, double fe, double fcr);

struct ResultadoMonitor {
    bool corrido = false;        // there was a sheet and a change to judge
    bool ok = true;
    ErrorInfo error;
    QString sql;                 // the statement last built (for the error box)
    int sentenciasHoja = 0;      // statements run on the sheet
    int sentenciasCatalogo = 0;  // statements run on the catalog
    int mascara = estadomapa::MascaraRevision;
};

// The whole pass over the open sheet of the program state (CadenaDatos,
// TablaDatos, Caracteristicas, HistEspecificaciones, TipoBD, the current
// station, machine and product and FechaCambioEstado), writing through
// `catalogo`. Nothing happens (not even a connection) when no sheet is open
// or nothing changed. `alAvanzar` is called with each judged column's name
// before its scan. A success sets FechaCambioEstado to 31-12-2999; an error
// stops the pass, keeps what was written and leaves the date as it was.
ResultadoMonitor CorreMonitorTotal(db::Conexion& catalogo,
                                   const std::function<void(const QString&)>& alAvanzar = {});

// The date that means nothing has changed since the last roll-up.
double SinCambioEstado();

} // namespace vt

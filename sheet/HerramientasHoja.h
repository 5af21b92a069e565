#pragma once

// The sheet tools of the main window without their windows: the search
// within one column and across the sheet, the copy of a column into
// another sheet, and the insertion and deletion of rows. They work on the
// open sheet of the program state (CadenaDatos, TablaDatos, Caracteristicas)
// and on the grid's recordset; the dialogs hold only their boxes.

#include "core/formats/Caracteristicas.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace vt {

namespace grid {
class TDBGrid;
}

// The grid's current row made the recordset's current row (from the
// new-row line, the last row).
void RecordsetEnFilaDeRejilla(grid::TDBGrid& tabla, db::Recordset& rs);
// The grid's current row follows the recordset's (kept at EOF or BOF).
void RejillaEnFilaDeRecordset(grid::TDBGrid& tabla, db::Recordset& rs);
// The recordset and the grid on the row with N = `n`, found from the first
// row; false (nothing moved) when the recordset does not hold it.
bool VeAFilaN(grid::TDBGrid& tabla, db::Recordset& rs, qint64 n);

// A caption of the language table as a window's title: without the
// accelerator mark the menu texts carry.
QString TituloDeMenu(const QString& texto);

// A typed row number: its numeric value rounded to a whole number; a text
// that is not a number (or an empty box) counts as 0.
qint32 NumeroRenglon(const QString& texto);

// ---- Search within one column ------------------------------------------

// The condition a column's search box starts with, and where the caret
// goes (0-based, before the character at that index). Grid columns:
// 0 N, 1 FECHA, 2 TURNO, 3 OPERADOR, 4 BITACORA, 5 FLAGS, 5 + i the
// characteristic i of `caracteristicas`.
struct CondicionInicial {
    QString texto;
    int caret = 0;
};
CondicionInicial CondicionBusqueda(int columna, const ArregloCaracteristicas& caracteristicas, const QString& tipoBD);

enum class SentidoBusqueda { Primero, Anterior, Siguiente };

// Moves `rs` from its current row to the row that meets `condicion` (a
// criterion of the recordset's Find): the first row, the one before the
// current or the one after it. When none does, `rs` goes back to the row
// it stood on (by its N) and the result is false. A condition the
// recordset does not understand raises the layer's error, the current row
// kept.
bool BuscaCondicion(db::Recordset& rs, const QString& condicion, SentidoBusqueda sentido);

// ---- Search across the sheet -------------------------------------------

// The number of "|" in `texto`.
int CuentaBarras(const QString& texto);

// A cell as the search reads it: dates in their stored form
// ("yyyy-mm-dd hh:nn:ss"), numbers of a "V"/"A" characteristic through its
// value format (as the grid shows them), other numbers as CStr, Null empty.
QString TextoCeldaBusqueda(const QVariant& valor, const RegCaracteristica* car = nullptr);

// The glued text of a row: FECHA, TURNO, OPERADOR, BITACORA each followed
// by "|", one more "|" in the place of FLAGS, then every characteristic's
// value followed by "|". With the audit view off the first five fields
// stay empty ("|||||"). `reservadas` holds FECHA, TURNO, OPERADOR and
// BITACORA; `valores` the characteristics in order.
QString TextoPegado(const QVariantList& reservadas, const QVariantList& valores, bool auditoria,
                    const ArregloCaracteristicas& caracteristicas);

// The query of the rows that may hold `texto`: N, FECHA, TURNO, OPERADOR,
// BITACORA and the characteristics of the rows where some searched cell
// contains it, in the grid's order (FECHA, N). The text is a bound value;
// on JET it is compared case-sensitively (InStr, no wildcards) and the
// first 300 rows suffice, on the servers it is a LIKE pattern with its
// wildcards escaped. `tabla` is the data table ready for SQL text.
struct ConsultaBusqueda {
    QString sql;
    QVariantList params;
};
ConsultaBusqueda ConsultaBuscaAll(const QString& tipoBD, const QString& tabla, const ArregloCaracteristicas& caracteristicas,
                                  bool auditoria, const QString& texto);

// `texto` as a LIKE pattern that matches it literally anywhere ("%" around
// it; "\", "%", "_" and "[" escaped with "\", the ESCAPE of the query).
QString PatronLiteral(const QString& texto);

constexpr int kMaxAciertos = 300;

struct Acierto {
    qint32 n = 0;
    int campo = 0;   // the grid column of the hit
    bool operator==(const Acierto&) const = default;
};

// Adds the hits of one row's glued text to `aciertos` (exact,
// case-sensitive): each occurrence, the found text cut out before the
// next look, until none is left or there are kMaxAciertos hits.
void AgregaAciertos(QList<Acierto>& aciertos, qint32 n, QString pegado, const QString& texto);

// Runs the query on `con` and gives the hits of `texto` in the open sheet
// (Caracteristicas, TablaDatos, TipoBD). An empty text (once trimmed)
// gives none. Raises the layer's error.
QList<Acierto> BuscaEnHoja(db::Conexion& con, const QString& texto, bool auditoria);

// ---- Copy of a column ---------------------------------------------------

struct PeticionCopia {
    QString renIni, renFin;   // the row boxes as typed
    QString formato, maquina, producto, caracteristica;
    int colActual = 0;        // the source characteristic (grid column - 5)
};

enum class ResultadoCopia { Hecha, Rechazada, Error };

// Copies the source characteristic's values of rows renIni..renFin of the
// open sheet into the target sheet's column (rows matched by FECHA; a row
// of that FECHA whose column is empty, else a new row). Codes are checked
// first: each must be able to name a sheet and be in the catalog (FRM, MAQ,
// PRO), and the column must belong to the target format (CXF); the target
// sheet and its column must exist. Written rows get bits 1 and 2 of FLAGS
// from the target's own records and limits; with RMaBiCa one log line goes
// into the target's log; the whole copy is one transaction on the target.
// When the target is the open sheet its change dates are lowered to the
// earliest FECHA written. Refusals and errors show their box.
// `escritas`, when given, receives the number of values written.
ResultadoCopia CopiaColumna(const PeticionCopia& p, int* escritas = nullptr);

// ---- Insertion and deletion of rows -------------------------------------

// Inserts `cuantos` empty rows after the row with N = `n` of the open
// sheet: FECHA one second more each, its TURNO (0 when empty) and its
// operator. An empty sheet gets none. Returns the rows inserted; raises
// the layer's error.
int InsertaRenglones(db::Conexion& con, qint32 n, double cuantos);

// In an installation of the ORTEVIA profile: the column (ORDEN, then
// DCOMPRA) that a row of N `ini`..`fin` holds a value in, when the format
// has DECISION and that column; empty when the rows may go.
QString ColumnaProtegidaOrtevia(db::Conexion& con, qint32 ini, qint32 fin);

// The log line of a deletion of `c` rows.
QString AccionBorrado(qint64 c, qint32 ini, qint32 fin, const QString& filtro);

// The earlier of a pending change date and `fecha` (a pending date of 0
// or less means none).
double FechaCambioMenor(double pendiente, double fecha);

struct PeticionBorrado {
    QString renIni, renFin;
    QString filtro;   // as typed
};
struct ResultadoBorrado {
    bool borrado = false;
    bool quedaAbierto = true;   // the dialog stays for a correction or nothing happened
    qint32 ini = 0, fin = 0;
    QString filtro;             // the filter in the sheet's column names
    qint64 filas = 0;
};

// Deletes the range's rows that meet the filter after the confirmation,
// through the one transaction of copy, deletion and log line. A filter
// that is not understood shows its message with the position and deletes
// nothing; so does the ORTEVIA guard. `donde` heads the error boxes.
ResultadoBorrado BorraRenglones(const PeticionBorrado& p, const QString& donde);

// The current date values of a FECHA cell (date and time).
double FechaDeCelda(const QVariant& v);

} // namespace vt

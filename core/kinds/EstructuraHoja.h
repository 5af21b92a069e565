#pragma once

// The structure of a data sheet against its format: the check that adds
// and alters characteristic columns, the renumbering of N and the rebuild
// of a JET sheet file.

#include "platform/db/Catalogo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vt {

// One characteristic column a sheet must have: its column name (compared
// in upper case), the characteristic's kind letter ("V" and "A" numeric,
// any other text) and its width (9, 14 or 30).
struct ColumnaHoja {
    QString nombre;
    QString tipo;
    int ancho = 14;
};

// The six reserved columns, in table order.
const QStringList& ColumnasReservadasHoja();

// Checks the current sheet (CadenaDatos, TablaDatos, TablaAudit; on JET the
// file `ruta`) against `columnas`, adding and altering columns in Datos and
// Audit alike. `preguntar` asks before changing anything; `mostrar` lets
// some error messages appear. True when the sheet may be used. When
// `abierta` is given and the sheet needed no change, the check's own open
// connection is handed over there (left closed otherwise), so that a reader
// opens the sheet once.
bool VerifyStructOK(const QString& ruta, bool preguntar, bool mostrar, const QList<ColumnaHoja>& columnas,
                    db::Conexion* abierta = nullptr);

// Whether the user may write the sheet table `tabla` of `con`: the row of
// number `n` (every row when `n` is null, a sheet without N) is updated to
// its own values inside a transaction that is rolled back. False only on a
// permission error; a sheet locked by another writer counts as writable;
// other errors reach the caller as db::DbException.
bool HojaEscribible(db::Conexion& con, const QString& tabla, const QVariant& n);

// Renumbers N of `tabla` in FECHA, N order from 1, keeping N automatic.
// Every row is kept: the work runs in one transaction and nothing is
// dropped before the copy holds as many rows as the table. A leftover
// "<table>_Renum" (perhaps the only copy of an earlier run's rows) stops
// it untouched. True when renumbered.
bool RenumeraIndexa(const QString& cadena, const QString& tabla);
// The same for a table whose N is not automatic.
bool RenumeraIndexaOLD(const QString& cadena, const QString& tabla);

// The statements of a renumbering on a server kind: `copia` fills the
// temporary table; the row counts are compared before `cambio`, which
// replaces the table. `columnas` are the table's characteristic columns.
struct PasosRenumera {
    QString temporal;
    QStringList copia;
    QStringList cambio;
};
PasosRenumera PasosRenumeraServidor(const QString& tipo, const QString& tabla, const QStringList& columnas,
                                    bool automatico);

// Rebuilds the current JET sheet (CarpetaHojas + BaseHoja) into a fresh
// file and renumbers it. The sheet is replaced only once the fresh copy
// holds every row; a sheet in use (70) is left as it is.
void RepairHD();
// The same for the JET sheet file at `ruta`.
bool RepairHDArchivo(const QString& ruta);

// Where the check records surplus columns when the policy logs changes
// (the sheet's Log writer); unset, nothing is recorded.
void SetGrabaLogHoja(std::function<void(const QString& accion)> grabaLog);

} // namespace vt

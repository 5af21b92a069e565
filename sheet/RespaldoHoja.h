#pragma once

// The backup of a data sheet: a range of rows with the whole log and audit
// trail, in a new JET file that keeps the data folder's layout. The copy is
// built beside the target and renamed into place only when it is whole,
// so that a failed backup never costs the previous one.

#include "core/Errores.h"
#include "platform/db/Conexion.h"

#include <QString>

#include <utility>

namespace vt {

// The folder a backup offers first: the installation's own "Respaldos"
// folder beside its programs (`rutaApp`, made by the first backup into
// it), or the user's home when the installation's folder is not one that
// can be written. Never a drive letter, which names no folder here.
QString CarpetaRespaldoInicial(const QString& rutaApp);

// The first and last N of the data table on `hoja` (0 and 0 for an empty
// table), the range a backup offers: the whole sheet as it stands.
std::pair<qint32, qint32> RangoFilasHoja(db::Conexion& hoja, const QString& tablaDatos);

// carpeta / format / machine / product ".mdb" (codes trimmed, the product
// as the sheet's own file name uses it).
QString RutaRespaldo(const QString& carpeta, const QString& formato, const QString& maquina, const QString& producto);

// The three statements of the copy into `destino`, the path between
// apostrophes with every apostrophe doubled.
QStringList SentenciasRespaldo(const QString& destino, const QString& tablaDatos, const QString& tablaLog,
                               const QString& tablaAudit, qint32 ini, qint32 fin);

// Copies rows `ini`..`fin` of the data table and the whole log and audit of
// the sheet open on `hoja` into a temporary file beside `destino`, gives it
// `clave`, and puts it in the place of `destino` (db::ReplaceDatabaseFile:
// a `destino` another program has open is refused with 70). Any failure
// removes the temporary file and leaves `destino` as it was; `error` and
// `paso` say what failed. The temporary files of earlier backups into
// `destino` that were killed half way are removed first.
bool RespaldaHoja(db::Conexion& hoja, const QString& destino, const QString& tablaDatos, const QString& tablaLog,
                  const QString& tablaAudit, qint32 ini, qint32 fin, const QString& clave, ErrorInfo* error,
                  QString* paso = nullptr);

} // namespace vt

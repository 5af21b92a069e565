#pragma once

// The writers of a data sheet's trail: its Log (one row per action: who,
// when, what and why) and its Audit (copies of deleted rows). They work
// on the open sheet's connection ConDatos, opened on CadenaDatos when it is
// closed, and live here rather than with the main window because the
// sheet tools call them. Every value is bound; apostrophes are still
// removed from the stored action and reason, since stored logs and the
// `once` check compare those forms.

#include "platform/db/Conexion.h"

#include <QString>
#include <QVariantList>

namespace vt {

// The open sheet's connection ConDatos, opened on CadenaDatos (with
// OpenDBOK's messages) when it is closed or still open on another sheet;
// nullptr when it cannot be opened.
db::Conexion* AbreConDatos();

// The action as Log stores it: without apostrophes, at most 250 characters.
QString AccionLog(const QString& accion);

// Makes sure `tabla` exists on ConDatos with its four columns: creates it
// for the kind in TipoBD, or adds RAZON to an older table without it.
// Raises the layer's error.
void CreaTablaLog(const QString& tabla);
// The same on another sheet's connection (TipoBD gives the kind).
void CreaTablaLogEn(db::Conexion& con, const QString& tabla);

// The reason for `accion` when the policy asks for one (RSoMoCa 1): asked
// until it has at least two characters, cut to 250; else empty.
QString RazonLog(const QString& accion);

// Writes one Log row for `accion` (with `once`, not when the same stored
// action is already there). Nothing is written when the sheet's data table
// is missing. Errors show the system's box; the caller goes on.
void GrabaLog(const QString& accion, bool once = false);

// The same row with `razon` given (no question is asked): a reason added
// afterwards for an earlier entry, which stays as it was.
void GrabaLogConRazon(const QString& accion, const QString& razon);

// Copies the rows of `origen` (the data table, " where " and the condition,
// as it will follow "Delete from ") into Audit, creating a missing Audit
// with N a plain integer, in one transaction. False after the error box
// (nothing copied), or when the data table is missing.
bool GrabaAudit(const QString& origen);

// Deletes the rows of `origen` as one unit: the reason is asked first (when
// actions are logged and the policy asks), then, in one transaction on
// ConDatos, the rows are copied into Audit (when RMaCoEl is 1), deleted, and
// `accion` is logged (when RMaBiCa is 1). Any failure rolls all three back
// and shows the error: nothing is deleted. True when the rows went.
bool BorraFilasConAudit(const QString& origen, const QString& accion);
// The same with the values of the ? of `origen` bound in order; an error
// shows `donde` as the heading and `cola` after the error (the statement
// the user asked for).
bool BorraFilasConAudit(const QString& origen, const QVariantList& params, const QString& accion, const QString& donde,
                        const QString& cola);

// Inside a transaction the caller holds on another sheet's connection
// `con`: makes sure its log table `tablaLog` exists and writes one row for
// `accion` with `razon` (asked beforehand with RazonLog). Raises the
// layer's error, so that the caller's transaction rolls back.
void GrabaLogEn(db::Conexion& con, const QString& tablaLog, const QString& accion, const QString& razon);

} // namespace vt

#pragma once

// Where the data sheet of a format, machine and product lives for each
// database kind, the names of its tables, and the creation of a missing
// sheet: from the model file on JET, by each server's DDL elsewhere.

#include "core/kinds/EstructuraHoja.h"
#include "core/kinds/NombresHoja.h"
#include "platform/db/Conexion.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vt {

// Sets BaseHoja, TablaDatos, TablaLog, TablaAudit and CadenaDatos for the
// current format, machine and product; on JET also creates the folders
// CarpetaHojas F and F/M. False when a code cannot name a folder or table.
bool InitNombre();

// The JET sheet file of the current sheet.
QString RutaHojaActual();

// The legacy file pair of a sheet: the folder F/M/ below CarpetaHojas, the
// product's first 8 characters trimmed, then ".d" (data) or ".b" (log
// book) followed by the rest of the product code trimmed.
struct NombresAntiguos {
    QString datos;
    QString bitacora;
};
NombresAntiguos HojaDatosAntigua(const QString& formato, const QString& maquina, const QString& producto);

// The DDL of a new server sheet for `tipo` (the statements only; whether
// Log and Audit are created is the caller's choice).
QString SentenciaTablaDatos(const QString& tipo, const QString& tabla);
QString SentenciaIndiceDatos(const QString& tipo, const QString& tabla);  // empty on Informix
QString SentenciaTablaLog(const QString& tipo, const QString& tabla);
QString SentenciaTablaAudit(const QString& tipo, const QString& tabla);

// On `con`, the current sheet's tables. The SQL Server form creates Log
// and Audit only when missing; the others create them unasked.
void CreaTablasBasicasSQLServer(db::Conexion& con);
void CreaTablasBasicasSybase(db::Conexion& con);
void CreaTablasBasicasInformix(db::Conexion& con);

// Creates the missing JET sheet `ruta` from MDBBASICA.MDB of RutaApp and
// gives it the characteristic columns (no questions). True when the sheet
// exists and passed the structure check.
bool CreaHojaJet(const QString& ruta, const QList<ColumnaHoja>& columnas);

// The current JET sheet when it is missing: converted from the legacy
// file pair of the same sheet when there is one, else made empty from the
// model; either after asking. True when the sheet exists afterwards.
bool CreaHojaFaltanteJet(const QList<ColumnaHoja>& columnas);

// The current server sheet: when its data database (SQL Server kinds) or
// its data table is missing, asks and creates them, then runs the
// structure check (without asking after a creation). A union sheet's view
// passes unchecked. True when the sheet may be opened.
bool CreaHojaServidor(const QList<ColumnaHoja>& columnas);

} // namespace vt

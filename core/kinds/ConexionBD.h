#pragma once

// The five database kinds of an installation: connection strings, opening
// with recovery, and the per-kind pieces of SQL text every statement of the
// suite is built from. Plain functions over the program state; none keeps
// state of its own.

#include "platform/db/Conexion.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace vt {

// The kind tags, stored with their brackets.
namespace tipobd {
inline const QString Jet = QStringLiteral("[JET4]");
inline const QString SqlServer = QStringLiteral("[SQLSERVER]");
inline const QString MsOleDbSql = QStringLiteral("[MSOLEDBSQL]");
inline const QString Sybase = QStringLiteral("[SYBASE9]");
inline const QString Informix = QStringLiteral("[INFORMIX10]");
} // namespace tipobd

// True for one of the five tags.
bool EsTipoBD(const QString& tag);

// The connection string of database `nombre` (the file's full path on JET,
// the catalog name on a server) for the current TipoBD.
QString ConnStr(const QString& nombre);

// The test string of the connection dialog for a server kind, built from the
// boxes and ClaveBD; an empty user means integrated security on SQL Server.
QString ConnStrServidor(const QString& tipo, const QString& servidor, const QString& catalogo, const QString& usuario);

// The connection string of a data source given whole, as a report names
// its own: the JET file `fuente` with the password `clave`, or on SQL
// Server and Sybase the server `fuente` with `catalogo`, `usuario` and
// `clave`. Empty for Informix and any other tag.
QString CadenaFuente(const QString& tipo, const QString& fuente, const QString& catalogo, const QString& usuario,
                     const QString& clave);

// Opens `con` on the string. True when open. Failures show the system's
// message (passwords masked); a wrong JET password asks again until it is
// right or the answer is empty; a damaged JET file is recovered, the damaged
// one kept beside it, and opened again. `mostrar` decides only whether the
// message of error -2147467259 is shown.
bool OpenDBOK(const QString& cadena, db::Conexion& con, bool mostrar);

// The report OpenDBOK shows for an error on `cadena`, passwords masked.
QString InformeOpenDBOK(const db::DbError& e, const QString& cadena);

// Rewrites the JET file at `path` so that it carries ClaveBD (JET only).
void ContraPone(const QString& path);

// The work folder of the database file `ruta`: a hidden folder beside it in
// which a rebuild or a conversion makes its files before the result takes
// the file's place, so that a run stopped half-way leaves nothing among the
// sheets; what a stopped run left there is removed first. Raises 70 while a
// database in it is open. Each kind of work (`tarea`) has a folder of its
// own, so that a compaction called in the middle of a repair or a
// conversion leaves the caller's files alone.
QString CarpetaTrabajo(const QString& ruta, const QString& tarea = QStringLiteral("work"));
// Removes the work folder of `ruta` for `tarea` with what it holds.
void BorraCarpetaTrabajo(const QString& ruta, const QString& tarea = QStringLiteral("work"));

// Recovers the damaged JET database of the connection string into a fresh
// file that carries the string's password (ClaveBD once OpenDBOK asked for
// it): compaction first, a row-by-row salvage when compaction stops at a
// bad page. Keeps the damaged file as
// "<name>_BackUp_yymmdd_hhmmss.<ext>" beside it and puts the recovered one
// in its place, only once the copy opened and passed an integrity check.
// False (file untouched) when no sound copy could be made; `error` says why.
bool RecuperaJet(const QString& cadena, QString* error = nullptr);

// The data database of a server installation for the configuration
// catalog. Under a SOLVANTE company line a catalog whose sixth character is
// "1" shows the message and ends the program (FinPrograma); the result is
// then empty.
QString SQLFileDat(const QString& catalogo);

// How the program ends when a routine here must end it; tests replace it.
// The default leaves the process with status 1.
void SetFinPrograma(std::function<void()> fin);
void FinPrograma();

// The timed message of the dialog layer, for error -2147467259 (the main
// window installs it; the default shows a plain message box).
void SetMensajeTemporizado(std::function<void(const QString& text)> show);

// A column or table name as the SQL of database kind `tipo` quotes it: in
// brackets with every "]" doubled on JET and the Microsoft and Sybase
// servers, in double quotes with every '"' doubled on Informix (in lower
// case, the case Informix keeps unquoted names in). Whatever the name
// holds, it stays one name; a NUL, which no name can hold, raises the
// layer's syntax error.
QString NombreSQL(const QString& tipo, const QString& nombre);
// A text as a SQL string literal: in single quotes, every quote doubled.
QString TextoSQL(const QString& texto);
// NombreSQL for the kind in TipoBD (empty for an unknown kind).
QString CampoSQL(const QString& nombre);
QString TablaSQL(const QString& nombre);
QString TablaSQLReverse(const QString& nombre);
QString FormatoFechaSQL(const QString& tipo, const QString& uso);
// `fecha` and `hora` are date values (days from 1899-12-30).
QString FechaSQL(const QString& tipo, double fecha, std::optional<double> hora = std::nullopt);
QString FechaFindSQL(const QString& tipo, double fecha, double hora);
// "YESTABLE", "YESVIEW" (or "YES" and another type) or "NO".
QString TablaExisteSQL(db::Conexion& con, const QString& tabla);
// The query of the server kinds' existence test.
QString SysObjectsSQL(const QString& tabla);
QString TipoCampo(const QString& tipo, int ancho);
double NuloACero(const QVariant& v);
QVariant NuloAVacio(const QVariant& v);
QString ReemplazaCaracter(const QString& texto, const QString& caracter, const QString& reemplazo);

// The installation's ODBC drivers for the server providers: RutaConf +
// "VTODBC.OMX" (lines "provider=driver").
QString RutaDriversODBC();

} // namespace vt

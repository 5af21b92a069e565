#pragma once

// Bringing an older catalog to the current structure at start-up: the
// columns added by later editions, the widening of short key and text
// columns, the code widths in force and the check that every relation
// column is as wide as the code it holds. Also the rule that turns a
// characteristic code into a data-sheet column name.
//
// Everything works on Globales().ConConfig for Globales().TipoBD.

#include <QString>
#include <QStringList>

#include <functional>

namespace vt {

// The statements of NuevosCampos for a kind, in execution order; empty for
// a kind outside the five.
QStringList SentenciasNuevosCampos(const QString& tipoBD);
// The statements that widen a key column of the primary key, or a text
// column; empty for a kind that has none.
QStringList SentenciasAmpliarLLave(const QString& tipoBD, const QString& tabla, const QString& columna, int ancho,
                                   const QString& nombrePK, const QString& columnasPK);
QStringList SentenciasAmpliarTexto(const QString& tipoBD, const QString& tabla, const QString& columna, int ancho);
// The SQL Server batch that drops a table's primary key whatever its name,
// and the statement that adds a clustered one.
QString SentenciaPKConstraintDrop(const QString& tabla);
QString SentenciaPKConstraintCreate(const QString& tabla, const QString& nombre, const QString& columnas);

// Adds the later columns; a column that exists already passes silently,
// any other failure is shown and the next statement follows.
void NuevosCampos();
// Widens, reads the widths into the program state and checks the relation
// columns; a mismatch closes ConConfig, shows the report and ends the
// program (FinPrograma). An error while reading the widths is raised to
// the caller (db::DbException).
void AnchosCampos();
// Each table's change is one transaction: a failure leaves the table as it
// was, shows the message and the caller goes on.
void AmpliarLLave(const QString& tabla, const QString& columna, int ancho, const QString& nombrePK,
                  const QString& columnasPK);
void AmpliarTexto(const QString& tabla, const QString& columna, int ancho);
// SQL Server and MSOLEDBSQL only; other kinds do nothing. Errors are raised.
void PKConstraintDrop(const QString& tabla);
void PKConstraintCreate(const QString& tabla, const QString& nombre, const QString& columnas);

// The data-sheet column name of a characteristic code.
void LimpiaCarClave(const QString& clave, QString& columna);
QString LimpiaCarClave(const QString& clave);

// The lines AnchosCampos reports for the relation columns of the current
// catalog (empty when all match); reads the widths first. Raises on a
// missing table or column.
QString InformeAnchosRelaciones();

// For tests: called inside a table's widening transaction after its
// statements ran and before it is committed; a throw there is a failure in
// the middle of that table's change.
void SetPruebaAmpliacion(std::function<void(const QString& tabla)> hook);

} // namespace vt

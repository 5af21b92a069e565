#pragma once

// The sheet of a union format: its own rows kept in a table of their own,
// and views over them and the sheets of the source formats taking the place
// of the data table, read-only.

#include "core/kinds/EstructuraHoja.h"
#include "platform/db/Conexion.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vt {

// One CXF row of the union format: its column, and the source sheet's
// format, machine, product and column that feed it (blank: no source).
struct FilaUnion {
    QString carac;
    QString uform;
    QString umaqu;
    QString uprod;
    QString ucara;
};

struct TextosUnion {
    QString columnas;  // the select list of the sheet's own rows
    QString select;    // the union view's SELECT, empty on Sybase and Informix
};

// The CXF rows of `formato` in source order, read on `con` (the catalog).
QList<FilaUnion> LeeFilasUnion(db::Conexion& con, const QString& formato);

// The union texts for the kind in TipoBD over rows in source order. On JET
// a source names its file only: the password is given when the views are
// built at each opening, never kept in the view.
TextosUnion TextosDeUnion(const QList<FilaUnion>& filas);

// Both steps on the configuration connection for the current format.
TextosUnion Armar1(const QString& formato);

// The views' names of the current sheet: own rows, union, data.
struct NombresUnion {
    QString propias;
    QString union_;
    QString datos;
};
NombresUnion NombresDeUnion();

// The statements that turn a SQL Server sheet into its union views (the
// caller leaves out those whose object already stands as the text says).
QStringList SentenciasCreaUnionSQLServer(const QString& select);

// Builds the union views of the current sheet on `con`: the data table is
// renamed to the own-rows table, then the views are made.
void CreaUnion(db::Conexion& con, const QString& select);

// Drops the union of the current sheet and makes the sheet anew. On JET the
// sheet file (own rows, Log and Audit) is first copied to
// "<name>_BackUp_yymmdd_hhmmss.mdb" beside it; no copy, no rebuild.
// `con` is open again afterwards. False when the rebuild failed.
bool DropUnion(db::Conexion& con, const QList<ColumnaHoja>& columnas);

// The set-up of a union sheet at its opening: asks whether to build (or
// rebuild) the union, and does it. `columnas` serve the structure check of
// a rebuilt sheet.
void VistaUnion(const TextosUnion& textos, const QList<ColumnaHoja>& columnas);

// Builds the kept union views of a JET sheet on a newly opened connection,
// attaching the source sheets with the installation's password.
void AbreVistasUnion(db::Conexion& con);

} // namespace vt

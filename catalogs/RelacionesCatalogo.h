#pragma once

// The relations that hold the catalog tree together (stations of a user,
// machines of a station, products of a machine, formats of a product,
// characteristics of a format) without the window: a link and an unlink of
// one row, the two bulk relations of a machine or a product, and the copy
// of a whole machine's set-up from another. Every code is bound to its
// statement, never written into its text.

#include "catalogs/NivelesVTC.h"
#include "platform/db/Conexion.h"

#include <QString>
#include <QVariant>

namespace vt {

// The other columns a new relation row of a level is written with, by
// column name: at "EXU", "MXE" and "PXM" the place on the plant map (X 10,
// Y CoordenadaY(azar)); at "PXM" also the monitoring start 2011-01-01, the
// monitor 7 and the four review marks 0; at "CXF" the next position and
// the width code 1; nothing at "FXP".
QList<QPair<QString, QVariant>> OtrasColumnasRelacion(NivelVTC n, double azar, int posicion);
// The map's Y of a new element for a number in [0, 1): 10 to 89.
int CoordenadaY(double azar);
// The position a new column of format `forma` takes: its largest position
// plus 10, or 10 when it has none.
int SiguientePosicion(db::Conexion& con, const QString& forma);

// The parent and child codes as a level compares them: the characteristics
// of a format by their trimmed codes, the other levels as given (the
// catalog's text comparison ignores trailing blanks, so a padded parent
// finds the trimmed one too).
struct ParRelacion {
    QString padre;
    QString hijo;
};
ParRelacion ParDeNivel(NivelVTC n, const QString& padre, const QString& hijo);

// Links `hijo` to `padre` at level `n` (not the users): false when the row
// exists already (nothing written), true when it was added. `azar` places
// the element on the map (CoordenadaY).
bool Conecta(db::Conexion& con, NivelVTC n, const QString& padre, const QString& hijo, double azar);
// The exclamation shown when the relation exists: the child, " => ", the
// parent (both trimmed), a line feed and the level's text of section 44.
QString MensajeRelacionExiste(NivelVTC n, const QString& padre, const QString& hijo);

// Removes the relation row of `hijo` under `padre` at level `n`; false when
// there was none (another administrator removed it meanwhile). Only the
// relation goes: catalog rows, set-ups and sheets stay.
bool Desconecta(db::Conexion& con, NivelVTC n, const QString& padre, const QString& hijo);
// The exclamation of a relation row not found: the table, ". NoMatch.", a
// line feed, the parent, " " and the child.
QString MensajeSinRelacion(NivelVTC n, const QString& padre, const QString& hijo);

// The statement of a bulk relation or of one step of the machine copy and
// the values bound to it; its text is shown when it fails.
struct SentenciaRelacion {
    QString sql;
    QVariantList valores;
};
// Machine `maquina` related with every product it has no row with yet.
SentenciaRelacion RelacionaMaquinaConProductos(const QString& maquina);
// Product `producto` related with every machine (the generic one too).
SentenciaRelacion RelacionaProductoConMaquinas(const QString& producto);
// The three steps of copying machine `origen` onto `destino`, in their
// order: the set-ups, the limit history (all twelve limits, so that a set
// in force other than A judges with the copied limits too), the products.
// Each adds only what the target lacks; a machine copied onto itself adds
// nothing.
QList<SentenciaRelacion> CopiaMaquina(const QString& origen, const QString& destino);

} // namespace vt

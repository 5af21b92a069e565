#pragma once

// What the catalog windows' grids share: making one, finding a field's
// column, opening a grid's data control with one more try after a
// failure, and the filter bar's filter.

#include "catalogs/NivelesVTC.h"
#include "platform/grid/DataControl.h"
#include "platform/grid/TDBGrid.h"

#include <QString>
#include <QVariantList>

class QWidget;

namespace vt {

// A grid of `ventana` named `nombre`; an editable one lets its rows be
// added, changed and deleted, the others only show them.
grid::TDBGrid* RejillaCatalogo(QWidget* ventana, const QString& nombre, bool editable);

// The column of the grid's rows holding field `nombre` (in any case); -1
// where the rows have no such field or the grid no rows.
int CampoRejilla(const grid::TDBGrid* grid, const QString& nombre);

// Gives `data` the catalog's connection and `sql` with its bound values,
// re-queries it and binds `grid`. A failure shows the box headed `donde`
// and is tried once more; a second failure leaves the grid without rows
// (false).
bool AbreDatosGrid(grid::DataControl& data, grid::TDBGrid* grid, const QString& sql, const QVariantList& params,
                   const QString& donde);

// Lays the grid's columns out by position from `columnas` (widths,
// captions, lengths, visibility, locks, colours, centring, value lists);
// an entry without a field leaves its column as the grid has it.
void AplicaColumnas(grid::TDBGrid* grid, const QList<ColumnaVTC>& columnas);

// FiltroColumnas: the filter of the grid's filter boxes over the fields of
// `rs` (TextoFiltro), the "%" it adds to a one-letter box shown there.
// `filtrando` is set while the boxes are rewritten, so that the window's
// filter handler ignores the changes it makes itself.
QString FiltroColumnas(grid::TDBGrid* grid, const db::Recordset& rs, bool& filtrando);
// The filter bar's change: FiltroColumnas set as the recordset's filter
// and kept in FiltroActivo. A filter the recordset refuses shows the box
// headed `donde` (the source and the filter, the number and the
// description), then every box and the filter are cleared. The grid's
// current column stays, on its first row.
void AplicaFiltroColumnas(grid::TDBGrid* grid, db::Recordset& rs, const QString& donde, bool& filtrando);
// Empties every filter box.
void VaciaFiltros(grid::TDBGrid* grid, bool& filtrando);

} // namespace vt

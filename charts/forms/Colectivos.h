#pragma once

// What the collective histogram and box-plot windows share beyond the
// frame: the strata of a window's characteristic, the values of a column
// of the window's rows, and the sub-format a union sheet's column opens.

#include "charts/forms/ChartWindow.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

namespace vt {

// One group of the strata query.
struct EstratoVentana {
    QVariant valor;     // as the query gave it, bound as text into its panel's filter
    qint64 cuenta = 0;
    QVariant maxi, mini;  // with the extremes' column only
};

// Runs the strata query of the window's sheet over the selection's rows
// (the grid's, or those between the selection's dates), with the filter
// and, when `columnaExtremos` is set, that column's extremes per stratum.
// A refused filter shows the checker's message. Leaves the window's
// connection open. `sentencias` counts the statements run.
QList<EstratoVentana> LeeEstratosVentana(ContextoVentana& c, int colAbs, const QString& filtro,
                                         const QString& columnaExtremos, int& sentencias);

// The non-null values of a field of the recordset from its first row, in
// row order: by name, or by position when `posicion` is 0 or more.
std::vector<double> ValoresColumna(db::Recordset& rs, const QString& campo, int posicion = -1);

// The union format whose first column is `columna` (CXFFORMA, trimmed),
// looked up on the catalog with the name bound; empty when none.
QString SubformatoUnion(const QString& columna);

// The histogram settings dialog of a collective window of kind `tipGra`
// for characteristic `idx` (the first charted one when the window has no
// current column): its subgroup size goes in and comes back into the
// record. False when there is no characteristic to set.
bool OpcionesColectivas(QWidget* parent, const QString& tipGra, ArregloCaracteristicas& caracteristicas, int idx,
                        const QList<int>& graficadas);

} // namespace vt

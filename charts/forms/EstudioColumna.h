#pragma once

// What the one-column studies (net content, normality) read before their
// own computation: the characteristic of the main window's current format
// and its values over the selected rows.

#include "charts/forms/ChartWindow.h"
#include "core/Caracteristicas.h"

#include <vector>

namespace vt {

// Loads the main window's current format into the window's context and
// characteristic `colAbs` into `car`, with `medible` telling whether its
// analysis kind is "V" or "A". False (both left as they were) when the
// format has no such column.
bool CaracteristicaEstudio(ContextoVentana& c, int colAbs, RegCaracteristica& car, bool& medible);

// The column's values (Null rows left out) in row order over the main
// window's selected rows, located first on the grid's rows, with the
// window's filter. False when the query did not run.
bool ValoresEstudio(ContextoVentana& c, int colAbs, const RegCaracteristica& car, const QString& filtro,
                    std::vector<double>& valores);

} // namespace vt

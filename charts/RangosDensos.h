#pragma once

// Range lines of a chart with more points than its plot has device
// columns (a pre-control chart of a year's readings, a group chart of
// thousands of subgroups): one line per device column, from the highest
// upper end to the lowest lower end of the points that fall in it, so that
// a redraw costs the plot's width and not the data's length.

#include "charts/Series.h"

namespace vt {

// DibujaRangos on the current target; on a screen picture whose plot has
// fewer device columns than points, drawn by column as above, the end
// marks left out when a column's cell is too narrow to show them.
void DibujaRangosDensos(const PuntosEtapa& p, int columna1, int columna2, int izq, int arr, int der, int aba,
                        qint32 n, int extra, double maximo, double minimo, int indiceColor, int marcaFinal);

// The per-column ranges of points 1 to n (columns 1 the upper end, 2 the
// lower) in `columnas` cells, and the empty cells that keep the right
// margin; the tests and the drawing share it.
struct RangosPorColumna {
    PuntosEtapa p;
    qint32 n = 0;
    int extra = 0;
};
RangosPorColumna AgrupaRangos(const PuntosEtapa& p, int columna1, int columna2, qint32 n, int extra, qint32 columnas);

} // namespace vt

#pragma once

// One Pareto diagram drawn from its sorted amounts on the current target
// (window, clipboard or paper alike): frame, bars with the total first,
// both axes, the cumulative line with its guides and the legend.

#include "analysis/Pareto.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vt {

// What the legend writes besides the amounts.
struct LeyendaPareto {
    QStringList descripciones;   // by category (element 0 unused)
    std::vector<double> costos;  // by category, for the cost diagram's labels
    QString total;               // under slot 0
    QString plegado;             // the folded slot's label
    int paso = 14;               // legend row step (17 with the monitor-mode right)
};

// The label a legend row shows for slot i: the category's description cut
// to 32 characters and, in the cost diagram, " (x" cost ")"; the folded
// slot shows `l.plegado` and no cost.
QString EtiquetaPareto(const DiagramaPareto& d, int i, bool etiquetasCosto, const LeyendaPareto& l);

// Draws the diagram in the plot box (x1, y1)-(x2, y2) on Destino().
void Rayas(const DiagramaPareto& d, int x1, int x2, int y1, int y2, bool escalaEntera, bool etiquetasCosto,
           const LeyendaPareto& l);

} // namespace vt

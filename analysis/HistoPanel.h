#pragma once

#include "analysis/HistoUnLimite.h"
#include "analysis/Histograma.h"

#include <QString>

// The statistics panel below a two-sided histogram: the normal panel, the
// Pearson panel (c.pearson) and the compact panel of monitor mode, written
// on the current chart target in the chart language.
namespace vt {

struct DatosPanelHisto {
    qint64 N = 0;            // values
    int n = 1;               // subgroup size
    QString formato;         // the characteristic's statistics format
    bool compacto = false;   // monitor mode on screen, normal fit
};

void DibujaPanelHisto(const CapacidadHisto& c, const DatosPanelHisto& d);

// The same panels for one specification limit: the given side's index,
// the shares inside and beyond it, no tolerance.
void DibujaPanelUnLimite(const CapacidadUnLimite& u, const DatosPanelHisto& d);

// The index names and definitions the panels write for a kind; empty for
// an unknown kind.
QString NombreIndice(const QString& kind, int which);   // "Cp", "Cpk", ...

} // namespace vt

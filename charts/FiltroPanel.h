#pragma once

#include <QString>
#include <QVariant>

namespace vt {

// The data filter of a stratum panel: the user's filter and the stratum's
// condition kept apart, so that the condition's value is always bound and
// never becomes part of a statement.
struct FiltroPanelT {
    QString filtro;     // the user's filter as typed
    QString columna;    // CStrat
    QString expresion;  // the stratum expression; empty: no stratum
    QVariant valor;     // the stratum's value, as the strata query returned it
    bool hayEstrato() const { return !expresion.isEmpty(); }
    // Both as the chart heading shows them.
    QString texto() const;
};

} // namespace vt

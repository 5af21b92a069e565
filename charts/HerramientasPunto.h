#pragma once

// The point tools of the control-chart windows as functions a test calls:
// which point lies under the mouse, the rows behind a point, the filter
// that drops them from the chart, the stage marker's toggle in a row's log
// book, and the limits the fix-limits button records.

#include "charts/CartaVariables.h"
#include "platform/db/Recordset.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace vt {

// The point of a chart laid out in stages (the variables and three-way
// charts) at page x; 0 for none: left or right of the plot, or on a
// stage's empty slots. The stage is the first whose right x is not left of
// x. Halves round to the even point.
qint32 PuntoEnEtapas(const TablaEtapas& t, double x);

// A chart laid out in equal slots (EWMA, group, pre-control, minimum-
// maximum, attributes).
struct RanurasGrafica {
    qint32 puntosPorGrafica = 0;  // |PxGr| of the window's copy
    qint32 extra = 0;             // empty slots kept at the right
    double izquierda = 0, derecha = 0;
    // The click range; the minimum-maximum and attribute charts end it at
    // their last drawn point, the others at the plot's right edge.
    double desde = 0, hasta = 0;
    qint32 ultimoPunto = 0;       // last index of the alarm words
};
// The point of a slot layout at page x; 0 outside the click range or past
// the last point. Halves round away from zero.
qint32 PuntoEnRanuras(const RanurasGrafica& r, double x);

// The positions in `f` of the non-empty values of the charted column, in
// order: the k-th is value k.
std::vector<qsizetype> PosicionesConValor(const FilasCarta& f);

// The row positions of point k (1-based) in subgroups of n (n = 1:
// individuals): a subgroup starts at its ((k - 1) x n + 1)-th non-empty
// value (point 1 at the first row of the selection, so the empty values
// before it belong to it) and takes the next n non-empty values. Empty for
// a point past the data. An incomplete last subgroup gives what it has.
std::vector<qsizetype> FilasDelPunto(const FilasCarta& f, int n, qint32 k);
// Their numbers N.
QList<qint32> NumerosDelPunto(const FilasCarta& f, int n, qint32 k);

// The row N the stage marker of point k goes on: the point's row for
// individuals; a subgroup's first row, for point 1 the selection's first
// (the empty values before it belong to it). 0 past the data.
qint32 FilaDeMarca(const FilasCarta& f, int n, qint32 k);

// The window's filter with the rows `n` dropped: "N not in(...)" for a
// blank filter; a list already there gets the new numbers at its head;
// any other filter is put in parentheses (unless it already is) and
// " and (N not in(...))" follows.
QString FiltroSinFilas(const QString& filtro, const QList<qint32>& n);

// The stage marker "*" + column toggled in a log book: added when the text
// has none (after a blank to the trimmed text), else its first occurrence
// as a whole name removed, the rest of the text as it was. "DIA" and
// "DIAM" markers never touch each other.
QString AlternaMarcaEtapa(const QString& texto, const QString& columna);

// Writes the toggled marker into row N = n of `rs` (an empty result is
// stored as null). False when the row is not in `rs`.
bool BitaGrabaML(db::Recordset& rs, qint32 n, const QString& columna);

// What the fix-limits button records: lower, centre and upper line of the
// last stage, and N of its first row. Individuals: mean -/+ 2.66 x mean
// moving range; X-R and X-S: the last stage's X-bar limits as the chart
// computed them (X-S with c4). Nothing without a drawable last stage.
struct LimitesAFijar {
    LimitesControl limites{};
    qint32 primeraFila = 0;
};
std::optional<LimitesAFijar> LimitesParaFijar(const ResultadoCarta& r, TipoCarta tipo);

} // namespace vt

#pragma once

// The period groups of the attribute and minimum-maximum charts: every run
// of rows with a value whose period key (month, week, day, shift, hour or
// the row itself, by ParamGrafica.DspGr) stays the same is one point. The
// keys are numbers made from the date serial, the shift and N, so that a
// million rows are grouped without a text per row; they form the groups
// the period texts of ClavePeriodo form.

#include "charts/CartaVariables.h"

#include <QString>

#include <vector>

namespace vt {

enum class Periodo { Mes, Semana, Dia, Turno, Hora, Renglon, Ninguno };

// "M", "W", "D", "T" or "S", "H", "I" (first letter, any case); any other
// letter puts every row in one group.
Periodo PeriodoDeLetra(const QString& dspGr);

// The key of every row of `f` (index as the rows). Equal keys are equal
// period texts and different keys different texts.
void ClavesPeriodo(const FilasCarta& f, Periodo p, std::vector<qint64>& claves);

// The groups: the positions of each group's first and last row with a
// value, groups 1 to n at index 0 to n - 1. Rows whose value is Null take
// no part (nor do the Null rows before the first value): only a row with a
// value whose key differs from the current one opens the next group.
struct GruposPeriodoT {
    std::vector<qsizetype> primera, ultima;
    qint32 size() const { return qint32(primera.size()); }
};
void FormaGrupos(const FilasCarta& f, const std::vector<qint64>& claves, GruposPeriodoT& g);

// The rows with a value of group k (1-based), in order.
std::vector<qsizetype> FilasDelGrupo(const FilasCarta& f, const GruposPeriodoT& g, qint32 k);

// The period name of the panels, language item of section 12 (30 to 35);
// 0 for "S" and any other letter, which show none.
int ItemNombrePeriodo(const QString& dspGr);

} // namespace vt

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
// The same keys as texts, as an alarm message compares them.
std::vector<QString> TextosClavePeriodo(const FilasCarta& f, Periodo p);

// The groups, 1 to size(): the positions of each group's first and last
// row with a value. Rows whose value is Null take no part (nor do the Null
// rows before the first value): only a row with a value whose key differs
// from the current one opens the next group.
//
// Charted one row a point, with no Null, group k is row k - 1: the groups
// are then known without a table of their rows.
class GruposPeriodoT {
public:
    qint32 size() const { return filas_ >= 0 ? filas_ : qint32(primera_.size()); }
    qsizetype primera(qint32 k) const { return filas_ >= 0 ? k - 1 : primera_[size_t(k - 1)]; }
    qsizetype ultima(qint32 k) const { return filas_ >= 0 ? k - 1 : ultima_[size_t(k - 1)]; }
    // Whether group k is row k - 1 for every k.
    bool unaFilaPorGrupo() const { return filas_ >= 0; }
    // The period that formed them.
    Periodo periodo() const { return periodo_; }
    // The group of the row at position i (a row with a value); 0 before
    // the first group or after the last.
    qint32 grupoDeFila(qsizetype i) const;
    void clear();

private:
    friend void FormaGrupos(const FilasCarta& f, Periodo p, GruposPeriodoT& g);
    // The groups of a period whose key depends on the row alone, formed by
    // blocks of rows on the machine's cores.
    static void formaPorBloques(const FilasCarta& f, Periodo p, GruposPeriodoT& g);
    std::vector<qsizetype> primera_, ultima_;
    qint32 filas_ = -1;  // one row a group: how many; else -1
    Periodo periodo_ = Periodo::Ninguno;
};

void FormaGrupos(const FilasCarta& f, Periodo p, GruposPeriodoT& g);

// The rows with a value of group k (1-based), in order.
std::vector<qsizetype> FilasDelGrupo(const FilasCarta& f, const GruposPeriodoT& g, qint32 k);

// The notes of column `columna` per group, joined by "&" (index 1 to the
// last group with a note; none: empty).
void NotasPorGrupo(const FilasCarta& f, const GruposPeriodoT& g, const QString& columna, std::vector<QString>& notas);

// The period name of the panels, language item of section 12 (30 to 35);
// 0 for "S" and any other letter, which show none.
int ItemNombrePeriodo(const QString& dspGr);

} // namespace vt

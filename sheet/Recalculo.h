#pragma once

// The recalculation of computed columns over a range of rows: which
// columns are computed, how each kind of formula walks the rows, and the
// write of one result into a record with the column's rules. Every kind
// goes through the formula evaluator row by row, so that a recalculated
// row stores what the capture stores for it.

#include "core/Caracteristicas.h"
#include "core/Formulas.h"
#include "platform/db/Recordset.h"

#include <QString>

namespace vt {

// Capture mode "C", or "M" with a value list and a compiled "INC" formula.
bool EsCalculada(const RegCaracteristica& c);

enum class ClaseRecalculo {
    Ninguna,    // time stamps and signatures (TIS, SGN): never recalculated
    Rejilla,    // functions over previous rows, INC and SEQ: the grid's rows
    Simple,     // a formula of its own row only: every row of the range in the sheet
};
ClaseRecalculo ClaseDe(const QString& compilada);

// Writes the result into the field of characteristic i of the current
// record of `rs` and updates the record: "V"/"A" within the capture bounds
// in the column's format (outside: Null), "D" "A" or "R", "L" its number
// within the bounds; other kinds write nothing (false).
bool ValidaMRecalc(db::Recordset& rs, const RegCaracteristica& c, int i, double numero, const QString& texto);

// Recalculates characteristic i over `rs` (ctx.Datos must be `rs`): from
// the first record whose N is at least `desde`, up to and including the
// first whose N is at least `hasta` (or the end). A row whose references
// are all blank gets Null. Errors of the database pass to the caller.
// Returns the rows visited.
qint64 RecalculaFilas(FormulaContext& ctx, db::Recordset& rs, const RegCaracteristica& c, int i, qint32 desde,
                      qint32 hasta);

} // namespace vt

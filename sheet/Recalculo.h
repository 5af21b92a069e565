#pragma once

// The recalculation of computed columns over a range of rows: which
// columns are computed, how each kind of formula walks the rows, and the
// write of one result into a record with the column's rules. Every kind
// goes through the formula evaluator row by row, so that a recalculated
// row stores what the capture stores for it.

#include "core/formats/Caracteristicas.h"
#include "core/formulas/Formulas.h"
#include "platform/db/Conexion.h"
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

// A formula of its own row over every row of the sheet's table `tabla`
// with N from `desde` to `hasta`, on `con` (inside the caller's
// transaction). The rows are read in blocks of N, each held in memory
// while it is written, so that the range's size bounds neither the time
// per row nor the memory. `ultimoSql` takes the statement run.
qint64 RecalculaRango(FormulaContext& ctx, db::Conexion& con, const QString& tabla, const RegCaracteristica& c, int i,
                      qint32 desde, qint32 hasta, QString* ultimoSql = nullptr);

} // namespace vt

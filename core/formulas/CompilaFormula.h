#pragma once

#include "core/formulas/Formulas.h"

#include <QString>

// Turning a formula as the user typed it (column names after "@") into its
// compiled form (references by column number), and writing a row's values
// into a compiled formula for the recalculation of a range of rows.
namespace vt {

// "@" and a characteristic key (or the key in brackets) becomes "@" and the
// characteristic's number in three digits; FECHA, TURNO, OPERADOR and
// BITACORA become @-04 to @-01; STATION the current station key as a quoted
// text. An unknown name is shown and gives the empty text.
QString CompilaFormula(const FormulaContext& ctx, const QString& formula);

// The expression of the current record for a compiled formula; hasValue is
// true when a referenced field was not blank. A reference past the record's
// fields raises the database layer's error to the caller.
void SustituyeValores(const FormulaContext& ctx, const QString& compiled, QString& expression, bool& hasValue);

} // namespace vt

#pragma once

// The X-S-R report: the values of one characteristic with their moving
// ranges (subgroup size 1), or its subgroups with mean, standard
// deviation, extremes, range and the moving range of the means, closed by
// two rows of averages and standard deviations.

#include "core/formats/Caracteristicas.h"
#include "platform/db/Recordset.h"

namespace vt {

class EscritorHTML;

// The table over the selection `rs` (N, FECHA, TURNO, OPERADOR, BITACORA
// and the characteristic's value), texts in language `idioma`. Null values
// are passed over; values after the last whole subgroup are neither listed
// nor summed; the summary rows need two values (subgroups) at least.
void VaciaXSR(db::Recordset& rs, const RegCaracteristica& car, int idioma, EscritorHTML& salida);

// Characters 15 (j - 1) + 1 to 15 j of a title text holding its column
// titles 15 characters each, as they stand.
QString TituloColumna(const QString& titulos, int j, int ancho = 15);

} // namespace vt

#pragma once

#include "core/stats/Estadistica.h"
#include "platform/db/Recordset.h"

#include <QString>

#include <vector>

// The statistics of the picture summary window: every shown
// characteristic's summary from one walk over the selection.
namespace vt::mainwin {

// A characteristic to summarise: its field in the selection, its kind
// ("V" and "A" measured, "D" defects, others nothing), and for the
// measured ones the limit side, the specification limits in force and the
// subgroup size.
struct ColumnaImagen {
    int campo = 0;
    QString tipo;
    QString lados;
    double superior = 0, nominal = 0, inferior = 0;
    int subgrupo = 1;
};

struct ResumenImagen {
    IndicesCap cap;  // kinds "V" and "A": as IndicesCapacidad gives them
    double presentes = 0, aceptados = 0, rechazados = 0;  // kind "D": as CuentaAtributos
};

// One walk over every row of the selection for all the characteristics,
// with the same results as IndicesCapacidad and CuentaAtributos over each
// column; the selection is left on its first row. An empty selection gives
// zero counts. A database error is left to the caller, whose error box
// names the window's procedure.
std::vector<ResumenImagen> EstadisticasImagen(db::Recordset& filas, const std::vector<ColumnaImagen>& columnas);

} // namespace vt::mainwin

#pragma once

// The layout of the capture grid for the open sheet: captions, widths,
// entry lengths and formats of the reserved and characteristic columns,
// value-list drop-downs from AXC, the splits that keep date and operator
// (and the frozen characteristics) in view, the audit view and colours.

#include "core/formats/Caracteristicas.h"
#include "platform/db/Conexion.h"
#include "platform/grid/TDBGrid.h"

#include <QColor>
#include <QStringList>

namespace vt {

// The masks of splits 0, 1 and 2 ("1" shows the column of that place); a
// split not used is left out. `fijas` counts only when `fijar` is set.
QStringList MascarasSplits(int numCaracteristicas, bool fijar, int fijas, bool auditoria);

// The height in twips of a drop-down of `filas` rows.
int AltoDropDown(int filas);
// The width in twips of a characteristic column of `anchoColumna` characters.
int AnchoColumnaCaracteristica(int anchoColumna);
// The date format of the FECHA column for a language.
QString FormatoFechaRejilla(int idioma);

// A characteristic column that gets a drop-down of its value list.
bool ConListaDesplegable(const RegCaracteristica& c);

struct OpcionesTabla {
    bool esUnion = false;
    bool auditoria = false;      // MAuditoria checked
    bool fijar = false;          // MFixCar1 checked; cleared when it cannot apply
    int fijas = 1;               // frozen characteristics
    bool pesoPromedio = false;   // the customer profile's PesoPromedio
    int idioma = 1;
    QColor fondo = Qt::white;
    QColor texto = Qt::black;
};

// Lays `grid` out for the characteristics (element 0 unused) of the sheet
// bound to it. The value lists are read on `config`. Errors are reported
// under "<form>. InitTabla." with the stage that failed.
void InitTabla(grid::TDBGrid& grid, const ArregloCaracteristicas& caracteristicas, OpcionesTabla& opciones,
               db::Conexion& config, const QString& formulario);

} // namespace vt

#pragma once

// What the one-column studies (net content, normality) read before their
// own computation: the characteristic of the main window's current format
// and its values over the selected rows.

#include "charts/forms/ChartWindow.h"
#include "core/formats/Caracteristicas.h"

#include <functional>
#include <vector>

namespace vt {

// A text of the histograms' and studies' section (28) in the chart language.
QString TextoHistograma(int item);
// The user's charts take the monitor layout.
bool UsuarioMonitor();

// Loads the main window's current format into the window's context and
// characteristic `colAbs` into `car` (with the tolerance in force at the
// period's end), with `medible` telling whether its analysis kind is "V" or "A". False (both left as they were) when the
// format has no such column.
bool CaracteristicaEstudio(ContextoVentana& c, int colAbs, RegCaracteristica& car, bool& medible);

// Gives `car` the specification limits of column `colAbs` in force at the
// chart period's end (FechaHasta): a study judges its period by those, not
// by the characteristic's present ones.
void ToleranciaAlFinDelPeriodo(const ContextoVentana& c, int colAbs, RegCaracteristica& car);

// The column's values (Null rows left out) in row order over the main
// window's selected rows, located first on the grid's rows, with the
// window's filter. False when the query did not run.
bool ValoresEstudio(ContextoVentana& c, int colAbs, const RegCaracteristica& car, const QString& filtro,
                    std::vector<double>& valores);

// The main procedure of a one-column study, on Destino(): the screen
// cleared, the study read again when `leer` (`lee`), then "column: not
// measurable" when `medible` is false, the text of `aviso` when the study
// refuses the column (empty: it does not), else the drawing (`dibuja`)
// when `dibujable`. The flags and `car` are read after the reading. A
// layer error is reported under `procedimiento` ("EstNorm. EstNormProc.").
void ProcEstudio(const QString& procedimiento, bool leer, const std::function<void()>& lee,
                 const RegCaracteristica& car, const bool& medible, const std::function<QString()>& aviso,
                 const bool& dibujable, const std::function<void()>& dibuja);

// The start of a study's page: the bars grey on black-and-white paper,
// the page cleared, then in monitor mode the caption (item `titulo` of
// section 28 and the column of `c`), else the chart heading over the
// selection.
void InicioPaginaEstudio(ChartWindow& w, bool monitor, int titulo, const RegCaracteristica& c);

} // namespace vt

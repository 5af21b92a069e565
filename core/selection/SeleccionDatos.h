#pragma once

// The rows a chart, analysis or report works on: the first and last sample
// of the open sheet found by the selection's modes, and the analysis query
// built from them.

#include "core/formats/Caracteristicas.h"
#include "core/selection/EstadoSeleccion.h"
#include "platform/db/Recordset.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

namespace vt {

// First and last row numbers N for characteristic `caracteristica` (its
// index in Caracteristicas); 0 when not found. `renglones` is the clone of
// the grid's rows; the cursor is the current row of Seleccion().HojaDatos.
void UbicaRenglones(db::Recordset& renglones, int caracteristica, qint32& ini, qint32& fin);

// The row number of the first ("INI") or last ("FIN") row whose `columna`
// equals `valor`; 0 when none. The value is compared, never parsed.
qint32 GrafRen7(db::Recordset& renglones, const QString& columna, const QString& valor, const QString& cual);

// The analysis query, ready to open: text, bound values, and the filter's
// fault when it was refused.
struct ConsultaAnalisisT {
    bool valida = true;
    QString sql;
    QVariantList params;
    QString error;
};
// What IniDataProcOK opens, for the program state as it stands; with
// cuenta > 0 the characteristics that exist from `primera` on.
ConsultaAnalisisT ConsultaAnalisis(const QString& tabla, const QString& filtro, const QString& columnas,
                                   const QString& que, int primera, int cuenta);

// Opens the analysis query on the sheet's database into `resultado`; true
// when it has rows. A filter that is refused shows why and opens nothing.
// `unaPasada`: the rows are read once, in order, from the first: they are
// then read as the pass reaches them (forward-only, read-only), so that a
// pass that stops early does not read a large sheet to its end.
bool IniDataProcOK(const QString& cadena, const QString& tabla, const QString& filtro, db::Recordset& resultado,
                   const QString& columnas, const QString& que, int primera, int cuenta, bool unaPasada = false);

// The framed list "_KEY?_KEY?" of the characteristics at the positions of
// `texto` ("1-3,5"; empty means all).
QString CamposSeleccion(const ArregloCaracteristicas& caracteristicas, const QString& texto);
// The characteristics whose key stands in `caractSelec` as "_" + key + "?"
// (exact, case kept), in grid order.
std::vector<int> CaracteristicasSeleccionadas(const ArregloCaracteristicas& car, const QString& caractSelec);
// The checked items of a list as positions with runs written as ranges.
QString TextoSeleccion(const QList<bool>& marcadas);

} // namespace vt

#pragma once

// The log-book report: per data sheet of the scope, the rows of the period
// that carry a log-book text, a flagged value, no flagged value or a
// missing value (as the include options ask), with the chosen
// characteristics' values and flags under a head of their descriptions,
// units, criticality and the specification limits in force at the
// period's end.

#include "reports/ReporteAmbito.h"

#include <QChar>
#include <QString>
#include <QVariant>

namespace vt {

// A value's flag: blank, "*" out of control (class "amarillo") or "!" out
// of specification or rejected (class "rojo"). Kind L is never flagged; a
// kind D text beginning with "R" (any case) is "!"; other kinds compare the
// number strictly with the control limits at `fecha` in stage C and with
// the specification limits of its sides (B, S, I), "!" replacing "*". A
// Null value has no flag.
QChar BanderaBitacora(const RegCaracteristica& car, const HistEspecificacionesT& hist, int indice,
                      const QVariant& valor, double fecha);

// What one data row shows of itself, over the listed characteristics.
struct MarcasRenglon {
    bool bitacora = false;   // BITACORA is neither Null nor blank
    bool marcado = false;    // a listed value is flagged
    bool faltante = false;   // a listed value is Null
};
// Whether the include options list the row.
bool ListaRenglon(const IncluyeBitacora& incluir, const MarcasRenglon& m);

// The cell of one value: kinds V and A by the characteristic's number
// format, others as stored, followed by the flag; "class=rojo" for "!",
// "class=amarillo" for "*". A Null value is an empty cell.
QString SacaCampo(const QVariant& valor, const RegCaracteristica& car, QChar bandera);
// CeldaHTML of the text without attributes.
QString SacaTotal(const QString& texto);

// One format's part of the report (its title table, and each sheet of the
// scope with rows in the period: its title, the seven head rows, the
// listed rows and the closing title row).
void BitacoProcDeta(const ContextoReporte& c, const QString& formato, const QString& descripcion,
                    const ArregloCaracteristicas& caracteristicas, EscritorHTML& salida);

// The whole report file.
ResultadoReporte BitacoProc(const ContextoReporte& c);

} // namespace vt

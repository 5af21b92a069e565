#pragma once

// The query the scope reports run on each data sheet of their scope: the
// format's columns over a period and the window's filter. Both ends of the
// period are bound as date-times, so a period within one day (the
// unattended "H", "T" and "D" runs) selects its rows and the last day's
// rows are kept; the filter is checked by the one filter checker and its
// values bound, never pasted into the statement.

#include "core/formats/Caracteristicas.h"

#include <QString>
#include <QVariantList>

namespace vt {

struct ConsultaHojaT {
    QString sql;           // empty when the filter was refused
    QVariantList params;   // in the order of the ? of sql
    QString error;         // the checker's message for a refused filter
    bool ok() const { return !sql.isEmpty(); }
};

// "Select " + the format's column list (element 0 of `caracteristicas`)
// + " from " + `tabla` + " where (Fecha >= ?) and (Fecha <= ?)", then
// " and (" + the checked filter + ")" when `filtro` is not blank, then
// " order by Fecha,N". `desde` and `hasta` are date-times (date serials
// with their time); `tipo` is the database kind the filter is written for.
ConsultaHojaT ConsultaHojaAmbito(const ArregloCaracteristicas& caracteristicas, const QString& tabla, double desde,
                                 double hasta, const QString& filtro, const QString& tipo);

// Which dates choose a period's rows: the fabrication date FECHA, or the
// expiry code CADUCI of the customer's sheets, a "yymmdd" text compared as
// text with both ends written alike.
enum class BaseFecha { Fabricacion, Caducidad };
// The same query on the chosen basis; with Caducidad the condition is
// " where (CADUCI >= ?) and (CADUCI <= ?)", both ends bound as "yymmdd".
ConsultaHojaT ConsultaHojaAmbito(const ArregloCaracteristicas& caracteristicas, const QString& tabla, double desde,
                                 double hasta, const QString& filtro, const QString& tipo, BaseFecha base);

} // namespace vt

#pragma once

// One data sheet of the customer's reports read over one period at a time:
// the sheet of a format, machine and product with its specification history
// and set-up, its structure checked once, then the rows of each period on
// the chosen date basis with the window's filter. The period's ends and the
// filter's values are bound, never pasted into the statement; a filter the
// checker refuses raises its message as a layer error, which ends the
// report procedure that asked, as any failing query does.

#include "reports/ConsultaHojaAmbito.h"
#include "reports/ReporteAmbito.h"

#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"

#include <QString>

namespace vt {

class HojaCliente {
public:
    // The sheet of (formato, maquina, producto) for the format's records,
    // with descriptions in `idioma`; `avisaHistoria` names the
    // characteristics without history in the timed box.
    HojaCliente(const QString& formato, const QString& maquina, const QString& producto,
                const ArregloCaracteristicas& caracteristicas, int idioma, bool avisaHistoria);
    ~HojaCliente();
    HojaCliente(const HojaCliente&) = delete;
    HojaCliente& operator=(const HojaCliente&) = delete;

    // The structure check (which may repair the sheet) and its connection.
    // False when the sheet is to be passed over with all its periods.
    bool Abre();
    // The rows of one period, ordered by Fecha and N: the format's column
    // list, or every column with `todas`. False (nothing left open) when
    // the period has no row. Raises the layer's error for a refused filter
    // or a failing query.
    bool Periodo(double desde, double hasta, BaseFecha base, const QString& filtro, bool todas = false);
    // The same rows with the fields of `columnas` alone (a select list), for
    // a report that reads few of the format's columns.
    bool Periodo(double desde, double hasta, BaseFecha base, const QString& filtro, const QString& columnas);
    // Closes the period's rows; the connection stays for the next period.
    void CierraPeriodo();
    // The position of a column among the period's fields (case ignored),
    // -1 when the rows lack it.
    int Campo(const QString& nombre) const;

    HojaAmbito hoja;
    db::Recordset rs;

private:
    db::Conexion con_;
    bool abierta_ = false;
};

} // namespace vt

#pragma once

// The instrument connections of the catalog (table INS) without their
// window: the grid's columns, a new row's values and the key check. A
// connection is a serial port, a TCP socket or the USB gauge library with
// the commands and frame settings the capture reads (InitComParameters).

#include "catalogs/CaracteresClave.h"
#include "catalogs/NivelesVTC.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace vt {

// "Select * from INS" and the order clause.
QString ConsultaIns(const QString& orden);
// The starting order: " order by INSCLAVE ASC".
QString OrdenInicialIns();

// A column of the connections grid: its layout, and whether it is a
// yes/no column shown as a check box (DTR, RTS).
struct ColumnaIns {
    ColumnaVTC columna;
    bool casilla = false;
};
// The columns for the fields of the query, in their order; a field the
// table does not name keeps the grid's defaults (an empty campo). The
// command columns take `tamanoComandos` (their defined size) as length.
QList<ColumnaIns> ColumnasIns(const QStringList& campos, int tamanoComandos);

// The values a new connection starts with (field, value).
QList<QPair<QString, QVariant>> ValoresNuevaIns();

// The check before a connection is written. `clave` is the key cell as
// typed; on a refusal `aviso` gets the box's text and the result is empty.
// Otherwise the key to store (trimmed, upper case).
std::optional<QString> ChequeaClaveIns(const QString& clave, QString* aviso);

} // namespace vt

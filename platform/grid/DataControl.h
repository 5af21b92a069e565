#pragma once

// The data control of a form: a connection string and a record source;
// Refresh opens them and gives the recordset that grids and code share.

#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"

#include <QString>

namespace vt::grid {

class DataControl {
public:
    QString ConnectionString;
    QString RecordSource;
    db::CursorType CursorType = db::CursorType::Keyset;
    db::LockType LockType = db::LockType::Optimistic;
    // Values bound to the record source's "?" marks, in order.
    QVariantList Parameters;

    // Opens the connection when its string changed (or it is closed), then
    // the record source anew. Errors of the layer pass to the caller.
    void Refresh();
    // The recordset of the last Refresh (closed before the first).
    db::Recordset& Recordset() { return rs_; }
    db::Conexion& Connection() { return con_; }
    // Closes the recordset and the connection.
    void Close();

private:
    db::Conexion con_;
    QString opened_;
    db::Recordset rs_;
};

} // namespace vt::grid

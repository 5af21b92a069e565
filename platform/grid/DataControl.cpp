#include "platform/grid/DataControl.h"

namespace vt::grid {

void DataControl::Refresh()
{
    if (rs_.isOpen())
        rs_.Close();
    if (!con_.isOpen() || opened_ != ConnectionString) {
        if (con_.isOpen())
            con_.Close();
        con_.Open(ConnectionString);
        opened_ = ConnectionString;
    }
    // A new recordset object: the one given out before keeps its rows for
    // whoever still holds it.
    rs_ = db::Recordset();
    rs_.Open(RecordSource, con_, CursorType, LockType, Parameters);
}

void DataControl::Close()
{
    if (rs_.isOpen())
        rs_.Close();
    if (con_.isOpen())
        con_.Close();
    opened_.clear();
}

} // namespace vt::grid

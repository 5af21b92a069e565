#pragma once

#include "platform/db/Conexion.h"
#include "platform/db/DbTypes.h"

namespace vt::db {

// One transaction on a connection that rolls back on the way out unless
// committed, so that an error between the steps leaves nothing half done.
class Transaccion {
public:
    explicit Transaccion(Conexion& con) : con_(con) { con_.BeginTrans(); }
    ~Transaccion()
    {
        if (abierta_ && con_.inTransaction()) {
            try {
                con_.RollbackTrans();
            } catch (const DbException&) {
                // Already unwinding from the error that matters; the
                // connection drops the transaction when it closes.
            }
        }
    }
    void commit()
    {
        con_.CommitTrans();
        abierta_ = false;
    }
    Transaccion(const Transaccion&) = delete;
    Transaccion& operator=(const Transaccion&) = delete;

private:
    Conexion& con_;
    bool abierta_ = true;
};

} // namespace vt::db

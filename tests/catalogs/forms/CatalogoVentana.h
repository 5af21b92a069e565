#pragma once

// The configuration window's tests: a copy of the sample catalog in a
// temporary folder (the suite's own copy stays as the other tests expect
// it), the administrator logged on with every right, and a connection to
// read back what the window stored.

#include "core/Globales.h"
#include "platform/crypto/Bcrypt.h"
#include "platform/db/Recordset.h"

#include "common/InstalacionMuestra.h"

#include <QTemporaryDir>

namespace vt::test {

class CatalogoVentana : public InstalacionMuestra {
protected:
    void SetUp() override
    {
        InstalacionMuestra::SetUp();
        UsaCopiaCatalogo(dir.path());
        EstadoGlobal& g = Globales();
        g.OrdenIdiomas = {1, 2, 3, 4, 5, 6, 7};
        g.IdiomaActual = 1;
        g.UsuarioActual = QStringLiteral("ADMIN");
        g.DerechosUsuario = DerechosUsuarioT::DesdeTexto(QStringLiteral("11111111011111"), 60);
        g.ClaveInicial = crypto::BcryptHash(QStringLiteral("~~"), 4);
        con.Open(g.CadenaConfig);
    }
    void TearDown() override
    {
        con.Close();
        InstalacionMuestra::TearDown();
    }
    // The first value of a query's first row (Null without a row).
    QVariant Lee(const QString& sql, const QVariantList& p = {})
    {
        db::Recordset rs;
        rs.Open(sql, con, db::CursorType::Static, db::LockType::ReadOnly, p);
        return rs.Eof() ? QVariant() : rs.value(0);
    }

    QTemporaryDir dir;
    db::Conexion con;
};

} // namespace vt::test

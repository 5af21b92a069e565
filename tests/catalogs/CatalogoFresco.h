#pragma once

// The sample installation with its catalog put back before each test, for
// the tests that write set-ups, history rows and supervisors.

#include "core/Globales.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"

#include "common/InstalacionMuestra.h"

#include <QFile>

namespace vt::test {

class CatalogoFresco : public InstalacionMuestra {
protected:
    void SetUp() override
    {
        InstalacionMuestra::SetUp();
        const QString catalogo = Carpeta() + QStringLiteral("Tutorial/Veltrano.MDB");
        const QString copia = Carpeta() + QStringLiteral("Tutorial/Veltrano.MDB.inicial");
        if (!QFile::exists(copia)) {
            ASSERT_TRUE(QFile::copy(catalogo, copia));
        }
        QFile::remove(catalogo);
        ASSERT_TRUE(QFile::copy(copia, catalogo));
        QFile(catalogo).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Globales().OrdenIdiomas = {1, 2, 3, 4, 5, 6, 7};
        con.Open(Globales().CadenaConfig);
    }
    void TearDown() override
    {
        con.Close();
        InstalacionMuestra::TearDown();
    }
    // The rows of a query, each row's values joined by "|" (numbers in their
    // plain form, texts trimmed).
    QStringList Filas(const QString& sql, const QVariantList& params = {})
    {
        db::Recordset rs = con.OpenRecordset(sql, db::CursorType::Static, db::LockType::ReadOnly, params);
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList f;
            for (int i = 0; i < rs.FieldCount(); ++i)
                f << rs.value(i).toString().trimmed();
            out << f.join(u'|');
        }
        return out;
    }
    qint64 Cuenta(const QString& sql, const QVariantList& params = {})
    {
        db::Recordset rs = con.OpenRecordset(sql, db::CursorType::Static, db::LockType::ReadOnly, params);
        return rs.value(0).toLongLong();
    }
    db::Conexion con;
};

} // namespace vt::test

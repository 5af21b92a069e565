// The layer's count of statements, on both engines.

#include "DbTestSupport.h"

#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/db/Sentencias.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace vt::db;

TEST(Sentencias, EveryQueryAndCommandCountsAndReadingRowsDoesNot)
{
    for (const vt::dbtest::Kind kind : {vt::dbtest::Kind::Jet, vt::dbtest::Kind::Odbc}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hoja.mdb"));
        vt::dbtest::makeSheet(path, 5, kind);
        Conexion c;
        c.Open(vt::dbtest::connectionString(kind, path));
        Recordset rs;
        const quint64 antes = StatementCount();
        rs.Open(QStringLiteral("SELECT N FROM Datos ORDER BY N"), c, CursorType::Static, LockType::ReadOnly);
        const quint64 abierta = StatementCount();
        EXPECT_GT(abierta, antes);
        // Moving through the rows read runs nothing.
        while (!rs.Eof())
            rs.MoveNext();
        EXPECT_EQ(StatementCount(), abierta);
        c.Execute(QStringLiteral("UPDATE Datos SET TURNO = 2 WHERE N = 1"));
        EXPECT_EQ(StatementCount(), abierta + 1);
    }
}

// What only the keyset cursor does: which queries it takes, rows it reads
// by key as they are asked for, and rows changed or deleted by another
// connection after the open. Its agreement with the static cursor is the
// shared recordset suite.

#include "DbTestSupport.h"

#include "platform/db/KeysetCursor.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace vt::db;
using vt::dbtest::Kind;

TEST(KeysetQuery, OnlyOneTableQueriesSplit)
{
    struct Case {
        const char* sql;
        bool splits;
        const char* head;
        const char* list;
        const char* table;
        const char* rest;
    } cases[] = {
        {"SELECT * FROM Datos ORDER BY FECHA, N", true, "SELECT ", "*", "Datos", "ORDER BY FECHA, N"},
        {"Select top 500 N, [X 1] from [Datos] where (FECHA > ?) order by N desc", true, "Select top 500 ", "N, [X 1]",
         "[Datos]", "where (FECHA > ?) order by N desc"},
        {"SELECT N FROM Datos WHERE N IN (SELECT N FROM Otra JOIN Mas ON 1=1)", true, "SELECT ", "N", "Datos",
         "WHERE N IN (SELECT N FROM Otra JOIN Mas ON 1=1)"},
        {"SELECT 'FROM x' AS t, N FROM Datos", true, "SELECT ", "'FROM x' AS t, N", "Datos", ""},
        {"SELECT * FROM A, B", false, "", "", "", ""},
        {"SELECT * FROM A INNER JOIN B ON A.N = B.N", false, "", "", "", ""},
        {"SELECT * FROM A D WHERE N = 1", false, "", "", "", ""},
        {"SELECT DISTINCT N FROM A", false, "", "", "", ""},
        {"SELECT TOP 10 PERCENT N FROM A", false, "", "", "", ""},
        {"SELECT N, count(*) FROM A GROUP BY N", false, "", "", "", ""},
        {"SELECT N FROM A UNION SELECT N FROM B", false, "", "", "", ""},
        {"UPDATE A SET N = 1", false, "", "", "", ""},
        {"SELECT N FROM A WHERE T = 'open", false, "", "", "", ""},
    };
    for (const Case& c : cases) {
        KeysetQuery q;
        ASSERT_EQ(splitKeysetQuery(QString::fromLatin1(c.sql), &q), c.splits) << c.sql;
        if (!c.splits)
            continue;
        EXPECT_EQ(q.head, QLatin1String(c.head)) << c.sql;
        EXPECT_EQ(q.list, QLatin1String(c.list)) << c.sql;
        EXPECT_EQ(q.table, QLatin1String(c.table)) << c.sql;
        EXPECT_EQ(q.rest, QLatin1String(c.rest)) << c.sql;
    }
}

class KeysetCursor : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        KeysetRows::setPaging(4, 2);
        path = dir.filePath(QStringLiteral("F1.mdb"));
        vt::dbtest::makeSheet(path, 30, GetParam());
        conn.Open(vt::dbtest::connectionString(GetParam(), path));
    }
    void TearDown() override { KeysetRows::setPaging(256, 8); }

    QTemporaryDir dir;
    QString path;
    Conexion conn;
};

TEST_P(KeysetCursor, TakesOneTableQueriesWithAnIntegerKeyOnly)
{
    vt::dbtest::sqliteExec(path, {QStringLiteral("CREATE TABLE Textos (C TEXT(5) PRIMARY KEY, V INTEGER)"),
                                  QStringLiteral("INSERT INTO Textos VALUES ('a', 1)")});
    struct Case {
        const char* sql;
        bool table;
        CursorType expect;
    } cases[] = {
        {"SELECT * FROM Datos ORDER BY FECHA, N", false, CursorType::Keyset},
        {"Datos", true, CursorType::Keyset},
        {"SELECT OPERADOR, VALOR FROM Datos", false, CursorType::Static},   // no key among the fields
        {"SELECT * FROM Textos", false, CursorType::Static},                // a text key
        {"SELECT N, count(*) AS k FROM Datos GROUP BY N", false, CursorType::Static},
    };
    for (const Case& c : cases) {
        Recordset rs;
        rs.Open(QString::fromLatin1(c.sql), conn, CursorType::Keyset, LockType::Optimistic, {}, c.table);
        EXPECT_EQ(rs.cursorType(), c.expect) << c.sql;
        EXPECT_GT(rs.RecordCount(), 0) << c.sql;
    }
}

TEST_P(KeysetCursor, RowsAreReadByKeyAsAskedForAndSeeOtherWriters)
{
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM Datos WHERE N > ? ORDER BY FECHA DESC, N"), conn, CursorType::Keyset,
            LockType::Optimistic, {QVariant(2)});
    ASSERT_EQ(rs.cursorType(), CursorType::Keyset);
    EXPECT_EQ(rs.RecordCount(), 28);
    EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), 30);
    const std::size_t opened = rs.memoryUse();
    rs.MoveLast();
    EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), 3);
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        rs.value(QStringLiteral("BITACORA"));
    EXPECT_LT(rs.memoryUse(), opened + 4096) << "pages beyond the cache are dropped";

    // Another connection changes row 20 and deletes row 10 after the open.
    Conexion other;
    other.Open(vt::dbtest::connectionString(GetParam(), path));
    other.Execute(QStringLiteral("UPDATE Datos SET OPERADOR = 'Otro' WHERE N = 20"));
    other.Execute(QStringLiteral("DELETE FROM Datos WHERE N = 10"));
    rs.MoveFirst();
    rs.Find(QStringLiteral("N = 20"));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.value(QStringLiteral("OPERADOR")).toString(), QStringLiteral("Otro"));
    rs.MoveFirst();
    rs.Move(20); // N = 10 in this order
    const qint64 deleted = vt::dbtest::errorOf([&] { rs.value(QStringLiteral("N")); });
    EXPECT_EQ(deleted, err::RecordDeleted);
    EXPECT_EQ(vt::dbtest::errorOf([&] { rs.setValue(QStringLiteral("VALOR"), 1.0); }), err::RecordDeleted);
    EXPECT_EQ(rs.RecordCount(), 28) << "the key stays until a requery";
    rs.Requery();
    EXPECT_EQ(rs.RecordCount(), 27);

    // An added row is found by its key, also by a clone opened before.
    Recordset clone = rs.Clone();
    rs.AddNew();
    rs.setValue(QStringLiteral("FECHA"), QDateTime(QDate(2023, 1, 1), QTime(0, 0)));
    rs.setValue(QStringLiteral("OPERADOR"), QStringLiteral("Nueva"));
    rs.Update();
    EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), 31);
    clone.MoveLast();
    EXPECT_EQ(clone.value(QStringLiteral("OPERADOR")).toString(), QStringLiteral("Nueva"));
    EXPECT_EQ(clone.RecordCount(), 28);
}

INSTANTIATE_TEST_SUITE_P(Jet, KeysetCursor, ::testing::Values(Kind::Jet));
INSTANTIATE_TEST_SUITE_P(Odbc, KeysetCursor, ::testing::Values(Kind::Odbc));

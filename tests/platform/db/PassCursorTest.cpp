// A forward-only, read-only recordset over many rows (a pass over a sheet)
// reads its rows a chunk at a time; everything else it is asked behaves as
// on a recordset read whole, on both kinds.

#include "DbTestSupport.h"

#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace vt::db;
using vt::dbtest::Kind;

namespace {

constexpr int kRows = 5000;   // more than a pass holds at a time

class PassCursor : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("F1.mdb"));
        vt::dbtest::makeSheet(path, 0, GetParam());
        vt::dbtest::sqliteExec(path, {QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                                                     "INSERT INTO Datos (FECHA, TURNO, OPERADOR, VALOR) "
                                                     "SELECT datetime('2024-03-07 00:00:00', '+' || i || ' minutes'), i % 3, "
                                                     "'op' || (i % 7), i * 0.5 FROM k")
                                          .arg(kRows)});
        conn.Open(vt::dbtest::connectionString(GetParam(), path));
    }
    Recordset pass(const QString& where = QString())
    {
        return conn.OpenRecordset(QStringLiteral("SELECT N, FECHA, OPERADOR, VALOR FROM Datos ") + where
                                      + QStringLiteral(" ORDER BY N"),
                                  CursorType::ForwardOnly, LockType::ReadOnly);
    }
    // Reads the rest of the pass; the keys in order.
    static std::vector<int> rest(Recordset& rs)
    {
        std::vector<int> keys;
        for (; !rs.Eof(); rs.MoveNext())
            keys.push_back(rs.value(0).toInt());
        return keys;
    }
    static std::vector<int> range(int from, int to)
    {
        std::vector<int> v;
        for (int i = from; i <= to; ++i)
            v.push_back(i);
        return v;
    }

    QTemporaryDir dir;
    QString path;
    Conexion conn;
};

TEST_P(PassCursor, ReadsEveryRowInOrderAndGoesBackWhenAsked)
{
    Recordset rs = pass();
    EXPECT_EQ(rs.RecordCount(), -1);
    EXPECT_EQ(rest(rs), range(1, kRows));
    EXPECT_TRUE(rs.Eof());
    // Back to the start after the whole pass, and to a position in it.
    rs.MoveFirst();
    EXPECT_EQ(rs.value(0).toInt(), 1);
    for (int i = 1; i < 3000; ++i)
        rs.MoveNext();
    EXPECT_EQ(rs.AbsolutePosition(), 3000);
    rs.MovePrevious();
    EXPECT_EQ(rs.value(0).toInt(), 2999);
    EXPECT_EQ(rs.value(3).toDouble(), 1499.5);
    EXPECT_EQ(rest(rs), range(2999, kRows));

    // An empty pass and a small one read as before.
    Recordset none = pass(QStringLiteral("WHERE N < 0"));
    EXPECT_TRUE(none.Eof() && none.Bof());
    Recordset few = pass(QStringLiteral("WHERE N <= 3"));
    EXPECT_EQ(rest(few), range(1, 3));
}

TEST_P(PassCursor, FindFilterAndCloneSeeTheWholeResult)
{
    Recordset rs = pass();
    for (int i = 1; i < 4000; ++i)
        rs.MoveNext();
    Recordset copy = rs.Clone();
    EXPECT_EQ(rest(copy), range(1, kRows));
    EXPECT_EQ(rs.value(0).toInt(), 4000) << "the pass keeps its place";
    rs.Find(QStringLiteral("N = 10"), 0, SearchDirection::Backward);
    EXPECT_EQ(rs.value(0).toInt(), 10);
    rs.setFilter(QStringLiteral("OPERADOR = 'op3'"));
    int n = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++n)
        EXPECT_EQ(rs.value(0).toInt() % 7, 3);
    EXPECT_EQ(n, kRows / 7);
}

// Writes on the pass's own connection meet no lock of it; the pass goes on
// with the rows as they were when it began, as a result read whole would.
TEST_P(PassCursor, WritesAndChangesOfStructureMidPassGoThrough)
{
    Recordset rs = pass();
    for (int i = 1; i < 2500; ++i)
        rs.MoveNext();
    EXPECT_EQ(conn.Execute(QStringLiteral("UPDATE Datos SET VALOR = 0 WHERE N > 4990")), 10);
    conn.BeginTrans();
    conn.Execute(QStringLiteral("DELETE FROM Datos WHERE N = 4000"));
    conn.CommitTrans();
    if (GetParam() == Kind::Jet)
        conn.Execute(QStringLiteral("CREATE TABLE Otra (A INTEGER)"));
    std::vector<int> keys;
    double last = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        keys.push_back(rs.value(0).toInt());
        last = rs.value(3).toDouble();
    }
    EXPECT_EQ(keys, range(2500, kRows));
    EXPECT_EQ(last, kRows * 0.5);
    // Another program writes while a pass stands in the middle.
    Recordset again = pass();
    for (int i = 1; i < 2500; ++i)
        again.MoveNext();
    vt::dbtest::sqliteExec(path, {QStringLiteral("UPDATE Datos SET TURNO = 9 WHERE N = 1")});
    EXPECT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("SELECT TURNO FROM Datos WHERE N = 1")).toInt(), 9);
    EXPECT_EQ(rest(again).size(), std::size_t(kRows - 1 - 2499));
}

TEST_P(PassCursor, ClosingTheConnectionKeepsTheRowsLeft)
{
    Recordset rs = pass();
    for (int i = 1; i < 2100; ++i)
        rs.MoveNext();
    conn.Close();
    EXPECT_EQ(rest(rs), range(2100, kRows));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PassCursor, ::testing::Values(Kind::Jet, Kind::Odbc),
                         [](const auto& info) { return info.param == Kind::Jet ? "Jet" : "Odbc"; });

} // namespace

// What only the keyset cursor does: which queries it takes, rows it reads
// by key as they are asked for, and rows changed or deleted by another
// connection after the open. Its agreement with the static cursor is the
// shared recordset suite.

#include "DbTestSupport.h"

#include "platform/db/KeysetCursor.h"
#include "platform/db/Recordset.h"
#include "platform/db/Sentencias.h"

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

TEST_P(KeysetCursor, TakesOneTableQueriesWithOneIntegerOrTextKey)
{
    vt::dbtest::sqliteExec(path, {QStringLiteral("CREATE TABLE Textos (C TEXT(5) PRIMARY KEY, V INTEGER)"),
                                  QStringLiteral("INSERT INTO Textos VALUES ('a', 1)"),
                                  QStringLiteral("CREATE TABLE Pares (A TEXT(5), B TEXT(5), PRIMARY KEY (A, B))"),
                                  QStringLiteral("INSERT INTO Pares VALUES ('a', 'b')")});
    struct Case {
        const char* sql;
        bool table;
        CursorType expect;
    } cases[] = {
        {"SELECT * FROM Datos ORDER BY FECHA, N", false, CursorType::Keyset},
        {"Datos", true, CursorType::Keyset},
        {"SELECT OPERADOR, VALOR FROM Datos", false, CursorType::Static},   // no key among the fields
        {"SELECT * FROM Textos ORDER BY C", false, CursorType::Keyset},     // a text key
        {"SELECT * FROM Textos", false, CursorType::Static},                // a text key in no order
        {"SELECT * FROM Pares", false, CursorType::Static},                 // a key of two columns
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

// A run of additions reads each new row back as it was written, without
// fetching its page again, and what it reads is what the file then holds.
TEST_P(KeysetCursor, AddedRowsReadBackWithoutFetchingTheirPage)
{
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM Datos ORDER BY N"), conn, CursorType::Keyset, LockType::Optimistic);
    ASSERT_EQ(rs.cursorType(), CursorType::Keyset);
    std::vector<std::vector<QVariant>> written;
    for (int i = 0; i < 9; ++i) { // past two page boundaries
        rs.AddNew();
        rs.setValue(QStringLiteral("FECHA"), QDateTime(QDate(2025, 1, 1), QTime(i, 0)));
        rs.setValue(QStringLiteral("VALOR"), 0.5 * i);
        rs.setValue(QStringLiteral("OPERADOR"), i % 2 ? QVariant(QStringLiteral("Nueva")) : QVariant());
        rs.Update();
        const quint64 before = StatementCount();
        std::vector<QVariant> row;
        for (int f = 0; f < rs.FieldCount(); ++f)
            row.push_back(rs.value(f));
        // The first one fetches the page it joins, holding older rows.
        if (i > 0) {
            EXPECT_EQ(StatementCount(), before) << "row " << i;
        }
        EXPECT_EQ(row[0].toInt(), 31 + i);
        written.push_back(row);
    }
    Recordset fresh;
    fresh.Open(QStringLiteral("SELECT * FROM Datos WHERE N > 30 ORDER BY N"), conn, CursorType::Static,
               LockType::ReadOnly);
    ASSERT_EQ(fresh.RecordCount(), 9);
    for (const auto& row : written) {
        for (int f = 0; f < fresh.FieldCount(); ++f)
            EXPECT_EQ(row[std::size_t(f)], fresh.value(f)) << fresh.field(f).Name().toStdString() << " of N "
                                                             << row[0].toInt();
        fresh.MoveNext();
    }
}

// A new row shows the defaults and what triggers stored in the fields left
// out, and Null where nothing did.
TEST_P(KeysetCursor, AddedRowsShowDefaultsAndTriggersOfFieldsLeftOut)
{
    vt::dbtest::sqliteExec(
        path, {QStringLiteral("CREATE TABLE Plana (N INTEGER PRIMARY KEY AUTOINCREMENT, A TEXT(5) DEFAULT 'd', B INTEGER, C INTEGER)"),
               QStringLiteral("CREATE TABLE Disparo (N INTEGER PRIMARY KEY AUTOINCREMENT, A TEXT(5), B INTEGER, C INTEGER)"),
               QStringLiteral("CREATE TRIGGER Pone AFTER INSERT ON Disparo BEGIN UPDATE Disparo SET C = 7 WHERE N = new.N; END")});
    struct Case {
        const char* table;
        QVariant a, c;
    } cases[] = {{"Plana", QStringLiteral("d"), QVariant()}, {"Disparo", QVariant(), 7}};
    for (const Case& k : cases) {
        for (CursorType type : {CursorType::Keyset, CursorType::Static}) {
            Recordset rs;
            rs.Open(QStringLiteral("SELECT * FROM ") + QLatin1String(k.table) + QLatin1String(" ORDER BY N"), conn, type,
                    LockType::Optimistic);
            for (int i = 1; i <= 2; ++i) {
                rs.AddNew();
                rs.setValue(QStringLiteral("B"), i);
                rs.Update();
                EXPECT_EQ(rs.value(QStringLiteral("A")).toString(), k.a.toString()) << k.table;
                EXPECT_EQ(rs.value(QStringLiteral("A")).isNull(), k.a.isNull()) << k.table;
                EXPECT_EQ(rs.value(QStringLiteral("C")).toInt(), k.c.toInt()) << k.table;
                EXPECT_EQ(rs.value(QStringLiteral("C")).isNull(), k.c.isNull()) << k.table;
                EXPECT_GT(rs.value(QStringLiteral("N")).toInt(), 0) << k.table;
            }
        }
    }
}

// A large result counts its rows at open and reads the keys of its ends by
// themselves, the rest when a position between needs them; what others
// write in the meantime does not change which rows it holds.
class LazyKeys : public KeysetCursor {
protected:
    void SetUp() override
    {
        KeysetCursor::SetUp();
        KeysetRows::setLazyKeys(0, 4);
    }
    void TearDown() override
    {
        KeysetRows::setLazyKeys(50000, 4096);
        KeysetCursor::TearDown();
    }
    static std::vector<int> walk(Recordset& rs)
    {
        std::vector<int> seen;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            seen.push_back(vt::dbtest::errorOf([&] { rs.value(QStringLiteral("N")); }) == err::RecordDeleted
                               ? -1
                               : rs.value(QStringLiteral("N")).toInt());
        return seen;
    }
};

TEST_P(LazyKeys, EndsFirstThenTheRowsBetweenAsCountedAtOpen)
{
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM Datos WHERE N > ? ORDER BY FECHA, [N]"), conn, CursorType::Keyset,
            LockType::Optimistic, {QVariant(2)});
    ASSERT_EQ(rs.cursorType(), CursorType::Keyset);
    EXPECT_EQ(rs.RecordCount(), 28);
    rs.MoveLast();
    EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), 30);
    EXPECT_EQ(rs.AbsolutePosition(), 28);

    // After the open another connection adds a row that sorts first and
    // deletes one of the rows between the ends.
    Conexion other;
    other.Open(vt::dbtest::connectionString(GetParam(), path));
    other.Execute(QStringLiteral("INSERT INTO Datos (FECHA, OPERADOR) VALUES (#2020-01-01#, 'Tarde')"));
    other.Execute(QStringLiteral("DELETE FROM Datos WHERE N = 15"));
    std::vector<int> want;
    for (int n = 3; n <= 30; ++n)
        if (n != 15)
            want.push_back(n);
    want.insert(want.begin() + 23, -1); // the last place before the last four
    EXPECT_EQ(walk(rs), want);
    EXPECT_EQ(rs.RecordCount(), 28);

    // A row added through the cursor joins the end; a requery counts again.
    rs.AddNew();
    rs.setValue(QStringLiteral("FECHA"), QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    rs.setValue(QStringLiteral("OPERADOR"), QStringLiteral("Nueva"));
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), 29);
    rs.MoveLast();
    EXPECT_EQ(rs.value(QStringLiteral("OPERADOR")).toString(), QStringLiteral("Nueva"));
    rs.Requery();
    EXPECT_EQ(rs.RecordCount(), 29);
    rs.MoveFirst();
    EXPECT_EQ(rs.value(QStringLiteral("OPERADOR")).toString(), QStringLiteral("Tarde"));
}

TEST_P(LazyKeys, AnOrderNotEndingWithTheKeyReadsEveryKeyAtOpen)
{
    // Ties on OPERADOR: their order is the engine's, which reading from the
    // ends could not reproduce, so this one reads every key at open.
    Recordset lazy, whole;
    lazy.Open(QStringLiteral("SELECT * FROM Datos ORDER BY OPERADOR"), conn, CursorType::Keyset);
    whole.Open(QStringLiteral("SELECT * FROM Datos ORDER BY OPERADOR"), conn, CursorType::Static);
    std::vector<int> a, b;
    for (lazy.MoveFirst(); !lazy.Eof(); lazy.MoveNext())
        a.push_back(lazy.value(QStringLiteral("N")).toInt());
    for (whole.MoveFirst(); !whole.Eof(); whole.MoveNext())
        b.push_back(whole.value(QStringLiteral("N")).toInt());
    EXPECT_EQ(a, b);
}

INSTANTIATE_TEST_SUITE_P(Jet, LazyKeys, ::testing::Values(Kind::Jet));

// A catalog keyed by a code, as the catalog grids open it: codes apart only
// in case, with blanks before, inside or after, empty, accented; the
// descriptions tied (in case and trailing blanks too), empty and Null. The
// cursor shows what a plain read of the same query shows, in small pages,
// with its keys read at open or lazily from the ends.
struct TextKeyCase {
    Kind kind;
    bool lazy;
};

class TextKeys : public ::testing::TestWithParam<TextKeyCase> {
protected:
    void SetUp() override
    {
        KeysetRows::setPaging(3, 2);
        if (GetParam().lazy)
            KeysetRows::setLazyKeys(0, 3);
        path = dir.filePath(QStringLiteral("Catalogo.mdb"));
        const Kind kind = GetParam().kind;
        // The JET kind's own DDL gives its text columns the JET order.
        vt::dbtest::sqliteExec(path, {kind == Kind::Odbc
                                          ? QStringLiteral("CREATE TABLE Codigos (C VARCHAR(8) PRIMARY KEY, D VARCHAR(20), N INTEGER)")
                                          : QStringLiteral("PRAGMA journal_mode=WAL")});
        conn.Open(vt::dbtest::connectionString(kind, path));
        if (kind == Kind::Jet)
            conn.Execute(QStringLiteral("CREATE TABLE Codigos (C TEXT(8) PRIMARY KEY, D TEXT(20), N INTEGER)"));
        const struct {
            const char* c;
            const char* d;  // null: Null
        } rows[] = {{"A1", "x"},  {"a2", "X"},   {"B", "x  "}, {"b b", nullptr}, {" c", ""},  {"", "y"},
                    {"C  ", "x"}, {"\xc3\x89", "m"}, {"e1", nullptr}, {"Z9", "y"},    {"m", "Y "}, {"d", "a"},
                    {"D2", "x"},  {"0", "b"}};
        int n = 0;
        for (const auto& r : rows)
            conn.Execute(QStringLiteral("INSERT INTO Codigos (C, D, N) VALUES (?, ?, ?)"),
                         {QString::fromUtf8(r.c), r.d ? QVariant(QString::fromUtf8(r.d)) : QVariant(), ++n});
    }
    void TearDown() override
    {
        KeysetRows::setLazyKeys(50000, 4096);
        KeysetRows::setPaging(256, 8);
    }
    // Every row as the cursor walks it: each field's value, the type kept.
    static std::vector<QVariantList> walk(Recordset& rs)
    {
        std::vector<QVariantList> out;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            QVariantList row;
            for (int f = 0; f < rs.FieldCount(); ++f)
                row << rs.value(f);
            out.push_back(row);
        }
        return out;
    }

    QTemporaryDir dir;
    QString path;
    Conexion conn;
};

TEST_P(TextKeys, ShowWhatAPlainReadShowsInEveryOrderFindAndFilter)
{
    struct Case {
        const char* sql;
        QVariantList params;
    } cases[] = {
        {"SELECT C, D, N FROM Codigos ORDER BY C ASC", {}},
        {"SELECT C, D, N FROM Codigos ORDER BY C DESC", {}},
        {"SELECT C, D, N FROM Codigos ORDER BY D ASC", {}},
        {"SELECT C, D, N FROM Codigos ORDER BY D DESC", {}},
        {"SELECT * FROM Codigos ORDER BY D, C", {}},
        {"SELECT * FROM Codigos WHERE N > ? ORDER BY C", {QVariant(3)}},
        {"SELECT * FROM Codigos", {}},  // no order: read whole
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromLatin1(c.sql);
        Recordset keyset, plain;
        keyset.Open(sql, conn, CursorType::Keyset, LockType::ReadOnly, c.params);
        plain.Open(sql, conn, CursorType::Static, LockType::ReadOnly, c.params);
        ASSERT_EQ(keyset.cursorType(), sql.contains(QLatin1String("ORDER")) ? CursorType::Keyset : CursorType::Static)
            << c.sql;
        ASSERT_EQ(keyset.RecordCount(), plain.RecordCount()) << c.sql;
        // From the end back, as a grid opened on its last row reads.
        for (qint64 p = plain.RecordCount(); p >= 1; --p)
            for (int f = 0; f < plain.FieldCount(); ++f)
                EXPECT_EQ(keyset.valueAt(p, f), plain.valueAt(p, f)) << c.sql << " row " << p << " field " << f;
        EXPECT_EQ(walk(keyset), walk(plain)) << c.sql;
        for (const char* criteria : {"C LIKE 'b%'", "C = 'c'", "D = 'x'", "C >= 'D'", "D LIKE '%'"}) {
            keyset.MoveFirst();
            plain.MoveFirst();
            keyset.Find(QString::fromLatin1(criteria));
            plain.Find(QString::fromLatin1(criteria));
            EXPECT_EQ(keyset.AbsolutePosition(), plain.AbsolutePosition()) << c.sql << " find " << criteria;
        }
        for (const char* filter : {"D LIKE 'x%'", "C LIKE 'D%' OR D = 'y'"}) {
            keyset.setFilter(QString::fromLatin1(filter));
            plain.setFilter(QString::fromLatin1(filter));
            EXPECT_EQ(walk(keyset), walk(plain)) << c.sql << " filter " << filter;
        }
        keyset.setFilter(QString());
        plain.setFilter(QString());
        EXPECT_EQ(keyset.RecordCount(), plain.RecordCount()) << c.sql;
    }
}

TEST_P(TextKeys, RowsAddedByOthersAfterTheOpenWaitForARequery)
{
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM Codigos ORDER BY C"), conn, CursorType::Keyset, LockType::ReadOnly);
    ASSERT_EQ(rs.cursorType(), CursorType::Keyset);
    Conexion other;
    other.Open(vt::dbtest::connectionString(GetParam().kind, path));
    // Among the first codes, before any key past the first page was read.
    other.Execute(QStringLiteral("INSERT INTO Codigos (C, D, N) VALUES ('!0', 'nuevo', 99)"));
    const std::vector<QVariantList> seen = walk(rs);
    ASSERT_EQ(seen.size(), 14u);
    for (const QVariantList& row : seen)
        EXPECT_NE(row[2].toInt(), 99);
    rs.Requery();
    EXPECT_EQ(rs.RecordCount(), 15);
    rs.Find(QStringLiteral("N = 99"));
    EXPECT_FALSE(rs.Eof());
}

TEST_P(TextKeys, RowsWrittenThroughTheCursorAreFoundByTheirNewCode)
{
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM Codigos ORDER BY C"), conn, CursorType::Keyset, LockType::Optimistic);
    ASSERT_EQ(rs.cursorType(), CursorType::Keyset);
    rs.Find(QStringLiteral("C = 'm'"));
    ASSERT_FALSE(rs.Eof());
    const qint64 at = rs.AbsolutePosition();
    rs.setValue(QStringLiteral("C"), QStringLiteral("M-nuevo"));
    rs.setValue(QStringLiteral("D"), QStringLiteral("cambiada"));
    rs.Update();
    rs.MoveFirst();
    rs.setAbsolutePosition(at);
    EXPECT_EQ(rs.value(QStringLiteral("C")).toString(), QStringLiteral("M-nuevo"));
    EXPECT_EQ(rs.value(QStringLiteral("D")).toString(), QStringLiteral("cambiada"));

    rs.AddNew();
    rs.setValue(QStringLiteral("C"), QStringLiteral("Q1"));
    rs.setValue(QStringLiteral("N"), 50);
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), 15);
    rs.MoveFirst();
    rs.MoveLast();
    EXPECT_EQ(rs.value(QStringLiteral("C")).toString(), QStringLiteral("Q1"));
    EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), 50);

    Recordset plain;
    plain.Open(QStringLiteral("SELECT D FROM Codigos WHERE C = ?"), conn, CursorType::Static, LockType::ReadOnly,
               {QStringLiteral("M-nuevo")});
    ASSERT_EQ(plain.RecordCount(), 1);
    EXPECT_EQ(plain.value(0).toString(), QStringLiteral("cambiada"));
}

INSTANTIATE_TEST_SUITE_P(Cursors, TextKeys,
                         ::testing::Values(TextKeyCase{Kind::Jet, false}, TextKeyCase{Kind::Jet, true},
                                           TextKeyCase{Kind::Odbc, false}),
                         [](const ::testing::TestParamInfo<TextKeyCase>& i) {
                             return std::string(i.param.kind == Kind::Jet ? "Jet" : "Odbc") + (i.param.lazy ? "Lazy" : "");
                         });

INSTANTIATE_TEST_SUITE_P(Jet, KeysetCursor, ::testing::Values(Kind::Jet));
INSTANTIATE_TEST_SUITE_P(Odbc, KeysetCursor, ::testing::Values(Kind::Odbc));

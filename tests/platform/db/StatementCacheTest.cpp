// A connection that keeps its statements translates a JET statement once
// and runs it again with new values; whatever may change the schema drops
// the kept statements, so that a statement is translated against the
// tables as they are.

#include "JetTestDb.h"

#include "platform/db/Conexion.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <cstdlib>

using vt::test::JetDb;
namespace jet = vt::db::jet;

namespace {

// Whether the connection holds a prepared statement of this SQLite text.
bool holds(sqlite3* db, const QString& sqliteText)
{
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
        if (QString::fromUtf8(sqlite3_sql(st)) == sqliteText)
            return true;
    return false;
}

struct KeepingDb : JetDb {
    KeepingDb() { jet::keepStatements(db); }
    ~KeepingDb() { jet::closing(db); }
};

const QString kInsert = QStringLiteral("INSERT INTO T (A) VALUES (?)");

} // namespace

TEST(StatementCache, AStatementRunAgainIsTranslatedOnceAndBoundAfresh)
{
    KeepingDb d;
    d.raw("CREATE TABLE T (A TEXT(10))");
    const QString translated = jet::translate(d.db, kInsert);
    for (int i = 0; i < 5; ++i)
        ASSERT_FALSE(d.run(kInsert, {QStringLiteral("v%1").arg(i)}));
    EXPECT_TRUE(holds(d.db, translated));
    EXPECT_EQ(d.rows(QStringLiteral("SELECT A FROM T ORDER BY A")),
              QStringList({"v0", "v1", "v2", "v3", "v4"}));
    // A query kept as well, read twice with other values, and a failure
    // on a kept statement leaves it usable.
    const QString query = QStringLiteral("SELECT Count(*) FROM T WHERE A > ?");
    EXPECT_EQ(d.one(query, {QStringLiteral("v2")}), "2");
    EXPECT_EQ(d.one(query, {QStringLiteral("v0")}), "4");
    d.raw("CREATE TRIGGER nada BEFORE INSERT ON T WHEN NEW.A = 'x' BEGIN SELECT RAISE(ABORT, 'no x'); END");
    EXPECT_TRUE(d.run(kInsert, {QStringLiteral("x")}));
    EXPECT_FALSE(d.run(kInsert, {QStringLiteral("y")}));
    EXPECT_EQ(d.one(QStringLiteral("SELECT Count(*) FROM T")), "6");

    // Without keeping, nothing stays prepared.
    JetDb plain;
    plain.raw("CREATE TABLE T (A TEXT(10))");
    ASSERT_FALSE(plain.run(kInsert, {QStringLiteral("a")}));
    EXPECT_EQ(sqlite3_next_stmt(plain.db, nullptr), nullptr);
}

// The translation of a write depends on the target's column types: after a
// change of type, by this connection or by another, the same text follows
// the new type.
TEST(StatementCache, AChangeOfStructureIsSeenByTheNextRun)
{
    KeepingDb d;
    d.raw("CREATE TABLE T (A TEXT(10))");
    ASSERT_FALSE(d.run(kInsert, {1.7}));
    const QString asText = jet::translate(d.db, kInsert);
    ASSERT_FALSE(d.run(QStringLiteral("ALTER TABLE T ALTER COLUMN A LONG")));
    ASSERT_NE(jet::translate(d.db, kInsert), asText) << "the case needs a translation that follows the type";
    ASSERT_FALSE(d.run(kInsert, {2.6}));
    EXPECT_FALSE(holds(d.db, asText));

    // Another connection changes the type back.
    {
        KeepingDb other;
        sqlite3_close(other.db);
        sqlite3_open(d.path.toUtf8().constData(), &other.db);
        jet::installFunctions(other.db);
        ASSERT_FALSE(other.run(QStringLiteral("ALTER TABLE T ALTER COLUMN A TEXT(10)")));
    }
    ASSERT_FALSE(d.run(kInsert, {3.7}));
    // 1.7 became 2 with the column; 2.6 went in as a LONG, 3.7 as a text.
    EXPECT_EQ(d.rows(QStringLiteral("SELECT A FROM T")), QStringList({"2", "3", "3.7"}));
}

// A statement that names another file attaches it: the kept statements are
// dropped, and the statement itself is never kept.
TEST(StatementCache, FilesAttachedOrDetachedDropTheKeptStatements)
{
    KeepingDb d;
    d.raw("CREATE TABLE T (A TEXT(10))");
    const QString other = d.makeFile(QStringLiteral("o.mdb"), "CREATE TABLE T (A TEXT(10)); INSERT INTO T VALUES ('o1');");
    ASSERT_FALSE(d.run(kInsert, {QStringLiteral("m")}));
    const QString insert = jet::translate(d.db, kInsert);
    ASSERT_TRUE(holds(d.db, insert));
    const QString copy = QStringLiteral("INSERT INTO T SELECT A FROM T IN '%1'").arg(other);
    ASSERT_FALSE(d.run(copy));
    EXPECT_FALSE(holds(d.db, insert));
    for (sqlite3_stmt* st = sqlite3_next_stmt(d.db, nullptr); st; st = sqlite3_next_stmt(d.db, st))
        EXPECT_FALSE(QString::fromUtf8(sqlite3_sql(st)).contains(QLatin1String("jetf"))) << sqlite3_sql(st);
    // The other file's rows are read afresh on every run.
    sqlite3* o = nullptr;
    sqlite3_open(other.toUtf8().constData(), &o);
    sqlite3_exec(o, "INSERT INTO T VALUES ('o2')", nullptr, nullptr, nullptr);
    sqlite3_close(o);
    ASSERT_FALSE(d.run(copy));
    EXPECT_EQ(d.rows(QStringLiteral("SELECT A FROM T ORDER BY A")), QStringList({"m", "o1", "o1", "o2"}));
}

// A connection held by a program-wide object closes at exit, after the
// function statics made later are gone: closing it still ends cleanly.
TEST(StatementCacheDeathTest, AConnectionClosedAtExitEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static QTemporaryDir dir;
            static vt::db::Conexion held;
            const QString path = dir.filePath(QStringLiteral("held.mdb"));
            vt::db::Conexion::CreateJetDatabase(path);
            held.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + u';');
            held.Execute(QStringLiteral("CREATE TABLE T (A LONG)"));
            held.Execute(kInsert, {1});
            held.Execute(kInsert, {2});
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The same for a file whose union views were built at open.
    EXPECT_EXIT(
        {
            static QTemporaryDir dir;
            static vt::db::Conexion held;
            const QString a = dir.filePath(QStringLiteral("A.mdb"));
            const QString u = dir.filePath(QStringLiteral("U.mdb"));
            vt::db::Conexion::CreateJetDatabase(a);
            vt::db::Conexion::CreateJetDatabase(u);
            {
                vt::db::Conexion c;
                c.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + a + u';');
                c.Execute(QStringLiteral("CREATE TABLE Datos (N LONG)"));
                c.Execute(QStringLiteral("INSERT INTO Datos VALUES (7)"));
            }
            {
                JetDb maker;
                sqlite3_close(maker.db);
                sqlite3_open(u.toUtf8().constData(), &maker.db);
                jet::installFunctions(maker.db);
                const QString arm = QStringLiteral("SELECT N FROM [;database=%1].Datos").arg(a);
                if (jet::createView(maker.db, QStringLiteral("Datos"), arm + QStringLiteral(" UNION ALL ") + arm))
                    std::exit(2);
                jet::closing(maker.db);
            }
            held.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + u + u';');
            if (held.OpenRecordset(QStringLiteral("SELECT Sum(N) FROM Datos")).value(0).toInt() != 14)
                std::exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Sheets made from one model run the same texts: a statement translated
// (and a query's fields described) on one file serves the others of its
// schema, and a file whose columns differ, or another text, gets its own.
TEST(StatementCache, AQueryTranslatedOnOneFileServesOnlyFilesOfItsSchema)
{
    QTemporaryDir dir;
    const auto open = [&](const char* name, const char* tipo, const QString& valor) {
        const QString path = dir.filePath(QLatin1String(name));
        vt::db::Conexion::CreateJetDatabase(path);
        vt::db::Conexion c;
        c.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + u';');
        c.Execute(QStringLiteral("CREATE TABLE T (X %1)").arg(QLatin1String(tipo)));
        c.Execute(QStringLiteral("INSERT INTO T VALUES (") + valor + u')');
        return c;
    };
    const auto count = [](vt::db::Conexion& c, const QString& dia) {
        return c.OpenRecordset(QStringLiteral("SELECT Count(*) FROM T WHERE X = '") + dia + QStringLiteral("'"))
            .value(0)
            .toInt();
    };
    const QString dia = QStringLiteral("2024-01-02");
    struct Caso {
        const char* file;
        const char* declared;
        QString stored;
        QString asked;
        int rows;
        int field;
    };
    // The text column holds the day as written: compared as a date it
    // would read "2024-01-02 00:00:00" and miss it.
    const Caso casos[] = {
        {"A.mdb", "DATETIME", QStringLiteral("#2024-01-02#"), dia, 1, vt::db::adtype::Date},
        {"B.mdb", "DATETIME", QStringLiteral("#2024-01-02#"), dia, 1, vt::db::adtype::Date},
        {"C.mdb", "TEXT(20)", QStringLiteral("'2024-01-02'"), dia, 1, vt::db::adtype::VarWChar},
        {"D.mdb", "DATETIME", QStringLiteral("#2024-01-02#"), QStringLiteral("2024-01-03"), 0, vt::db::adtype::Date},
    };
    for (const Caso& k : casos) {
        vt::db::Conexion c = open(k.file, k.declared, k.stored);
        EXPECT_EQ(count(c, k.asked), k.rows) << k.file;
        vt::db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT X FROM T"));
        EXPECT_EQ(rs.field(0).Type(), k.field) << k.file;
        EXPECT_EQ(rs.value(0).typeId(), k.field == vt::db::adtype::Date ? QMetaType::QDateTime : QMetaType::QString)
            << k.file;
        rs.Close();
        // A write follows its own file's column as well.
        c.Execute(QStringLiteral("UPDATE T SET X = '2024-01-05'"));
        EXPECT_EQ(count(c, QStringLiteral("2024-01-05")), 1) << k.file;
    }
}

#include "DbTestSupport.h"
#include "common/TestSupport.h"

#include "platform/db/Conexion.h"
#include "platform/db/DbTypes.h"
#include "platform/db/JetSql.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>

using namespace vt::db;

namespace {

qint64 openError(const QString& connectionString)
{
    Conexion c;
    try {
        c.Open(connectionString);
    } catch (const DbException& e) {
        EXPECT_FALSE(c.isOpen());
        return e.number();
    }
    return 0;
}

} // namespace

TEST(Conexion, OpeningReportsTheNumbersTheRecoveryBranchesOn)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("Veltrano.MDB"));
    Conexion::CreateJetDatabase(good, QStringLiteral("s3cret"));
    EXPECT_THROW(Conexion::CreateJetDatabase(good), DbException);

    const QString junk = dir.filePath(QStringLiteral("junk.mdb"));
    vt::test::writeAll(junk, QByteArray(8192, 'j'));
    // A real database cut short in the middle of its pages.
    const QString cut = dir.filePath(QStringLiteral("cut.mdb"));
    vt::dbtest::makeSheet(cut, 3000);
    const QByteArray whole = vt::test::readAll(cut);
    vt::test::writeAll(cut, whole.left(whole.size() / 2));

    struct Case {
        QString connection;
        qint64 number;
    } cases[] = {
        {vt::dbtest::jetConnectionString(good, QStringLiteral("s3cret")), 0},
        {vt::dbtest::jetConnectionString(good, QStringLiteral("S3CRET")), err::WrongPassword},
        {vt::dbtest::jetConnectionString(good), err::WrongPassword},
        {vt::dbtest::jetConnectionString(junk), err::DamagedFile},
        {vt::dbtest::jetConnectionString(dir.filePath(QStringLiteral("none.mdb"))), err::Unspecified},
        {QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=x;"), err::ProviderMissing},
        {QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;"), err::Unspecified},
    };
    for (const Case& c : cases)
        EXPECT_EQ(openError(c.connection), c.number) << c.connection.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.mdb")))) << "opening never creates a file";

    // The cut file either opens (the schema page survived) and then fails
    // on reading with 3049, or refuses to open with 3049.
    Conexion c;
    try {
        c.Open(vt::dbtest::jetConnectionString(cut));
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM Datos"), c, CursorType::Static, LockType::ReadOnly);
        ADD_FAILURE() << "a cut file read whole";
    } catch (const DbException& e) {
        EXPECT_EQ(e.number(), err::DamagedFile) << e.description().toStdString();
    }
}

TEST(Conexion, ConnectionStringsAreReadByKey)
{
    const ConnectionString cs(QStringLiteral(
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/a b/F1.mdb; Jet OLEDB:Database Password=\"p;w\"\"d\";x=1"));
    EXPECT_EQ(cs.value(QStringLiteral("data source")), QStringLiteral("/a b/F1.mdb"));
    EXPECT_EQ(cs.value(QStringLiteral("Jet OLEDB:Database Password")), QStringLiteral("p;w\"d"));
    EXPECT_EQ(cs.value(QStringLiteral("X")), QStringLiteral("1"));
    EXPECT_TRUE(isJetConnectionString(QStringLiteral("provider=microsoft.jet.oledb.4.0;Data Source=x")));
    const ConnectionString odbc(QStringLiteral("DRIVER={SQLite3 ODBC Driver};Database=/x.db"));
    EXPECT_EQ(odbc.value(QStringLiteral("Driver")), QStringLiteral("{SQLite3 ODBC Driver}"));
}

TEST(Conexion, ExecuteBindsValuesAndQuotesOddNames)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("odd.mdb"));
    vt::dbtest::sqliteExec(path, {QStringLiteral("CREATE TABLE \"1 tabla:#$%&\" (\"N\" INTEGER PRIMARY KEY "
                                                 "AUTOINCREMENT, \"2 col:#$%&\" TEXT(30), \"mi valor\" DOUBLE)")});
    Conexion c;
    c.Open(vt::dbtest::jetConnectionString(path));
    const QString hostile = QStringLiteral("it's \"x\"; DROP TABLE t; --");
    EXPECT_EQ(c.Execute(QStringLiteral("INSERT INTO [1 tabla:#$%&] ([2 col:#$%&], [mi valor]) VALUES (?, ?)"),
                        {hostile, 2.5}),
              1);
    Recordset rs;
    rs.Open(QStringLiteral("1 tabla:#$%&"), c, CursorType::Keyset, LockType::Optimistic, {}, true);
    EXPECT_EQ(rs.value(QStringLiteral("2 col:#$%&")).toString(), hostile);
    rs.setValue(QStringLiteral("mi valor"), 3.5);
    rs.AddNew();
    rs.setValue(QStringLiteral("2 col:#$%&"), QStringLiteral("o'tro"));
    rs.Update();
    const QString wide = QStringLiteral("A\u00f1o \u2014 10 \u20ac \U0001F600");
    rs.setValue(QStringLiteral("2 col:#$%&"), wide);
    rs.Update();
    EXPECT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("SELECT \"2 col:#$%&\" FROM \"1 tabla:#$%&\" WHERE N = 2")).toString(),
              wide);
    rs.setValue(QStringLiteral("2 col:#$%&"), QStringLiteral("o'tro"));
    rs.Update();
    EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), 2);
    EXPECT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("SELECT sum(\"mi valor\") FROM \"1 tabla:#$%&\"")).toDouble(),
              3.5);
    EXPECT_EQ(c.Execute(QStringLiteral("DELETE FROM [1 tabla:#$%&] WHERE [2 col:#$%&] = ?"), {QStringLiteral("o'tro")}),
              1);

    // Errors carry the numbers handlers test, and the words they look for.
    try {
        c.Execute(QStringLiteral("SELECT * FROM NoTable"));
        ADD_FAILURE();
    } catch (const DbException& e) {
        EXPECT_EQ(e.number(), err::NoSuchTable);
        EXPECT_TRUE(e.description().contains(QLatin1String("exist")));
    }
    EXPECT_THROW(c.Execute(QStringLiteral("SELEKT 1")), DbException);
}

// Statements the system passes through may read other files the JET way,
// but not attach, detach or write them otherwise, nor change pragmas.
TEST(Conexion, PassedStatementsCannotAttachCompactElsewhereOrChangePragmas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.mdb"));
    const QString other = dir.filePath(QStringLiteral("O'Brien.mdb"));
    Conexion::CreateJetDatabase(path);
    Conexion::CreateJetDatabase(other, QStringLiteral("k]e;y'"));
    {
        Conexion o;
        o.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + other
               + QStringLiteral(";Jet OLEDB:Database Password=\"k]e;y'\";"));
        o.Execute(QStringLiteral("CREATE TABLE T (N INTEGER)"));
        o.Execute(QStringLiteral("INSERT INTO T VALUES (7)"));
    }
    Conexion c;
    c.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + u';');
    c.Execute(QStringLiteral("CREATE TABLE T (N INTEGER)"));
    const QString copy = dir.filePath(QStringLiteral("copy.db"));
    const QString quotedOther = QString(other).replace(u'\'', QLatin1String("''"));
    for (const QString& sql :
         {QStringLiteral("ATTACH DATABASE '%1' AS x").arg(quotedOther), QStringLiteral("DETACH DATABASE main"),
          QStringLiteral("VACUUM INTO '%1'").arg(copy), QStringLiteral("PRAGMA writable_schema = ON"),
          QStringLiteral("PRAGMA user_version = 5"), QStringLiteral("PRAGMA journal_mode = DELETE"),
          QStringLiteral("PRAGMA foreign_keys = ON")}) {
        EXPECT_THROW(c.Execute(sql), DbException) << sql.toStdString();
        Recordset rs;
        EXPECT_THROW(rs.Open(sql, c, CursorType::Static, LockType::ReadOnly), DbException) << sql.toStdString();
    }
    EXPECT_FALSE(QFile::exists(copy));
    // The handle itself refuses them too, whoever prepares the statement.
    EXPECT_NE(sqlite3_exec(c.sqliteHandle(), "PRAGMA user_version = 5", nullptr, nullptr, nullptr), SQLITE_OK);
    Recordset check;
    check.Open(QStringLiteral("PRAGMA integrity_check"), c, CursorType::Static, LockType::ReadOnly);
    EXPECT_EQ(check.value(0).toString(), QStringLiteral("ok"));

    // The layer's own attachments for the JET forms still serve, with a
    // path and a password that hold quotes, brackets and semicolons.
    const QString bracketed = QString(QStringLiteral(";DATABASE=") + other + QStringLiteral(";PWD={k]e;y'}"))
                                  .replace(u']', QLatin1String("]]"));
    c.Execute(QStringLiteral("INSERT INTO T SELECT N FROM [%1].T").arg(bracketed));
    c.Execute(QStringLiteral("INSERT INTO T SELECT N FROM T IN '%1' [;PWD={k]]e;y'}]").arg(quotedOther));
    Recordset rs;
    rs.Open(QStringLiteral("SELECT SUM(N) FROM T"), c, CursorType::Static, LockType::ReadOnly);
    EXPECT_EQ(rs.value(0).toInt(), 14);
    EXPECT_EQ(jet::connectText(QStringLiteral("k]e;y'")), QStringLiteral("{k]e;y'}"));
    EXPECT_EQ(jet::connectText(QStringLiteral("plain")), QStringLiteral("plain"));
}

// Every file is kept in WAL: one another program left in rollback mode is
// switched at open, and one in WAL stays so over later opens.
TEST(Conexion, EveryFileOpensInWal)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rollback.mdb"));
    vt::dbtest::sqliteExec(path, {QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("CREATE TABLE T (N INTEGER)")});
    ASSERT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    for (int round = 1; round <= 3; ++round) {
        Conexion c;
        c.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + u';');
        c.Execute(QStringLiteral("INSERT INTO T VALUES (?)"), {round});
        // While the connection writes, the log beside the file holds it.
        EXPECT_TRUE(QFile::exists(path + QStringLiteral("-wal"))) << round;
        c.Close();
        EXPECT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"))
            << round;
    }
    EXPECT_EQ(vt::dbtest::sqliteValue(path, QStringLiteral("SELECT sum(N) FROM T")).toInt(), 6);
}

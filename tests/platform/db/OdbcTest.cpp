// The ODBC backend through the real driver manager and the SQLite driver.

#include "DbTestSupport.h"

#include "platform/db/Catalogo.h"
#include "platform/db/Conexion.h"
#include "platform/db/OdbcBackend.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace vt::db;

using vt::dbtest::errorOf;

TEST(Odbc, ErrorsAndCatalogThroughTheDriverManager)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("srv.db"));
    vt::dbtest::makeSheet(path, 3, vt::dbtest::Kind::Odbc);
    vt::dbtest::sqliteExec(path, {QStringLiteral("CREATE INDEX FECHA_N ON Datos (FECHA, N)"),
                                  QStringLiteral("CREATE VIEW Vista AS SELECT N FROM Datos")});

    Conexion bad;
    EXPECT_EQ(errorOf([&] { bad.Open(QStringLiteral("DRIVER={No Such Driver};Database=x")); }), err::ProviderMissing);

    Conexion c;
    c.Open(vt::dbtest::odbcConnectionString(path));
    EXPECT_FALSE(c.isJet());
    EXPECT_EQ(errorOf([&] { c.Execute(QStringLiteral("SELECT * FROM Nada")); }), err::NoSuchTable);
    EXPECT_EQ(errorOf([&] { c.Execute(QStringLiteral("INSERT INTO Datos (N, FECHA) VALUES (1, '2024-01-01')")); }),
              err::DuplicateKey);
    EXPECT_EQ(c.Execute(QStringLiteral("UPDATE Datos SET TURNO = ? WHERE N > ?"), {QVariant(9), QVariant(1)}), 2);

    Catalogo cat(c);
    EXPECT_EQ(cat.TableType(QStringLiteral("Datos")), QStringLiteral("TABLE"));
    EXPECT_EQ(cat.TableType(QStringLiteral("Vista")), QStringLiteral("VIEW"));
    const QList<CatalogColumn> cols = cat.Columns(QStringLiteral("Datos"));
    ASSERT_EQ(cols.size(), 7);
    EXPECT_EQ(cols[3].name, QStringLiteral("OPERADOR"));
    EXPECT_EQ(cols[3].definedSize, 10);
    EXPECT_FALSE(cols[1].nullable);
    bool fechaN = false;
    for (const CatalogIndex& ix : cat.Indexes(QStringLiteral("Datos")))
        fechaN = fechaN || (ix.name == QLatin1String("FECHA_N") && ix.columns == QStringList{QStringLiteral("FECHA"), QStringLiteral("N")});
    EXPECT_TRUE(fechaN);

    // A date column holding a text that is no date gives the text back.
    c.Execute(QStringLiteral("UPDATE Datos SET FECHA = 'pendiente' WHERE N = 1"));
    Recordset rs;
    rs.Open(QStringLiteral("SELECT N, FECHA FROM Datos ORDER BY N"), c, CursorType::Static, LockType::ReadOnly);
    EXPECT_EQ(rs.value(QStringLiteral("FECHA")).toString(), QStringLiteral("pendiente"));
    rs.MoveNext();
    EXPECT_EQ(rs.value(QStringLiteral("FECHA")).toDateTime(), QDateTime(QDate(2024, 3, 7), QTime(1, 0)));
}

TEST(Odbc, LongTextsAndBinariesArriveWhole)
{
    // Longer than the read buffer several times over, with letters beyond
    // ASCII on the piece boundaries, and a Null after them.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("srv.db"));
    vt::dbtest::sqliteExec(path, {QStringLiteral("CREATE TABLE Largos (N INTEGER PRIMARY KEY, T TEXT, B BLOB)")});
    QString text;
    for (int i = 0; i < 10000; ++i)
        text += i % 7 == 0 ? QChar(u'\u00f1') : QChar(u'a' + i % 26);
    QByteArray blob;
    for (int i = 0; i < 20000; ++i)
        blob += char(i % 251);
    Conexion c;
    c.Open(vt::dbtest::odbcConnectionString(path));
    c.Execute(QStringLiteral("INSERT INTO Largos (N, T, B) VALUES (1, ?, ?)"), {QVariant(text), QVariant(blob)});
    c.Execute(QStringLiteral("INSERT INTO Largos (N) VALUES (2)"));
    Recordset rs;
    rs.Open(QStringLiteral("SELECT T, B FROM Largos ORDER BY N"), c, CursorType::Static, LockType::ReadOnly);
    EXPECT_EQ(rs.value(QStringLiteral("T")).toString(), text);
    EXPECT_EQ(rs.value(QStringLiteral("B")).toByteArray(), blob);
    rs.MoveNext();
    EXPECT_TRUE(rs.value(QStringLiteral("T")).isNull());
    EXPECT_TRUE(rs.value(QStringLiteral("B")).isNull());
}

// A database that may be read but not written is a missing right, however
// the server words it and whatever state it gives: the write test of the
// structure check branches on the permission error.
TEST(Odbc, AReadOnlyDatabaseIsAPermissionError)
{
    struct Caso {
        const char* state;
        const char* message;
        qint64 number;
    };
    const Caso casos[] = {
        {"42000", "[Microsoft][ODBC Driver 17 for SQL Server][SQL Server]Failed to update database \"Veltrano\" because the database is read-only.",
         err::PermissionDenied},
        {"HY000", "[Microsoft][ODBC Driver 17 for SQL Server][SQL Server]Failed to update database \"Veltrano\" because the database is read-only.",
         err::PermissionDenied},
        {"25006", "ERROR: cannot execute UPDATE in a read-only transaction", err::PermissionDenied},
        {"25006", "transaction is read only", err::PermissionDenied},
        {"HY000", "The database is opened READ ONLY", err::PermissionDenied},
        {"S1000", "attempt to write a readonly database (8)", err::PermissionDenied},
        {"42501", "UPDATE permission denied on object 'Datos'", err::PermissionDenied},
        // Its neighbours keep their own errors.
        {"42000", "Incorrect syntax near 'FROM'.", err::Syntax},
        {"HY000", "disk I/O error", err::Unspecified},
        {"23000", "Violation of PRIMARY KEY constraint", err::DuplicateKey},
    };
    for (const Caso& c : casos) {
        const DbError e = mapOdbc(QString::fromLatin1(c.state), QString::fromUtf8(c.message));
        EXPECT_EQ(e.number, c.number) << c.state << " " << c.message;
        EXPECT_TRUE(e.description.contains(QString::fromUtf8(c.message))) << e.description.toStdString();
    }

    // Through the driver: a database opened read-only, and one that refuses
    // every write with a server's own words.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("srv.db"));
    vt::dbtest::makeSheet(path, 2, vt::dbtest::Kind::Odbc);
    const QString driver = QStringLiteral("DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=");
    {
        Conexion lectura;
        lectura.Open(driver + QStringLiteral("file:") + path + QStringLiteral("?mode=ro;"));
        EXPECT_EQ(errorOf([&] { lectura.Execute(QStringLiteral("UPDATE Datos SET TURNO = 2")); }), err::PermissionDenied);
    }
    vt::dbtest::sqliteExec(path, {QStringLiteral("CREATE TRIGGER SoloLectura BEFORE UPDATE ON Datos BEGIN "
                                                 "SELECT RAISE(ABORT, 'Failed to update database because the database is read-only'); END")});
    Conexion c;
    c.Open(vt::dbtest::odbcConnectionString(path));
    EXPECT_EQ(errorOf([&] { c.Execute(QStringLiteral("UPDATE Datos SET TURNO = 2")); }), err::PermissionDenied);
}

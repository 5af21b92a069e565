#include "JetTestDb.h"

#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"

#include <gtest/gtest.h>

#include <QDate>

using vt::test::JetDb;
namespace err = vt::db::err;

namespace {

// A small sheet-like table, created with SQLite's own DDL so that these
// tests depend on the expression translation only.
void makeSheet(const JetDb& d)
{
    d.raw("CREATE TABLE Datos(N INTEGER PRIMARY KEY AUTOINCREMENT, FECHA DATETIME, TURNO SMALLINT,"
          " OPERADOR TEXT(20) COLLATE JETTEXT, X1 DOUBLE);"
          "INSERT INTO Datos(FECHA,TURNO,OPERADOR,X1) VALUES"
          " ('2011-08-08 06:30:00',1,'Ana',1.5),('2011-08-09 14:00:00',2,'luis ',2.5),"
          " ('2011-08-10 22:15:00',3,NULL,7),('2011-08-11 07:00:00',1,'ANA',NULL);");
}

} // namespace

TEST(JetSql, ExpressionsFollowJetSemantics)
{
    JetDb d;
    struct Case {
        const char* jet;
        const char* expected;
    } cases[] = {
        {"SELECT 7/2", "3.5"},
        {"SELECT 7\\2, -7\\2, 7.6\\2", "3|-3|4"},               // operands rounded, quotient truncated
        {"SELECT 7 Mod 3, -7 Mod 3, 7.5 Mod 2", "1|-1|0"},       // 7.5 rounds to 8
        {"SELECT 2^3^2, -2^2", "64.0|-4.0"},                    // ^ is left to right, binds before unary minus
        {"SELECT 'a' & Null & 5 & 'b'", "a5b"},
        {"SELECT 'a' + 'b', '2' + 3, 'a' + Null", "ab|5|<null>"},
        {"SELECT 2.5 & ''", "2.5"},
        {"SELECT True, False, Not True", "-1|0|0"},
        {"SELECT #2011-08-08#, #8-9-2011 14:05#, #2000/1/2 1:02:03 PM#",
         "2011-08-08 00:00:00|2011-08-09 14:05:00|2000-01-02 13:02:03"},
        {"SELECT 'abc' = 'ABC  ', 'abc' < 'abd', '***' < '001'", "-1|-1|-1"},
        {"SELECT 'Hola' LIKE 'hO%', 'Hola' NOT LIKE '_ola', 'Ñandú' LIKE 'ñ%Ú'", "-1|0|-1"},
        {"SELECT (2 > 1) * 10, (1 > 2 Or 3 = 3) = True, IIf(2 > 1, 'y', 'n')", "-10|-1|y"},
        {"SELECT 1 WHERE 3 BETWEEN 1 AND 5 AND 4 IN (1,4) AND NOT 2 IN (1,3)", "1"},
        {"SELECT [x]]y].[a b] FROM (SELECT 1 AS [a b]) AS [x]]y]", "1"},
        {"SELECT .5 + 1, \"dq\"", "1.5|dq"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.one(QString::fromUtf8(c.jet)), QString::fromUtf8(c.expected)) << c.jet;
}

TEST(JetSql, SelectsWithTopJoinsAndSubqueries)
{
    JetDb d;
    makeSheet(d);
    EXPECT_EQ(d.rows("Select Top 2 N from Datos order by Fecha desc"), QStringList({"4", "3"}));
    // TOP keeps the rows that tie with the last one on the sort keys.
    QStringList tied = d.rows("Select Top 2 N from Datos order by OPERADOR");
    tied.sort();
    EXPECT_EQ(tied, QStringList({"1", "3", "4"})); // Null first, then "Ana" and "ANA"
    EXPECT_EQ(d.rows("Select Top 1 N from Datos where TURNO = 1 order by N desc"), QStringList({"4"}));
    EXPECT_EQ(d.rows("Select Top 3 TURNO from Datos order by TURNO desc"), QStringList({"3", "2", "1", "1"}));
    EXPECT_EQ(d.rows("Select Top 9 N from Datos order by X1"), QStringList({"4", "1", "2", "3"}));
    // A code that is the table's whole key has no ties; one column of a
    // key of two has.
    d.raw("CREATE TABLE Cod (C TEXT COLLATE JETTEXT PRIMARY KEY, V INTEGER)");
    d.raw("CREATE TABLE Par (A INTEGER, B TEXT COLLATE JETTEXT, PRIMARY KEY (A, B))");
    d.raw("INSERT INTO Cod VALUES ('b', 1), ('A', 2), ('c ', 3)");
    d.raw("INSERT INTO Par VALUES (1, 'x'), (2, 'y'), (1, 'z')");
    EXPECT_EQ(d.rows("Select Top 2 V from Cod order by C"), QStringList({"2", "1"}));
    QStringList pares = d.rows("Select Top 1 B from Par order by A");
    pares.sort();
    EXPECT_EQ(pares, QStringList({"x", "z"}));
    EXPECT_EQ(d.rows("SELECT N FROM Datos WHERE N IN (Select top 2 N from Datos order by fecha) ORDER BY N DESC;"),
              QStringList({"2", "1"}));
    // Codes compare without case or trailing blanks, also in GROUP BY.
    EXPECT_EQ(d.rows("SELECT OPERADOR, Count(*) FROM Datos WHERE OPERADOR IS NOT NULL GROUP BY OPERADOR ORDER BY OPERADOR"),
              QStringList({"Ana|2", "luis |1"}));
    EXPECT_EQ(d.one("SELECT Count(*) FROM Datos WHERE OPERADOR = 'LUIS'"), "1");
    EXPECT_EQ(d.one("SELECT N FROM Datos WHERE Fecha >= #2011-08-10# AND Fecha < #8/11/2011#"), "3");
    EXPECT_EQ(d.rows("SELECT A.N FROM Datos AS A LEFT JOIN (Datos B INNER JOIN Datos C ON B.N = C.N) ON A.N = B.N + 1 "
                     "WHERE B.N IS NULL"),
              QStringList({"1"}));
    EXPECT_EQ(d.rows("SELECT N, 'x' AS X FROM Datos WHERE N < 3 UNION ALL SELECT N, 'y' FROM Datos WHERE N = 1 ORDER BY N, X"),
              QStringList({"1|x", "1|y", "2|x"}));
    EXPECT_EQ(d.one("SELECT mid(Year(FECHA) & '-' & right('0' & Month(FECHA),2), 3) FROM Datos WHERE N = 1"), "11-08");
    EXPECT_EQ(d.one("SELECT N FROM Datos WHERE N = ?", {3}), "3");
    // Texts and parameters compared with a date column are read as dates.
    d.raw("UPDATE Datos SET FECHA = '2011-08-10 00:00:00' WHERE N = 3");
    EXPECT_EQ(d.one("SELECT N FROM Datos WHERE FECHA = '2011-08-10'"), "3");
    EXPECT_EQ(d.one("SELECT Count(*) FROM Datos AS D WHERE D.FECHA <= '10/08/2011'"), "3");
    EXPECT_EQ(d.one("SELECT Count(*) FROM Datos WHERE FECHA BETWEEN ? AND '2011-08-09 23:59'",
                    {QDate(2011, 8, 9)}),
              "1");
    EXPECT_EQ(d.one("SELECT Count(*) FROM Datos WHERE OPERADOR <= '10/08/2011'"), "0"); // a text column stays text
    const QString day = vt::vb::FormatDate(vt::vb::DateSerial(2011, 8, 10), QStringLiteral("ddddd"));
    EXPECT_EQ(d.one("SELECT N FROM Datos WHERE FECHA LIKE ?", {u'%' + day + u'%'}), "3");
}

TEST(JetSql, WritesConvertTextIntoDatesAndDeleteForms)
{
    JetDb d;
    makeSheet(d);
    qint64 rows = 0;
    ASSERT_FALSE(d.run("INSERT INTO Datos (FECHA, TURNO, OPERADOR) VALUES ('2012/03/04 05:06:07', 1, 'x')"));
    ASSERT_FALSE(d.run("INSERT INTO Datos VALUES (Null, '5/6/2012', 2, 'y', 1)"));
    ASSERT_FALSE(d.run("UPDATE Datos SET FECHA = ? WHERE OPERADOR = 'Y'", {QStringLiteral("2013-01-02")}));
    EXPECT_EQ(d.rows("SELECT FECHA FROM Datos WHERE N > 4 ORDER BY N"),
              QStringList({"2012-03-04 05:06:07", "2013-01-02 00:00:00"}));
    const vt::db::DbError bad = d.run("UPDATE Datos SET FECHA = 'no date' WHERE N = 1");
    EXPECT_EQ(bad.number, err::CannotConvert);
    // Numbers and texts are written as their columns hold them.
    ASSERT_FALSE(d.run("UPDATE Datos SET TURNO = '2.5', X1 = ? WHERE N = 1", {QStringLiteral("1.25")}));
    EXPECT_EQ(d.one("SELECT TURNO, typeof(TURNO), X1, typeof(X1) FROM Datos WHERE N = 1"), "2|integer|1.25|real");
    EXPECT_EQ(d.run("UPDATE Datos SET X1 = 'abc' WHERE N = 1").number, err::CannotConvert);
    EXPECT_EQ(d.run("INSERT INTO Datos (OPERADOR) VALUES ('a name longer than twenty')").number, err::MultipleStep);
    ASSERT_FALSE(d.run("INSERT INTO Datos (OPERADOR) VALUES ('exactly twenty chars')"));

    d.raw("CREATE TABLE USU(USUCLAVE TEXT(10) COLLATE JETTEXT); INSERT INTO USU VALUES ('ana');");
    ASSERT_FALSE(d.run("Delete Datos.* from Datos left join USU on Datos.OPERADOR = USU.USUCLAVE "
                       "where (((USU.USUCLAVE) Is Null));",
                       {}, &rows));
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(d.rows("SELECT N FROM Datos ORDER BY N"), QStringList({"1", "4"}));
    ASSERT_FALSE(d.run("Delete * from Datos AS X where X.N = 4", {}, &rows));
    EXPECT_EQ(rows, 1);
}

TEST(JetSql, SelectIntoKeepsTypesAndInsertSelectMatchesByName)
{
    JetDb d;
    makeSheet(d);
    qint64 rows = 0;
    ASSERT_FALSE(d.run("Select * Into DatosOrig From Datos Order By FECHA,N", {}, &rows));
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(d.schema("DatosOrig"),
              QStringList({"N INTEGER", "FECHA DATETIME", "TURNO SMALLINT", "OPERADOR TEXT(20)", "X1 DOUBLE"}));
    // N keeps its autoincrement: a new row continues the numbering.
    ASSERT_FALSE(d.run("INSERT INTO DatosOrig (TURNO) VALUES (9)"));
    EXPECT_EQ(d.one("SELECT Max(N) FROM DatosOrig"), "5");
    EXPECT_EQ(d.one("SELECT Count(*) FROM DatosOrig WHERE OPERADOR = 'ana'"), "2");

    // Columns are matched by name; columns the target lacks are left out and
    // the ones the source lacks take their defaults.
    d.raw("CREATE TABLE Dest(X1 DOUBLE, EXTRA TEXT(5) DEFAULT 'd', N INTEGER PRIMARY KEY AUTOINCREMENT, FECHA DATETIME)");
    ASSERT_FALSE(d.run("Insert into Dest Select * from Datos where N <= 2", {}, &rows));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(d.rows("SELECT N, X1, EXTRA, FECHA FROM Dest ORDER BY N"),
              QStringList({"1|1.5|d|2011-08-08 06:30:00", "2|2.5|d|2011-08-09 14:00:00"}));
    ASSERT_FALSE(d.run("Insert Into Dest Select '1-2-2000' AS FECHA, 4 AS X1 From Datos where N = 1"));
    EXPECT_EQ(d.one("SELECT FECHA FROM Dest WHERE X1 = 4"), "2000-02-01 00:00:00");
}

TEST(JetSql, EachWriteConvertsToItsOwnColumnsType)
{
    // Written in turn, each statement run again: one column's type read
    // before serves no other column of a look-alike type.
    JetDb d;
    d.raw("CREATE TABLE Corta(V TEXT(3)); CREATE TABLE Larga(V TEXT(30)); CREATE TABLE Baja(V text (4));"
          "CREATE TABLE Num(V DOUBLE); CREATE TABLE Ent(V SMALLINT);");
    struct Case {
        const char* table;
        const char* value;
        int error;
        const char* stored;
    } cases[] = {
        {"Corta", "abcdefg", err::MultipleStep, "<none>"},
        {"Larga", "abcdefg", 0, "abcdefg|text"},
        {"Baja", "abcd", 0, "abcd|text"},
        {"Baja", "abcde", err::MultipleStep, "<none>"},
        {"Num", "2.5", 0, "2.5|real"},
        {"Num", "", 0, "<null>|null"},
        {"Ent", "2.5", 0, "2|integer"},
        {"Num", "abc", err::CannotConvert, "<none>"},
        {"Corta", "abc", 0, "abc|text"},
    };
    for (int pass = 0; pass < 2; ++pass)
        for (const Case& c : cases) {
            const QString table = QString::fromUtf8(c.table);
            d.raw(("DELETE FROM " + table).toUtf8().constData());
            EXPECT_EQ(d.run("INSERT INTO " + table + " (V) VALUES (?)", {QString::fromUtf8(c.value)}).number, c.error)
                << c.table << " " << c.value;
            EXPECT_EQ(d.one("SELECT V, typeof(V) FROM " + table), QString::fromUtf8(c.stored))
                << c.table << " " << c.value;
        }
}

TEST(JetSql, UnknownFormsReachSqliteUnchanged)
{
    JetDb d;
    makeSheet(d);
    EXPECT_EQ(vt::db::jet::translate(d.db, "PRAGMA user_version"), "PRAGMA user_version");
    EXPECT_EQ(d.run("SELECT NOCOLUMN FROM Datos").number, err::NoSuchColumn);
    EXPECT_EQ(d.run("SELECT N FROM NoTable").number, err::NoSuchTable);
    EXPECT_EQ(d.run("SELEC N FROM Datos").number, err::Syntax);
    EXPECT_EQ(d.rows("SELECT N FROM Datos ORDER BY N LIMIT 1 OFFSET 1"), QStringList({"2"})); // SQLite's own form
    // Text from outside stays a value: quotes cannot end it.
    ASSERT_FALSE(d.run("INSERT INTO Datos (OPERADOR) VALUES ('O''Brien'' --')"));
    EXPECT_EQ(d.one("SELECT Count(*) FROM Datos WHERE OPERADOR = ?", {QStringLiteral("O'Brien' --")}), "1");
}

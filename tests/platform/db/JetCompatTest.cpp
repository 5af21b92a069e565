// Statements of the system's SQL run on the JET kind, each with the rows,
// values, field types or error number JET and ADO give for it.

#include "DbTestSupport.h"
#include "JetTestDb.h"

#include "platform/db/Catalogo.h"
#include "platform/db/Conexion.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace vt::db;

TEST(JetTextOrderWeights, PunctuationBeforeDigitsBeforeLetters)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"a:", "a9", -1}, {"a_", "a0", -1}, {"[x]", "0", -1}, {"~", "0", -1}, {"@", "A", -1},
        {"9", "A", -1},   {"9", "_", 1},    {"-", ":", -1},  {"Ana", "ANA  ", 0}, {"abc", "ABD", -1},
        {"a ", "a", 0},   {"a!", "a", 1},   {"Año", "anz", -1}, {"Ñ_", "N0", -1}, {"ébano", "Z", -1},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        const auto sign = [](int r) { return r < 0 ? -1 : (r > 0 ? 1 : 0); };
        EXPECT_EQ(sign(compareJetText(a, b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(compareJetText(b, a)), -c.sign) << c.b << " vs " << c.a;
        const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
        EXPECT_EQ(sign(compareJetTextUtf8(ua.constData(), ua.size(), ub.constData(), ub.size())), c.sign)
            << c.a << " vs " << c.b << " (UTF-8)";
    }
    // The collation of the SQL sorts the same way.
    vt::test::JetDb d;
    d.raw("CREATE TABLE P(T TEXT COLLATE JETTEXT);"
          "INSERT INTO P VALUES ('b'),('a9'),('_x'),('A:'),('9'),('~');");
    EXPECT_EQ(d.rows("SELECT T FROM P ORDER BY T"), QStringList({"_x", "~", "9", "A:", "a9", "b"}));
}

namespace {

// A sheet and a code table made through the layer's own DDL, so that the
// columns carry their JET types and the JETTEXT collation.
class JetCompat : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("t.mdb"));
        Conexion::CreateJetDatabase(path);
        cn.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + u';');
        cn.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER, FECHA DATETIME, TURNO SMALLINT, "
                                  "OPERADOR TEXT(20), CODIGO TEXT(10), X1 DOUBLE)"));
        const char* rows[] = {
            "#2011-08-08 06:30#, 1, 'Ana', 'A1', 1.5",   "#2011-08-09 14:00#, 2, 'ANA', 'A1  ', 2.5",
            "#2011-08-10 22:15#, 3, '\u00e9bano', 'B2', 7", "#2011-08-11 07:00#, 1, 'Zoe', 'C3', Null",
            "#2011-08-07 08:00#, 2, 'ana', Null, 4",
        };
        for (const char* r : rows)
            cn.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, CODIGO, X1) VALUES (")
                       + QString::fromUtf8(r) + u')');
        cn.Execute(QStringLiteral("CREATE TABLE Codigos (CODIGO TEXT(10), NOMBRE TEXT(20))"));
        cn.Execute(QStringLiteral("INSERT INTO Codigos VALUES ('A1', 'Alfa')"));
        cn.Execute(QStringLiteral("INSERT INTO Codigos VALUES ('B2 ', 'Beta')"));
        cn.Execute(QStringLiteral("INSERT INTO Codigos VALUES ('C3', 'Gama')"));
    }

    static QString show(const QVariant& v)
    {
        if (v.isNull())
            return QStringLiteral("<null>");
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', 15);
        return v.toString();
    }

    struct Outcome {
        QStringList rows;
        QList<int> types;
        qint64 error = 0;
    };
    Outcome run(const QString& sql, const QVariantList& params = {})
    {
        Outcome o;
        try {
            Recordset rs;
            rs.Open(sql, cn, CursorType::Static, LockType::ReadOnly, params);
            for (int i = 0; i < rs.FieldCount(); ++i)
                o.types << rs.field(i).Type();
            for (; !rs.Eof(); rs.MoveNext()) {
                QStringList cells;
                for (int i = 0; i < rs.FieldCount(); ++i)
                    cells << show(rs.value(i));
                o.rows << cells.join(u'|');
            }
        } catch (const DbException& e) {
            o.error = e.number();
        }
        return o;
    }

    QTemporaryDir dir;
    QString path;
    Conexion cn;
};

struct Expect {
    const char* sql;
    QStringList rows;
    QList<int> types = {}; // empty: not checked
    qint64 error = 0;
    QVariantList params = {};
};

} // namespace

TEST_F(JetCompat, StatementsGiveJetsRowsTypesAndErrors)
{
    using namespace adtype;
    const Expect cases[] = {
        // A text expression against a number compares as numbers.
        {"SELECT N FROM Datos WHERE mid([TURNO],1,16)=1 ORDER BY N", {"1", "4"}},
        {"SELECT N FROM Datos WHERE 2 = Left(TURNO, 1) ORDER BY N", {"2", "5"}},
        {"SELECT N FROM Datos WHERE mid(OPERADOR,1,3)=1", {}},
        {"SELECT N FROM Datos WHERE mid([TURNO],1,16) = ? ORDER BY N", {"2", "5"}, {}, 0, {2}},
        {"SELECT N FROM Datos WHERE ? < Left(OPERADOR, 2) & '' ORDER BY N", {"4"}, {}, 0, {QStringLiteral("Y")}},
        // A text column against a number is a type mismatch.
        {"SELECT N FROM Datos WHERE OPERADOR = 1", {}, {}, err::CannotConvert},
        {"SELECT N FROM Datos WHERE -1 < CODIGO", {}, {}, err::CannotConvert},
        // Text expressions group, sort, compare and make distinct by JET's rules.
        {"SELECT UCase(Max(mid(OPERADOR,1,3))) AS ESTRATO, Count(mid(OPERADOR,1,3)) AS CUENTA FROM Datos "
         "GROUP BY mid(OPERADOR,1,3) ORDER BY mid(OPERADOR,1,3)",
         {"ANA|3", "\u00c9BA|1", "ZOE|1"}},
        {"SELECT Count(*) FROM (SELECT DISTINCT RTrim(OPERADOR) & '' AS K FROM Datos)", {"3"}},
        {"SELECT N FROM Datos WHERE Left(OPERADOR, 3) = ? ORDER BY N", {"1", "2", "5"}, {}, 0, {QStringLiteral("ANA")}},
        {"SELECT N FROM Datos WHERE Right(CODIGO, 2) & '' = Left(CODIGO, 2) ORDER BY N", {"1", "3", "4"}},
        {"SELECT Count(*) FROM (SELECT 'b' AS K FROM Datos WHERE N = 1 UNION SELECT 'B' FROM Datos WHERE N = 1)", {"1"}},
        // Inner joins on codes padded with blanks, in both orders.
        {"SELECT D.N, C.NOMBRE FROM Datos AS D INNER JOIN Codigos AS C ON D.CODIGO = C.CODIGO ORDER BY D.N",
         {"1|Alfa", "2|Alfa", "3|Beta", "4|Gama"}},
        {"SELECT D.N FROM Codigos AS C INNER JOIN Datos AS D ON C.CODIGO = D.CODIGO ORDER BY D.N",
         {"1", "2", "3", "4"}},
        // & with dates and Nulls.
        {"SELECT 'F:' & FECHA, FECHA & '' = CStr(FECHA) FROM Datos WHERE N = 1", {"F:08/08/2011 06:30:00|-1"}},
        {"SELECT Null & Null, 'a' & Null, Null & 1", {"<null>|a|1"}},
        // Column types by JET's rules, with rows and without.
        {"SELECT #2011-08-08#, Max(FECHA), Max(N), Min(X1), Max(TURNO), Max(OPERADOR) FROM Datos",
         {"2011-08-08 00:00:00|2011-08-11 07:00:00|5|1.5|3|Zoe"},
         {Date, Date, Integer, Double, SmallInt, VarWChar}},
        {"SELECT Max(FECHA), Max(N), Min(X1) FROM Datos WHERE N < 0", {"<null>|<null>|<null>"}, {Date, Integer, Double}},
        {"SELECT FECHA + 1 AS F, DateAdd('d', 1, FECHA) AS G FROM Datos WHERE N = 1",
         {"2011-08-09 06:30:00|2011-08-09 06:30:00"}, {Date, Date}},
        {"SELECT FECHA FROM Datos WHERE N = 1 UNION ALL SELECT Null FROM Datos WHERE N = 2", {"2011-08-08 06:30:00", "<null>"},
         {Date}},
        // TOP n with ties on several keys, a parameter or an expression key.
        {"SELECT TOP 1 N FROM Datos WHERE TURNO = 2 ORDER BY TURNO, OPERADOR", {"2", "5"}},
        {"SELECT TOP 1 N FROM Datos WHERE TURNO = ? ORDER BY OPERADOR", {"2", "5"}, {}, 0, {2}},
        {"SELECT TOP 1 N FROM Datos ORDER BY UCase(OPERADOR), TURNO DESC", {"2", "5"}},
        {"SELECT TOP 2 N FROM Datos ORDER BY TURNO DESC, OPERADOR", {"3", "2", "5"}},
        {"SELECT TOP 2 N FROM Datos ORDER BY FECHA", {"5", "1"}},
        {"SELECT TOP 1 N, OPERADOR AS O FROM Datos WHERE N > 1 ORDER BY O, 1 DESC", {"5|ana"}},
        {"SELECT TOP 1 N, TURNO FROM Datos ORDER BY 2", {"1|1", "4|1"}},
        // Division by zero is JET's error; Null stays Null.
        {"SELECT X1 / 0 FROM Datos", {}, {}, err::DivisionByZero},
        {"SELECT Null / 0, 7 / 2", {"<null>|3.5"}},
        // LIKE with character lists; * and ? stand for themselves.
        {"SELECT N FROM Datos WHERE CODIGO LIKE '[ab]%' ORDER BY N", {"1", "2", "3"}},
        {"SELECT N FROM Datos WHERE CODIGO LIKE '[!a]_' ORDER BY N", {"3", "4"}},
        {"SELECT N FROM Datos WHERE CODIGO LIKE '[b-c]3' OR OPERADOR LIKE 'a*'", {"4"}},
        // Day first where the first part is no month.
        {"SELECT N FROM Datos WHERE FECHA < #13/8/2011# AND FECHA > #8/10/2011# ORDER BY N", {"3", "4"}},
        // The sheet search glues a row's columns with & and looks for the text.
        {"SELECT N FROM Datos WHERE (FECHA & '|' & TURNO & '|' & OPERADOR & '|' & X1 & '|') LIKE '%08/2011 06%'", {"1"}},
        {"SELECT N FROM Datos WHERE (OPERADOR & '|' & CODIGO & '|') LIKE '%a|%' ORDER BY N", {"1", "2", "5"}},
        // Shapes of the system's SQL that JET and the layer already agree on.
        {"SELECT Count(*) AS CUENTA, Sum(X1), Avg(X1) FROM Datos WHERE (N BETWEEN 1 AND 4) AND ([TURNO] IS NOT NULL)",
         {"4|11|3.66666666666667"}},
        {"SELECT N, IIf(X1 Is Null, 'vacio', 'lleno'), Nz(X1, 0) FROM Datos WHERE FECHA >= #2011-08-10# ORDER BY N",
         {"3|lleno|7", "4|vacio|0"}},
        {"SELECT N FROM Datos WHERE CODIGO IN (SELECT CODIGO FROM Codigos WHERE NOMBRE = 'alfa') ORDER BY N",
         {"1", "2"}},
        {"SELECT C.NOMBRE, Count(D.N) FROM Codigos AS C LEFT JOIN Datos AS D ON C.CODIGO = D.CODIGO "
         "GROUP BY C.NOMBRE ORDER BY C.NOMBRE",
         {"Alfa|2", "Beta|1", "Gama|1"}},
        {"SELECT Max(mid(Year(FECHA) & '-' & right('0' & Month(FECHA),2) & '-' & right('0' & Day(FECHA),2),1,7)) "
         "AS ESTRATO, Count(*) FROM Datos GROUP BY mid(Year(FECHA) & '-' & right('0' & Month(FECHA),2),1,7)",
         {"2011-08|5"}},
        {"SELECT TOP 2 N FROM Datos ORDER BY N DESC", {"5", "4"}},
    };
    for (const Expect& c : cases) {
        const Outcome o = run(QString::fromUtf8(c.sql), c.params);
        EXPECT_EQ(o.error, c.error) << c.sql;
        if (c.error)
            continue;
        EXPECT_EQ(o.rows, c.rows) << c.sql;
        if (!c.types.isEmpty()) {
            EXPECT_EQ(o.types, c.types) << c.sql;
        }
    }
}

TEST_F(JetCompat, RenumberingThroughSelectIntoFollowsItsOrder)
{
    cn.Execute(QStringLiteral("Select * Into R From Datos Order By FECHA, N"));
    cn.Execute(QStringLiteral("ALTER TABLE R DROP COLUMN N"));
    cn.Execute(QStringLiteral("ALTER TABLE R ADD COLUMN N AUTOINCREMENT"));
    const Outcome o = run(QStringLiteral("SELECT N, OPERADOR FROM R ORDER BY N"));
    EXPECT_EQ(o.rows, QStringList({"1|ana", "2|Ana", "3|ANA", "4|\u00e9bano", "5|Zoe"}));
    // The copy back keeps the new numbers and a counter that goes on from them.
    cn.Execute(QStringLiteral("Drop Table Datos"));
    cn.Execute(QStringLiteral("Select [N],[Fecha],[Turno],[Operador],[Codigo],[X1] Into Datos From R"));
    cn.Execute(QStringLiteral("INSERT INTO Datos (OPERADOR) VALUES ('nuevo')"));
    EXPECT_EQ(run(QStringLiteral("SELECT N, OPERADOR FROM Datos ORDER BY N")).rows,
              QStringList({"1|ana", "2|Ana", "3|ANA", "4|\u00e9bano", "5|Zoe", "6|nuevo"}));
}

TEST_F(JetCompat, ReadingTheRowJustDeletedIsTheDeletedRecordError)
{
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM Datos ORDER BY N"), cn, CursorType::Static, LockType::Optimistic);
    rs.MoveNext();
    rs.Delete();
    EXPECT_EQ(vt::dbtest::errorOf([&] { (void)rs.value(QStringLiteral("OPERADOR")); }), err::RecordDeleted);
    EXPECT_EQ(vt::dbtest::errorOf([&] { rs.setValue(QStringLiteral("X1"), 1.0); }), err::RecordDeleted);
    rs.MoveNext();
    EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), 3);
    rs.MoveLast();
    rs.MoveNext();
    EXPECT_EQ(vt::dbtest::errorOf([&] { (void)rs.value(0); }), err::NoCurrentRow);
}

TEST_F(JetCompat, CatalogViewsTakeJetSqlAndKeepTheFirstSelectsTypes)
{
    Catalogo cat(cn);
    // JET syntax throughout: a date literal, &, IIf and a union whose later
    // select gives Nulls where the first gives a date and a number.
    cat.AppendView(QStringLiteral("Vista"),
                   QStringLiteral("SELECT N, FECHA + 1 AS F, X1, OPERADOR & '/' & CODIGO AS K FROM Datos "
                                  "WHERE FECHA < #2011-08-10# AND N > 0 "
                                  "UNION ALL SELECT N, Null, Null, IIf(X1 > 5, 'alto', 'bajo') FROM Datos WHERE N >= 3"));
    const QStringList rows = {"1|2011-08-09 06:30:00|1.5|Ana/A1", "2|2011-08-10 14:00:00|2.5|ANA/A1  ",
                              "3|<null>|<null>|alto", "4|<null>|<null>|bajo", "5|<null>|<null>|bajo",
                              "5|2011-08-08 08:00:00|4|ana/"};
    const QList<int> types = {adtype::Integer, adtype::Date, adtype::Double, adtype::VarWChar};
    auto check = [&] {
        const Outcome o = run(QStringLiteral("SELECT * FROM Vista ORDER BY N, X1"));
        EXPECT_EQ(o.error, 0);
        EXPECT_EQ(o.rows, rows);
        EXPECT_EQ(o.types, types);
        EXPECT_EQ(run(QStringLiteral("SELECT F FROM Vista WHERE N = 3")).types, QList<int>({adtype::Date}));
    };
    check();
    // Kept in the file: built again, with its types, at the next open.
    cn.Close();
    cn.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + u';');
    cat.setActiveConnection(cn);
    EXPECT_EQ(cat.TableType(QStringLiteral("VISTA")), QStringLiteral("VIEW"));
    check();
    cat.DeleteView(QStringLiteral("Vista"));
    EXPECT_EQ(cat.TableType(QStringLiteral("Vista")), QString());
    EXPECT_EQ(run(QStringLiteral("SELECT * FROM Vista")).error, err::NoSuchTable);
}

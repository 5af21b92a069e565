// Recordset behaviour that does not depend on the backend.

#include "platform/db/Recordset.h"

#include "platform/db/DbTypes.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

#include <QDateTime>
#include <QTemporaryDir>

using namespace vt::db;
namespace vb = vt::vb;

TEST(FabricatedRecordset, HoldsRowsAddedByTheProgramAndClones)
{
    Recordset rs;
    rs.AppendField(QStringLiteral("N"), adtype::Integer);
    rs.AppendField(QStringLiteral("Fecha"), adtype::Date);
    rs.AppendField(QStringLiteral("Turno"), adtype::Integer);
    rs.AppendField(QStringLiteral("Operador"), adtype::VarWChar, 10);
    rs.AppendField(QStringLiteral("Bitacora"), adtype::VarWChar, 1000);
    rs.AppendField(QStringLiteral("X1"), adtype::Double);
    rs.OpenFabricated();
    EXPECT_TRUE(rs.Eof() && rs.Bof());
    for (int i = 1; i <= 5; ++i) {
        rs.AddNew();
        rs.setValue(QStringLiteral("N"), i);
        rs.setValue(QStringLiteral("Fecha"), QDateTime(QDate(2024, 1, i), QTime(8, 0)));
        rs.setValue(QStringLiteral("X1"), i % 2 ? QVariant(i * 0.5) : QVariant());
        rs.Update();
    }
    EXPECT_EQ(rs.RecordCount(), 5);
    EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), 5);
    EXPECT_EQ(rs.field(QStringLiteral("Operador")).DefinedSize(), 10);
    EXPECT_TRUE(rs.field(QStringLiteral("X1")).isNullable());
    Recordset chart = rs.Clone();
    chart.Find(QStringLiteral("Fecha >= #2024-01-03 00:00:00#"));
    EXPECT_EQ(chart.value(QStringLiteral("N")).toInt(), 3);
    chart.MoveNext();
    EXPECT_TRUE(chart.value(QStringLiteral("X1")).isNull());
    EXPECT_THROW(rs.setValue(QStringLiteral("Operador"), QStringLiteral("01234567890")), DbException);
    rs.MoveFirst();
    rs.Delete();
    rs.MoveNext();
    EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), 2);
    EXPECT_EQ(chart.RecordCount(), 4);
}

// A text assigned to a number field becomes CDbl's number of it, to the
// last bit, under either decimal sign; a text CDbl refuses is still refused.
TEST(FabricatedRecordset, TextsGivenToANumberFieldTakeCDblsValue)
{
    const char* texts[] = {"99.972", "-0.000", "+1.5", "0.1", ".5", "7.", "1E3", "2.5e-2", "-1E+2",
                           "0.30000000000000004", "1.7976931348623157E308", "4.9406564584124654E-324", "1e-400",
                           "123456789012345678901234567890", " 3.5 ", "(2)", "1,234.5", "3-", "&H10", "1D2"};
    for (const QChar decimal : {QLatin1Char('.'), QLatin1Char(',')}) {
        vb::Locale l = vb::Locale::Default();
        l.decimal = decimal;
        l.grouping = decimal == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
        vb::SetLocale(l);
        for (const char* t : texts) {
            QString text = QString::fromLatin1(t);
            if (decimal == QLatin1Char(','))
                text.replace(u'.', u'#').replace(u',', u'.').replace(u'#', u',');
            SCOPED_TRACE(text.toStdString());
            Recordset rs;
            rs.AppendField(QStringLiteral("X"), adtype::Double);
            rs.OpenFabricated();
            rs.AddNew();
            rs.setValue(0, text);
            const double cdbl = vb::CDbl(text);
            const double got = rs.value(0).toDouble();
            EXPECT_EQ(std::memcmp(&got, &cdbl, sizeof got), 0) << got << " vs " << cdbl;
        }
        Recordset rs;
        rs.AppendField(QStringLiteral("X"), adtype::Double);
        rs.OpenFabricated();
        rs.AddNew();
        EXPECT_THROW(rs.setValue(0, QStringLiteral("12abc")), DbException);
        EXPECT_THROW(rs.setValue(0, QStringLiteral("1e400")), DbException);
    }
    vb::ResetLocale();
}

TEST(FabricatedRecordset, BinaryFindAgreesWithAScanOnLargeOrderedData)
{
    Recordset rs;
    rs.AppendField(QStringLiteral("K"), adtype::Integer);
    rs.AppendField(QStringLiteral("T"), adtype::VarWChar, 10);
    rs.OpenFabricated();
    // Repeated keys, so that the first and last of a run matter.
    for (int i = 0; i < 3000; ++i) {
        rs.AddNew();
        rs.setValue(QStringLiteral("K"), i / 3);
        rs.setValue(QStringLiteral("T"), QString(QChar(u'a' + (i / 300))));
        rs.Update();
    }
    Recordset scan = rs.Clone();
    scan.setFilter(QStringLiteral("K >= 0")); // a filtered view: same rows
    for (int k : {0, 1, 17, 500, 998, 999, 1000}) {
        for (const char* op : {"=", ">=", ">", "<=", "<"}) {
            const QString crit = QStringLiteral("K %1 %2").arg(QLatin1String(op)).arg(k);
            for (SearchDirection d : {SearchDirection::Forward, SearchDirection::Backward}) {
                rs.setAbsolutePosition(1500);
                scan.setAbsolutePosition(1500);
                rs.Find(crit, 0, d);
                scan.Find(crit, 0, d);
                ASSERT_EQ(rs.AbsolutePosition(), scan.AbsolutePosition()) << crit.toStdString() << int(d);
            }
        }
    }
    rs.MoveFirst();
    rs.Find(QStringLiteral("T = 'C'"));
    EXPECT_EQ(rs.AbsolutePosition(), 601);
}

TEST(JetTextOrder, FindComparesTextsAsTheSheetsSortThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.mdb"));
    Conexion::CreateJetDatabase(path);
    Conexion c;
    c.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + u';');
    c.Execute(QStringLiteral("CREATE TABLE Palabras (N COUNTER, T TEXT(20))"));
    for (const char* w : {"anz", "Año", "ANO", "***", "b  ", "a:", "a9"})
        c.Execute(QStringLiteral("INSERT INTO Palabras (T) VALUES (?)"), {QString::fromUtf8(w)});
    Recordset rs;
    rs.Open(QStringLiteral("SELECT T FROM Palabras ORDER BY T"), c, CursorType::Static, LockType::ReadOnly);
    QStringList sorted;
    for (; !rs.Eof(); rs.MoveNext())
        sorted << rs.value(0).toString();
    // '***' sorts before every code; case and trailing blanks are ignored.
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("T > 'A\u00f1o'"), QStringLiteral("anz")},
        {QStringLiteral("T >= 'A\u00d1O'"), QStringLiteral("A\u00f1o")},
        {QStringLiteral("T = 'b'"), QStringLiteral("b  ")},
        {QStringLiteral("T > '***'"), sorted.value(1)},
        {QStringLiteral("T < 'a'"), QStringLiteral("***")},
    };
    for (const auto& [criteria, found] : cases) {
        rs.MoveFirst();
        rs.Find(criteria);
        ASSERT_FALSE(rs.Eof()) << criteria.toStdString();
        EXPECT_EQ(rs.value(0).toString(), found) << criteria.toStdString();
    }
    EXPECT_EQ(sorted.first(), QStringLiteral("***"));
}

// A foreign file may hold dates the calendar does not have; typed criteria
// may hold any digits. Neither may bring the program down.
TEST(ImpossibleDates, StayTheTextTheyAreAndCriteriaRefuseThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.mdb"));
    Conexion::CreateJetDatabase(path);
    Conexion c;
    c.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + u';');
    c.Execute(QStringLiteral("CREATE TABLE Datos (N INTEGER, FECHA DATETIME)"));
    c.Execute(QStringLiteral("INSERT INTO Datos VALUES (2, #2024-03-02 08:00:00#)"));
    // The layer refuses to write such a date; another program wrote it.
    EXPECT_THROW(c.Execute(QStringLiteral("INSERT INTO Datos VALUES (1, '0000-03-02 00:00:00')")), DbException);
    sqlite3_exec(c.sqliteHandle(), "INSERT INTO Datos VALUES (1, '0000-03-02 00:00:00')", nullptr, nullptr, nullptr);
    Recordset rs;
    rs.Open(QStringLiteral("SELECT N, FECHA FROM Datos ORDER BY N"), c, CursorType::Static, LockType::ReadOnly);
    EXPECT_EQ(rs.value(1).toString(), QStringLiteral("0000-03-02 00:00:00"));
    rs.MoveNext();
    EXPECT_EQ(rs.value(1).toDateTime(), QDateTime(QDate(2024, 3, 2), QTime(8, 0)));
    EXPECT_NO_THROW(rs.setFilter(QStringLiteral("FECHA>'0/3/2'"))); // beside the foreign text
    // Where the column holds dates only, the same criteria are mistakes.
    rs.Close();
    rs.Open(QStringLiteral("SELECT N, FECHA FROM Datos WHERE N = 2"), c, CursorType::Static, LockType::ReadOnly);
    for (const char* crit : {"FECHA>'0/3/2'", "FECHA>#0/3/2#", "FECHA>'0000-03-02'", "FECHA>'99999999999/1/1'",
                             "FECHA>#1/1/99999999999999999999#"}) {
        rs.MoveFirst();
        EXPECT_THROW(rs.Find(QString::fromLatin1(crit)), DbException) << crit;
        EXPECT_THROW(rs.setFilter(QString::fromLatin1(crit)), DbException) << crit;
    }
    rs.setFilter(QStringLiteral("FECHA>'1/3/2'")); // day/month/year: 2002-03-01
    EXPECT_EQ(rs.RecordCount(), 1);
}

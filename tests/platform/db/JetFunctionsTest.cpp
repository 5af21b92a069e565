#include "JetTestDb.h"

#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"

#include <gtest/gtest.h>

#include <QDateTime>

using vt::test::JetDb;
namespace err = vt::db::err;

TEST(JetFunctions, VbSemanticsInsideSql)
{
    JetDb d;
    struct Case {
        const char* jet;
        const char* expected;
    } cases[] = {
        {"SELECT Round(2.5), Round(3.5), Round(-2.5), Round(0.125, 2), Round(0.375, 2)", "2|4|-2|0.12|0.38"},
        {"SELECT Int(-2.5), Fix(-2.5), Int(2.7), Sgn(-3), Sgn(0), Abs(-4)", "-3|-2|2|-1|0|4"},
        {"SELECT Sqr(16), Log(Exp(2)), Atn(1) * 4", "4.0|2.0|3.14159265358979"},
        {"SELECT Mid('Veltrano', 3, 4), Mid('Veltrano', 6), Left('abc', 2), Right('abc', 5), Len('abc  ')",
         "ltra|ano|ab|abc|5"},
        // Past the end, none left, a number cut as its text, and beyond ASCII.
        {"SELECT Mid('abc', 5) & '|', Mid('abc', 2, 0) & '|', Mid('abc', 3, 9), Mid(12345, 2, 3), Mid('añoño', 2, 3)",
         "||||c|234|ñoñ"},
        {"SELECT Trim('  a b  ') & '|', LTrim('  a') , RTrim('a  ') & '|', UCase('ñu'), LCase('ÁB')", "a b||a|a||ÑU|áb"},
        {"SELECT Val(' 12.5kg'), Val('x'), CDbl('2.5'), CInt(2.5), CLng(3.5)", "12.5|0|2.5|2|4"},
        {"SELECT Nz(Null, 7), Nz(3, 7), Nz(Null) & '|', IIf(1 > 2, 'a', 'b')", "7|3|||b"},
        {"SELECT InStr('abcabc', 'c'), InStr(4, 'abcabc', 'c'), Replace('a-b-c', '-', '+')", "3|6|a+b+c"},
        // Positions count UTF-16 units; a missing text gives 0 beside any other character.
        {"SELECT InStr('año ñu', 'u'), InStr('año ñu', 'x'), InStr('abc', ''), InStr(12345, '34'), InStr('año', 'ñ')",
         "6|0|1|3|2"},
        {"SELECT InStr(CAST(X'61FF62' AS TEXT), 'b'), InStr(CAST(X'61FF62' AS TEXT), 'ab')", "3|0"},
        {"SELECT CStr(2.50), CStr(10), 1.5 & ''", "2.5|10|1.5"},
        {"SELECT Year(#2011-08-09 14:05:06#), Month(#2011-08-09#), Day(#2011-08-09#), "
         "Hour(#2011-08-09 14:05:06#), Minute(#2011-08-09 14:05:06#), Second(#2011-08-09 14:05:06#)",
         "2011|8|9|14|5|6"},
        {"SELECT DateValue('2011-08-09 14:05:06'), jetcdate('9/8/2011 7:05'), jetcdate(40764.5)",
         "2011-08-09 00:00:00|2011-08-09 07:05:00|2011-08-09 12:00:00"},
        {"SELECT Format(1234.5, '0.00'), Format(0.256, '0.0%'), Format(#2011-08-09 14:05:06#, 'yyyy-mm-dd hh:nn')",
         "1234.50|25.6%|2011-08-09 14:05"},
        {"SELECT DateAdd('m', 1, #2011-01-31#), DateDiff('d', #2011-08-01#, #2011-08-09 23:00#), Weekday(#2011-08-07#)",
         "2011-02-28 00:00:00|8|1"},
        {"SELECT #2011-08-09 06:00# + 1.5, #2011-03-01# - 1, #2011-08-09# - #2011-08-01 12:00#, 2 + #2011-08-09#",
         "2011-08-10 18:00:00|2011-02-28 00:00:00|7.5|2011-08-11 00:00:00"},
        {"SELECT IsNull(Null), IsNull(0), IsNumeric('1.5'), IsNumeric('x'), IsDate('2011-08-09'), Mid$('abc', 2)",
         "-1|0|-1|0|-1|bc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.one(QString::fromUtf8(c.jet)), QString::fromUtf8(c.expected)) << c.jet;

    // A stored date as text reads as the runtime's general date.
    const double serial = vt::vb::DateSerial(2011, 8, 9) + vt::vb::TimeSerial(14, 5, 6);
    EXPECT_EQ(d.one("SELECT CStr(#2011-08-09 14:05:06#)"), vt::vb::GeneralDate(serial));
}

TEST(JetFunctions, ClockAndErrors)
{
    JetDb d;
    vt::vb::SetClock([] { return QDateTime(QDate(2020, 2, 29), QTime(23, 59, 58)); });
    EXPECT_EQ(d.one("SELECT Now(), Date(), Time()"), "2020-02-29 23:59:58|2020-02-29 00:00:00|1899-12-30 23:59:58");
    d.raw("CREATE TABLE L(FECHA DATETIME); INSERT INTO L VALUES ('2020-02-20 10:00:00'), ('2020-02-23 10:00:00');");
    EXPECT_EQ(d.one("SELECT Count(*), Round(Min(Date() - FECHA), 4) FROM L WHERE FECHA >= Now() - 7"), "1|5.5833");
    vt::vb::SetClock({});

    struct Case {
        const char* jet;
        qint64 number;
    } cases[] = {
        {"SELECT CDbl('abc')", err::CannotConvert},
        {"SELECT jetcdate('31/31/2011')", err::CannotConvert},
        {"SELECT 5 \\ 0", 0},
        {"SELECT Sqr(-1)", 0},
        {"SELECT Now() - 30222222222222222222222222222222222222222222222222222222222222222222", 0},
        {"SELECT DateValue(#2011-08-09#) + 1E+300", 0},
    };
    for (const Case& c : cases) {
        vt::db::DbError e;
        d.rows(QString::fromUtf8(c.jet), {}, &e);
        if (c.number)
            EXPECT_EQ(e.number, c.number) << c.jet;
        else
            EXPECT_TRUE(e.isError()) << c.jet;
    }
}

TEST(JetFunctions, StoredDateOfAValue)
{
    struct Case {
        QVariant value;
        bool ok;
        const char* stored;
    } cases[] = {
        {QDate(2011, 8, 9), true, "2011-08-09 00:00:00"},
        {QDateTime(QDate(2011, 8, 9), QTime(7, 5, 30)), true, "2011-08-09 07:05:30"},
        {QTime(7, 5), true, "1899-12-30 07:05:00"},
        {40764.25, true, "2011-08-09 06:00:00"},
        {QStringLiteral("2011-08-09"), true, "2011-08-09 00:00:00"},
        {QStringLiteral("9/8/2011 13:00"), true, "2011-08-09 13:00:00"},
        {QVariant(), true, ""},
        {QStringLiteral("soon"), false, ""},
    };
    for (const Case& c : cases) {
        QString stored;
        EXPECT_EQ(vt::db::jet::toStoredDate(c.value, &stored), c.ok) << c.value.toString().toStdString();
        EXPECT_EQ(stored, QString::fromLatin1(c.stored)) << c.value.toString().toStdString();
    }
}

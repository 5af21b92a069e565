#include "VbTestSupport.h"

#include "platform/vb/Dates.h"

using namespace vt::vb;
using namespace vt::vb::test;

namespace {

double At(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return ToDate(QDateTime(QDate(y, m, d), QTime(h, n, s)));
}

TEST(DateSerials, CountDaysFrom18991230)
{
    EXPECT_DOUBLE_EQ(At(1899, 12, 30), 0);
    EXPECT_DOUBLE_EQ(At(1900, 1, 1), 2);
    EXPECT_DOUBLE_EQ(At(2000, 1, 1), 36526);
    EXPECT_DOUBLE_EQ(At(2026, 3, 5, 12), 46086.5);
    EXPECT_DOUBLE_EQ(At(1899, 12, 29, 6), -1.25);  // the time keeps its sign apart
    EXPECT_EQ(FromDate(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(FromDate(46086.5 + 0.4 / 86400), QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    EXPECT_EQ(FromDate(46086 + 86399.6 / 86400), QDateTime(QDate(2026, 3, 6), QTime(0, 0)));

    EXPECT_DOUBLE_EQ(DateSerial(2026, 13, 1), At(2027, 1, 1));
    EXPECT_DOUBLE_EQ(DateSerial(2026, 3, 0), At(2026, 2, 28));
    EXPECT_DOUBLE_EQ(DateSerial(2026, 0, 1), At(2025, 12, 1));
    EXPECT_DOUBLE_EQ(DateSerial(99, 1, 1), At(1999, 1, 1));
    EXPECT_DOUBLE_EQ(DateSerial(2999, 12, 31), At(2999, 12, 31));
    EXPECT_DOUBLE_EQ(TimeSerial(6, 0, 0), 0.25);
    EXPECT_EQ(Hour(At(2026, 3, 5, 7, 8, 9)), 7);
    EXPECT_EQ(Minute(At(2026, 3, 5, 7, 8, 9)), 8);
    EXPECT_EQ(Second(At(2026, 3, 5, 7, 8, 9)), 9);
}

TEST(DateSerials, NowHasWholeSeconds)
{
    SetClock([] { return QDateTime(QDate(2026, 3, 5), QTime(10, 11, 12, 789)); });
    EXPECT_DOUBLE_EQ(Now(), At(2026, 3, 5, 10, 11, 12));
    EXPECT_DOUBLE_EQ(Today(), At(2026, 3, 5));
    EXPECT_FLOAT_EQ(Timer(), 36672.789f);
    SetClock(nullptr);
    const double now = Now();
    EXPECT_DOUBLE_EQ(std::fmod(std::round((now - std::floor(now)) * 86400 * 1000), 1000.0), 0.0);
}

TEST(Weeks, SundayIsDayOneAndWeekOneHoldsJanuaryFirst)
{
    EXPECT_EQ(Weekday(At(2026, 12, 20)), 1);  // Sunday
    EXPECT_EQ(Weekday(At(2026, 12, 21)), 2);
    EXPECT_EQ(Weekday(At(2026, 12, 26)), 7);
    const struct { int y, m, d, week; } weeks[] = {
        {2026, 1, 1, 1}, {2026, 1, 3, 1}, {2026, 1, 4, 2}, {2026, 12, 31, 53},
        {2000, 1, 1, 1}, {2000, 1, 2, 2}, {2000, 12, 31, 54}, {2023, 1, 1, 1}, {2023, 1, 7, 1}, {2023, 1, 8, 2},
    };
    for (const auto& w : weeks)
        EXPECT_EQ(WeekOfYear(At(w.y, w.m, w.d)), w.week) << w.y << "-" << w.m << "-" << w.d;
    // Weeks from Saturday (7): 2015 starts on a Thursday and so has 53.
    const struct { int y, m, d, week; } sabados[] = {
        {2015, 1, 1, 1}, {2015, 1, 2, 1}, {2015, 1, 3, 2}, {2015, 12, 25, 52}, {2015, 12, 26, 53}, {2015, 12, 31, 53},
        {2016, 1, 1, 1}, {2016, 1, 2, 2}, {2022, 1, 1, 1}, {2022, 1, 7, 1}, {2022, 1, 8, 2},
    };
    for (const auto& w : sabados)
        EXPECT_EQ(WeekOfYear(At(w.y, w.m, w.d), 7), w.week) << w.y << "-" << w.m << "-" << w.d;
}

TEST(DateArithmetic, AddClampsMonthsAndDiffCountsBoundaries)
{
    EXPECT_DOUBLE_EQ(DateAdd(QStringLiteral("m"), 1, At(2026, 1, 31, 8)), At(2026, 2, 28, 8));
    EXPECT_DOUBLE_EQ(DateAdd(QStringLiteral("yyyy"), 1, At(2024, 2, 29)), At(2025, 2, 28));
    EXPECT_DOUBLE_EQ(DateAdd(QStringLiteral("q"), -1, At(2026, 5, 31)), At(2026, 2, 28));
    EXPECT_DOUBLE_EQ(DateAdd(QStringLiteral("n"), 90, At(2026, 12, 31, 23)), At(2027, 1, 1, 0, 30));
    EXPECT_DOUBLE_EQ(DateAdd(QStringLiteral("H"), -3, At(2026, 3, 5, 1)), At(2026, 3, 4, 22));
    EXPECT_DOUBLE_EQ(DateAdd(QStringLiteral("d"), 7, At(2026, 3, 5)), At(2026, 3, 12));
    EXPECT_DOUBLE_EQ(DateAdd(QStringLiteral("ww"), 1, At(2026, 3, 5)), At(2026, 3, 12));
    EXPECT_DOUBLE_EQ(DateAdd(QStringLiteral("s"), 61, At(2026, 3, 5)), At(2026, 3, 5, 0, 1, 1));
    EXPECT_EQ(ErrorOf([] { DateAdd(QStringLiteral("x"), 1, 0); }), err::InvalidCall);
    // A count of years whose months would wrap a 32-bit count lands nowhere.
    EXPECT_EQ(ErrorOf([] { DateAdd(QStringLiteral("yyyy"), 357913942, At(2026, 3, 5)); }), err::InvalidCall);
    EXPECT_EQ(ErrorOf([] { DateAdd(QStringLiteral("d"), 2147483647, At(2026, 3, 5)); }), err::InvalidCall);
    EXPECT_EQ(ErrorOf([] { DateAdd(QStringLiteral("s"), -2147483647, At(100, 1, 1)); }), err::InvalidCall);

    EXPECT_EQ(DateDiff(QStringLiteral("d"), At(2026, 3, 5, 23), At(2026, 3, 6, 1)), 1);
    EXPECT_EQ(DateDiff(QStringLiteral("m"), At(2026, 1, 31), At(2026, 2, 1)), 1);
    EXPECT_EQ(DateDiff(QStringLiteral("yyyy"), At(2026, 12, 31), At(2027, 1, 1)), 1);
    EXPECT_EQ(DateDiff(QStringLiteral("ww"), At(2026, 12, 19), At(2026, 12, 20)), 1);  // Saturday to Sunday
    EXPECT_EQ(DateDiff(QStringLiteral("w"), At(2026, 12, 19), At(2026, 12, 20)), 0);
    EXPECT_EQ(DateDiff(QStringLiteral("h"), At(2026, 3, 5, 10, 59), At(2026, 3, 5, 11)), 1);
    EXPECT_EQ(DateDiff(QStringLiteral("n"), At(2026, 3, 5, 11), At(2026, 3, 5, 10, 58)), -2);
    EXPECT_EQ(DateDiff(QStringLiteral("s"), At(2026, 3, 5), At(2026, 3, 6)), 86400);
}

class DateReading : public ProfileTest {};

TEST_P(DateReading, AcceptsEveryFormTheSystemWrites)
{
    SetClock([] { return QDateTime(QDate(2026, 6, 1), QTime(9, 0)); });
    const struct { const char* text; double date; } ok[] = {
        {"05/03/2026", At(2026, 3, 5)},
        {"5-3-2026", At(2026, 3, 5)},
        {"5.3.2026", At(2026, 3, 5)},
        {"2026-03-05", At(2026, 3, 5)},
        {"2026/03/05 07:08:09", At(2026, 3, 5, 7, 8, 9)},
        {"2026-3-5 7:08", At(2026, 3, 5, 7, 8)},
        {"05-mar-2026  07:08:09", At(2026, 3, 5, 7, 8, 9)},
        {"5-MAR-2026 07:08:09", At(2026, 3, 5, 7, 8, 9)},
        {"2026-mar-5", At(2026, 3, 5)},
        {"05/Dec/26 10:00:00", At(2026, 12, 5, 10)},
        {"21 de diciembre de 2026", At(2026, 12, 21)},
        {"March 5, 2026", At(2026, 3, 5)},
        {"  05/03/2026   07:08:09  ", At(2026, 3, 5, 7, 8, 9)},
        {"05/03/30", At(1930, 3, 5)},
        {"05/03/29", At(2029, 3, 5)},
        {"9-3-2000", At(2000, 3, 9)},
        {"3-9-2000", At(2000, 9, 3)},
        {"12/25/2026", At(2026, 12, 25)},  // impossible month: day and month swapped
        {"05/03", At(2026, 3, 5)},
        {"03/2026", At(2026, 3, 1)},
        {"7:08 p.m.", TimeSerial(19, 8, 0)},
        {"12:00 am", 0},
        {"12:30:00 PM", TimeSerial(12, 30, 0)},
        {"05/03/2026 7:08:09 pm", At(2026, 3, 5, 19, 8, 9)},
        {"05/03/2026 00:00:00", At(2026, 3, 5)},
    };
    for (const auto& c : ok) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_TRUE(IsDate(text)) << c.text;
        EXPECT_EQ(ErrorOf([&] { EXPECT_DOUBLE_EQ(CDate(text), c.date) << c.text; }), 0) << c.text;
    }
    const char* bad[] = {"", "abc", "32/13/2026", "5/3/2026 25:00", "2026-02-30", "5/3/2026 xyz", "13:00 pm",
                         "1/2/3/4", "12345"};
    for (const char* b : bad) {
        EXPECT_FALSE(IsDate(QString::fromUtf8(b))) << b;
        EXPECT_EQ(ErrorOf([&] { CDate(QString::fromUtf8(b)); }), err::TypeMismatch) << b;
    }
    SetClock(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Profiles, DateReading, ::testing::Values(Profile::Point, Profile::Comma), ProfileName);

TEST(DateReadingOrder, MonthFirstProfile)
{
    Locale l = Locale::Default();
    l.order = DateOrder::MDY;
    SetLocale(l);
    EXPECT_DOUBLE_EQ(CDate(QStringLiteral("03/05/2026")), At(2026, 3, 5));
    EXPECT_DOUBLE_EQ(CDate(QStringLiteral("25/12/2026")), At(2026, 12, 25));
    ResetLocale();
}

TEST(LocaleLine, ReadsTheInstallationProfile)
{
    Locale l;
    ASSERT_TRUE(ParseLocaleLine(QStringLiteral("decimal=,;grouping=.;order=MDY;names=en;true=Verdadero"), &l));
    EXPECT_EQ(l.decimal, QLatin1Char(','));
    EXPECT_EQ(l.grouping, QLatin1Char('.'));
    EXPECT_EQ(l.order, DateOrder::MDY);
    EXPECT_EQ(l.monthAbbrev.at(11), QStringLiteral("Dec"));
    EXPECT_EQ(l.trueText, QStringLiteral("Verdadero"));
    EXPECT_FALSE(ParseLocaleLine(QStringLiteral("decimal=,;grouping=,"), &l));
    EXPECT_FALSE(ParseLocaleLine(QStringLiteral("decimal=;"), &l));
    EXPECT_FALSE(ParseLocaleLine(QStringLiteral("colour=red"), &l));
    EXPECT_TRUE(ParseLocaleLine(QString(), &l));
    EXPECT_EQ(l.monthAbbrev.at(0), QStringLiteral("ene"));
}

} // namespace

#include "VbTestSupport.h"

#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"

#include <limits>

using namespace vt::vb;
using namespace vt::vb::test;

namespace {

class NumberMasks : public ProfileTest {};

TEST_P(NumberMasks, MasksTheSystemUses)
{
    const struct { double v; const char* mask; const char* text; } cases[] = {
        {3.5, "####0.000", "3.500"},
        {0, "###,###", ""},
        {0, "#", ""},
        {5, "##.", "5."},
        {5, "##", "5"},
        {1234567890, "0.000#E-#", "1.2346E9"},
        {0.000123, "0.00E+00", "1.23E-04"},
        {0.000123, "0.0E-0", "1.2E-4"},
        {99999, "0.0E+0", "1.0E+5"},
        {1.005, "0.00", "1.01"},
        {-0.001, "0.00", "-0.00"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {0.5, "0", "1"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {-1234.5, "####,##0.0", "-1,234.5"},
        {1e6, "###,###", "1,000,000"},
        {999, "#,##0", "999"},
        {0.1234, "##0.00 %", "12.34 %"},
        {0.05, " (##0.0%)", " (5.0%)"},
        {0.0525, "0.0# %", "5.25 %"},
        {1, "0.00 % ", "100.00 % "},
        {12.5, "0.0 s", "12.5 s"},
        {12.4, "######0 ppm", "12 ppm"},
        {1.5, "0.0#", "1.5"},
        {1.256, "0.0#", "1.26"},
        {2, "0.0###", "2.0"},
        {3.14159, "######0.0######", "3.14159"},
        {3.14159, " ######0.0######", " 3.14159"},
        {7, "00", "07"},
        {123, "00", "123"},
        {7, "000", "007"},
        {0.5, "#0.00", "0.50"},
        {0.5, "#.00", ".50"},
        {12.3456, "0000.0000", "0012.3456"},
        {12.3456, "#0", "12"},
        {9.9996, "0.000", "10.000"},
        {2.25, "0 ", "2 "},
        {2.25, "0.0 ", "2.3 "},
        {-5, "0;(0)", "(5)"},
        {5, "0;(0)", "5"},
        {0, "0.0;-0.0;\"cero\"", "cero"},
        {42, "\"n=\"0", "n=42"},
        {1.5, "", "1.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.v, QString::fromLatin1(c.mask)), P(c.text)) << c.v << " with " << c.mask;
}

// Decimal windows cut out of a long mask give fixed-width fields.
TEST_P(NumberMasks, DecimalWindows)
{
    const QString valor = QStringLiteral("####0.000000");
    EXPECT_EQ(Format(2.5, valor.mid(3, 7)), P("2.5000"));  // "#0.0000"
    EXPECT_EQ(Format(2.5, valor.mid(0, 7)), P("2.5"));     // "####0.0"
    EXPECT_EQ(Format(2.5, QStringLiteral("000000 ")), QStringLiteral("000003 "));
}

INSTANTIATE_TEST_SUITE_P(Profiles, NumberMasks, ::testing::Values(Profile::Point, Profile::Comma), ProfileName);

class DateMasks : public ProfileTest {};

TEST_P(DateMasks, MasksTheSystemUses)
{
    const double t = ToDate(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)));  // a Thursday
    const struct { const char* mask; const char* text; } cases[] = {
        {"dd-mmm-yyyy  hh:mm:ss", "05-mar-2026  07:08:09"},
        {"yyyy-mm-dd  hh:mm:ss", "2026-03-05  07:08:09"},
        {"d-mmm-yyyy  hh:mm:ss", "5-mar-2026  07:08:09"},
        {"D-MMM-YYYY hh:mm:ss", "5-mar-2026 07:08:09"},
        {"yyyy-mm-dd hh:nn:ss", "2026-03-05 07:08:09"},
        {"yyyy-mm-dd h:nn:ss", "2026-03-05 7:08:09"},
        {"yyyy-m-d hh:mm:ss", "2026-3-5 07:08:09"},
        {"yyyy-mmm-d", "2026-mar-5"},
        {"yyyy-mm-dd hh:mm", "2026-03-05 07:08"},
        {"yyyy-mm", "2026-03"},
        {"yyyymmdd", "20260305"},
        {"yyyymmdd hh:mm:ss", "20260305 07:08:09"},
        {"yyyy/mm/dd", "2026/03/05"},
        {"yyyy/mm/dd hh", "2026/03/05 07"},
        {"yyyy/ww", "2026/10"},
        {"yyyy.mm.dd", "2026.03.05"},
        {"yy/mm/dd hh:nn:ss", "26/03/05 07:08:09"},
        {"dd/mmm/yy hh:nn:ss", "05/mar/26 07:08:09"},
        {"dd/MM/yyyy HH:mm:ss", "05/03/2026 07:08:09"},
        {"d/mm/yyyy hh:00:00", "5/03/2026 07:00:00"},
        {"1/mm/yyyy ", "1/03/2026 "},
        {"d/MM/yyyy H:mm:ss", "5/03/2026 7:08:09"},
        {"d-mm-yyyy 6:00:00", "5-03-2026 6:00:00"},
        {"d-m-yyyy h:nn:ss", "5-3-2026 7:08:09"},
        {"YY/MM/DD HH:nn:ss", "26/03/05 07:08:09"},
        {"_yymmdd_hhnnss", "_260305_070809"},
        {"yymmdd_hhmmss", "260305_070809"},
        {"yymmdd_hhnn", "260305_0708"},
        {"yymmdd", "260305"},
        {"hhnnss", "070809"},
        {"hh:mm", "07:08"},
        {"WW", "10"},
        {"yyyy", "2026"},
        {"mmmm dddd w q y", "marzo jueves 5 1 64"},
        {"hh:nn AM/PM", "07:08 AM"},
        {"dddddd", "jueves, 5 de marzo de 2026"},
        {"ddddd ttttt", "05/03/2026 07:08:09"},
        {"\\d \"h\" d", "d h 5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDate(t, QString::fromLatin1(c.mask)), QString::fromLatin1(c.text)) << c.mask;
    EXPECT_EQ(FormatDate(t + 0.5, QStringLiteral("h:nn am/pm")), QStringLiteral("7:08 pm"));
}

TEST_P(DateMasks, GeneralDateDropsMidnightAndDateZero)
{
    const double day = DateSerial(2026, 3, 5);
    EXPECT_EQ(GeneralDate(day), QStringLiteral("05/03/2026"));
    EXPECT_EQ(GeneralDate(day + TimeSerial(7, 8, 9)), QStringLiteral("05/03/2026 07:08:09"));
    EXPECT_EQ(GeneralDate(0.25), QStringLiteral("06:00:00"));
    EXPECT_EQ(GeneralDate(0), QStringLiteral("00:00:00"));
    EXPECT_EQ(FormatDate(day, QString()), QStringLiteral("05/03/2026"));
}

INSTANTIATE_TEST_SUITE_P(Profiles, DateMasks, ::testing::Values(Profile::Point, Profile::Comma), ProfileName);

TEST(DateMasksSeparators, SlashAndColonAreTheLocaleSeparators)
{
    Locale l = Locale::Default();
    l.dateSeparator = QLatin1Char('-');
    l.timeSeparator = QLatin1Char('.');
    l.SetNames(QStringLiteral("en"));
    SetLocale(l);
    const double t = ToDate(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)));
    EXPECT_EQ(FormatDate(t, QStringLiteral("dd/mm/yyyy hh:nn:ss")), QStringLiteral("05-03-2026 07.08.09"));
    EXPECT_EQ(FormatDate(t, QStringLiteral("dd-mmm-yyyy")), QStringLiteral("05-Mar-2026"));
    ResetLocale();
}

} // namespace

namespace {

TEST(SingleMasks, RoundFromTheSinglesOwnDigits)
{
    EXPECT_EQ(FormatSingle(12.3456f, QStringLiteral("0000.0000")), QStringLiteral("0012.3456"));
    EXPECT_EQ(FormatSingle(0.1f, QStringLiteral("0.0000000000")), QStringLiteral("0.1000000000"));
    EXPECT_EQ(Format(double(0.1f), QStringLiteral("0.0000000000")), QStringLiteral("0.1000000015"));
    EXPECT_EQ(FormatSingle(2.5f, QString()), QStringLiteral("2.5"));
    EXPECT_EQ(Format(1e20, QStringLiteral("###,###,###,###,###,###,##0")), QStringLiteral("100,000,000,000,000,000,000"));
    EXPECT_EQ(ErrorOf([] { Format(std::numeric_limits<double>::infinity(), QStringLiteral("0")); }), err::Overflow);
}

// Values the runtime cannot show end in its overflow error, never in another
// exception that would end the program.
TEST(NumberOverflow, IsTheRuntimesErrorAndNothingElse)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const std::function<void()> cases[] = {
        [] { Format(2.8e306, QStringLiteral("0%")); },
        [] { Format(-2.8e306, QStringLiteral("0.0%;(0.0%)")); },
        [] { Format(1.7e308, QStringLiteral("#,##0.00%")); },
        [] { FormatSingle(inf, QStringLiteral("0.0")); },
        [] { FormatSingle(-inf, QString()); },
        [] { FormatSingle(nan, QStringLiteral("0%")); },
        [] { FormatSingle(nan, QString()); },
        [] { Format(std::nan(""), QStringLiteral("0.00E+00")); },
    };
    for (const auto& f : cases)
        EXPECT_EQ(ErrorOf(f), err::Overflow);
    EXPECT_EQ(Format(2.8e304, QStringLiteral("0.00E+00%")), QStringLiteral("2.80E+306%"));
    EXPECT_EQ(Format(1.7e308, QStringLiteral("0.0E+00")), QStringLiteral("1.7E+308"));
}

} // namespace

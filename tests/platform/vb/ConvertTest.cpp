#include "VbTestSupport.h"

#include "platform/vb/Convert.h"

#include <QStringList>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

using namespace vt::vb;
using namespace vt::vb::test;

namespace {

class Conversions : public ProfileTest {};

TEST_P(Conversions, CStrIsThePlainGeneralForm)
{
    const struct { double v; const char* text; } cases[] = {
        {1.5, "1.5"}, {-2.5, "-2.5"}, {0, "0"}, {-0.0, "0"}, {1e15, "1E+15"}, {1e-5, "1E-05"},
        {1e-4, "0.0001"}, {123456789012345.0, "123456789012345"}, {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"}, {1234567.0, "1234567"}, {-1.5e-7, "-1.5E-07"},
        {0.0001234, "0.0001234"}, {99999999999999.9, "99999999999999.9"}, {999999999999999.9, "1E+15"},
        {1e14, "100000000000000"}, {0.1 + 0.7, "0.8"}, {1234.5678901234567, "1234.56789012346"}, {-24.95, "-24.95"},
        {25.012, "25.012"}, {1200, "1200"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CStr(c.v), P(c.text)) << c.v;
    // Sheet-like values and arbitrary bit patterns read as the C library's
    // 15-digit general form.
    std::mt19937_64 gen(7);
    for (int i = 0; i < 20000; ++i) {
        double v = std::round(std::uniform_real_distribution<double>(-1e6, 1e6)(gen) * 1000) / 1000;
        if (i % 2) {
            const quint64 bits = gen();
            std::memcpy(&v, &bits, sizeof v);
            if (!std::isfinite(v))
                continue;
        }
        char want[64];
        std::snprintf(want, sizeof want, "%.15G", v);
        ASSERT_EQ(CStr(v), v == 0 ? QStringLiteral("0") : P(want)) << want;
    }
    EXPECT_EQ(CStrSingle(36672.789f), P("36672.79"));
    EXPECT_EQ(CStr(42), QStringLiteral("42"));
    EXPECT_EQ(CStr(QStringList({"a", "b"}).size()), QStringLiteral("2"));
    EXPECT_EQ(CStr(true), QStringLiteral("True"));
}

TEST_P(Conversions, StrAndValIgnoreTheLocale)
{
    const struct { double v; const char* text; } str[] = {
        {0.5, " .5"}, {-0.5, "-.5"}, {3, " 3"}, {-3, "-3"}, {0, " 0"}, {1e15, " 1E+15"}, {12.25, " 12.25"},
    };
    for (const auto& c : str)
        EXPECT_EQ(Str(c.v), QString::fromLatin1(c.text)) << c.v;

    const struct { const char* text; double v; } val[] = {
        {"  12.5abc", 12.5}, {"12,5", 12}, {"1 2 3", 123}, {"\t-3.5e2x", -350}, {"1D3", 1000},
        {"\n7\t8", 78}, {".5", 0.5}, {"-.5", -0.5}, {"+7", 7}, {"12.3.4", 12.3}, {"1e", 1},
        {"abc", 0}, {"", 0}, {"-", 0}, {"&HFF", 255}, {"&HFFFF", -1}, {"&H8000", -32768},
        {"&H10000", 65536}, {"&H7FFFFFFF", 2147483647}, {"&HFFFFFFFF", -1}, {"&O17", 15},
        {"&Hxyz", 0}, {"3\r4", 3},
    };
    for (const auto& c : val)
        EXPECT_DOUBLE_EQ(Val(QString::fromLatin1(c.text)), c.v) << c.text;
    EXPECT_EQ(ErrorOf([] { Val(QStringLiteral("1e400")); }), err::Overflow);
    EXPECT_EQ(ErrorOf([] { Val(QStringLiteral("&H123456789")); }), err::Overflow);
}

TEST_P(Conversions, CDblReadsTheLocaleForm)
{
    const struct { const char* text; double v; } ok[] = {
        {"3.5", 3.5}, {"  -3.5 ", -3.5}, {"1,2,3", 123}, {"1,234.5", 1234.5}, {"(5)", -5}, {"5-", -5},
        {"+2", 2}, {"1.5E3", 1500}, {"2e-2", 0.02}, {"&H10", 16}, {".5", 0.5},
    };
    for (const auto& c : ok) {
        EXPECT_DOUBLE_EQ(CDbl(P(c.text)), c.v) << c.text;
        EXPECT_TRUE(IsNumeric(P(c.text))) << c.text;
    }
    const struct { const char* text; int error; } bad[] = {
        {"", err::TypeMismatch}, {"   ", err::TypeMismatch}, {"abc", err::TypeMismatch},
        {"1.2.3", err::TypeMismatch}, {"1e", err::TypeMismatch}, {"5 x", err::TypeMismatch},
        {"1e400", err::Overflow},
    };
    for (const auto& c : bad) {
        EXPECT_EQ(ErrorOf([&] { CDbl(P(c.text)); }), c.error) << c.text;
        EXPECT_FALSE(IsNumeric(P(c.text))) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, Conversions, ::testing::Values(Profile::Point, Profile::Comma), ProfileName);

// The trap of importing CSV cells: a decimal comma in the point profile is a
// group separator, and a decimal point in the comma profile is one too.
TEST(ConversionTraps, TheOtherSeparatorIsGrouping)
{
    ApplyProfile(Profile::Point);
    EXPECT_DOUBLE_EQ(CDbl(QStringLiteral("12,5")), 125);
    ApplyProfile(Profile::Comma);
    EXPECT_DOUBLE_EQ(CDbl(QStringLiteral("3.5")), 35);
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("3,5")), 3);
    ResetLocale();
}

TEST(Rounding, HalvesGoToEvenInEveryIntegerConversion)
{
    const struct { double v; int i; } cint[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {50.5, 50}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {-32768.4, -32768},
        {32767.4, 32767},
    };
    for (const auto& c : cint) {
        EXPECT_EQ(CInt(c.v), c.i) << c.v;
        EXPECT_EQ(CLng(c.v), c.i) << c.v;
    }
    EXPECT_EQ(ErrorOf([] { CInt(32767.5); }), err::Overflow);
    EXPECT_EQ(ErrorOf([] { CInt(-32768.6); }), err::Overflow);
    EXPECT_EQ(CLng(2147483646.5), 2147483646);
    EXPECT_EQ(ErrorOf([] { CLng(2147483647.5); }), err::Overflow);
    EXPECT_EQ(ErrorOf([] { CLng(std::nan("")); }), err::Overflow);

    EXPECT_DOUBLE_EQ(Round(2.5), 2);
    EXPECT_DOUBLE_EQ(Round(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(Round(0.375, 2), 0.38);
    EXPECT_DOUBLE_EQ(Round(1.005, 2), 1.0);  // the binary value is below the half
    EXPECT_DOUBLE_EQ(Round(-1.25, 1), -1.2);
    EXPECT_DOUBLE_EQ(Round(12.3456, 3), 12.346);
}

TEST(Rounding, IntFixAndIntegerOperators)
{
    EXPECT_DOUBLE_EQ(Int(-2.5), -3);
    EXPECT_DOUBLE_EQ(Fix(-2.5), -2);
    EXPECT_DOUBLE_EQ(Int(30.7), 30);
    EXPECT_DOUBLE_EQ(Fix(30.7), 30);
    const struct { double a, b; int q, r; } ops[] = {
        {7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {7.5, 2, 4, 0}, {5.5, 2.5, 3, 0}, {7, 2.5, 3, 1},
    };
    for (const auto& c : ops) {
        EXPECT_EQ(IntDiv(c.a, c.b), c.q) << c.a << " \\ " << c.b;
        EXPECT_EQ(Mod(c.a, c.b), c.r) << c.a << " Mod " << c.b;
    }
    EXPECT_EQ(ErrorOf([] { IntDiv(1, 0.4); }), err::DivisionByZero);
    EXPECT_EQ(ErrorOf([] { Mod(1, 0); }), err::DivisionByZero);
}

TEST(Arithmetic, OverflowAndDivisionErrors)
{
    EXPECT_DOUBLE_EQ(Divide(1, 4), 0.25);
    EXPECT_EQ(ErrorOf([] { Divide(1, 0); }), err::DivisionByZero);
    EXPECT_EQ(ErrorOf([] { Divide(0, 0); }), err::Overflow);
    EXPECT_EQ(ErrorOf([] { Divide(1e308, 1e-10); }), err::Overflow);
    EXPECT_EQ(ErrorOf([] { CheckOverflow(std::exp(1000.0)); }), err::Overflow);

    EXPECT_EQ(AddInteger(32766, 1), 32767);
    EXPECT_EQ(ErrorOf([] { AddInteger(32767, 1); }), err::Overflow);
    EXPECT_EQ(ErrorOf([] { MulInteger(200, 200); }), err::Overflow);
    EXPECT_EQ(ErrorOf([] { SubInteger(-32768, 1); }), err::Overflow);
    EXPECT_EQ(ErrorOf([] { AddLong(2147483647, 1); }), err::Overflow);

    // A 16-bit row counter ends with an overflow on its 32768th step.
    Integer rows;
    int steps = 0;
    const int e = ErrorOf([&] {
        for (;;) {
            ++rows;
            ++steps;
        }
    });
    EXPECT_EQ(e, err::Overflow);
    EXPECT_EQ(steps, 32767);
    EXPECT_EQ(rows, 32767);
}

} // namespace

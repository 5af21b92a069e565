#include "platform/xlsx/Referencias.h"

#include <gtest/gtest.h>

using vt::xlsx::Area;

namespace {

struct AreasCase {
    const char* formula;
    std::vector<Area> expected;   // empty: not a list of areas
};

TEST(XlsxReferencias, NamesResolveToAreasOrToNothing)
{
    const AreasCase cases[] = {
        {"Hoja1!$B$2", {{"Hoja1", 2, 2, 2, 2}}},
        {"=Hoja1!B2", {{"Hoja1", 2, 2, 2, 2}}},
        {"'Datos de línea'!$A$1:$C$3", {{"Datos de línea", 1, 1, 3, 3}}},
        {"'It''s'!$C$3:$A$1", {{"It's", 1, 1, 3, 3}}},
        {"Hoja1!$A$1,Hoja1!$C$3:$D$4", {{"Hoja1", 1, 1, 1, 1}, {"Hoja1", 3, 3, 4, 4}}},
        {"(Hoja1!$A$1,'B c'!$XFD$1048576)", {{"Hoja1", 1, 1, 1, 1}, {"B c", 1048576, 16384, 1048576, 16384}}},
        {"#REF!", {}},
        {"Hoja1!#REF!", {}},
        {"#NAME?", {}},
        {"0.5", {}},
        {"Hoja1!$A$1+1", {}},
        {"$A$1", {}},
        {"Hoja1!$A:$A", {}},
        {"Hoja1!$A$1048577", {}},
        {"Hoja1!$XFE$1", {}},
        {"Hoja1!$A$1,", {}},
        // Only ASCII letters name columns: these upper-case to S and I.
        {"Hoja1!$\u017F$1", {}},
        {"Hoja1!\u01311", {}},
        {"Hoja1!s1:i2", {{"Hoja1", 1, 9, 2, 19}}},
        {"'unterminated!$A$1", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const auto got = vt::xlsx::parseAreas(QString::fromUtf8(c.formula));
        if (c.expected.empty()) {
            EXPECT_FALSE(got.has_value()) << c.formula;
        } else {
            ASSERT_TRUE(got.has_value()) << c.formula;
            EXPECT_EQ(*got, c.expected) << c.formula;
        }
    }
}

TEST(XlsxReferencias, CellNamesAndQuotedSheetsRoundTrip)
{
    EXPECT_EQ(vt::xlsx::cellName(2, 28), "AB2");
    EXPECT_EQ(vt::xlsx::cellName(1, 16384), "XFD1");
    for (int col : {1, 26, 27, 52, 53, 702, 703, 16384}) {
        const auto back = vt::xlsx::parseCellRef(vt::xlsx::cellName(7, col));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->second, col);
    }
    EXPECT_EQ(vt::xlsx::quoteSheet("Hoja1"), "Hoja1");
    EXPECT_EQ(vt::xlsx::quoteSheet("Mi hoja"), "'Mi hoja'");
    EXPECT_EQ(vt::xlsx::quoteSheet("It's"), "'It''s'");
    EXPECT_EQ(vt::xlsx::quoteSheet("2024"), "'2024'");
    const auto a = vt::xlsx::parseAreas(vt::xlsx::quoteSheet("It's") + "!$A$1");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->front().sheet, "It's");
}

} // namespace

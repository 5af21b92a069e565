#include "core/config/Etiquetas.h"

#include <gtest/gtest.h>

TEST(Etiquetas, FirstTagOfTheLine)
{
    EXPECT_EQ(vt::LeeEtiqueta("  <Subject>Alarm</Subject>"), "<Subject>");
    EXPECT_EQ(vt::LeeEtiqueta("a > b <c"), "Err No hay >");
    EXPECT_EQ(vt::LeeEtiqueta("no tag"), "Err No hay <");
    EXPECT_EQ(vt::LeeEtiqueta("x<>y"), "<>");
}

TEST(Etiquetas, ValueUpToTheClosingTagOrTheEnd)
{
    EXPECT_EQ(vt::LeeValorEtiqueta("<Body>Line %User</Body>", "<Body>"), "Line %User");
    EXPECT_EQ(vt::LeeValorEtiqueta("<Body>open to the end", "<Body>"), "open to the end");
    EXPECT_EQ(vt::LeeValorEtiqueta("<To></To>", "<To>"), "");
    EXPECT_EQ(vt::LeeValorEtiqueta("<To>a</To><To>b</To>", "<To>"), "a");
    EXPECT_EQ(vt::LeeValorEtiqueta("<to>a</to>", "<To>"), "Err No <To>");
}

TEST(Etiquetas, QuotesAndOneLineText)
{
    EXPECT_EQ(vt::EntreComillas("say \"hi\""), "\"say \"hi\"\"");
    EXPECT_EQ(vt::EntreComillas(""), "\"\"");
    EXPECT_EQ(vt::QuitaControles("ab\r\ncd"), "ab cd");
    EXPECT_EQ(vt::QuitaControles(QString::fromUtf8("a\tb\x01\x1f\n\xC3\xBF|\xC3\xB1\xE2\x82\xAC\xE4\xB8\xAD")),
              QString::fromUtf8("ab |ñ€中"));  // ÿ is code 255
}

TEST(Etiquetas, AjustaRenglonesMovesCrossingWordsToTheNextSlice)
{
    struct Caso {
        const char* texto;
        int ancho;
        const char* esperado;
    };
    const Caso casos[] = {
        {"aaa bbb ccc", 5, "aaa  bbb  ccc"},
        {"abcd", 4, "abcd"},          // not longer than the width
        {"abc defgh", 5, "abc  defgh"},      // the five-letter word starts the second slice
        {"abcdefghijkl", 5, "abcdefghijkl"}, // a word longer than a slice stays whole
        {"abcdefghij k", 5, "abcdefghij k"}, // a word as long as a slice is cut
        {"ab cdefgh", 3, "ab cdefgh"},      // a blank only at a slice's first position
        {"ab cd", 4, "ab  cd"},            // the word ending on the slice's last position moves too
    };
    for (const Caso& c : casos)
        EXPECT_EQ(vt::AjustaRenglones(QString::fromLatin1(c.texto), c.ancho), QString::fromLatin1(c.esperado))
            << c.texto;
}

// Code 39 symbols against libzint's encoder, module widths and the drawn bars.

#include "mainwin/CodigoBarras.h"

#include <QString>

#include <gtest/gtest.h>
#include <zint.h>

#include <memory>

namespace vt::mainwin {
namespace {

// zint's encoded row: the symbol from the start character's first bar to
// the stop character's last, with no quiet zone.
QList<bool> FilaZint(const QString& texto)
{
    // The deleter belongs to the pointer's type, so the symbol is freed on every way out of the
    // function.
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> s(ZBarcode_Create(), &ZBarcode_Delete);
    s->symbology = BARCODE_CODE39;
    // Held in a named variable because zint reads through its raw pointer; a temporary would be
    // gone before the call.
    const QByteArray datos = texto.toLatin1();
    const int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(datos.constData()),
                                   static_cast<int>(datos.size()));
    // Return codes below ZINT_ERROR are success or warnings, and a warning still leaves an encoded
    // row to compare.
    EXPECT_LT(rc, ZINT_ERROR) << texto.toStdString() << ": " << s->errtxt;
    QList<bool> fila;
    // The row is packed eight modules to a byte, lowest bit first: module 10 is bit 2 of byte 1.
    for (int x = 0; x < s->width; ++x)
        fila.append(((s->encoded_data[0][x >> 3] >> (x & 7)) & 1) != 0);
    return fila;
}

// Ours without the gap before the start character and the white module
// after the stop character.
QList<bool> Nuestros(const QString& texto)
{
    // One character gives start, character and stop, 3 * 13 + 1 = 40 modules; without the first
    // and the last, 38 remain, the width of zint's row.
    QList<bool> m = ModulosCode39(texto);
    return m.mid(1, m.size() - 2);
}

// As text, so that a failed comparison prints both patterns module by module.
QString Barras(const QList<bool>& m)
{
    QString s;
    for (bool b : m)
        s += b ? u'1' : u'0';
    return s;
}

TEST(CodigoBarras, EveryCharacterAndSampleTextsMatchZint)
{
    const QString& todos = CaracteresCode39();
    // Fatal, because an empty table would let the loop below pass without comparing anything.
    ASSERT_EQ(todos.size(), 43);
    for (QChar c : todos) {
        const QString t(c);
        EXPECT_EQ(Barras(Nuestros(t)), Barras(FilaZint(t))) << "character '" << t.toStdString() << "'";
    }
    // The whole table as one text also checks the joins between neighbouring characters, which the
    // single ones above cannot.
    for (const QString& t : {QStringLiteral("12.5"), QStringLiteral("-0.25"), QStringLiteral("A$/+%"),
                            QStringLiteral("HELLO WORLD"), todos})
        EXPECT_EQ(Barras(Nuestros(t)), Barras(FilaZint(t))) << t.toStdString();
}

TEST(CodigoBarras, CharactersOutsideTheTableAreSkippedWithoutAGap)
{
    // zint refuses these texts whole; the window draws the rest.
    EXPECT_EQ(Barras(ModulosCode39(QStringLiteral("1#2@*3"))), Barras(ModulosCode39(QStringLiteral("123"))));
    // With its only character skipped, the text leaves the same symbol as an empty one.
    EXPECT_EQ(Barras(ModulosCode39(QStringLiteral("é"))), Barras(ModulosCode39(QString())));
    EXPECT_FALSE(PatronCode39(u'#'));
    // The table itself knows no lower case; drawing a lower case text relies on its being
    // upper-cased before the lookup.
    EXPECT_FALSE(PatronCode39(u'a'));
}

TEST(CodigoBarras, SymbolOf12Point5Is6CharactersOf13ModulesPlusOne)
{
    const QList<bool> m = ModulosCode39(QStringLiteral("12.5"));
    // Four characters of text plus start and stop make six, so 79 modules.
    EXPECT_EQ(m.size(), 6 * 13 + 1);
    for (int k = 0; k < 6; ++k)
        EXPECT_FALSE(m[k * 13]) << "gap before character " << k;
    EXPECT_FALSE(m.last());
}

TEST(CodigoBarras, ModuleFromBoxHeightRoundsHalvesToEven)
{
    // The cases follow height / 40 with a minimum of 1: 100 gives 2.5 and goes to 2, 140 gives 3.5
    // and goes to 4, 10 gives 0.25 and is raised to 1.
    const std::pair<int, int> casos[] = {{80, 2}, {30, 1}, {100, 2}, {140, 4}, {60, 2}, {10, 1}, {0, 1}};
    for (auto [alto, m] : casos)
        EXPECT_EQ(ModuloBarras(alto), m) << alto;
}

// The modules read back from the recorded bars of a drawing.
QList<bool> LeeBarras(const draw::Target& d, int ancho, int m)
{
    QList<bool> r(ancho / m, false);
    for (const draw::Primitive& p : d.recorded()) {
        if (p.kind != draw::Kind::FilledBox)
            continue;
        const int x1 = static_cast<int>(p.points[0].x());
        const int x2 = static_cast<int>(p.points[1].x());
        // Box corners are inclusive pixels. At two pixels a module, a bar on module 1 covers 2 to
        // 3, so its left edge and the pixel after its right edge are both multiples of m.
        EXPECT_EQ(x1 % m, 0);
        EXPECT_EQ((x2 + 1) % m, 0);
        for (int x = x1; x <= x2; x += m)
            r[x / m] = true;
    }
    return r;
}

TEST(CodigoBarras, DrawnBarsTextAndBoxWidth)
{
    CajaBarras caja;
    caja.resize(50, 80);
    caja.setRecording(true);
    DibujaCodigoBarras(QStringLiteral("12.5"), caja);
    // The module that a box height of 80 gives; the width of 50 set above is replaced by 79 * 2 =
    // 158.
    const int m = 2;
    ASSERT_NE(caja.destino(), nullptr);
    const draw::Target& d = *caja.destino();
    EXPECT_EQ(caja.width(), 79 * m);
    EXPECT_EQ(Barras(LeeBarras(d, caja.width(), m)), Barras(ModulosCode39(QStringLiteral("12.5"))));

    const double h = d.TextHeight(QStringLiteral("X"));
    const draw::Primitive* texto = nullptr;
    for (const draw::Primitive& p : d.recorded()) {
        if (p.kind == draw::Kind::FilledBox) {
            EXPECT_DOUBLE_EQ(p.points[0].y(), 0);
            EXPECT_DOUBLE_EQ(p.points[1].y(), 80 - 1.5 * h);
        } else if (p.kind == draw::Kind::Text) {
            texto = &p;
        }
    }
    ASSERT_NE(texto, nullptr);
    // Each character is followed by a blank, and the last blank counts in the width by which the
    // text is centred.
    EXPECT_EQ(texto->text, QStringLiteral("1 2 . 5 "));
    EXPECT_DOUBLE_EQ(texto->points[0].y(), 80 - 1.25 * h);
    EXPECT_NEAR(texto->points[0].x() + d.TextWidth(texto->text) / 2, caja.width() / 2.0, 0.5);
    // Bars are black on the picture, the gaps white.
    EXPECT_EQ(d.Point(0, 1), draw::Rgb(255, 255, 255));
    // Module 0 is the gap before the start character, so the first bar begins at x = m.
    EXPECT_EQ(d.Point(m, 1), draw::Rgb(0, 0, 0));
}

TEST(CodigoBarras, LowerCaseIsUpperCasedAndEmptyTextClears)
{
    CajaBarras caja;
    // A height of 40 gives a module of one pixel, the width LeeBarras is told below.
    caja.resize(40, 40);
    caja.setRecording(true);
    DibujaCodigoBarras(QStringLiteral("ab"), caja);
    EXPECT_EQ(Barras(LeeBarras(*caja.destino(), caja.width(), 1)), Barras(ModulosCode39(QStringLiteral("AB"))));

    // The second drawing must also drop the bars recorded by the first.
    DibujaCodigoBarras(QString(), caja);
    for (const draw::Primitive& p : caja.destino()->recorded())
        EXPECT_EQ(p.kind, draw::Kind::Cls);
}

} // namespace
} // namespace vt::mainwin

#include "platform/files/Cp1252.h"
#include "platform/files/Files.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vt;

TEST(Cp1252, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    EXPECT_EQ(cp1252::encode(cp1252::decode(all)), all);
}

TEST(Cp1252, HighRangeIsNotLatin1)
{
    EXPECT_EQ(cp1252::toUnicode(0x80), QChar(0x20AC));  // euro sign
    EXPECT_EQ(cp1252::toUnicode(0x9F), QChar(0x0178));
    EXPECT_EQ(cp1252::toUnicode(0xF1), QChar(0x00F1));  // ñ
    EXPECT_EQ(cp1252::encode(QString(QChar(0x4E2D))), QByteArray("?"));
}

TEST(Files, JoinAndSeparators)
{
    struct Case { const char* base; const char* name; const char* want; };
    const Case cases[] = {
        {"/opt/vt", "OMx/VTLang.OMX", "/opt/vt/OMx/VTLang.OMX"},
        {"/opt/vt/", "OMx\\VTLang.OMX", "/opt/vt/OMx/VTLang.OMX"},
        {"C:\\Plant\\", "\\OMx\\", "C:/Plant/OMx/"},
        {"", "a/b", "a/b"},
        {"/", "etc", "/etc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(files::joinPath(c.base, c.name), QString(c.want)) << c.base << " + " << c.name;
}

TEST(Files, ResolveIgnoresLetterCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("OMx/Admin"));
    test::writeAll(dir.path() + "/OMx/Admin/VTLang.OMX", "x");
    EXPECT_EQ(files::resolve(dir.path() + "/omx/ADMIN/vtlang.omx"), dir.path() + "/OMx/Admin/VTLang.OMX");
    EXPECT_EQ(files::resolve(dir.path() + "\\OMX\\admin"), dir.path() + "/OMx/Admin");
    // A missing file keeps the name asked for, so a writer creates it so.
    EXPECT_EQ(files::resolve(dir.path() + "/OMx/New.OMX"), dir.path() + "/OMx/New.OMX");
}

TEST(Files, LinesEndWithCrLfOrLoneLf)
{
    struct Case { const char* text; QStringList want; };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"", {}},
        {"\r\n", {""}},
        {"a\rb\n", {"a\rb"}},  // a lone CR does not end a line
    };
    for (const Case& c : cases)
        EXPECT_EQ(files::splitLines(c.text), c.want) << c.text;
}

TEST(Files, TextFilesRoundTripInCp1252)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/Turnos.OMX";
    const QStringList lines = {QString::fromUtf8("Año €"), "", "\"x\",1"};
    ASSERT_TRUE(files::writeLines1252(path, lines).ok);
    EXPECT_EQ(test::readAll(path), QByteArray("A\xF1o \x80\r\n\r\n\"x\",1\r\n"));
    QStringList back;
    ASSERT_TRUE(files::readLines1252(dir.path() + "/TURNOS.omx", &back).ok);
    EXPECT_EQ(back, lines);

    const auto missing = files::readLines1252(dir.path() + "/none.omx", &back);
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.error.contains("none.omx"));
}

// A file from another program reads by its mark, then as UTF-8 when it is
// valid UTF-8 with a non-ASCII byte, else as the suite's Windows-1252.
TEST(DecodeText, MarksThenUtf8ThenWindows1252)
{
    const QString acentos = QStringLiteral("año €");
    const struct {
        const char* caso;
        QByteArray bytes;
        QString texto;
    } casos[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF" + acentos.toUtf8(), acentos},
        {"UTF-16 LE mark", QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(acentos.utf16()), acentos.size() * 2), acentos},
        {"UTF-16 BE mark", QByteArray("\xFE\xFF\x00\x61\x00\xF1", 6), QStringLiteral("añ")},
        {"UTF-8 without a mark", acentos.toUtf8(), acentos},
        {"plain ASCII", "25.01,x", QStringLiteral("25.01,x")},
        {"Windows-1252", "a\xF1o \x80", acentos},
        {"bytes invalid as UTF-8", "\xC3(", QStringLiteral("Ã(")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(vt::files::decodeText(c.bytes), c.texto) << c.caso;
}

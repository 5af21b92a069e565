/*
 * Builds language files from small text sources, loads them as the program does and compares the
 * texts that come out. A source line gives section.item, a language number and the text; a q after
 * the item marks the wording for edition VQ. The merged lines become file bytes, are read from a
 * temporary folder into the global state, and are looked up there by language, item and section.
 * That state is shared, so the tests that load a file reset it at the end.
 */
#include "common/TestSupport.h"
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "platform/ui/TestUi.h"
#include "tools/mklang/LangSource.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray languageFile(const vt::lang::Source& src)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // FF FE is the byte order mark of little-endian UTF-16.
    buf.write("\xFF\xFE", 2);
    for (const QString& l : src.fileLines())
        vt::LineOutputUnicode(buf, l);
    return bytes;
}

// Loads a generated file the way every program does.
void load(const QTemporaryDir& dir, const QByteArray& bytes, const QString& edition = "VT")
{
    vt::Globales().reset();
    vt::Globales().RutaConf = dir.path() + "/";
    // The edition file has to be settled before InitIdioma runs. Removing it for VT keeps a VQ
    // load made earlier in the same folder from still counting.
    if (edition == "VQ")
        vt::test::writeAll(dir.path() + "/VTEdicion.OMX", "VQ\r\n");
    else
        QFile::remove(dir.path() + "/VTEdicion.OMX");
    vt::test::writeAll(dir.path() + "/VTLang.OMX", bytes);
    vt::ui::TestUi ui;
    const vt::LanguageLoad r = vt::InitIdioma();
    // A fatal failure here leaves only this function; the calling test goes on.
    ASSERT_TRUE(r.ok()) << r.error.description.toStdString();
}

} // namespace

TEST(LangSource, MergedFilesLoadBackWithTheSameTexts)
{
    vt::lang::Source src;
    ASSERT_TRUE(src.addText("a.txt", "# comment\n\n0.2 1 Dos\n0.2 2 Two\n0.2 6 Deux\r\n"
                                     "3.0 1  espacio delante\n3.0 2 \n"));
    ASSERT_TRUE(src.addText("b.txt", "0.0 1 Cero\n0.0 2 Zero\n0.0q 1 CeroQ\n0.0q 2 ZeroQ\n1.1 2 One\n1.1 1 Uno\n"));
    ASSERT_TRUE(src.check()) << src.errors().join("\n").toStdString();

    const QStringList lines = src.fileLines();
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"1", "3", "2", "7"}));
    // Every text line carries its item reference and the tag at characters 4-5.
    EXPECT_EQ(lines[5], "000VT 1 Cero");
    // Item 0.0 takes one line for each of the seven languages, at 5 to 11, so its VQ replacement
    // begins at 12.
    EXPECT_EQ(lines[12], "000VQ 1 CeroQ");

    QTemporaryDir dir;
    const QByteArray bytes = languageFile(src);
    load(dir, bytes);
    auto& t = vt::Globales().TablaIdioma;
    EXPECT_EQ(t.lastSection(), 3);
    EXPECT_EQ(t.text(1, 0, 0), "Cero");
    EXPECT_EQ(t.text(1, 1, 0), "");  // a number no source gives is an empty item
    EXPECT_EQ(t.text(2, 2, 0), "Two");
    EXPECT_EQ(t.text(6, 2, 0), "Deux");
    for (int l = 3; l <= 7; ++l) {
        if (l != 6) {
            EXPECT_EQ(t.text(l, 2, 0), "Two") << l;  // untranslated: English
        }
    }
    EXPECT_EQ(t.text(1, 1, 1), "Uno");
    EXPECT_EQ(t.text(7, 1, 1), "One");
    EXPECT_EQ(t.text(1, 0, 3), " espacio delante");
    EXPECT_EQ(t.text(2, 0, 3), "");

    load(dir, bytes, "VQ");
    EXPECT_EQ(vt::Globales().TablaIdioma.text(1, 0, 0), "CeroQ");
    EXPECT_EQ(vt::Globales().TablaIdioma.text(5, 0, 0), "ZeroQ");
    EXPECT_EQ(vt::Globales().TablaIdioma.text(2, 2, 0), "Two");
    vt::Globales().reset();
}

TEST(LangSource, MistakesNameTheFileAndLine)
{
    vt::lang::Source src;
    EXPECT_TRUE(src.addText("base.txt", "0.1 1 Uno\n0.1 2 One\n0.2 1 Dos\n"));
    EXPECT_FALSE(src.addText("feature.txt", "# same item\n0.1 2 Another one\n0.3 8 Eight\nthis is no line\n0.4\t1 x\n"));
    EXPECT_FALSE(src.check());
    const QStringList& e = src.errors();
    ASSERT_EQ(e.size(), 5) << e.join("\n").toStdString();
    EXPECT_TRUE(e[0].startsWith("feature.txt:2:") && e[0].contains("base.txt:2")) << e[0].toStdString();
    EXPECT_TRUE(e[1].startsWith("feature.txt:3:")) << e[1].toStdString();
    EXPECT_TRUE(e[2].startsWith("feature.txt:4:")) << e[2].toStdString();
    EXPECT_TRUE(e[3].startsWith("feature.txt:5:")) << e[3].toStdString();
    EXPECT_TRUE(e[4].startsWith("base.txt:3:") && e[4].contains("English")) << e[4].toStdString();
}

TEST(LangSource, ReplacementNeedsTheItemItReplaces)
{
    vt::lang::Source src;
    ASSERT_TRUE(src.addText("x.txt", "0.5q 1 a\n0.5q 2 b\n"));
    EXPECT_FALSE(src.check());
    ASSERT_EQ(src.errors().size(), 1);
    EXPECT_TRUE(src.errors()[0].contains("0.5q"));
}

TEST(LangSource, TheBuildsLanguageFileHoldsTheLanguageNames)
{
    QTemporaryDir dir;
    load(dir, vt::test::readAll(vt::test::buildPath("OMx/VTLang.OMX")));
    EXPECT_EQ(vt::Globales().IdiomaActual, 1);
    EXPECT_EQ(vt::NombresIdiomas().size(), 7);
    EXPECT_EQ(vt::NombresIdiomas()[0], QString::fromUtf8("Español"));
    EXPECT_EQ(vt::NombresIdiomas()[1], QString::fromUtf8("Inglés"));
    // The names follow the current language without a new load. Languages count from 1, the list
    // from 0.
    vt::Globales().IdiomaActual = 2;
    EXPECT_EQ(vt::NombresIdiomas(), (QStringList{"Spanish", "English", "Portuguese", "Chinese", "Japanese", "French", "German"}));
    vt::Globales().reset();
}

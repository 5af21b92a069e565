/*
 * Tests the reading and writing of UTF-16 text files and the language table loaded from
 * VTLang.OMX. The fixture points the shared globals at a temporary folder. A test writes a small
 * file there, calls InitIdioma and then reads the result from the returned LanguageLoad, the
 * globals and the messages TestUi recorded. The load must come before table lookups, because it
 * sets the current language, the language order and the texts that LangText uses. The date and
 * list tests skip the file and fill the globals by hand.
 */
#include "core/Globales.h"
#include "core/config/Idioma.h"
#include "platform/files/Files.h"
#include "platform/ui/TestUi.h"

#include <QBuffer>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds the file image by hand, so that the reader is not tested against LineOutputUnicode. Units
// go out low byte first after the FF FE mark, and lines end in CR LF. With lastLineEnd false only
// the last line goes without its CR LF, so the result is four bytes shorter.
QByteArray utf16(const QStringList& lines, bool lastLineEnd = true)
{
    // The explicit length matters in such literals: without it QByteArray stops at the first zero
    // byte, and UTF-16 text is full of them.
    QByteArray b("\xFF\xFE", 2);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString l = lines[i];
        if (lastLineEnd || i + 1 < lines.size())
            l += QStringLiteral("\r\n");
        for (QChar c : l) {
            b.append(char(c.unicode() & 0xFF));
            b.append(char(c.unicode() >> 8));
        }
    }
    return b;
}

// Returns void because ASSERT_TRUE needs it. A failed open leaves only this helper, and the
// calling test goes on without the file. The bytes reach the disk when f is destroyed at the end.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Two languages: item lines are "<ref><tag><free><text>" with the text from character 9.
QStringList smallFile(const QString& lang1 = "1")
{
    return {lang1, "1", "2", "2",
            "0",
            "000VT 1 Cero", "000VT 2 Zero",
            "001VQ 1 CeroQ", "001VQ 2 ZeroQ",
            "001VT 1 Uno", "001VT 2 One",
            "END",
            "1",
            "000XX 1 Otro", "000XX 2 Other",
            "000VT 1 ", "000VT 2 Empty",
            "END"};
}

class Idioma : public ::testing::Test {
protected:
    void SetUp() override
    {
        vt::Globales().reset();
        // The trailing slash is needed because file names are appended directly to RutaConf.
        vt::Globales().RutaConf = dir.path() + "/";
        path = dir.path() + "/VTLang.OMX";
    }
    // The globals outlive the test, so a table or language left in them would reach the next one.
    void TearDown() override { vt::Globales().reset(); }

    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST(UnicodeFiles, OpenUnicodeReadsTheByteOrderMark)
{
    QTemporaryDir dir;
    // The result is "OK" for the FF FE mark, otherwise the first unit as a decimal number. "AB" is
    // 0x41 + 0x42 * 256 = 16961. A lone "A" has no high byte and gives 65, and an empty file gives
    // 0.
    const struct {
        QByteArray bytes;
        const char* result;
    } cases[] = {
        {QByteArray("\xFF\xFE", 2), "OK"},
        {QByteArray("\xFE\xFF", 2), "65534"},  // big-endian mark, read low byte first
        {QByteArray("AB"), "16961"},
        {QByteArray("A"), "65"},
        {QByteArray(), "0"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString p = dir.path() + "/f" + QString::fromStdString(std::to_string(n++));
        writeFile(p, c.bytes);
        QFile f;
        EXPECT_EQ(vt::OpenUnicode(p, f), c.result) << c.result;
        EXPECT_TRUE(f.isOpen());
    }
    QFile f;
    // A missing file gives "0" just as an empty one does, so only isOpen tells them apart. The
    // attempt must not create the file.
    EXPECT_EQ(vt::OpenUnicode(dir.path() + "/missing.omx", f), "0");
    EXPECT_FALSE(QFile::exists(dir.path() + "/missing.omx"));
    // Names inside an installation are found regardless of case.
    writeFile(dir.path() + "/VTCompa.OMX", QByteArray("\xFF\xFE", 2));
    EXPECT_EQ(vt::OpenUnicode(dir.path() + "/vtcompa.omx", f), "OK");
}

TEST(UnicodeFiles, LinesEndInLineFeedAndTheLastNeedsNone)
{
    // Drops the two mark bytes, since LineInputUnicode is given a stream already past them.
    QByteArray bytes = utf16({"uno", "dos"}).mid(2);
    bytes += QByteArray("t\0r\0\n\0", 6);   // a lone LF ends a line too
    bytes += QByteArray("\r\0\r\0\n\0", 6); // CRs are dropped: an empty line
    bytes += QByteArray("\xF1\0fin", 5);    // "ñf" then "in" lacks its high byte at the end
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    EXPECT_EQ(vt::LineInputUnicode(buf), "uno");
    EXPECT_EQ(vt::LineInputUnicode(buf), "dos");
    EXPECT_EQ(vt::LineInputUnicode(buf), "tr");
    EXPECT_EQ(vt::LineInputUnicode(buf), "");
    // Units are paired strictly by position: after F1 00 come 66 69, which make the unit 0x6966.
    // The last byte, 6E, has no partner and adds no character.
    EXPECT_EQ(vt::LineInputUnicode(buf), QString::fromUtf8("ñ") + QChar(u'\u6966'));
    EXPECT_TRUE(buf.atEnd() || buf.bytesAvailable() == 1);
    // Reading past the end gives an empty line, the same value as a real empty line, so a caller
    // has to check for the end itself.
    EXPECT_EQ(vt::LineInputUnicode(buf), "");
}

TEST(UnicodeFiles, LineOutputWritesUnitsLowByteFirstAndCrLf)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(vt::LineOutputUnicode(buf, QString()));
    EXPECT_EQ(bytes, QByteArray("\r\0\n\0", 4));
    // The character 中 is U+4E2D and must come out as 2D 4E. The second call appends after the four
    // bytes of the first, hence mid(4).
    ASSERT_TRUE(vt::LineOutputUnicode(buf, QString::fromUtf8("Añ中")));
    EXPECT_EQ(bytes.mid(4), QByteArray("A\0\xF1\0\x2D\x4E\r\0\n\0", 10));
}

TEST_F(Idioma, MainEditionKeepsVtTextsAndSkipsVqGroups)
{
    writeFile(path, utf16(smallFile()));
    vt::ui::TestUi ui;
    const vt::LanguageLoad r = vt::InitIdioma();
    ASSERT_TRUE(r.ok()) << r.error.description.toStdString();
    const auto& g = vt::Globales();
    EXPECT_EQ(g.IdiomaActual, 1);
    // The arguments of text are language, item and section, with languages counted from 1 and the
    // other two from 0.
    EXPECT_EQ(g.TablaIdioma.text(1, 0, 0), "Cero");
    EXPECT_EQ(g.TablaIdioma.text(2, 1, 0), "One");   // the VQ group did not take a number
    EXPECT_EQ(g.TablaIdioma.text(1, 0, 1), "");      // an empty text
    EXPECT_EQ(g.TablaIdioma.text(2, 0, 1), "Empty");  // the unknown tag was skipped
    EXPECT_EQ(g.TablaIdioma.text(0, 0, 0), "");
    EXPECT_EQ(vt::LangText(1, 0), "Uno");
    EXPECT_EQ(vt::LangText(2, 0), "");  // item 2 was never given
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(Idioma, OtherEditionLetsVqReplaceTheItemBefore)
{
    writeFile(path, utf16(smallFile("2")));
    // The setting file is plain bytes without a mark, unlike the language file.
    writeFile(dir.path() + "/VTEdicion.OMX", "VQ\r\n");
    vt::ui::TestUi ui;
    ASSERT_TRUE(vt::InitIdioma().ok());
    ASSERT_EQ(vt::Globales().EdicionTextos, "VQ");
    const auto& g = vt::Globales();
    // The VQ group carries ref 001 but replaces item 0, the last one stored. The VT group after it
    // then takes number 1, so "One" keeps the same place in both editions.
    EXPECT_EQ(g.TablaIdioma.text(1, 0, 0), "CeroQ");
    EXPECT_EQ(g.TablaIdioma.text(2, 1, 0), "One");
    EXPECT_EQ(g.TablaIdioma.text(2, 0, 1), "Other");  // any other tag is a text of this edition
    EXPECT_EQ(g.TablaIdioma.text(2, 1, 1), "Empty");
    EXPECT_EQ(vt::LangText(0, 0), "ZeroQ");

    // Without the setting file the main edition applies.
    QFile::remove(dir.path() + "/VTEdicion.OMX");
    vt::LeeEdicionTextos();
    EXPECT_EQ(vt::Globales().EdicionTextos, "VT");
}

TEST_F(Idioma, EndClosesTheSectionWhateverFollowsInTheGroup)
{
    // With two languages a group is two lines. The END line begins a group and only its start
    // counts, so the line after it is neither stored nor reported. The file also ends without a
    // line end.
    QStringList lines = {"1", "0", "1", "2", "0", "000VT 1 A", "000VT 2 B", "END of it", "001VT 2 not read"};
    writeFile(path, utf16(lines, false));
    vt::ui::TestUi ui;
    ASSERT_TRUE(vt::InitIdioma().ok());
    EXPECT_EQ(vt::Globales().TablaIdioma.text(2, 0, 0), "B");
    EXPECT_EQ(vt::Globales().TablaIdioma.text(2, 1, 0), "");
}

TEST_F(Idioma, FileWithoutByteOrderMarkMustBeUnicode)
{
    // The mark is read as one unit, so both a big-endian mark and plain ASCII text fail on the
    // first two bytes, before the table is touched.
    for (const QByteArray& start : {QByteArray("\xFE\xFF", 2), QByteArray("1\r\n0\r\n")}) {
        QByteArray bytes = utf16(smallFile()).mid(2);
        writeFile(path, start + bytes);
        vt::ui::TestUi ui;
        ui.answer(vt::ui::Answer::Ok);
        const vt::LanguageLoad r = vt::InitIdioma();
        EXPECT_EQ(r.status, vt::LanguageLoad::Status::NotUnicode);
        EXPECT_EQ(ui.last().text, path + " must be Unicode");
        EXPECT_EQ(ui.last().icon, vt::ui::Icon::Critical);
        EXPECT_TRUE(vt::Globales().TablaIdioma.isEmpty());
    }
    // A missing file takes the same path as a wrong mark, because OpenUnicode returns "0" and not
    // "OK".
    QFile::remove(path);
    vt::ui::TestUi ui;
    ui.answer(vt::ui::Answer::Ok);
    EXPECT_EQ(vt::InitIdioma().status, vt::LanguageLoad::Status::NotUnicode);
}

TEST_F(Idioma, SectionOutOfOrderEndsTheProgram)
{
    QStringList lines = smallFile();
    // Index 12 is the number line of the second section. The loader expects 1 there and the
    // message gives expected <> found.
    lines[12] = "2";
    writeFile(path, utf16(lines));
    vt::ui::TestUi ui;
    ui.answer(vt::ui::Answer::Ok);
    const vt::LanguageLoad r = vt::InitIdioma();
    EXPECT_TRUE(r.endProgram());
    EXPECT_EQ(ui.last().text, path + " Incorrecto\n\n1 <> 2");
    EXPECT_EQ(ui.last().icon, vt::ui::Icon::Critical);
}

TEST_F(Idioma, DamagedFilesStopWithTheFileAndLine)
{
    const struct {
        QStringList lines;
        const char* says;
    } cases[] = {
        // more items than line 3 allows (last item 0)
        {{"1", "0", "0", "2", "0", "000VT 1 a", "000VT 2 b", "001VT 1 c", "001VT 2 d", "END"}, "line 8"},
        // other edition beginning a section with a replacement
        {{"1", "0", "1", "2", "0", "000VQ 1 a", "000VQ 2 b", "END"}, "line 6"},
        {{"1", "x", "1", "2"}, "line 2"},
        {{"1", "0", "1", "9"}, "line 4"},
        {{"1", "0", "99999999", "7"}, "line 4"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Only case 1 runs as the VQ edition. There a VQ group replaces the item before it, and at
        // the start of a section there is none.
        if (n == 1)
            writeFile(dir.path() + "/VTEdicion.OMX", "VQ\r\n");
        else
            QFile::remove(dir.path() + "/VTEdicion.OMX");
        writeFile(path, utf16(c.lines));
        vt::ui::TestUi ui;
        const vt::LanguageLoad r = vt::InitIdioma();
        EXPECT_EQ(r.status, vt::LanguageLoad::Status::Damaged) << n;
        EXPECT_TRUE(r.error.description.contains(path)) << r.error.description.toStdString();
        EXPECT_TRUE(r.error.description.contains(c.says)) << r.error.description.toStdString();
        ++n;
    }
}

TEST_F(Idioma, TruncatedAnywhereNeverCrashesAndIsReported)
{
    const QByteArray whole = utf16(smallFile());
    const QByteArray lastEnd = utf16(smallFile(), false);  // complete without the final CR LF
    // Starts at 2 to keep the mark whole, as a shorter file would be NotUnicode instead of
    // Damaged. Odd cuts also split a unit in two.
    for (qsizetype cut = 2; cut < whole.size(); ++cut) {
        writeFile(path, whole.left(cut));
        vt::ui::TestUi ui;
        const vt::LanguageLoad r = vt::InitIdioma();
        // Once END itself is whole the load succeeds, so only the last four cuts, inside the final
        // CR LF, count as complete.
        const bool complete = cut >= lastEnd.size();
        if (complete) {
            EXPECT_TRUE(r.ok()) << cut;
            EXPECT_EQ(vt::Globales().TablaIdioma.text(2, 0, 1), "Empty");
        } else {
            EXPECT_EQ(r.status, vt::LanguageLoad::Status::Damaged) << cut;
            EXPECT_TRUE(r.error.description.contains(path));
        }
    }
}

TEST(OrdenIdiomas, CurrentLanguageFirst)
{
    const std::array<int, 7> expected[] = {
        {1, 2, 3, 4, 5, 6, 7}, {2, 1, 3, 4, 5, 6, 7}, {3, 1, 2, 4, 5, 6, 7}, {4, 5, 2, 1, 3, 6, 7},
        {5, 4, 2, 1, 3, 6, 7}, {6, 2, 1, 3, 4, 5, 7}, {7, 2, 1, 3, 4, 5, 6},
    };
    for (int l = 1; l <= 7; ++l)
        EXPECT_EQ(vt::OrdenDeIdiomas(l), expected[l - 1]) << l;
    // A number outside 1 to 7 comes back alone in first place, with zeros filling the rest.
    EXPECT_EQ(vt::OrdenDeIdiomas(9), (std::array<int, 7>{9, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Idioma, LoaderSetsLanguageAndOrderFromLineOne)
{
    // The file holds texts for two languages only, yet language 5 is accepted as the current one.
    writeFile(path, utf16(smallFile("5")));
    vt::ui::TestUi ui;
    ASSERT_TRUE(vt::InitIdioma().ok());
    EXPECT_EQ(vt::Globales().IdiomaActual, 5);
    EXPECT_EQ(vt::Globales().OrdenIdiomas, (std::array<int, 7>{5, 4, 2, 1, 3, 6, 7}));
}

TEST_F(Idioma, FecLangByLanguage)
{
    const QDateTime when(QDate(2026, 3, 7), QTime(8, 5, 9));
    for (int l = 1; l <= 7; ++l) {
        vt::Globales().IdiomaActual = l;
        const QString expected = (l == 4 || l == 5) ? "2026-03-07  08:05:09" : "07-mar-2026  08:05:09";
        EXPECT_EQ(vt::FecLang(when), expected) << l;
    }
    // 0 and 8 lie just outside the valid range: the user sees a message and the result is empty.
    for (int l : {0, 8}) {
        vt::Globales().IdiomaActual = l;
        vt::ui::TestUi ui;
        ui.answer(vt::ui::Answer::Ok);
        EXPECT_EQ(vt::FecLang(when), "");
        EXPECT_EQ(ui.last().text, "Module1. FecLang$.\n" + QString::fromStdString(std::to_string(l)) + " is a wrong language number");
    }
}

TEST_F(Idioma, LlenaIdiomasListsTheSevenNamesAndSelectsTheChartLanguage)
{
    auto& t = vt::Globales().TablaIdioma;
    t.resize(7, 14, 0);
    vt::Globales().IdiomaActual = 2;
    // The seven language names are items 8 to 14 of section 0, read in the current language, so
    // language n is item n + 7.
    for (int i = 8; i <= 14; ++i)
        t.set(2, i, 0, "L" + QString::fromStdString(std::to_string(i)));
    QListWidget list;
    list.addItem("old");
    vt::LlenaIdiomas(&list, 3);
    ASSERT_EQ(list.count(), 7);
    EXPECT_EQ(list.item(0)->text(), "L8");
    EXPECT_EQ(list.item(6)->text(), "L14");
    // Rows count from 0, so chart language 3 is row 2. The "old" entry must be gone, or the rows
    // would be shifted by one.
    EXPECT_EQ(list.currentRow(), 2);
}

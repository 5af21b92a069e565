#include "VbTestSupport.h"

#include "platform/vb/Dates.h"
#include "platform/vb/FileIO.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vt::vb;
using namespace vt::vb::test;

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WriteBytes(const QString& path, const QByteArray& b)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

class Files : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString P(const QString& name) const { return tmp.filePath(name); }
};

TEST_F(Files, ListInputReadsWhatWriteWrites)
{
    {
        VbFile f;
        f.Open(P("GrafParm.OMX"), OpenMode::Output);
        f.Write({"Línea, uno", 0.5, -2.25, 12, true});
        f.Write({WriteItem::Date(DateSerial(2026, 3, 5) + TimeSerial(7, 8, 9)), QString()});
    }
    EXPECT_EQ(ReadBytes(P("GrafParm.OMX")),
              QByteArray("\"L\xEDnea, uno\",.5,-2.25,12,#TRUE#\r\n#2026-03-05 07:08:09#,\"\"\r\n"));
    VbFile f;
    f.Open(P("grafparm.omx"), OpenMode::Input);  // found without regard to case
    EXPECT_EQ(f.InputItem(), QStringLiteral("Línea, uno"));
    EXPECT_DOUBLE_EQ(f.InputNumber(), 0.5);
    EXPECT_DOUBLE_EQ(f.InputNumber(), -2.25);
    EXPECT_DOUBLE_EQ(f.InputNumber(), 12);
    EXPECT_EQ(f.InputItem(), QStringLiteral("#TRUE#"));
    EXPECT_EQ(f.InputItem(), QStringLiteral("#2026-03-05 07:08:09#"));
    EXPECT_EQ(f.InputItem(), QString());
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(ErrorOf([&] { f.InputItem(); }), err::InputPastEnd);
}

TEST_F(Files, ListInputItemRules)
{
    WriteBytes(P("a.txt"), "  abc  ,\"q,1\" junk,C:\\a,b\r\n0.5\n  .5  \r\n\"open");
    VbFile f;
    f.Open(P("a.txt"), OpenMode::Input);
    const QStringList expected = {"abc", "q,1", "C:\\a", "b", "0.5", ".5", "open"};
    for (const QString& e : expected)
        EXPECT_EQ(f.InputItem(), e);
    EXPECT_TRUE(f.Eof());
}

TEST_F(Files, LineInputEndsAtCarriageReturn)
{
    WriteBytes(P("l.txt"), "uno\r\ndos\rtres\ncuatro\r\n\r\n\xE1");
    VbFile f;
    f.Open(P("l.txt"), OpenMode::Input);
    EXPECT_EQ(f.LineInput(), QStringLiteral("uno"));
    EXPECT_EQ(f.LineInput(), QStringLiteral("dos"));
    EXPECT_EQ(f.LineInput(), QStringLiteral("tres\ncuatro"));  // a lone LF stays in the line
    EXPECT_EQ(f.LineInput(), QString());
    EXPECT_EQ(f.LineInput(), QStringLiteral("á"));
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(ErrorOf([&] { f.LineInput(); }), err::InputPastEnd);
}

TEST_F(Files, MemoryBufferReadsItemsAndLinesAsTheFileDoes)
{
    const QByteArray bytes("  abc  ,\"q,1\" junk,C:\\a,b\r\n0.5\n  .5  \r\n\xE1,\"open");
    WriteBytes(P("m.txt"), bytes);
    for (int lineEvery : {0, 3}) {
        VbFile f;
        f.Open(P("m.txt"), OpenMode::Input);
        InputBuffer m(QString::fromLatin1(bytes));
        for (int k = 1; !f.Eof(); ++k) {
            ASSERT_FALSE(m.Eof());
            if (lineEvery && k % lineEvery == 0)
                EXPECT_EQ(m.LineInput(), f.LineInput()) << k;
            else
                EXPECT_EQ(m.InputItem(), f.InputItem()) << k;
        }
        EXPECT_TRUE(m.Eof());
        EXPECT_EQ(ErrorOf([&] { m.InputItem(); }), err::InputPastEnd);
        EXPECT_EQ(ErrorOf([&] { m.LineInput(); }), err::InputPastEnd);
    }
}

TEST_F(Files, PrintWritesLinesAndKeepsTheLineOnSemicolon)
{
    VbFile f;
    f.Open(P("p.txt"), OpenMode::Output);
    f.Print(QStringLiteral("a"), true);
    f.Print(PrintForm(0.5), true);
    f.Print(PrintForm(-3));
    f.Close();
    f.Open(P("p.txt"), OpenMode::Append);
    f.Print(QStringLiteral("€"));
    f.Close();
    EXPECT_EQ(ReadBytes(P("p.txt")), QByteArray("a .5 -3 \r\n\x80\r\n"));
    ApplyProfile(Profile::Comma);
    EXPECT_EQ(PrintForm(2.5), QStringLiteral(" 2,5 "));
    ResetLocale();
    f.Open(P("p.txt"), OpenMode::Output);
    f.Close();
    EXPECT_EQ(ReadBytes(P("p.txt")), QByteArray());
}

TEST_F(Files, OpenErrors)
{
    VbFile f;
    EXPECT_EQ(ErrorOf([&] { f.Open(P("missing.txt"), OpenMode::Input); }), err::FileNotFound);
    EXPECT_EQ(ErrorOf([&] { f.Open(P("nodir/x.txt"), OpenMode::Input); }), err::PathNotFound);
    EXPECT_EQ(ErrorOf([&] { f.Open(P("nodir/x.txt"), OpenMode::Output); }), err::PathNotFound);
    EXPECT_EQ(ErrorOf([&] { f.Open(tmp.path(), OpenMode::Output); }), err::PathFileAccess);
    f.Open(P("o.txt"), OpenMode::Output);
    VbFile g;
    EXPECT_EQ(ErrorOf([&] { g.Open(P("o.txt"), OpenMode::Output); }), err::FileAlreadyOpen);
    EXPECT_EQ(ErrorOf([&] { g.Open(P("O.TXT"), OpenMode::Input); }), err::FileAlreadyOpen);
    EXPECT_EQ(ErrorOf([&] { f.InputItem(); }), err::BadFileMode);
    f.Close();
    g.Open(P("o.txt"), OpenMode::Input);
    VbFile h;
    h.Open(P("o.txt"), OpenMode::Input);  // readers share
    EXPECT_TRUE(h.Eof());
}

TEST_F(Files, BinaryAndFixedRecords)
{
    VbFile f;
    f.Open(P("ColoresV.OMX"), OpenMode::Binary);
    f.Put(1, "abc");
    f.Put(223, "xyz");  // the second 222-byte record
    EXPECT_EQ(f.Lof(), 225);
    EXPECT_EQ(f.Get(2, 2), QByteArray("bc"));
    EXPECT_FALSE(f.Eof());
    EXPECT_EQ(f.Get(224, 4), QByteArray("yz\0\0", 4));
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(ErrorOf([&] { f.Get(0, 1); }), 63);
    f.Close();

    VbFile r;
    r.Open(P("tabla.omx"), OpenMode::Random, 4);
    r.PutRecord(2, "123456");
    r.PutRecord(1, "ab");
    EXPECT_EQ(r.RecordCount(), 2);
    EXPECT_EQ(r.GetRecord(1), QByteArray("ab\0\0", 4));
    EXPECT_EQ(r.GetRecord(2), QByteArray("1234"));
    EXPECT_EQ(ErrorOf([&] { r.GetRecord(0); }), 63);
}

TEST(FilePatterns, MatchAsTheOriginalFileSystem)
{
    const struct { const char* name; const char* pattern; bool match; } cases[] = {
        {"Libro.xls", "*.xls", true},   {"Libro.XLSX", "*.xls", true},  {"libro.xl", "*.xls", false},
        {"DATOS.MDB", "*.mdb", true},   {"leeme", "*.", true},          {"leeme.txt", "*.", false},
        {"261221AW.DBF", "261221?W.DBF", true}, {"261221W.DBF", "261221?W.DBF", false},
        {"a.b.c", "*.*", true},         {"noext", "*.*", true},         {"File.TXT", "file.txt", true},
        {"report.xlsx", "report.xls", false},
        {"lote#1.txt", "lote#1.txt", true}, {"lote11.txt", "lote#1.txt", false},
        {"[a].txt", "[a].txt", true},   {"a.txt", "[a].txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesFilePattern(QString::fromLatin1(c.name), QString::fromLatin1(c.pattern)), c.match)
            << c.name << " / " << c.pattern;
}

TEST_F(Files, DirListsFilesAndOnRequestFolders)
{
    for (const char* n : {"b.xlsx", "A.xls", "c.txt", "noext", ".hidden"})
        WriteBytes(P(n), "x");
    QDir(tmp.path()).mkdir(QStringLiteral("Sub"));
    EXPECT_EQ(DirList(tmp.path() + "/*.XLS"), QStringList({"A.xls", "b.xlsx"}));
    EXPECT_EQ(DirList(tmp.path() + "/*."), QStringList({"noext"}));
    EXPECT_EQ(DirList(tmp.path() + "/*.", attr::Directory), QStringList({"noext", "Sub"}));
    EXPECT_EQ(DirList(tmp.path() + "/*", attr::Hidden).size(), 5);
    EXPECT_TRUE(DirList(tmp.path() + "/nodir/*.*").isEmpty());
    EXPECT_EQ(Dir(QDir::toNativeSeparators(tmp.path()).replace('/', '\\') + "\\C.TXT"), QStringLiteral("c.txt"));
    EXPECT_EQ(Dir(tmp.path() + "/*.xls"), QStringLiteral("A.xls"));
    EXPECT_EQ(Dir(), QStringLiteral("b.xlsx"));
    EXPECT_EQ(Dir(), QString());
}

TEST_F(Files, CopyRenameAndFolders)
{
    WriteBytes(P("a.txt"), "new");
    WriteBytes(P("b.txt"), "old");
    FileCopy(P("A.TXT"), P("b.txt"));
    EXPECT_EQ(ReadBytes(P("b.txt")), QByteArray("new"));
    EXPECT_EQ(ErrorOf([&] { FileCopy(P("none.txt"), P("c.txt")); }), err::FileNotFound);
    EXPECT_EQ(ErrorOf([&] { FileCopy(P("a.txt"), P("nodir/c.txt")); }), err::PathNotFound);
    {
        VbFile f;
        f.Open(P("b.txt"), OpenMode::Append);
        EXPECT_EQ(ErrorOf([&] { FileCopy(P("a.txt"), P("b.txt")); }), err::PermissionDenied);
        EXPECT_EQ(ErrorOf([&] { FileCopy(P("b.txt"), P("d.txt")); }), err::PermissionDenied);
    }
    EXPECT_EQ(ErrorOf([&] { Name(P("a.txt"), P("b.txt")); }), err::FileAlreadyExists);
    Name(P("a.txt"), P("c.txt"));
    EXPECT_FALSE(QFile::exists(P("a.txt")));
    EXPECT_EQ(ErrorOf([&] { Name(P("a.txt"), P("e.txt")); }), err::FileNotFound);
    MkDir(P("x"));
    EXPECT_EQ(ErrorOf([&] { MkDir(P("x")); }), err::PathFileAccess);
    EXPECT_EQ(ErrorOf([&] { MkDir(P("y/z")); }), err::PathNotFound);
    EXPECT_EQ(FileLen(P("c.txt")), 3);
    EXPECT_NEAR(FileDateTime(P("c.txt")), Now(), 2.0 / 86400);
    Kill(P("c.txt"));
    EXPECT_EQ(ErrorOf([&] { Kill(P("c.txt")); }), err::FileNotFound);
}

} // namespace

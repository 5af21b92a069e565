/*
 * Checks how configuration files are shared between users: a common file sits in the configuration
 * folder and a user's own copy in a subfolder named after the user code. RutaConfLee chooses the
 * path to read, RutaConfGuarda the path to write, and GuardaConfiguracion calls a writer with a
 * path and spreads the file by scope. They depend on RutaConf and UsuarioActual in Globales(),
 * which the fixture sets on a temporary folder. The last tests cover folder creation and the
 * splitting of paths.
 */
#include "common/TestSupport.h"
#include "core/Globales.h"
#include "core/config/RutaConf.h"
#include "platform/ui/TestUi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vt::test::readAll;
using vt::test::writeAll;

namespace {

class RutaConf : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Globales() outlives a test, so a user logged on by an earlier one would change the paths
        // here.
        vt::Globales().reset();
        // The closing slash matters: the tests build their paths by plain concatenation after it.
        conf = dir.path() + "/OMx/";
        QDir().mkpath(conf);
        vt::Globales().RutaConf = conf;
    }
    void TearDown() override { vt::Globales().reset(); }

    void logOn(const QString& user) { vt::Globales().UsuarioActual = user; }
    // Saves through a writer that puts content at the path it is handed. The empty ErrorInfo it
    // returns counts as success, so a false result comes from the copying around it.
    bool save(const QString& name, int scope, const QByteArray& content)
    {
        return vt::GuardaConfiguracion(
            name, scope,
            [&](const QString& path) {
                writeAll(path, content);
                return vt::ErrorInfo();
            },
            "Module1. GPConfGuarda.");
    }

    QTemporaryDir dir;
    QString conf;
};

} // namespace

TEST_F(RutaConf, ReaderTakesTheUsersCopyOnlyWhenItExists)
{
    writeAll(conf + "GrafParm.OMX", "shared");
    EXPECT_EQ(vt::RutaConfLee("GrafParm.OMX"), conf + "GrafParm.OMX");
    logOn("ANA");
    // ANA is logged on but has no folder yet, so the shared file is still the one read.
    EXPECT_EQ(vt::RutaConfLee("GrafParm.OMX"), conf + "GrafParm.OMX");
    QDir().mkpath(conf + "ANA");
    writeAll(conf + "ANA/GrafParm.OMX", "own");
    EXPECT_EQ(vt::RutaConfLee("GrafParm.OMX"), conf + "ANA/GrafParm.OMX");
    EXPECT_EQ(vt::RutaConfLee("GRAFPARM.OMX"), conf + "ANA/GrafParm.OMX");  // case does not matter
    // With no copy anywhere the shared path comes back, so the caller must be ready for a file
    // that does not exist.
    EXPECT_EQ(vt::RutaConfLee("Missing.OMX"), conf + "Missing.OMX");
}

TEST_F(RutaConf, WriterPathAndTheFirstCopyOfColourSets)
{
    EXPECT_EQ(vt::RutaConfGuarda("VTImpre.OMX"), conf + "VTImpre.OMX");
    // Asking for the path with nobody logged on creates no subfolder.
    EXPECT_EQ(QDir(conf).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 0);

    writeAll(conf + "ColoresV.OMX", "shared colours");
    writeAll(conf + "VTImpre.OMX", "shared layout");
    logOn("ANA");
    EXPECT_EQ(vt::RutaConfGuarda("VTImpre.OMX"), conf + "ANA/VTImpre.OMX");
    // Asking for the path is enough to create the user's folder, before anything is written to it.
    EXPECT_TRUE(QFileInfo(conf + "ANA").isDir());
    EXPECT_FALSE(QFile::exists(conf + "ANA/VTImpre.OMX"));  // other files are not copied

    // The shared file is on disk as ColoresV.OMX; it is found in spite of the case, and the copy
    // takes the spelling asked for.
    EXPECT_EQ(vt::RutaConfGuarda("COLORESV.OMX"), conf + "ANA/COLORESV.OMX");
    EXPECT_EQ(readAll(conf + "ANA/COLORESV.OMX"), "shared colours");
    writeAll(conf + "ANA/COLORESV.OMX", "mine");
    vt::RutaConfGuarda("ColoresV.OMX");
    EXPECT_EQ(readAll(conf + "ANA/COLORESV.OMX"), "mine");  // only the first save copies
}

TEST_F(RutaConf, NobodyLoggedOnScopesOneAndTwoWriteTheSharedFile)
{
    for (int scope : {0, 1, 2}) {
        // The content changes with the scope (v0, v1, v2), so a pass that wrote nothing would
        // leave the former text and fail.
        ASSERT_TRUE(save("SeleData.OMX", scope, QByteArray("v") + char('0' + scope))) << scope;
        EXPECT_EQ(readAll(conf + "SeleData.OMX"), QByteArray("v") + char('0' + scope));
    }
    EXPECT_EQ(QDir(conf).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 0);
}

TEST_F(RutaConf, ScopesSpreadTheFileAsTheUserChose)
{
    // Scope 3 is expected to reach these folders although their owners are not logged on.
    QDir().mkpath(conf + "LUIS");
    QDir().mkpath(conf + "Backup");  // not a user folder, still a subfolder
    writeAll(conf + "GrafParm.OMX", "shared");

    vt::ui::TestUi ui;
    logOn("ANA");
    // Scope 1 writes ANA's copy alone, scope 2 adds the shared file, and scope 3 adds the copies
    // in the other subfolders.
    ASSERT_TRUE(save("GrafParm.OMX", 1, "ana 1"));
    EXPECT_EQ(readAll(conf + "ANA/GrafParm.OMX"), "ana 1");
    EXPECT_EQ(readAll(conf + "GrafParm.OMX"), "shared");
    EXPECT_EQ(vt::RutaConfLee("GrafParm.OMX"), conf + "ANA/GrafParm.OMX");

    ASSERT_TRUE(save("GrafParm.OMX", 2, "ana 2"));
    EXPECT_EQ(readAll(conf + "ANA/GrafParm.OMX"), "ana 2");
    EXPECT_EQ(readAll(conf + "GrafParm.OMX"), "ana 2");
    EXPECT_FALSE(QFile::exists(conf + "LUIS/GrafParm.OMX"));

    logOn("LUIS");
    ASSERT_TRUE(save("GrafParm.OMX", 3, "all"));
    for (const char* p : {"GrafParm.OMX", "ANA/GrafParm.OMX", "LUIS/GrafParm.OMX", "Backup/GrafParm.OMX"})
        EXPECT_EQ(readAll(conf + p), "all") << p;
    logOn("ANA");
    EXPECT_EQ(readAll(vt::RutaConfLee("GrafParm.OMX")), "all");  // the private copy was overwritten
    EXPECT_TRUE(ui.shown().isEmpty());
}

TEST_F(RutaConf, ScopeThreeGoesOnPastAFailedCopyAndNamesIt)
{
    for (const char* u : {"ANA", "BETO", "LUIS"})
        QDir().mkpath(conf + u);
    // A file cannot be written where a folder has the same name, which makes this one copy fail.
    // LUIS sorts after BETO, so its copy shows that the loop went on.
    QDir().mkpath(conf + "BETO/VTTurn.OMX");  // a folder in the way of BETO's copy
    vt::ui::TestUi ui;
    ui.answer(vt::ui::Answer::Ok);
    EXPECT_FALSE(save("VTTurn.OMX", 3, "shifts"));
    EXPECT_EQ(readAll(conf + "ANA/VTTurn.OMX"), "shifts");
    EXPECT_EQ(readAll(conf + "LUIS/VTTurn.OMX"), "shifts");
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.last().text.startsWith("Module1. GPConfGuarda.\n\n"));
    EXPECT_TRUE(ui.last().text.contains("BETO/VTTurn.OMX"));
    EXPECT_FALSE(ui.last().text.contains("ANA"));
    EXPECT_EQ(ui.last().icon, vt::ui::Icon::Exclamation);
}

TEST_F(RutaConf, WriterErrorShowsTheWritersMessage)
{
    vt::ui::TestUi ui;
    ui.answer(vt::ui::Answer::Ok);
    // The writer's error is shown as title, blank line, source, then number and description joined
    // by ".- ".
    const bool ok = vt::GuardaConfiguracion(
        "VTImpre.OMX", 2, [](const QString&) { return vt::ErrorInfo{61, "Veltrano", "Disk full"}; },
        "Module1. GuardaImpre.");
    EXPECT_FALSE(ok);
    EXPECT_EQ(ui.last().text, "Module1. GuardaImpre.\n\nVeltrano\n61.- Disk full");

    // Lines in Windows-1252 with CR LF.
    ASSERT_TRUE(vt::GuardaLineasConfiguracion("VTTurn.OMX", 1, {"\"Mañana\",6", "2"}, "Module1. X."));
    // The literal is split after \xF1 because the next letter, a, is a hex digit and would be read
    // as part of the escape. The last line ends in CR LF too.
    EXPECT_EQ(readAll(conf + "VTTurn.OMX"), "\"Ma\xF1" "ana\",6\r\n2\r\n");
}

TEST_F(RutaConf, UserCodeThatIsNoFolderNameNeverLeavesTheConfigurationFolder)
{
    vt::ui::TestUi ui;
    ui.answer(vt::ui::Answer::Ok);
    // Joined to the configuration folder this would point to x, a sibling of OMx. The writer's
    // path comes back empty and the reader falls back on the shared file.
    logOn("../x");
    EXPECT_EQ(vt::RutaConfGuarda("VTImpre.OMX"), QString());
    EXPECT_EQ(vt::RutaConfLee("VTImpre.OMX"), conf + "VTImpre.OMX");
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/x"));
}

TEST_F(RutaConf, CreaDirReportsAFolderThatCannotBeMade)
{
    // NEW does not exist either, so both levels are made in one call.
    EXPECT_TRUE(vt::CreaDir(conf + "NEW/SUB"));
    EXPECT_TRUE(QFileInfo(conf + "NEW/SUB").isDir());
    EXPECT_TRUE(vt::CreaDir(conf + "NEW"));  // an existing folder is fine

    writeAll(conf + "plain", "x");
    vt::ui::TestUi ui;
    ui.answer(vt::ui::Answer::Ok);
    // A plain file already has this name, so no folder can be made there.
    EXPECT_FALSE(vt::CreaDir(conf + "plain"));
    EXPECT_EQ(ui.last().text, "Module1. CreaDir.\n\nVeltrano\n75.- Path/File access error\n\n" + conf + "plain\n");
    EXPECT_EQ(ui.last().icon, vt::ui::Icon::Exclamation);
}

TEST(RutaHelpers, FolderAndFileParts)
{
    // RutaConDiagonal trims, turns backslashes into slashes and adds a closing slash, except after
    // a bare drive such as C:. The other two cut after the last separator of either kind and
    // change nothing else, so folder followed by name gives the input back, blanks included.
    const struct {
        const char* in;
        const char* diagonal;
        const char* name;
        const char* folder;
    } cases[] = {
        {"C:", "C:", "C:", ""},
        {"  D:\\data  ", "D:/data/", "data  ", "  D:\\"},
        {"/srv/plant/", "/srv/plant/", "", "/srv/plant/"},
        {"OMx\\ANA\\VTTurn.OMX", "OMx/ANA/VTTurn.OMX/", "VTTurn.OMX", "OMx\\ANA\\"},
        {"a/b\\c.txt", "a/b/c.txt/", "c.txt", "a/b\\"},
        {"file.txt", "file.txt/", "file.txt", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vt::RutaConDiagonal(c.in), QString(c.diagonal)) << c.in;
        EXPECT_EQ(vt::NombreArchivo(c.in), QString(c.name)) << c.in;
        EXPECT_EQ(vt::CarpetaArchivo(c.in), QString(c.folder)) << c.in;
    }
}

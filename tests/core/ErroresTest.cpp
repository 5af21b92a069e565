/*
 * Checks how errors become message text, and how the global folders and the language table behave
 * at their edges. ToErrorInfo turns an exception of either layer into number, source and
 * description, ErrorText sets these under a heading with passwords masked, and ReportError shows
 * that form through the TestUi. The folder test works on the process-wide Globales() and
 * environment, so it resets the one and unsets the other.
 */
#include "core/Errores.h"
#include "core/Globales.h"
#include "platform/db/DbTypes.h"
#include "platform/vb/VbError.h"
#include "platform/ui/TestUi.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Errores, MessageHasHeadingSourceNumberAndDescription)
{
    vt::ui::TestUi ui;
    // Queued before the call, because the message is answered while ReportError runs.
    ui.answer(vt::ui::Answer::Ok);
    vt::ReportError("Module1. OpenDBOK.", {-2147467259, "Microsoft JET Database Engine", "Unspecified error"});
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.last().text, "Module1. OpenDBOK.\n\nMicrosoft JET Database Engine\n-2147467259.- Unspecified error");
    EXPECT_EQ(ui.last().icon, vt::ui::Icon::Exclamation);
    EXPECT_EQ(ui.last().buttons, vt::ui::Buttons::Ok);
}

// A procedure catches the errors of both layers with one handler and
// reports them in the same form.
TEST(Errores, OneCatchForTheRuntimeAndTheDatabaseLayer)
{
    // When nothing is thrown the empty string comes back, so the comparison fails instead of
    // passing unnoticed.
    auto caught = [](auto raise) {
        try {
            raise();
        } catch (const vt::LayerError& e) {
            return vt::ErrorText("Module1. Prueba.", vt::ToErrorInfo(e));
        }
        return QString();
    };
    // No description is passed here; the runtime layer supplies its own text for number 53.
    EXPECT_EQ(caught([] { vt::vb::Raise(53, QString(), "Veltrano"); }),
              "Module1. Prueba.\n\nVeltrano\n53.- File not found");
    EXPECT_EQ(caught([] { vt::db::raise(3031, "Microsoft JET Database Engine", "Not a valid password."); }),
              "Module1. Prueba.\n\nMicrosoft JET Database Engine\n3031.- Not a valid password.");
    try {
        vt::db::raise(3031, "JET", "Not a valid password.");
    } catch (const vt::db::DbException& e) {
        EXPECT_EQ(e.error().number, 3031);
    }
}

TEST(Errores, PasswordsNeverReachTheMessage)
{
    // A value runs to the next semicolon or the end of the text, and a semicolon is written either
    // way, so "tothe end" gains one. In the braced case }} stays inside the value and "] Select"
    // after it is dropped too.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Provider=SQLOLEDB.1;Password=abc;User ID=sa;", "Provider=SQLOLEDB.1;Password=***;User ID=sa;"},
        {"Data Source=a.mdb;Jet OLEDB:Database Password=x;y", "Data Source=a.mdb;Jet OLEDB:Database Password=***;y"},
        {"Password=one;Password=two;", "Password=***;Password=***;"},
        {"Password=tothe end", "Password=***;"},
        {"DRIVER=FreeTDS;UID=sa;PWD=pw;", "DRIVER=FreeTDS;UID=sa;PWD=***;"},
        {"no secrets", "no secrets"},
        // Quoted and braced values are masked whole, semicolons and all.
        {"Password=\"a;b\"\"c\";User ID=sa;", "Password=***;User ID=sa;"},
        {"in 'x.mdb' [;PWD={a;b}}c}] Select", "in 'x.mdb' [;PWD=***;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vt::MaskPasswords(c.in), QString(c.out)) << c.in;
    // The optional tail follows the description and is masked as well.
    EXPECT_EQ(vt::ErrorText("Module1. X.", {3031, "src", "bad"}, "\n\nPassword=secret;"),
              "Module1. X.\n\nsrc\n3031.- bad\n\nPassword=***;");
}

TEST(Globales, ProgramFoldersComeFromVeltranoHomeOrTheExecutable)
{
    vt::Globales().reset();
    QTemporaryDir dir;
    qputenv("VELTRANO_HOME", dir.path().toLocal8Bit());
    vt::InitProgramFolders();
    EXPECT_EQ(vt::Globales().RutaApp, dir.path() + "/");
    EXPECT_EQ(vt::Globales().RutaConf, dir.path() + "/OMx/");
    qunsetenv("VELTRANO_HOME");
    vt::InitProgramFolders();
    EXPECT_EQ(vt::Globales().RutaApp, QCoreApplication::applicationDirPath() + "/");
    // Later tests must not find paths into the temporary folder, which is deleted with dir.
    vt::Globales().reset();
}

TEST(Globales, LanguageTableReadsEmptyOutsideItsDimensions)
{
    vt::TablaIdiomaT t;
    // The arguments are the highest indexes, not counts: 7, 2, 1 is itself writable, while 8 or 3
    // is refused.
    t.resize(7, 2, 1);
    EXPECT_TRUE(t.set(7, 2, 1, "last"));
    EXPECT_FALSE(t.set(8, 0, 0, "x"));
    EXPECT_FALSE(t.set(1, 3, 0, "x"));
    EXPECT_FALSE(t.set(1, 0, -1, "x"));
    EXPECT_EQ(t.text(7, 2, 1), "last");
    EXPECT_EQ(t.text(7, 2, 2), QString());
    EXPECT_EQ(t.text(-1, 0, 0), QString());
}

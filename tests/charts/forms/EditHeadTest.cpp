/*
 * Runs EditHead() against a temporary configuration folder, with scripted replies to its boxes and
 * a launcher that records the command instead of starting an editor. Each test writes Menu.OMX,
 * may choose a user and their right, queues the replies and the save scope, and only then calls
 * EditHead(). The results are read from the recorded command and from the heading files, which
 * show whose copy was created, replaced or left alone.
 */
#include "DialogsTestSupport.h"

#include "charts/forms/EditHead.h"
#include "core/Globales.h"
#include "core/security/Seguridad.h"
#include "platform/ui/ScriptedUi.h"

#include <QDir>
#include <QFile>

namespace vt::test {
namespace {

class EditHeadTest : public DialogsFixture {
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        // A folder with blanks and quotes, which must reach the editor whole.
        conf = dir.path() + "/plant \"A\" 1/OMx/";
        QDir().mkpath(conf);
        Globales().RutaConf = conf;
        Globales().NombreSistema = QStringLiteral("Veltrano");
        // U1 gets a folder without a heading and U2 one with its own text, so a test can tell a
        // newly created copy from an overwritten one.
        QDir().mkpath(conf + "U1");
        QDir().mkpath(conf + "U2");
        escribe(conf + "VLTRHEAD.RTF", "shared");
        escribe(conf + "U2/VLTRHEAD.RTF", "u2 copy");
        // The launcher is a shared global. The replacement captures this fixture, so the old one
        // is kept here and must be put back before the fixture is destroyed.
        anterior = LanzadorEditHead();
        LanzadorEditHead() = [this](const QString& p, const QStringList& a) {
            // Program and arguments go into one list, the program first. Returning true reports a
            // successful start.
            lanzados.append(QStringList{p} + a);
            return true;
        };
    }
    void TearDown() override
    {
        LanzadorEditHead() = anterior;
        DialogsFixture::TearDown();
    }
    void menu(const QByteArray& richText)
    {
        // An empty argument leaves the file without a RICHTEXT section, which is how a test takes
        // the editor away.
        escribe(conf + "Menu.OMX", "[MAIN]\r\n[TOOL]\r\n" + richText);
    }
    static void escribe(const QString& ruta, const QByteArray& texto)
    {
        QFile f(ruta);
        // A failed assertion leaves only this helper, not the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    static QByteArray lee(const QString& ruta)
    {
        QFile f(ruta);
        // The marker keeps a file that cannot be opened apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    void usuario(bool configura)
    {
        Globales().UsuarioActual = QStringLiteral("U1");
        Globales().DerechosUsuario.derecho[static_cast<size_t>(Derecho::ConfigurarGrafica)] = configura;
    }
    LanzaPrograma anterior;
    QList<QStringList> lanzados;
};

TEST_F(EditHeadTest, YesStartsTheEditorWithThePathAsOneArgument)
{
    menu("[RICHTEXT]\r\n/usr/bin/editor --new\r\n");
    usuario(false);
    ui::ScriptedUi answers;
    answers.answer(ui::Answer::Yes);
    AnswerSaveScope(1);
    EditHead();
    const QString ruta = conf + "U1/VLTRHEAD.RTF";
    ASSERT_EQ(lanzados.size(), 1);
    // The command from the menu is split at the blank, but the path is added as a single argument
    // although it contains blanks and quotes.
    EXPECT_EQ(lanzados.first(), (QStringList{"/usr/bin/editor", "--new", ruta}));
    const ui::Shown& box = answers.shown().first();
    EXPECT_EQ(box.icon, ui::Icon::Question);
    EXPECT_EQ(box.defaultButton, 2);
    EXPECT_TRUE(box.text.startsWith("Do you want to edit the chart heading?\n\n")) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("\"" + ruta + "\"")) << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith("(The editor is defined at " + conf + "Menu.OMX)")) << box.text.toStdString();
    EXPECT_EQ(lee(ruta), "shared");  // the user's copy starts from the shared file
    EXPECT_EQ(lee(conf + "U2/VLTRHEAD.RTF"), "u2 copy");
}

TEST_F(EditHeadTest, NoStartsNothingAndAMissingEditorIsReported)
{
    menu("[RICHTEXT]\r\neditor\r\n");
    {
        // The block ends the first set of replies before the second is created, so each call to
        // EditHead() has its own.
        ui::ScriptedUi answers;
        answers.answer(ui::Answer::No);
        AnswerSaveScope(1);
        EditHead();
        EXPECT_TRUE(lanzados.isEmpty());
    }
    menu("");
    ui::ScriptedUi answers;
    answers.answer(ui::Answer::Yes);
    // The question is still asked when no editor is defined. The second reply closes the report
    // that follows, hence two messages.
    answers.answer(ui::Answer::Ok);
    AnswerSaveScope(1);
    EditHead();
    EXPECT_TRUE(lanzados.isEmpty());
    const QStringList m = answers.messages();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m.last().startsWith("Salida. EditHead.")) << m.last().toStdString();
    EXPECT_TRUE(m.last().endsWith(" \"" + conf + "VLTRHEAD.RTF\"")) << m.last().toStdString();
}

TEST_F(EditHeadTest, EveryUsersHeadingNeedsTheChartConfigurationRight)
{
    menu("[RICHTEXT]\r\neditor\r\n");
    usuario(false);
    {
        ui::ScriptedUi answers;
        answers.answer(ui::Answer::Ok);
        // Scope 3 without the right gives one warning and stops before any copy is made, so U2
        // keeps its text.
        AnswerSaveScope(3);
        EditHead();
        EXPECT_TRUE(lanzados.isEmpty());
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_EQ(answers.last().icon, ui::Icon::Exclamation);
        EXPECT_EQ(lee(conf + "U2/VLTRHEAD.RTF"), "u2 copy");
    }
    usuario(true);
    ui::ScriptedUi answers;
    answers.answer(ui::Answer::Yes);
    AnswerSaveScope(3);
    EditHead();
    ASSERT_EQ(lanzados.size(), 1);
    EXPECT_EQ(lanzados.first().last(), conf + "VLTRHEAD.RTF");
    // With the right, the shared heading is copied to both users, replacing U2's own text, and the
    // editor opens the shared file.
    EXPECT_EQ(lee(conf + "U1/VLTRHEAD.RTF"), "shared");
    EXPECT_EQ(lee(conf + "U2/VLTRHEAD.RTF"), "shared");
}

TEST_F(EditHeadTest, OptionTwoCopiesTheUsersFileOverTheSharedOne)
{
    menu("[RICHTEXT]\r\neditor\r\n");
    usuario(true);
    escribe(conf + "U1/VLTRHEAD.RTF", "u1 edited");
    ui::ScriptedUi answers;
    answers.answer(ui::Answer::Yes);
    AnswerSaveScope(2);
    EditHead();
    EXPECT_EQ(lanzados.size(), 1);
    // The recorder edits nothing, so this text can only have come from EditHead() copying U1's
    // file. U2 is not touched by this scope.
    EXPECT_EQ(lee(conf + "VLTRHEAD.RTF"), "u1 edited");
    EXPECT_EQ(lee(conf + "U2/VLTRHEAD.RTF"), "u2 copy");
}

} // namespace
} // namespace vt::test

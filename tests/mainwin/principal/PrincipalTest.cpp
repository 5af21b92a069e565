/*
 * Drives the title window and the main window on a sample installation in a temporary folder, from
 * start-up and log-on down the chain of station, machine, product and format. A test gets its main
 * window from start(), then fills a level with Llena and picks a row with Elige; what was picked
 * is read back from Globales(), which both windows share. Replies to boxes and password prompts
 * are queued before the step that raises them. A modal window holds up the call that opened it, so
 * a timer or hook set up beforehand has to look at it and close it.
 */
#include "catalogs/forms/VTC.h"
#include "catalogs/forms/VTCCxP.h"
#include "core/config/Arranque.h"
#include "core/Globales.h"
#include "core/kinds/CamposHoja.h"
#include "core/selection/ListasSeleccion.h"
#include "mainwin/Caratula.h"
#include "mainwin/FrmDirec.h"
#include "mainwin/VLTRMain.h"
#include "dialogs/MensaBox.h"
#include "dialogs/SuperListBox.h"
#include "platform/grid/TDBGrid.h"
#include "platform/files/Files.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Dates.h"
#include "reports/forms/RTarimas.h"
#include "tools/mksample/SampleInstallation.h"

#include "common/Modal.h"
#include "common/RespondeContra.h"
#include "common/TestSupport.h"
#include "mainwin/common/HojaMuestra.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string_view>

using namespace vt;

namespace {

// Finds a row by its key instead of by a fixed position, so the tests do not depend on the order
// of the list. Keys can carry padding blanks, hence the trim on the row's side; the key passed in
// must have none. Gives -1 when no row matches.
int indexOf(const QList<FilaLista>& rows, const QString& key)
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].clave.trimmed() == key)  // Qt form: test comparison
            return i;
    return -1;
}

// Adds to the sample start-up fixture the two steps its tests share: bringing up the main window,
// and reading the log-off mark straight from the database.
class Principal_ : public test::ArranqueMuestra {
protected:
    // Loads the title window with the program name as the only argument, then skips its wait and
    // takes over the main window it made. The result can be null, so the caller asserts on it
    // before use. A window is also returned when its own load stopped with an error box, as the
    // test without Menu.OMX shows.
    VLTRMain* start()
    {
        cover = new Caratula;
        int estado = -1;
        EXPECT_TRUE(cover->Form_Load({QStringLiteral("Veltrano")}, &estado));
        EXPECT_TRUE(cover->Timer1->isActive());
        EXPECT_EQ(cover->Timer1->interval(), 4000);
        // The title would stay for the 4000 ms checked above; a key press ends it at once.
        // keyClick delivers the event before it returns, so principal() can be read on the next
        // line.
        QTest::keyClick(cover, Qt::Key_Space);
        VLTRMain* w = cover->principal();
        if (w) {
            // Both waits are cut down so that the tests do not sit through the pauses a user would
            // see.
            w->EsperaEntradaUnica = 0.01;
            w->EsperaTrasTabla = 0;
        }
        return w;
    }
    // Reads the user's UsuLstOf over a connection of its own, because it is also called after the
    // main window has closed the shared one. The key goes in as a bound parameter, not as part of
    // the SQL text.
    QString lastOff(const QString& user)
    {
        db::Conexion c;
        c.Open(Globales().CadenaConfig.isEmpty() ? QString() : Globales().CadenaConfig);
        db::Recordset rs = c.OpenRecordset(QStringLiteral("Select UsuLstOf from USU where USUCLAVE=?"), db::CursorType::Static,
                                           db::LockType::ReadOnly, {user});
        const QString v = rs.value(0).toString();  // Qt form: test read
        rs.Close();
        c.Close();
        return v;
    }

};

} // namespace

TEST_F(Principal_, StartsOnTheSamplePlantWithCaptionsAndNoUser)
{
    VLTRMain* w = start();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(cover->isVisible());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Veltrano SPC 1.0  ") + QString::fromUtf8(sample::CompanyName));
    EXPECT_EQ(w->lblOper->text(), QStringLiteral("Usuario"));
    EXPECT_EQ(w->lblEsta->text(), QString::fromUtf8("Estación"));
    EXPECT_EQ(w->menus[QStringLiteral("MConfig")]->title(), QStringLiteral("Configurar"));
    EXPECT_EQ(w->items[QStringLiteral("MGrafUsu1")]->text(), QStringLiteral("X-R"));
    EXPECT_EQ(w->items[QStringLiteral("MMorvelR0")]->text(), QStringLiteral("Tonelaje"));
    // No one logged on: the configuration and tools menus wait for a user;
    // items of windows still to come are visible and disabled.
    EXPECT_FALSE(w->menus[QStringLiteral("MConfig")]->isEnabled());
    EXPECT_FALSE(w->menus[QStringLiteral("MVarios")]->isEnabled());
    EXPECT_TRUE(w->items[QStringLiteral("MDataBase")]->isVisible());
    EXPECT_FALSE(w->items[QStringLiteral("MDataBase")]->isEnabled());
    EXPECT_TRUE(Globales().ConConfig.isOpen());
    EXPECT_TRUE(Globales().UsuarioActual.isEmpty());
    EXPECT_GE(w->width(), w->minimumWidth());
    // The whole start must pass without a single box; the texts of the boxes are printed if one
    // came up.
    EXPECT_TRUE(ui.shown().isEmpty()) << ui.messages().join(u'\n').toStdString();
}

TEST_F(Principal_, OperatorLogsOnAndWalksTheChainToAFormat)
{
    VLTRMain* w = start();
    ASSERT_NE(w, nullptr);
    w->Llena(Nivel::Usuario);
    const int oper = indexOf(w->filas(Nivel::Usuario), QStringLiteral("OPER1"));
    ASSERT_GE(oper, 0);
    // The combo and filas() hold the same level, so an index found in filas() is valid for Elige.
    EXPECT_EQ(w->ComboOper->count(), 2);

    // A wrong password is refused and the log-on cancelled.
    test::RespondeContra(QStringLiteral("wrong"), QString(), true);
    w->Elige(Nivel::Usuario, oper);
    EXPECT_TRUE(Globales().UsuarioActual.isEmpty() || !w->ComboEsta->isEnabled());
    EXPECT_FALSE(w->menus[QStringLiteral("MVarios")]->isEnabled());

    // The initial password forces a change; then the single station of
    // the operator is chosen by itself and the machines are listed.
    test::RespondeContra(QStringLiteral("~~"), QStringLiteral("Turno1ok"));
    w->Elige(Nivel::Usuario, oper);
    EXPECT_EQ(Globales().UsuarioActual.trimmed(), QStringLiteral("OPER1"));  // Qt form: test comparison
    // Without right 2 the tools menu stays closed to him.
    EXPECT_FALSE(w->menus[QStringLiteral("MVarios")]->isEnabled());
    EXPECT_EQ(Globales().EstacionActual.trimmed(), QStringLiteral("E1"));  // Qt form: test comparison
    // The test never calls Elige for the station: E1 was taken during the log-on, and its two
    // machines are already listed here.
    ASSERT_EQ(w->filas(Nivel::Maquina).size(), 2);
    EXPECT_TRUE(w->ComboMaqi->isEnabled());
    // A level opens only once the one above it has a choice; no machine is chosen yet, so the
    // products stay closed.
    EXPECT_FALSE(w->ComboPart->isEnabled());

    w->Elige(Nivel::Maquina, indexOf(w->filas(Nivel::Maquina), QStringLiteral("TORNO1")));
    // Only the first six characters, the length of TORNO1, are compared; the label may go on after
    // the key.
    EXPECT_EQ(w->lblDDEMaqi->text().left(6), QStringLiteral("TORNO1"));
    ASSERT_EQ(w->filas(Nivel::Producto).size(), 2);
    // The description header sorts the list by the description.
    w->LlenaComboPart(QStringLiteral("PRODESC1"));
    EXPECT_EQ(w->ComboPart->count(), 2);
    EXPECT_EQ(w->ComboPart->itemText(0), w->filas(Nivel::Producto)[0].texto());
    // Looked up after the sort on purpose: sorting can move the rows, and an index taken earlier
    // could then point to another product.
    const int eje = indexOf(w->filas(Nivel::Producto), QStringLiteral("EJE-100"));
    ASSERT_GE(eje, 0);
    w->Elige(Nivel::Producto, eje);
    EXPECT_EQ(Globales().ProductoActual.trimmed(), QStringLiteral("EJE-100"));  // Qt form: test comparison
    EXPECT_EQ(Principal().CorreoSupervisores[1], QString());  // ADMIN has no mail address
    EXPECT_EQ(Principal().BitRevisor, 0);
    ASSERT_FALSE(w->filas(Nivel::Formato).isEmpty());
    const int dimen = indexOf(w->filas(Nivel::Formato), QStringLiteral("DIMEN"));
    ASSERT_GE(dimen, 0);
    w->Elige(Nivel::Formato, dimen);
    EXPECT_EQ(Globales().FormatoActual.trimmed(), QStringLiteral("DIMEN"));  // Qt form: test comparison
    EXPECT_TRUE(w->statusBar()->currentMessage().contains(QStringLiteral("DIMEN")));
    EXPECT_TRUE(w->Table2->isVisible()) << "the format's sheet opens in the grid";

    // Going back up disables what lies below.
    w->Llena(Nivel::Maquina);
    // Filling a level again drops the choices under it, so neither the product nor the format list
    // may stay open on the old machine.
    EXPECT_FALSE(w->ComboPart->isEnabled());
    EXPECT_FALSE(w->ComboForm->isEnabled());

    // Closing the window logs the user off.
    EXPECT_TRUE(lastOff(QStringLiteral("OPER1")).isEmpty());
    w->close();
    // The value was empty just before the close and has 17 characters now, so it was the close
    // that wrote it.
    EXPECT_EQ(lastOff(QStringLiteral("OPER1")).size(), 17);
    EXPECT_FALSE(Globales().ConConfig.isOpen());
}

// The counterpart of the operator's log-on, where a lone station was taken without asking. Here a
// level with one entry shows it as current but waits for the user to choose it.
TEST_F(Principal_, AdministratorWithRightTwelveChoosesSingleEntriesHimself)
{
    VLTRMain* w = start();
    ASSERT_NE(w, nullptr);
    w->Llena(Nivel::Usuario);
    test::RespondeContra(QStringLiteral("~~"), QStringLiteral("Admin1ok"));
    w->Elige(Nivel::Usuario, indexOf(w->filas(Nivel::Usuario), QStringLiteral("ADMIN")));
    EXPECT_TRUE(w->menus[QStringLiteral("MConfig")]->isEnabled());
    ASSERT_EQ(w->filas(Nivel::Estacion).size(), 2);
    // One map label per station, tagged with the station and the user.
    ASSERT_GE(w->lblMapa.size(), 3);
    EXPECT_EQ(w->lblMapa[1]->text(), QStringLiteral(" E1 "));
    // The station key is padded to eight characters and followed by a blank, then comes the user
    // padded to eight: E1 with six blanks and one more, ADMIN with three.
    EXPECT_EQ(w->lblMapa[1]->property("Tag").toString(), QStringLiteral("EXU E1       ADMIN   "));  // Qt form: test read
    EXPECT_TRUE(w->lblMapa[2]->isVisible());
    EXPECT_EQ(w->lblMapa[0]->text(), QStringLiteral("ESTA"));
    // E2 has one machine: shown as current, not chosen.
    w->Elige(Nivel::Estacion, indexOf(w->filas(Nivel::Estacion), QStringLiteral("E2")));
    ASSERT_EQ(w->filas(Nivel::Maquina).size(), 1);
    EXPECT_EQ(w->ComboMaqi->currentIndex(), 0);
    // The product list staying closed is the proof that the machine at index 0 is only shown, not
    // chosen.
    EXPECT_FALSE(w->ComboPart->isEnabled());

    // The database menu opens the catalog window on his selection.
    ASSERT_TRUE(w->items[QStringLiteral("MDataBase")]->isEnabled());
    QString visto;
    QTimer cierra;
    // Trigger() below does not return while the catalog window is open, so this handler runs
    // inside that window's event loop. It notes what the window received and rejects it, which
    // lets trigger() go on. Ticks that find no such window do nothing.
    QObject::connect(&cierra, &QTimer::timeout, [&] {
        if (auto* v = qobject_cast<VTC*>(QApplication::activeModalWidget())) {
            visto = v->Comando + u'|' + v->DescEstac + u'|' + v->txtEstac->text() + u'|' + v->txtEstacD->text();
            v->reject();
        }
    });
    cierra.start(10);
    w->items[QStringLiteral("MDataBase")]->trigger();
    cierra.stop();
    // Each key fills eight characters, so ADMIN has three blanks after it, E2 six and PRENSA1 one.
    // PRENSA1 is in the command although it was only shown as current.
    EXPECT_EQ(visto.toStdString(), "OPER:ADMIN   ESTA:E2      MAQI:PRENSA1 |Línea de ensamble|E2      |Línea de ensamble");
}

TEST_F(Principal_, MissingMapPicturesAreReportedAndTheListsStillFill)
{
    VLTRMain* w = start();
    ASSERT_NE(w, nullptr);
    w->Llena(Nivel::Usuario);
    test::RespondeContra(QStringLiteral("~~"), QStringLiteral("Admin1ok"));
    w->Elige(Nivel::Usuario, indexOf(w->filas(Nivel::Usuario), QStringLiteral("ADMIN")));
    ASSERT_EQ(w->filas(Nivel::Estacion).size(), 2);

    // Without the station's picture and "Blank.jpg" the machine level
    // reports the file, tries "Blank.jpg" once more and still lists the
    // machines.
    const QString images = dir.path() + QStringLiteral("/Tutorial/Image/");
    ASSERT_TRUE(QFile::remove(images + QStringLiteral("Estacion_E1.jpg")));
    ASSERT_TRUE(QFile::remove(images + QStringLiteral("Blank.jpg")));
    // Two boxes are coming, one for the station's picture and one for the second try with
    // Blank.jpg, so two replies are queued before the choice.
    ui.answer(ui::Answer::Ok);
    ui.answer(ui::Answer::Ok);
    w->Elige(Nivel::Estacion, indexOf(w->filas(Nivel::Estacion), QStringLiteral("E1")));
    ASSERT_EQ(ui.shown().size(), 2);
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("53.- ")));
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("Blank.jpg")));
    EXPECT_EQ(ui.last().icon, ui::Icon::Exclamation);
    // The fallback name stays in place even though that file could not be loaded either.
    EXPECT_EQ(Principal().MapaEstacion, QStringLiteral("Blank.jpg"));
    EXPECT_EQ(w->filas(Nivel::Maquina).size(), 2);

    // A missing plant picture stops the station list's handler.
    ASSERT_TRUE(QFile::remove(images + QStringLiteral("Planta.JPG")));
    ui.answer(ui::Answer::Ok);
    w->Llena(Nivel::Estacion);
    // The record of boxes is cumulative: the two from the machine level plus this one. This box is
    // Critical and names the handler, where the earlier one was only an Exclamation.
    ASSERT_EQ(ui.shown().size(), 3);
    EXPECT_TRUE(ui.last().text.startsWith(w->objectName() + QStringLiteral(". ComboEsta_GotFocus.")));
    EXPECT_EQ(ui.last().icon, ui::Icon::Critical);
}

// Uses a small script as the user's tool. It writes each argument it gets on a line of its own, so
// the output shows where one argument ends and the next begins.
TEST_F(Principal_, UserCommandGetsTheSelectionAsSeparateArguments)
{
    const QString script = dir.path() + QStringLiteral("/tool.sh");
    const QString out = dir.path() + QStringLiteral("/args.txt");
    test::writeAll(script, QByteArray("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"") + out.toUtf8() + "\"\n");
    // The program is started directly from its path, so the script needs the execute permission.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Must be written before start(), because the main window reads the user menu while it loads.
    // The two lines under [TOOL] become the two entries of MToolUsu, in the same order.
    test::writeAll(dir.path() + QStringLiteral("/OMx/Menu.OMX"),
                   QByteArray("[TOOL]\r\n\"Mi herramienta\",\"") + script.toUtf8() + " -x\",\"PATH\"\r\n\"Otra\",\"/none/such\",\"\"\r\n");
    VLTRMain* w = start();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->MToolUsu.size(), 2);
    EXPECT_EQ(w->MToolUsu[0]->text(), QStringLiteral("Mi herramienta"));
    // The selection is set straight in Globales(), without a log-on. The semicolon and blanks in
    // the machine key are there to show that the key reaches the tool as one argument.
    Globales().UsuarioActual = QStringLiteral("OPER1");
    Globales().MaquinaActual = QStringLiteral("M1; rm x");
    w->ComandoUsuario_Click(QStringLiteral("TOOL"), 0);
    // The tool runs as a separate process, so the test polls for its file, up to 200 times 10 ms,
    // about two seconds.
    for (int i = 0; i < 200 && !QFile::exists(out); ++i)
        QTest::qWait(10);
    // The shell creates the output file before the loop has written to it, so finding the file
    // does not yet mean it is complete.
    QTest::qWait(50);
    // The menu line's own -x comes first, then one argument per level that is set. Station and
    // product were left empty and add nothing.
    EXPECT_EQ(QString::fromUtf8(test::readAll(out)), QStringLiteral("-x\nOPER:OPER1\nMAQI:M1; rm x\n"));

    ui.answer(ui::Answer::Ok);
    // Entry 1 names a program that does not exist; the failure to start it must come up as a box
    // that ends with its path.
    w->ComandoUsuario_Click(QStringLiteral("TOOL"), 1);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("VLTRMain. MToolUsu_Click.\n\n")));
    EXPECT_TRUE(ui.last().text.endsWith(QStringLiteral("/none/such\n")));
}

// Runs three starts with the vtconfig argument: a wrong database password, a user who logs on
// correctly but is no administrator, and an administrator. None of them may create the main
// window.
TEST_F(Principal_, ConfigurationKeywordNeedsTheDatabasePasswordAndAnAdministrator)
{
    // One start: the replies to give and the exit status expected. An empty user means that the
    // run ends at the database password, before anyone is asked to log on.
    struct Case {
        QString dbPassword, user, contra, nueva;
        int estado;
    };
    // No VLTRPASS.OMX: the empty database password, then a log-on.
    const QList<Case> cases{{QStringLiteral("x"), QString(), QString(), QString(), 1},
                            {QString(), QStringLiteral("OPER1"), QStringLiteral("~~"), QStringLiteral("Turno1ok"), 1},
                            {QString(), QStringLiteral("ADMIN"), QStringLiteral("~~"), QStringLiteral("Admin1ok"), 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.user.toStdString());
        Caratula c;
        // Replaces the prompt for the database password, so the case's value is returned without a
        // window.
        c.ClaveConfig = [&k](const QString&, const QString&) { return k.dbPassword; };
        // Replies are queued only for prompts that will come up. With the wrong database password
        // there is no log-on, and a reply left over would be taken by a later case.
        if (!k.user.isEmpty()) {
            ui.answerInput(k.user);
            test::RespondeContra(k.contra, k.nueva);
            if (k.estado != 0)
                ui.answer(ui::Answer::Ok);  // refused
        }
        // The administrator gets the catalog window on the users, with full
        // rights; closing it ends the run.
        QString visto;
        QTimer cierra;
        QObject::connect(&cierra, &QTimer::timeout, [&] {
            if (auto* v = qobject_cast<VTC*>(QApplication::activeModalWidget())) {
                visto = v->NivelActual + u'|' + v->Comando + u'|' + (v->AdministraUsuarios ? u'1' : u'0');
                v->reject();
            }
        });
        cierra.start(10);
        int estado = -1;
        // False tells the caller not to go on to the main window, for the administrator too;
        // success and refusal differ only in estado, 0 or 1.
        EXPECT_FALSE(c.Form_Load({QStringLiteral("Veltrano"), QStringLiteral("vtconfig")}, &estado));
        cierra.stop();
        EXPECT_EQ(estado, k.estado);
        // Level USU, no selection command, and 1 for the right to manage users. In the refused
        // cases the catalog window never opens, so the text stays empty.
        EXPECT_EQ(visto, k.estado == 0 ? QStringLiteral("USU||1") : QString());
        EXPECT_EQ(c.principal(), nullptr);
        // These belong to the whole process and not to this Caratula, so they are let go before
        // the next case loads again.
        LiberaCopiaActiva();
        Globales().ConConfig.Close();
    }
}

// Runs the built program twice as real processes, since a second copy cannot be imitated inside
// the test's own process.
TEST_F(Principal_, ProgramAsksWhenAnotherCopyRuns)
{
    const QString bin = test::buildPath(QStringLiteral("bin/Veltrano"));
    ASSERT_TRUE(QFile::exists(bin));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both processes get the same home folder, and so the same lock file; with separate folders
    // they would not notice each other.
    env.insert(QStringLiteral("VELTRANO_HOME"), dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(bin, {});
    ASSERT_TRUE(first.waitForStarted());
    const QString lock = ArchivoCandado(dir.path() + u'/');
    // The second copy may start only after the first has its lock, otherwise either could be the
    // first. The wait is up to 500 times 10 ms, about five seconds.
    for (int i = 0; i < 500 && !QFile::exists(lock); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(QFile::exists(lock));
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(bin, {});
    // Offscreen nobody can answer, so the box's text is the way out.
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardError()).contains(QStringLiteral("Ya hay otra copia de Veltrano")));
    // The first copy is still showing its windows and would not end by itself. Waiting after the
    // kill makes sure it is gone before its QProcess and the folder are cleaned up.
    first.kill();
    first.waitForFinished();
}

TEST_F(Principal_, SeveralDatabasesOfferTheMenuUntilALineIsChosen)
{
    const QString app = dir.path() + u'/';
    // Lists three databases, one SQLSERVER entry and two JET4 ones, which is where the 3 in the
    // menu's title comes from.
    ASSERT_TRUE(files::writeLines1252(app + QStringLiteral("OMx/VTDIREC.OMX"),
                                      {QStringLiteral("[IMAGE]"), app + QStringLiteral("Tutorial/Image/"), QStringLiteral("[SQLSERVER]"),
                                       QStringLiteral("SRV"), QStringLiteral("Cat"), QStringLiteral("usr"), QStringLiteral("[JET4]"),
                                       app + QStringLiteral("Tutorial/"), QStringLiteral("[JET4]"), app + QStringLiteral("Otra/")})
                    .ok);
    QStringList seen;
    auto* timer = new QTimer;
    timer->setInterval(5);
    // Form_Load does not return while the menu is open, so the timer has to answer from inside it.
    // The first time it presses OK with no line chosen and keeps running, to meet the menu again;
    // the second time it chooses and stops.
    QObject::connect(timer, &QTimer::timeout, [timer, &seen] {
        auto* d = qobject_cast<SuperListBox*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        seen << d->windowTitle();
        // OK without a line is no answer: the menu comes back.
        if (seen.size() == 1) {
            d->cmdOK_Click();
            return;
        }
        timer->stop();
        // The timer is inside its own timeout signal here, so it may not be deleted directly;
        // deleteLater waits until the handler has returned.
        timer->deleteLater();
        // Rows count from 0, so row 1 is the second database of the file, the JET4 one in
        // Tutorial/, as checked at the end.
        d->List1->setCurrentRow(1);
        d->cmdOK_Click();
    });
    timer->start();
    Caratula c;
    int estado = -1;
    EXPECT_TRUE(c.Form_Load({QStringLiteral("Veltrano")}, &estado));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], QString::fromUtf8("Menú de Bases de Datos (3)"));
    EXPECT_EQ(Globales().TipoBD, QStringLiteral("[JET4]"));
    EXPECT_EQ(Globales().CarpetaJet, app + QStringLiteral("Tutorial/"));
}

TEST_F(Principal_, AfterTheConnectionDialogTheUserLogsOnAgain)
{
    VLTRMain* w = start();
    ASSERT_NE(w, nullptr);
    w->Llena(Nivel::Usuario);
    test::RespondeContra(QStringLiteral("~~"), QStringLiteral("Admin1ok"));
    w->Elige(Nivel::Usuario, indexOf(w->filas(Nivel::Usuario), QStringLiteral("ADMIN")));
    ASSERT_TRUE(w->items[QStringLiteral("MDirectorios")]->isEnabled());
    auto* timer = new QTimer;
    timer->setInterval(5);
    // Set up before the menu entry is triggered, because trigger() returns only when the dialog is
    // closed. Ticks before the dialog is visible are passed over.
    QObject::connect(timer, &QTimer::timeout, [timer] {
        auto* d = qobject_cast<FrmDirec*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        d->reject();  // the same database kept
    });
    timer->start();
    // Makes sure the station list is open beforehand; finding it closed at the end is then the
    // effect of the dialog.
    ASSERT_TRUE(w->ComboEsta->isEnabled());
    w->items[QStringLiteral("MDirectorios")]->trigger();
    EXPECT_TRUE(Globales().ConConfig.isOpen());
    // Logged off: the lists below are closed and the user's menus disabled
    // until someone logs on from the list, read again from the database in use.
    EXPECT_FALSE(w->filas(Nivel::Usuario).isEmpty());
    EXPECT_FALSE(w->ComboEsta->isEnabled());
    EXPECT_FALSE(w->items[QStringLiteral("MDirectorios")]->isEnabled());
}

TEST_F(Principal_, MissingUserMenuFileStopsTheLoadWithItsBox)
{
    // Removed before start(), since the file is read while the main window loads.
    ASSERT_TRUE(QFile::remove(dir.path() + QStringLiteral("/OMx/Menu.OMX")));
    ui.answer(ui::Answer::Ok);
    VLTRMain* w = start();
    // The window object exists even though its load was stopped; the closed connection at the end
    // shows that it did not get through.
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("VLTRMain. Form_Load\n\n")));
    EXPECT_EQ(ui.last().icon, ui::Icon::Critical);
    EXPECT_FALSE(Globales().ConConfig.isOpen());
}

TEST_F(Principal_, ContactBoxCountsDownAndClosesItself)
{
    VLTRMain* w = start();
    ASSERT_NE(w, nullptr);
    // The tick length is static and so shared by every user of the box. It is kept here and put
    // back below, or later tests would count down at 20 ms.
    const int tick = MensaBox::IntervaloTick;
    MensaBox::IntervaloTick = 20;
    w->DuracionContacto = 3;
    w->items[QStringLiteral("MContacto")]->trigger();
    MensaBox& m = MensaBox::Instance();
    // The contact box is not modal: trigger() has already returned while the box is still up, so
    // the count can be followed from here without a timer.
    ASSERT_TRUE(m.isVisible());
    EXPECT_TRUE(m.Text1->toPlainText().contains(QString::fromUtf8(sample::CompanyName)));
    EXPECT_EQ(m.lblCountDown->text(), QStringLiteral("3"));
    EXPECT_TRUE(QTest::qWaitFor([&m] { return m.lblCountDown->text() == QLatin1String("2"); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&m] { return !m.isVisible(); }, 2000));
    MensaBox::IntervaloTick = tick;
    // Without a duration the strip shows no number.
    m.Mensaje = QStringLiteral("x");
    m.Duracion = 0;
    m.show();
    EXPECT_EQ(m.lblCountDown->text(), QString());
    m.close();
}

TEST_F(Principal_, TheGridsSetUpButtonOpensTheColumnsSetUpAndTheSheetAgain)
{
    VLTRMain* w = start();
    ASSERT_NE(w, nullptr);
    // Takes away the pause after the columns set-up closes, before the sheet is opened again.
    w->EsperaTrasConfigurar = 0;
    w->Llena(Nivel::Usuario);
    test::RespondeContra(QStringLiteral("~~"), QStringLiteral("Admin1ok"));
    w->Elige(Nivel::Usuario, indexOf(w->filas(Nivel::Usuario), QStringLiteral("ADMIN")));
    w->Elige(Nivel::Estacion, indexOf(w->filas(Nivel::Estacion), QStringLiteral("E1")));
    w->Elige(Nivel::Maquina, indexOf(w->filas(Nivel::Maquina), QStringLiteral("TORNO1")));
    w->Elige(Nivel::Producto, indexOf(w->filas(Nivel::Producto), QStringLiteral("EJE-100")));
    w->Elige(Nivel::Formato, indexOf(w->filas(Nivel::Formato), QStringLiteral("DIMEN")));
    ASSERT_TRUE(w->Table2->isVisible());
    // LONG is set up for every machine making EJE-100.
    const int col = CampoCaracteristica(2);
    ASSERT_EQ(Globales().Caracteristicas[2].ClaveCar.trimmed(), QStringLiteral("LONG"));  // Qt form: test comparison
    w->Table2->setCol(col);
    QStringList vistos;
    // Stands in for opening the set-up window: it gets the prepared window and only writes down
    // the values, so nothing is stored in this first pass.
    w->AbreCxP = [&](VTCCxP& v) {
        vistos << v.lblMaq + u'|' + v.lblMaqD + u'|' + v.lblPro + u'|' + v.lblCar.trimmed() + u'|'  // Qt form: test text
                      + (v.DirectoVeltrano ? QStringLiteral("directo") : QString());
    };
    ui.answer(ui::Answer::No);
    w->cmdConf->click();
    ASSERT_EQ(vistos.size(), 1);
    // The three asterisks and Generic stand in the machine's place: with No the set-up opened is
    // the one shared by all machines, not TORNO1's own.
    EXPECT_EQ(vistos[0], QStringLiteral("***|Generic|EJE-100|LONG|directo"));
    EXPECT_TRUE(ui.shown().back().text.contains(QStringLiteral(" (*P)\n")));
    EXPECT_EQ(w->Table2->Col(), col);

    // Yes: the set-up window asks again, and its Yes and accept store the
    // machine's own row.
    w->AbreCxP = [&](VTCCxP& v) {
        // Queued inside the hook because it is for the window's own question, raised by show().
        // The Yes queued before the click has already been used up by the main window's question.
        ui.answer(ui::Answer::Yes);
        v.show();
        EXPECT_EQ(v.lblMaqui->text(), QStringLiteral("TORNO1"));
        v.cmdAceptar_Click();
    };
    ui.answer(ui::Answer::Yes);
    w->cmdConf->click();
    db::Conexion c;
    c.Open(Globales().CadenaConfig);
    // Counts the stored rows over a separate connection, so the result comes from the database and
    // not from what the windows hold.
    db::Recordset rs = c.OpenRecordset(
        QStringLiteral("Select count(*) from CXP where CXPMAQUI='TORNO1' and CXPPRODU='EJE-100' and CXPCARAC='LONG'"));
    EXPECT_EQ(rs.value(0).toInt(), 1);
    rs.Close();
    c.Close();
    EXPECT_EQ(w->Table2->Col(), col);
    EXPECT_EQ(w->cmdConf->text(), QStringLiteral("MP"));
}

// The customer's entries show and are enabled only on the customer's
// installation.
TEST_F(Principal_, TheCustomerEntriesShowOnlyUnderTheMorvelProfile)
{
    // The order matters: the profile file is written in the second turn and stays in the folder,
    // so the turn without it has to come first.
    for (const bool morvel : {false, true}) {
        SCOPED_TRACE(morvel);
        if (morvel) {
            QFile f(dir.filePath(QStringLiteral("OMx/VTPerfil.OMX")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("Cliente=Morvel\r\n");
        }
        VLTRMain* w = start();
        ASSERT_NE(w, nullptr);
        // The separator MSep3 is checked for being visible but left out of the next loop, since it
        // is no entry to be enabled.
        for (const char* m : {"MMorvelR0", "MMorvelR1", "MMorvelR2", "MMorvelR3", "MMorvelR4", "MMorvelR5", "MSep3"})
            EXPECT_EQ(w->items[QLatin1String(m)]->isVisible(), morvel) << m;
        for (const char* m : {"MMorvelR0", "MMorvelR1", "MMorvelR2", "MMorvelR3", "MMorvelR4", "MMorvelR5"})
            EXPECT_EQ(w->items[QLatin1String(m)]->isEnabled(), morvel) << m;
        // The two pallet entries open the listing in their order; the
        // filter of one run is shown again at the next opening.
        for (const auto& [m, orden] : {std::pair{"MMorvelR1", "SSCC"}, {"MMorvelR2", "MAQUINA"}}) {
            // Without the profile the entries are hidden and disabled, so there is nothing to
            // trigger.
            if (!morvel)
                break;
            QString visto, filtro;
            // Registered before trigger(), which waits for the listing to close. The hook reads
            // the order and the filter shown, leaves a new filter behind and closes the window.
            test::OnModal([&](QWidget* d) {
                if (auto* t = qobject_cast<RTarimas*>(d)) {
                    visto = t->Ordenado;
                    filtro = t->Filt->text();
                    t->Filtro = QStringLiteral("N > 0");
                }
                d->close();
            });
            w->items[QLatin1String(m)]->trigger();
            EXPECT_EQ(visto, QLatin1String(orden)) << m;
            // The SSCC run comes first and must find the filter empty; it sets N > 0, which the
            // MAQUINA run must then find. The string_view makes this a comparison of the text,
            // where two plain pointers would compare addresses.
            EXPECT_EQ(filtro, orden == std::string_view("SSCC") ? QString() : QStringLiteral("N > 0")) << m;
        }
        // Each turn needs a fresh start, so both windows are deleted, the main one first, and the
        // connection is closed. Setting cover to null keeps the deleted window from being used
        // again.
        delete cover->principal();
        delete cover;
        cover = nullptr;
        Globales().ConConfig.Close();
    }
}

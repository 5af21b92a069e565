/*
 * Drives the set-up window VTCCxP, its history window VTCESP and the way in from VTC through their
 * real widgets, then reads the database to see what was stored. The usual path is to queue the
 * dialog answers, fill the window's public key fields, show it, click or type, and compare
 * widgets, messages and rows. Answers have to be queued before the action that raises the dialog,
 * and the keys set before the window is shown. The tables and Globales() are shared state, so a
 * later block of the same test sees what an earlier one changed. Where a window would open another
 * one, a callback or a timer takes the place of the user.
 */
#include "catalogs/forms/VTCCxP.h"

#include "catalogs/forms/VTC.h"
#include "catalogs/forms/VTCCat.h"
#include "catalogs/forms/VTCCnx.h"
#include "catalogs/forms/VTCCopia.h"
#include "catalogs/forms/VTCESP.h"
#include "catalogs/forms/VTCTxt.h"
#include "core/Globales.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Screen.h"

#include "catalogs/CatalogoFresco.h"
#include "catalogs/forms/CatalogoBloqueado.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// Fixture for the set-up window. The history tests derive from it as well, so a change to its
// helpers reaches both groups.
class VentanaCxP : public vt::test::CatalogoFresco {
protected:
    // The base set-up runs first, so the user name assigned here is the one left standing when the
    // test body starts.
    void SetUp() override
    {
        CatalogoFresco::SetUp();
        Globales().UsuarioActual = QStringLiteral("ADMIN");
    }
    // Fills the fields that a caller of the window has to supply, and must run before Abre because
    // opening already reads the keys and may ask a question. Each description is "desc " plus its
    // key, so a test can tell which key a description came from even after the window has swapped
    // the key itself.
    static void Prepara(VTCCxP& w, const char* maq, const char* pro, const char* frm, const char* car)
    {
        w.lblMaq = QLatin1String(maq);
        w.lblMaqD = QStringLiteral("desc ") + QLatin1String(maq);
        w.lblPro = QLatin1String(pro);
        w.lblProD = QStringLiteral("desc ") + QLatin1String(pro);
        w.lblFrm = QLatin1String(frm);
        w.lblFrmD = QStringLiteral("desc ") + QLatin1String(frm);
        w.lblCar = QLatin1String(car);
        w.lblCarD = QStringLiteral("desc ") + QLatin1String(car);
        w.VTCPosic = QStringLiteral("1");
        w.VTCAncho = QStringLiteral("1");
    }
    // Shows the window without running it modally, so the test goes on while it is open and can
    // read result() later. Focus and typed keys need an active window, hence the wait. The ASSERT
    // only leaves this helper: on failure the calling test still continues.
    static void Abre(QDialog& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Types as a user would, with key events instead of setText, so that handlers tied to editing
    // run too. The old text is selected and deleted first; otherwise the new characters would be
    // added to it.
    static void Escribe(QLineEdit* e, const QString& texto)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, texto);
    }
    // Counts set-ups by machine, product and characteristic. The format is left out because it is
    // no part of the row's key here, so the tests expect 0 or 1.
    qint64 FilasCxP(const char* maq, const char* pro, const char* car)
    {
        return Cuenta(QStringLiteral("Select count(*) from CXP where CXPMAQUI=? and CXPPRODU=? and CXPCARAC=?"),
                      {QLatin1String(maq), QLatin1String(pro), QLatin1String(car)});
    }
};

TEST_F(VentanaCxP, AnOwnSetUpIsCreatedOnAcceptOnlyAndCancelWritesNothing)
{
    ui::TestUi dialogs;
    {
        // TORNO2 makes EJE-100 under the product's generic set-up: Yes asks
        // for a set-up of its own, shown with the creation values.
        dialogs.answer(ui::Answer::Yes);
        VTCCxP w;
        Prepara(w, "TORNO2", "EJE-100", "DIMEN", "DIAM");
        Abre(w);
        // Opening raised exactly one question. This is an ASSERT because the next lines index the
        // message list.
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(dialogs.messages()[0].contains(QStringLiteral(" (*P)\n")));
        EXPECT_EQ(dialogs.last().defaultButton, 2);
        EXPECT_EQ(w.lblMaqui->text(), QStringLiteral("TORNO2"));
        EXPECT_EQ(w.txtLSupE->text(), QStringLiteral("2"));   // not the generic 25.05
        EXPECT_EQ(w.txtLSupC->text(), QStringLiteral("999999"));
        // Showing the creation values must not store anything yet; the same count is taken again
        // once the window has been cancelled and destroyed.
        EXPECT_EQ(FilasCxP("TORNO2", "EJE-100", "DIAM"), 0);
        QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_EQ(FilasCxP("TORNO2", "EJE-100", "DIAM"), 0);
    {
        dialogs.answer(ui::Answer::Yes);
        VTCCxP w;
        Prepara(w, "TORNO2", "EJE-100", "DIMEN", "DIAM");
        Abre(w);
        QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    // Filas gives one string per row with the columns joined by "|", so one stored set-up with
    // upper limit 2, lower control limit -999999 and code D reads "2|-999999|D".
    EXPECT_EQ(Filas(QStringLiteral("Select CXPLSUPE, CXPLINFC, CXPEQOP4 from CXP where CXPMAQUI='TORNO2' and CXPPRODU='EJE-100' "
                                   "and CXPCARAC='DIAM'")),
              QStringList{QStringLiteral("2|-999999|D")});
    // Accepting a new set-up also writes its first history row.
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from ESP where ESPMAQUI='TORNO2'")), 1);
}

TEST_F(VentanaCxP, NoToTheGenericQuestionEditsTheGenericRowWithItsNewestHistory)
{
    ui::TestUi dialogs;
    dialogs.answer(ui::Answer::No);
    VTCCxP w;
    Prepara(w, "TORNO2", "EJE-100", "DIMEN", "LONG");
    Abre(w);
    // Answering No replaces the machine key by "***" in both the label and the public field, while
    // the description still reads "desc TORNO2", the machine the user came from.
    EXPECT_EQ(w.lblMaqui->text(), QStringLiteral("***"));
    EXPECT_EQ(w.lblMaq, QStringLiteral("***"));
    EXPECT_EQ(w.lblDesc[0]->text(), QStringLiteral("desc TORNO2"));
    EXPECT_EQ(w.txtLSupE->text(), QStringLiteral("100.2"));
    EXPECT_EQ(w.cboDecim->currentText(), QStringLiteral("2"));
    EXPECT_EQ(Globales().FormatoActual, QStringLiteral("DIMEN"));
    // Opening also records the window's own keys as the paste destination, already with the
    // generic machine. The extra parentheses keep the commas inside the braces from splitting the
    // macro's arguments.
    EXPECT_EQ(Globales().CopiaCxPDestino, (std::array<QString, 3>{QStringLiteral("***"), QStringLiteral("EJE-100"),
                                                                   QStringLiteral("LONG")}));
    EXPECT_FALSE(w.bPegar->isEnabled());
}

TEST_F(VentanaCxP, AGenericKeyPassedAsksNothingAndTheHistoryWinsOverTheRow)
{
    ui::TestUi dialogs;
    {
        // With "***" passed as the machine there is no choice between generic and own, so no
        // answer is queued and no message may appear.
        VTCCxP w;
        Prepara(w, "***", "BUJE-20", "INSPEC", "RAYAS");
        Abre(w);
        EXPECT_TRUE(dialogs.messages().isEmpty());
        EXPECT_EQ(w.txtLSupE->text(), QStringLiteral("2"));
    }
    {
        // Lathe 1's own diameter: its row says 25.04 and so does its newest
        // history row (June 2025), not the older 25.05.
        con.Execute(QStringLiteral("UPDATE CXP SET CXPLSUPE=99, CXPEQOP4='1', CXPEQOP3='Q' where CXPMAQUI='TORNO1' and "
                                   "CXPCARAC='DIAM'"));
        // The row was just given an upper limit of 99 while the history was left alone, so a box
        // showing 25.04 can only have been filled from the history.
        VTCCxP w;
        Prepara(w, "TORNO1", "EJE-100", "DIMEN", "DIAM");
        Abre(w);
        EXPECT_EQ(w.txtLSupE->text(), QStringLiteral("25.04"));
        EXPECT_EQ(w.cboMover->currentText(), LangText(1, 39));
        EXPECT_EQ(w.cboRetyp->currentText(), LangText(0, 39));
        // The loaded limits are also kept as numbers; index 0 is the upper limit shown in
        // txtLSupE.
        EXPECT_EQ(w.LimitesCargados[0], 25.04);
    }
    {
        // Without history the row's own limits show.
        con.Execute(QStringLiteral("DELETE FROM ESP where ESPMAQUI='TORNO1'"));
        // Relies on the block before: the row still holds the 99 written there, and with the
        // history rows gone that value finally reaches the box.
        VTCCxP w;
        Prepara(w, "TORNO1", "EJE-100", "DIMEN", "DIAM");
        Abre(w);
        EXPECT_EQ(w.txtLSupE->text(), QStringLiteral("99"));
    }
}

TEST_F(VentanaCxP, ABoxThatIsNoNumberStopsAcceptWritingNothing)
{
    ui::TestUi dialogs;
    VTCCxP w;
    Prepara(w, "TORNO1", "EJE-100", "DIMEN", "DIAM");
    Abre(w);
    // Baseline for the history count: it must stay the same after the refused Accept and grow by
    // exactly one after the good one.
    const qint64 antes = Cuenta(QStringLiteral("Select count(*) from ESP"));
    // The option buttons choose which set of limit boxes is visible; choosing the second shows the
    // B boxes and hides the E boxes.
    w.opEspec[1]->click();
    EXPECT_TRUE(w.txtLSuEB->isVisible());
    EXPECT_FALSE(w.txtLSupE->isVisible());
    // Back to the first set, so the faulty C box is out of sight when Accept is pressed and the
    // window has to bring it forward by itself.
    w.opEspec[0]->click();
    Escribe(w.txtLInEC, QStringLiteral("12abc"));
    dialogs.answer(ui::Answer::Ok);
    QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].contains(QStringLiteral("12abc")));
    // The message must name the set as well as the text, since the same kind of box exists once
    // per set.
    EXPECT_TRUE(dialogs.messages()[0].contains(LangText(29, 44) + QStringLiteral(" C")));
    // The box's set is shown so that it can be mended.
    EXPECT_TRUE(w.txtLInEC->isVisible());
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from ESP")), antes);
    Escribe(w.txtLInEC, QStringLiteral("24.9"));
    QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The refused attempt left no trace, so only the mended one adds a history row.
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from ESP")), antes + 1);
}

TEST_F(VentanaCxP, CaptureModeEnablesItsControlsAndTheKindSetsDecimalsAndWidth)
{
    ui::TestUi dialogs;
    VTCCxP w;
    Prepara(w, "TORNO1", "EJE-100", "DIMEN", "DIAM");
    Abre(w);
    // Each capture mode enables its own inputs and disables the others': mode 2 leaves the formula
    // box usable, and mode 1 the connection, port and cboRetyp controls.
    w.optCaptu[2]->click();
    EXPECT_TRUE(w.txtFormu->isEnabled());
    EXPECT_FALSE(w.txtCatal->isEnabled());
    EXPECT_FALSE(w.cboRetyp->isEnabled());
    w.optCaptu[1]->click();
    EXPECT_TRUE(w.txtConex->isEnabled() && w.cboPuert->isEnabled() && w.cboRetyp->isEnabled());
    EXPECT_FALSE(w.txtFormu->isEnabled());
    // Choosing this kind presets 0 decimals and width 2. The 2 matters below, where the formula
    // has to change it to 3.
    w.optAnali[2]->click();
    EXPECT_EQ(w.cboDecim->currentText(), QStringLiteral("0"));
    EXPECT_EQ(w.cboAncho->currentText(), QStringLiteral("2"));
    w.optCaptu[2]->click();
    Escribe(w.txtFormu, QStringLiteral("tis(A)"));
    // Tab moves the focus out of the box, as a user does when finished typing, before the width is
    // read.
    QTest::keyClick(w.txtFormu, Qt::Key_Tab);
    EXPECT_EQ(w.cboAncho->currentText(), QStringLiteral("3"));
}

TEST_F(VentanaCxP, AUnionFormatShowsItsSourceAndDeleteAsksFirst)
{
    con.Execute(QStringLiteral("UPDATE FRM SET FRMTIPO='u' where FRMCLAVE='INSPEC'"));
    // The type and the machine are stored in lower case on purpose: the window is expected to
    // present them as "U" and "TORNO1".
    con.Execute(QStringLiteral("UPDATE CXF SET CXFUMAQU='torno1', CXFUCARA='RAYAS' where CXFFORMA='INSPEC' and CXFCARAC='RAYAS'"));
    ui::TestUi dialogs;
    VTCCxP w;
    Prepara(w, "***", "TAPA-A", "INSPEC", "RAYAS");
    Abre(w);
    EXPECT_EQ(Globales().TipoFormato, QStringLiteral("U"));
    EXPECT_TRUE(w.Frame[0]->isVisible());
    EXPECT_EQ(w.txtUMaqu->text(), QStringLiteral("TORNO1"));
    // No must leave both window and row alone. The later Yes removes the set-up and also its
    // history, which is why ESP is counted at the end.
    dialogs.answer(ui::Answer::No);
    QTest::mouseClick(w.cmdEliminar, Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(FilasCxP("***", "TAPA-A", "RAYAS"), 1);
    dialogs.answer(ui::Answer::Yes);
    QTest::mouseClick(w.cmdEliminar, Qt::LeftButton);
    EXPECT_EQ(FilasCxP("***", "TAPA-A", "RAYAS"), 0);
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from ESP where ESPPRODU='TAPA-A' and ESPCARAC='RAYAS'")), 0);
}

TEST_F(VentanaCxP, PasteWaitsForACopyOfAnotherSetUp)
{
    ui::TestUi dialogs;
    EstadoGlobal& g = Globales();
    struct Caso {
        std::array<QString, 3> origen;
        bool activo;
    };
    // Paste needs a source that exists and differs from the window's own keys: three empty strings
    // give off, the identical keys give off, and the same product and characteristic under machine
    // "***" give on.
    const Caso casos[] = {{{}, false},
                          {{QStringLiteral("TORNO1"), QStringLiteral("EJE-100"), QStringLiteral("DIAM")}, false},
                          {{QStringLiteral("***"), QStringLiteral("EJE-100"), QStringLiteral("DIAM")}, true}};
    for (const Caso& c : casos) {
        // The source is set before the window is built, because the button's state is checked
        // straight after opening.
        g.CopiaCxPOrigen = c.origen;
        VTCCxP w;
        Prepara(w, "TORNO1", "EJE-100", "DIMEN", "DIAM");
        Abre(w);
        EXPECT_EQ(w.bPegar->isEnabled(), c.activo) << c.origen[0].toStdString();
    }
}

TEST_F(VentanaCxP, TheLimitHeadingOpensTheHistoryAndTheBoxesShowItsNewestRowAfter)
{
    ui::TestUi dialogs;
    VTCCxP w;
    Prepara(w, "TORNO1", "EJE-100", "DIMEN", "DIAM");
    Abre(w);
    // Starts with empty keys, so an empty characteristic later means that the callback has not
    // been called.
    ClavesCxP abierta;
    // Takes the place of the history window and adds a row as a user might there. Its date,
    // September 2025, is later than the newest existing row from June, so it becomes the one to
    // show.
    w.AbreHistoria = [&](const ClavesCxP& k) {
        abierta = k;
        con.Execute(QStringLiteral("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLSUPE, ESPLINFE) VALUES "
                                   "('TORNO1', 'EJE-100', 'DIAM', '2025-09-01 00:00:00', 26, 24)"));
    };
    // This heading is not one that opens the history, so the keys must still be empty after the
    // click.
    QTest::mouseClick(w.Label1[6], Qt::LeftButton);
    EXPECT_TRUE(abierta.caracteristica.isEmpty());
    QTest::mouseClick(w.Label1[4], Qt::LeftButton);
    EXPECT_EQ(abierta.maquina, QStringLiteral("TORNO1"));
    EXPECT_EQ(abierta.caracteristica, QStringLiteral("DIAM"));
    EXPECT_EQ(w.txtLSupE->text(), QStringLiteral("26"));
    // The added row gives only an upper and a lower limit, so the middle box has to be emptied and
    // must not keep the previous row's value.
    EXPECT_EQ(w.txtLMedE->text(), QString());
    EXPECT_EQ(w.LimitesCargados[0], 26);
}

TEST_F(VentanaCxP, ADatabaseErrorIsShownAndTheWindowStaysWithWhatWasStored)
{
    ui::TestUi dialogs;
    VTCCxP w;
    Prepara(w, "TORNO1", "EJE-100", "DIMEN", "DIAM");
    Abre(w);
    // The supervisors' table is gone: the set-up, its history and its
    // column are stored before the supervisors fail.
    con.Execute(QStringLiteral("DROP TABLE PXM"));
    Escribe(w.txtLSupE, QStringLiteral("25.07"));
    dialogs.answer(ui::Answer::Ok);
    QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(dialogs.messages().size(), 1);
    // The message starts with the window and the handler that failed, which tells an Accept error
    // from a Delete error.
    EXPECT_TRUE(dialogs.messages()[0].startsWith(QStringLiteral("VTCCxP. cmdAceptar_Click.\n\n")));
    // Nothing is rolled back: the 25.07 typed above stays in both the set-up and its history
    // although Accept did not finish.
    EXPECT_EQ(Filas(QStringLiteral("Select CXPLSUPE from CXP where CXPMAQUI='TORNO1' and CXPCARAC='DIAM'")),
              QStringList{QStringLiteral("25.07")});
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from ESP where ESPMAQUI='TORNO1' and ESPLSUPE=25.07")), 1);
    // Delete fails on the history after the set-up's row: told the same way.
    con.Execute(QStringLiteral("DROP TABLE ESP"));
    // Two answers are used in order: Yes to the delete question, then Ok to the error box that
    // follows.
    dialogs.answer(ui::Answer::Yes);
    dialogs.answer(ui::Answer::Ok);
    QTest::mouseClick(w.cmdEliminar, Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("VTCCxP. cmdEliminar_Click.\n\n")));
    // As with Accept, the part done before the error remains: the set-up's row is gone although
    // its history could not be deleted.
    EXPECT_EQ(FilasCxP("TORNO1", "EJE-100", "DIAM"), 0);
}

TEST_F(VentanaCxP, ThePickerButtonsHandTheirBoxesToTheirWindows)
{
    ui::TestUi dialogs;
    VTCCxP w;
    Prepara(w, "TORNO1", "EJE-100", "DIMEN", "DIAM");
    Abre(w);
    QStringList vistas;
    QTimer cierra;
    // The pickers run modally, so click() does not return until they close. The timer fires inside
    // their event loop, notes which window is up and whether it was given this window's own boxes,
    // then rejects it. A "?" in the note marks a wrong box, and between pickers there is no modal
    // widget, so the casts yield null and nothing happens.
    QObject::connect(&cierra, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (auto* c = qobject_cast<VTCCnx*>(m)) {
            vistas << (c->Destino.txtConex == w.txtConex && c->Destino.optCaptu1 == w.optCaptu[1] ? "cnx" : "cnx?");
            c->reject();
        } else if (auto* a = qobject_cast<VTCCat*>(m)) {
            vistas << (a->Destino.txtCatal == w.txtCatal ? "cat" : "cat?");
            a->reject();
        } else if (auto* t = qobject_cast<VTCTxt*>(m)) {
            vistas << (t->Destino.txtInfo[3] == w.txtInfo[3] ? "txt" : "txt?");
            t->reject();
        }
    });
    cierra.start(20);
    w.cmdCat->click();
    // Switches to the connection mode before its picker is asked for, as click() does nothing on a
    // disabled button.
    w.optCaptu[1]->click();
    w.cmdCnx->click();
    w.cmdTextos->click();
    cierra.stop();
    EXPECT_EQ(vistas, (QStringList{QStringLiteral("cat"), QStringLiteral("cnx"), QStringLiteral("txt")}));
}

// ---------------------------------------------------------------- history

class VentanaESP : public VentanaCxP {
protected:
    // Finds a grid column by its field name, ignoring case, which works because the grid's columns
    // are addressed by the recordset's field index. An unknown name is reported as a failure and
    // gives 0, so the test carries on with the first column.
    static int Col(VTCESP& w, const char* campo)
    {
        const db::Recordset& rs = w.DBGrid1->model()->recordset();
        for (int i = 0; i < rs.FieldCount(); ++i)
            if (rs.field(i).Name().compare(QLatin1String(campo), Qt::CaseInsensitive) == 0)
                return i;
        ADD_FAILURE() << campo;
        return 0;
    }
    // Hides the base class's Prepara inside the history tests. The keys chosen here have two
    // history rows to start with, the count that several tests build on.
    static void Prepara(VTCESP& w)
    {
        w.Maquina = QStringLiteral("TORNO1");
        w.Proceso = QStringLiteral("EJE-100");
        w.Caracteristica = QStringLiteral("DIAM");
    }
};

TEST_F(VentanaESP, ALockedCatalogAsksRetryOrCancelAndAnotherErrorIsOneCriticalBox)
{
    {
        // Cancel leaves the grid without rows; a heading click reads them.
        con.Close();
        // The fixture's own connection is closed before the lock is taken on the database file.
        test::CatalogoBloqueado bloqueo(Carpeta() + QStringLiteral("Tutorial/Veltrano.MDB"));
        // The dialog object is given the lock. The heading click below reads two rows while
        // bloqueo is still in scope, so the lock must have been let go by then.
        test::UiSoltando dialogs(bloqueo);
        dialogs.answer(ui::Answer::Cancel);
        VTCESP w;
        Prepara(w);
        Abre(w);
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.last().buttons, ui::Buttons::RetryCancel);
        EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("VTCESP. FormatoGrid.\n\n")));
        EXPECT_EQ(w.DBGrid1->model()->dataRows(), 0);
        w.DBGrid1->HeadClick(0);
        EXPECT_EQ(w.DBGrid1->model()->dataRows(), 2);
    }
    ui::TestUi dialogs;
    dialogs.answer(ui::Answer::Ok);
    VTCESP w;
    Prepara(w);
    // The block above closed the connection, so it has to be opened again before the table can be
    // dropped.
    con.Open(Globales().CadenaConfig);
    con.Execute(QStringLiteral("DROP TABLE ESP"));
    Abre(w);
    ASSERT_EQ(dialogs.shown().size(), 1);
    // A missing table cannot be cured by waiting, so the box offers Ok alone instead of Retry and
    // Cancel, though its heading text is the same.
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Critical);
    EXPECT_EQ(dialogs.last().buttons, ui::Buttons::Ok);
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("VTCESP. FormatoGrid.\n\n")));
    EXPECT_EQ(w.DBGrid1->model()->dataRows(), 0);
}

TEST_F(VentanaESP, RowsListOldestFirstWhateverHeadingAndTheGridFollowsTheWindow)
{
    // Added last but dated between the two existing rows, so listing in order of insertion would
    // fail. Its limit of 1 is also the lowest, so sorting by limit would put it first.
    con.Execute(QStringLiteral("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLSUPE) VALUES "
                               "('TORNO1', 'EJE-100', 'DIAM', '2024-06-01 00:00:00', 1)"));
    ui::TestUi dialogs;
    VTCESP w;
    Prepara(w);
    Abre(w);
    EXPECT_EQ(w.windowTitle(), LangText(0, 75));
    const int fecha = Col(w, "ESPFECHA");
    const auto fechas = [&] {
        QStringList out;
        for (int r = 0; r < w.DBGrid1->model()->dataRows(); ++r)
            out << w.DBGrid1->model()->value(r, fecha).toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
        return out;
    };
    const QStringList orden{QStringLiteral("2024-01-01"), QStringLiteral("2024-06-01"), QStringLiteral("2025-06-01")};
    EXPECT_EQ(fechas(), orden);
    // A heading click moves the current column but leaves the rows in date order, for a limit, the
    // date itself and the first key alike.
    for (int col : {Col(w, "ESPLSUPE"), fecha, 0}) {
        w.DBGrid1->HeadClick(col);
        EXPECT_EQ(fechas(), orden);
        EXPECT_EQ(w.DBGrid1->Col(), col);
    }
    EXPECT_EQ(w.DBGrid1->column(0).caption, LangText(18, 0) + QStringLiteral(" (8)"));
    EXPECT_EQ(w.DBGrid1->column(Col(w, "ESPLINEB")).caption, LangText(2, 75) + QStringLiteral(" B"));
    EXPECT_EQ(w.DBGrid1->column(Col(w, "ESPLINFE")).dataWidth, 9);
    w.resize(900, 500);
    // The grid keeps a fixed margin given in twips. At 96 dpi, 225 twips are 15 pixels and 600 are
    // 40, so a 900 by 500 window holds a grid of 885 by 460.
    EXPECT_EQ(w.DBGrid1->width(), 900 - vb::TwipsToPixels(225));
    EXPECT_EQ(w.DBGrid1->height(), 500 - vb::TwipsToPixels(600));
}

TEST_F(VentanaESP, ANewRowStartsWithKeysAndDefaultsAndNeedsItsDateFirst)
{
    ui::TestUi dialogs;
    VTCESP w;
    Prepara(w);
    Abre(w);
    grid::GridModel* m = w.DBGrid1->model();
    // Row indexes start at 0, so the count of stored rows is the index of the blank row after
    // them: with two rows it is 2.
    const int nueva = int(m->dataRows());
    w.DBGrid1->setCurrentCell(nueva, Col(w, "ESPLSUPE"));
    EXPECT_EQ(m->text(nueva, 0), QStringLiteral("TORNO1"));
    EXPECT_EQ(m->text(nueva, Col(w, "ESPLINFE")), QStringLiteral("-3.0"));
    EXPECT_EQ(m->text(nueva, Col(w, "ESPLSUEC")), QStringLiteral("5.0"));
    EXPECT_EQ(m->text(nueva, Col(w, "ESPLMEDN")), QStringLiteral("0.0"));
    // A limit typed before the date is refused; nothing is written.
    dialogs.answer(ui::Answer::Ok);
    // False means that the cell was refused. The row count checked below shows that the new row
    // was not stored either.
    EXPECT_FALSE(w.DBGrid1->commitCell(nueva, Col(w, "ESPLSUPE"), QStringLiteral("3.5")));
    EXPECT_EQ(dialogs.last().text, LangText(150, 44));
    EXPECT_EQ(m->dataRows(), nueva);
    // The date completes the key, so this commit inserts the row with its defaults. The upper
    // limit is stored as 3, the default, and not as the 3.5 refused before.
    ASSERT_TRUE(w.DBGrid1->commitCell(nueva, Col(w, "ESPFECHA"), QDateTime(QDate(2025, 12, 1), QTime(8, 0))));
    EXPECT_EQ(Filas(QStringLiteral("Select ESPLINFE, ESPLSUPE, ESPLINEC, ESPLSUPN from ESP where ESPFECHA >= '2025-12-01'")),
              QStringList{QStringLiteral("-3|3|-5|2")});
    // A lower limit above the upper one is refused; the row keeps its value.
    dialogs.answer(ui::Answer::Ok);
    // 4 would lie above the stored upper limit of 3. Filtering on dates from December 2025 picks
    // out the new row alone, as the others are older.
    EXPECT_FALSE(w.DBGrid1->commitCell(nueva, Col(w, "ESPLINFE"), QStringLiteral("4")));
    EXPECT_TRUE(dialogs.last().text.startsWith(LangText(151, 44)));
    EXPECT_EQ(Filas(QStringLiteral("Select ESPLINFE from ESP where ESPFECHA >= '2025-12-01'")), QStringList{QStringLiteral("-3")});
}

TEST_F(VentanaESP, KeysKeepTheirValidCharactersAndGenericKeysStay)
{
    ui::TestUi dialogs;
    VTCESP w;
    Prepara(w);
    Abre(w);
    dialogs.answer(ui::Answer::Ok);
    // Row 0 is the oldest, dated 2024-01-01. The "t" is dropped with one message and "-01" is
    // stored.
    ASSERT_TRUE(w.DBGrid1->commitCell(0, 0, QStringLiteral("t-01")));
    EXPECT_EQ(dialogs.messages().size(), 1);
    // The generic key is accepted as it is: the message count stays at 1.
    ASSERT_TRUE(w.DBGrid1->commitCell(0, 1, QStringLiteral("***")));
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(Filas(QStringLiteral("Select ESPMAQUI, ESPPRODU from ESP where ESPFECHA = '2024-01-01 00:00:00' and ESPCARAC='DIAM' "
                                   "and ESPMAQUI <> '***'")),
              QStringList{QStringLiteral("-01|***")});
}

TEST_F(VentanaESP, DeleteAsksWithNoAsTheDefault)
{
    ui::TestUi dialogs;
    VTCESP w;
    Prepara(w);
    Abre(w);
    w.DBGrid1->setFocus();
    w.DBGrid1->setCurrentCell(0, 0);
    dialogs.answer(ui::Answer::No);
    QTest::keyClick(w.DBGrid1->split(0), Qt::Key_Delete);
    // The second button is the default, so pressing Enter by habit does not delete.
    EXPECT_EQ(dialogs.last().defaultButton, 2);
    EXPECT_EQ(w.DBGrid1->model()->dataRows(), 2);
    dialogs.answer(ui::Answer::Yes);
    QTest::keyClick(w.DBGrid1->split(0), Qt::Key_Delete);
    EXPECT_EQ(w.DBGrid1->model()->dataRows(), 1);
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from ESP where ESPMAQUI='TORNO1'")), 1);
}

// ---------------------------------------------------------------- from VTC

TEST_F(VentanaCxP, TheCatalogWindowOpensTheSetUpOfItsFormatColumn)
{
    ui::TestUi dialogs;
    VTC v;
    v.show();
    QApplication::setActiveWindow(&v);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    v.txtMaqui->setText(QStringLiteral("TORNO1"));
    v.txtMaquiD->setText(QStringLiteral("Torno CNC 1"));
    v.txtProdu->setText(QStringLiteral("EJE-100"));
    v.txtForma->setText(QStringLiteral("DIMEN"));
    // Focus on this box makes the characteristics of the format the current level, "CXF", and
    // fills the grid with them; the two ASSERTs guard the row choice that follows.
    v.txtCarac->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(v.NivelActual, QStringLiteral("CXF"));
    ASSERT_GT(v.DBGrid1->model()->dataRows(), 1);
    // The second row is chosen so that a grid which merely jumped back to the top would be
    // noticed.
    v.DBGrid1->setCurrentCell(1, 2);
    QString posicion, maquina, car;
    // Starts as true, so reading false later proves that the callback ran and copied the window's
    // flag.
    bool directo = true;
    // Receives the set-up window already filled by the catalog. It changes the position of that
    // characteristic to 7, which the grid can show only if it reads its rows again afterwards.
    v.AbreCxP = [&](VTCCxP& w) {
        posicion = w.VTCPosic;
        maquina = w.lblMaq;
        car = w.lblCar;
        directo = w.DirectoVeltrano;
        con.Execute(QStringLiteral("UPDATE CXF SET CXFPOSIC=7 where CXFFORMA='DIMEN' and CXFCARAC=?"), {car.trimmed()});
    };
    QTest::mouseClick(v.cmdCXP, Qt::LeftButton);
    EXPECT_EQ(maquina, QStringLiteral("TORNO1"));
    EXPECT_FALSE(directo);
    EXPECT_FALSE(posicion.isEmpty());
    // Back in the catalog window the grid shows the change, on that row.
    ASSERT_GE(v.DBGrid1->Row(), 0);
    EXPECT_EQ(v.DBGrid1->model()->text(v.DBGrid1->Row(), 0).trimmed(), car.trimmed());
    // Stays -1 if the field is missing, since no column has that index.
    int posic = -1;
    for (int c = 0; c < v.Data1.Recordset().FieldCount(); ++c)
        if (v.Data1.Recordset().field(c).Name().compare(QStringLiteral("CXFPOSIC"), Qt::CaseInsensitive) == 0)
            posic = c;
    EXPECT_EQ(v.DBGrid1->model()->text(v.DBGrid1->Row(), posic), QStringLiteral("7"));
    // A double click on the column opens it as well.
    maquina.clear();
    // The name was cleared just before, so finding TORNO1 again shows that the double click called
    // the callback a second time.
    v.DBGrid1->DblClick();
    EXPECT_EQ(maquina, QStringLiteral("TORNO1"));
}


// ---------------------------------------------------------------- copy and paste

TEST_F(VentanaCxP, CopyRemembersTheSetUpAndPasteCopiesItOntoAnotherClosingUnsaved)
{
    ui::TestUi dialogs;
    {
        VTCCxP w;
        Prepara(w, "TORNO1", "EJE-100", "DIMEN", "DIAM");
        Abre(w);
        dialogs.answer(ui::Answer::Ok);
        QTest::mouseClick(w.bCopiar, Qt::LeftButton);
        EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("EJE-100")));
        EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("TORNO1")));
        EXPECT_FALSE(w.bPegar->isEnabled());
        // Paste on the copied keys does nothing.
        w.bPegar->setEnabled(true);
        // The button is switched on by force to reach the handler itself, which must also notice
        // that source and destination are the same and leave the window open.
        QTest::mouseClick(w.bPegar, Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
    }
    // The copied keys outlive the window they came from, which is what lets other windows paste
    // them.
    EXPECT_EQ(Globales().CopiaCxPOrigen,
              (std::array<QString, 3>{QStringLiteral("TORNO1"), QStringLiteral("EJE-100"), QStringLiteral("DIAM")}));
    for (const char* destino : {"LONG", "RUGOS"}) {
        // One copy pasted onto several set-ups.
        VTCCxP w;
        Prepara(w, "***", "EJE-100", "DIMEN", destino);
        Abre(w);
        ASSERT_TRUE(w.bPegar->isEnabled());
        // An edit that is never accepted: the 99 must not appear in the row, which ends as
        // "25.04|10" after the paste.
        Escribe(w.txtCosto, QStringLiteral("99"));
        bool abierta = false;
        // Takes the place of opening the copy window, and builds it here on the set-up window so
        // that its labels can be checked and its copy handler called directly.
        w.AbreCopia = [&] {
            abierta = true;
            VTCCopia c(&w);
            EXPECT_TRUE(c.lblOri->text().endsWith(QStringLiteral("TORNO1 \\ EJE-100 \\ DIAM")));
            EXPECT_TRUE(c.lblDes->text().endsWith(QStringLiteral("*** \\ EJE-100 \\ ") + QLatin1String(destino)));
            // Ticking the box widens the destination to ".*", all characteristics. It is unticked
            // again so that only one set-up is copied, as the count of 1 in the message confirms.
            c.chkTodas->click();
            EXPECT_TRUE(c.lblDes->text().endsWith(QStringLiteral("*** \\ EJE-100 \\ .*")));
            c.chkTodas->click();
            dialogs.answer(ui::Answer::Ok);
            c.bCopiar_Click();
            EXPECT_EQ(dialogs.last().text, LangText(89, 44) + QStringLiteral(" 1"));
        };
        QTest::mouseClick(w.bPegar, Qt::LeftButton);
        EXPECT_TRUE(abierta);
        EXPECT_FALSE(w.isVisible());
        // Pasting closes the window as rejected, so what was typed in it cannot overwrite the
        // values just copied.
        EXPECT_EQ(w.result(), QDialog::Rejected);
        EXPECT_EQ(Filas(QStringLiteral("Select CXPLSUPE, CXPCOSTO from CXP where CXPMAQUI='***' and CXPPRODU='EJE-100' and "
                                       "CXPCARAC=?"),
                        {QLatin1String(destino)}),
                  QStringList{QStringLiteral("25.04|10")});
    }
}

} // namespace

// Links between the catalog levels, the "Op" menus and the bulk change in
// the configuration window, on a copy of the sample catalog.

#include "catalogs/forms/ModiCXP.h"
#include "catalogs/forms/VTC.h"

#include "core/Globales.h"
#include "core/selection/EstadoSeleccion.h"
#include "dialogs/SelForm.h"
#include "platform/ui/TestUi.h"

#include "CatalogoVentana.h"
#include "TecleoGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// Lets GoogleTest print a QString as text when a check fails, instead of element by element. It is
// found through the argument's type, so it has to stand in the global namespace, where QString is
// declared.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace vt;

namespace {

// Fixture for the links between the left grid, with all rows of a level, and the right grid, with
// those related to the chosen parent. Its helpers take the grid as an argument, since keys are
// sent to both, and the outcome is counted in the link tables.
class Relaciones : public vt::test::CatalogoVentana {
protected:
    // Returns the first value of the query as a number, so it serves for a single column as well
    // as for a count.
    qint64 Cuenta(const QString& sql, const QVariantList& p = {}) { return Lee(sql, p).toLongLong(); }
    // The window at the level of `caja`, its parents chosen by `comando`.
    void Abre(VTC& w, const QString& comando, QLineEdit* caja)
    {
        // The parents have to be set before the window opens; entering the box afterwards brings
        // the window to the level of that box.
        w.Comando = comando;
        vt::test::Abre(w);
        caja->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }
    static int Fila(grid::TDBGrid* g, const QString& codigo)
    {
        for (int r = 0; r < g->model()->dataRows(); ++r)
            if (g->model()->text(r, 0).trimmed() == codigo)
                return r;
        return -1;
    }
    static void Tecla(grid::TDBGrid* g, int fila, Qt::Key k)
    {
        // Sends the key to the grid and not to an editor. A test that needs the key inside an open
        // editor sends it itself.
        g->setCurrentCell(fila, 0);
        g->split(0)->setFocus();
        QTest::keyClick(g->split(0), k);
        QApplication::processEvents();
    }
    // The code on the grid's current row, used to see that the right grid stands on the row just
    // linked.
    static QString Codigo(grid::TDBGrid* g) { return g->model()->text(g->Row(), 0).trimmed(); }

};

// The three commands go down the levels: the user, then his station, then also machine, product
// and format. Codes are padded with blanks to their full width.
const QString kAdmin = QStringLiteral("OPER:ADMIN   ");
const QString kE1 = QStringLiteral("OPER:ADMIN   ESTA:E1      ");
const QString kDimen = QStringLiteral("OPER:ADMIN   ESTA:E1      MAQI:TORNO1  PART:EJE-100         FORM:DIMEN   ");

} // namespace

// Three ways to the same link: F4, a double click and a click on the label. The first is tried on
// a station already linked, where the count must stay at 2.
TEST_F(Relaciones, F4DoubleClickAndTheLinkLabelRelateTheLeftRowOnceAndTheRightGridStandsOnIt)
{
    VTC w;
    Abre(w, kAdmin, w.txtEstac);
    ASSERT_EQ(w.NivelActual, QStringLiteral("EXU"));
    ui::TestUi answers;
    // A station the user has: said, nothing added.
    answers.answer(ui::Answer::Ok);
    Tecla(w.DBGrid2, Fila(w.DBGrid2, QStringLiteral("E1")), Qt::Key_F4);
    ASSERT_EQ(answers.shown().size(), 1);
    EXPECT_EQ(answers.shown()[0].text, QStringLiteral("E1 => ADMIN\n") + LangText(58, 44));
    EXPECT_EQ(answers.shown()[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from EXU where EXUUSUAR='ADMIN'")), 2);

    // A machine by a double click, a format column by the label.
    VTC m;
    Abre(m, kE1, m.txtMaqui);
    ASSERT_EQ(m.NivelActual, QStringLiteral("MXE"));
    m.DBGrid2->setCurrentCell(Fila(m.DBGrid2, QStringLiteral("PRENSA1")), 0);
    m.DBGrid2->DblClick();
    // The vertical position is checked as a range because the test does not rely on an exact
    // value: anything from 10 to 89 passes, while the horizontal one must be 10.
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from MXE where MXEESTAC='E1' and MXEMAQUI='PRENSA1' and MXECoorX=10 "
                                    "and MXECoorY between 10 and 89")),
              1);
    EXPECT_EQ(Codigo(m.DBGrid1), QStringLiteral("PRENSA1"));
    EXPECT_FALSE(m.DBGrid2->Editing()) << "the double click opens no editor";

    VTC f;
    Abre(f, kDimen, f.txtCarac);
    ASSERT_EQ(f.NivelActual, QStringLiteral("CXF"));
    f.DBGrid2->setCurrentCell(Fila(f.DBGrid2, QStringLiteral("GOLPES")), 0);
    QTest::mouseClick(f.Label1[6], Qt::LeftButton);
    QApplication::processEvents();
    // Reads the position and not a count: the new column must stand at 14.
    EXPECT_EQ(Cuenta(QStringLiteral("Select CXFPOSIC from CXF where CXFFORMA='DIMEN' and CXFCARAC='GOLPES'")), 14);
    EXPECT_EQ(Codigo(f.DBGrid1), QStringLiteral("GOLPES"));
    EXPECT_TRUE(answers.failures().isEmpty());
}

// F4 inside an open editor has two steps, storing the row and then linking it, and the second may
// run only if the first succeeded. The cases are a good code, one the check refuses, one the
// database refuses, and a level with no parent to link to.
TEST_F(Relaciones, ARowTypedIsStoredBeforeItsLinkAndARefusedOneLinksNothing)
{
    VTC w;
    Abre(w, kE1, w.txtMaqui);
    ui::TestUi answers;
    grid::TDBGrid* g = w.DBGrid2;
    const int nueva = int(g->model()->dataRows());
    // F4 on the empty new-row line: nothing.
    Tecla(g, nueva, Qt::Key_F4);
    EXPECT_TRUE(answers.shown().isEmpty());
    // A code typed and not yet stored goes through the code check, is
    // stored and linked.
    g->setCurrentCell(nueva, 0);
    g->split(0)->setFocus();
    // F2 opens the editor without typing, so the code and then F4 go to the editor while the row
    // is still not stored.
    QTest::keyClick(g->split(0), Qt::Key_F2);
    QLineEdit* e = vt::test::Editor(g);
    ASSERT_NE(e, nullptr);
    QTest::keyClicks(e, QStringLiteral("torno9"));
    QTest::keyClick(e, Qt::Key_F4);
    QApplication::processEvents();
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from MAQ where MAQCLAVE='TORNO9'")), 1);
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from MXE where MXEESTAC='E1' and MXEMAQUI='TORNO9'")), 1);
    EXPECT_EQ(Codigo(w.DBGrid1), QStringLiteral("TORNO9"));
    // A code the check refuses (every character dropped, each told).
    const qint64 maquinas = Cuenta(QStringLiteral("Select count(*) from MAQ")),
                 relaciones = Cuenta(QStringLiteral("Select count(*) from MXE"));
    // The count is read again, because storing TORNO9 moved the new-row line down.
    g->setCurrentCell(int(g->model()->dataRows()), 0);
    g->split(0)->setFocus();
    QTest::keyClick(g->split(0), Qt::Key_F2);
    e = vt::test::Editor(g);
    ASSERT_NE(e, nullptr);
    QTest::keyClicks(e, QStringLiteral("@@"));
    // Two answers for the two characters of "@@", each dropped with a message of its own.
    answers.answer(ui::Answer::Ok);
    answers.answer(ui::Answer::Ok);
    QTest::keyClick(e, Qt::Key_F4);
    QApplication::processEvents();
    // The refused code leaves an editor behind; it is closed so that the next case starts on a
    // clean line.
    vt::test::CierraEditor(g);
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from MAQ")), maquinas);
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from MXE")), relaciones);

    // A code the catalog refuses to store (PRENSA1 exists): the link ends
    // with the store's message instead of relating a row never stored.
    g->setCurrentCell(int(g->model()->dataRows()), 0);
    g->split(0)->setFocus();
    QTest::keyClick(g->split(0), Qt::Key_F2);
    e = vt::test::Editor(g);
    ASSERT_NE(e, nullptr);
    QTest::keyClicks(e, QStringLiteral("prensa1"));
    // Boxes of the case before are forgotten, so that the size checked below counts this one
    // alone.
    answers.clearShown();
    answers.answer(ui::Answer::Ok);
    QTest::keyClick(e, Qt::Key_F4);
    QApplication::processEvents();
    vt::test::CierraEditor(g);
    EXPECT_EQ(answers.shown().size(), 1);
    // PRENSA1 is already in MAQ, so a link by code would have been possible. Zero shows that the
    // failed store stopped it.
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from MXE where MXEESTAC='E1' and MXEMAQUI='PRENSA1'")), 0);

    // At the user level F4 stores the user typed and links nothing.
    VTC u;
    Abre(u, kAdmin, u.txtOpera);
    ASSERT_EQ(u.NivelActual, QStringLiteral("USU"));
    g = u.DBGrid2;
    g->setCurrentCell(int(g->model()->dataRows()), 0);
    g->split(0)->setFocus();
    QTest::keyClick(g->split(0), Qt::Key_F2);
    e = vt::test::Editor(g);
    ASSERT_NE(e, nullptr);
    QTest::keyClicks(e, QStringLiteral("oper7"));
    QTest::keyClick(e, Qt::Key_F4);
    QApplication::processEvents();
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from USU where USUCLAVE='OPER7'")), 1);
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from EXU where EXUUSUAR='OPER7'")), 0);
    EXPECT_TRUE(answers.failures().isEmpty());
}

// Delete in the right grid removes the link and leaves the row it pointed to. A machine goes
// without a question, a format column after one.
TEST_F(Relaciones, DeleteUnlinksAtOnceAskingFirstForAColumnAndTellsARowGoneMeanwhile)
{
    ui::TestUi answers;
    VTC m;
    Abre(m, kE1, m.txtMaqui);
    // No answer is queued, since no box is expected: the link goes, the machine stays in MAQ and
    // the grid no longer lists it.
    Tecla(m.DBGrid1, Fila(m.DBGrid1, QStringLiteral("TORNO2")), Qt::Key_Delete);
    EXPECT_TRUE(answers.shown().isEmpty());
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from MXE where MXEESTAC='E1' and MXEMAQUI='TORNO2'")), 0);
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from MAQ where MAQCLAVE='TORNO2'")), 1);
    EXPECT_EQ(Fila(m.DBGrid1, QStringLiteral("TORNO2")), -1);
    // Another administrator removes TORNO1 meanwhile.
    con.Execute(QStringLiteral("Delete from MXE where MXEMAQUI='TORNO1'"));
    answers.answer(ui::Answer::Ok);
    Tecla(m.DBGrid1, Fila(m.DBGrid1, QStringLiteral("TORNO1")), Qt::Key_Delete);
    ASSERT_EQ(answers.shown().size(), 1);
    EXPECT_EQ(answers.shown()[0].text, QStringLiteral("MXE. NoMatch.\nE1       TORNO1"));

    VTC f;
    Abre(f, kDimen, f.txtCarac);
    answers.clearShown();
    // No comes first, while the link is still there to be counted; after Yes it is gone.
    answers.answer(ui::Answer::No);
    Tecla(f.DBGrid1, Fila(f.DBGrid1, QStringLiteral("DIAM")), Qt::Key_Delete);
    ASSERT_EQ(answers.shown().size(), 1);
    EXPECT_EQ(answers.shown()[0].text, LangText(56, 44) + QStringLiteral("\n\n") + LangText(54, 44));
    EXPECT_EQ(answers.shown()[0].defaultButton, 2);
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from CXF where CXFFORMA='DIMEN' and CXFCARAC='DIAM'")), 1);
    answers.answer(ui::Answer::Yes);
    Tecla(f.DBGrid1, Fila(f.DBGrid1, QStringLiteral("DIAM")), Qt::Key_Delete);
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from CXF where CXFFORMA='DIMEN' and CXFCARAC='DIAM'")), 0);
    // The four CXP rows of the characteristic stay: taking the column off the format does not
    // touch them.
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from CXP where CXPCARAC='DIAM'")), 4);
    EXPECT_TRUE(answers.failures().isEmpty());
}

TEST_F(Relaciones, WithoutTheUserRightStationsOfAUserAreNeitherLinkedNorUnlinked)
{
    // Fourteen positions, of which the first eight are granted and the last six are not. They are
    // set before the window opens, and the assertion on AdministraUsuarios confirms that it took
    // them up.
    Globales().DerechosUsuario = DerechosUsuarioT::DesdeTexto(QStringLiteral("11111111000000"), 60);
    VTC w;
    Abre(w, kAdmin, w.txtEstac);
    ASSERT_FALSE(w.AdministraUsuarios);
    ui::TestUi answers;
    answers.answer(ui::Answer::Ok);
    Tecla(w.DBGrid2, Fila(w.DBGrid2, QStringLiteral("E2")), Qt::Key_F4);
    ASSERT_EQ(answers.shown().size(), 1);
    EXPECT_EQ(answers.shown()[0].text, LangText(25, 42));
    EXPECT_EQ(answers.shown()[0].icon, ui::Icon::Critical);
    // The Delete is refused without a box: the number shown stays at 1 and both links of ADMIN
    // remain.
    Tecla(w.DBGrid1, 0, Qt::Key_Delete);
    EXPECT_EQ(answers.shown().size(), 1);
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from EXU where EXUUSUAR='ADMIN'")), 2);
}

TEST_F(Relaciones, TheMachineMenuRelatesEveryProductOnceAndCopiesAnotherMachine)
{
    VTC w;
    Abre(w, kE1, w.txtMaqui);
    w.DBGrid1->setCurrentCell(Fila(w.DBGrid1, QStringLiteral("TORNO2")), 0);
    ASSERT_EQ(w.txtMaqui->text(), QStringLiteral("TORNO2  "));
    ASSERT_TRUE(w.PopMaqAllProducts->isEnabled());
    ui::TestUi answers;
    // Run twice to show that the second run adds nothing: a repeated link would make PXM larger
    // than PRO. Each run raises a question and a closing box, four in all, so index 0 is the first
    // question and index 3 the last "Done".
    for (int vez = 0; vez < 2; ++vez) {
        answers.answer(ui::Answer::Yes);
        answers.answer(ui::Answer::Ok);
        w.PopMaqAllProducts->trigger();
    }
    ASSERT_EQ(answers.shown().size(), 4);
    EXPECT_EQ(answers.shown()[0].text, LangText(1, 82) + QStringLiteral(" TORNO2?"));
    EXPECT_EQ(answers.shown()[0].defaultButton, 2);
    EXPECT_EQ(answers.shown()[3].text, QStringLiteral("Done"));
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from PXM where PXMMAQUI='TORNO2'")),
              Cuenta(QStringLiteral("Select count(*) from PRO")));

    // Everything of TORNO1 onto TORNO2: its own set-up and history come.
    answers.clearShown();
    // Typed in small letters with blanks around it, yet TORNO1 must be found. Three boxes follow
    // one another: the input, the question and the closing one.
    answers.answerInput(QStringLiteral(" torno1 "));
    answers.answer(ui::Answer::Yes);
    answers.answer(ui::Answer::Ok);
    w.PopMaqCopyAll->trigger();
    ASSERT_EQ(answers.shown().size(), 3);
    EXPECT_EQ(answers.shown()[0].text, LangText(3, 82) + QStringLiteral(" TORNO2?"));
    EXPECT_TRUE(answers.shown()[1].text.contains(QStringLiteral("TORNO1"))) << answers.shown()[1].text.toStdString();
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from CXP where CXPMAQUI='TORNO2'")), 1);
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from ESP where ESPMAQUI='TORNO2'")), 2);
    // No at the question: nothing.
    con.Execute(QStringLiteral("Delete from CXP where CXPMAQUI='TORNO2'"));
    answers.answerInput(QStringLiteral("TORNO1"));
    answers.answer(ui::Answer::No);
    w.PopMaqCopyAll->trigger();
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from CXP where CXPMAQUI='TORNO2'")), 0);
    EXPECT_TRUE(answers.failures().isEmpty());
}

// The dialog is driven inside the AbreModiCXP hook, and the picker in turn inside the AbreSelForm
// hook, so neither waits for a user. Three changes are run: one that finds nothing, one that
// writes, and one that is refused.
TEST_F(Relaciones, TheBulkChangeRunsOverTheScopeChosenAndARefusalNamesItsBox)
{
    // Machine and product give the scope of the change. The selections are shared by the whole
    // program, so they are emptied to keep those of another test out.
    Globales().MaquinaActual = QStringLiteral("TORNO1");
    Globales().ProductoActual = QStringLiteral("EJE-100");
    Seleccion().SelMaquinas.asigna({});
    Seleccion().SelCaract.asigna({});
    VTC w;
    Abre(w, kDimen, w.txtCarac);
    ASSERT_TRUE(w.PopCarModify->isEnabled());
    ui::TestUi answers;
    bool abierta = false;
    // Set before the menu entry is triggered, since the trigger is what calls it.
    w.AbreModiCXP = [&](ModiCXP& m) {
        abierta = true;
        EXPECT_EQ(m.windowTitle(), QStringLiteral("Modificación Masiva de Características"));
        EXPECT_EQ(m.bCarac->text(), LangText(11, 26) + QStringLiteral(" (1)"));
        EXPECT_EQ(m.Caja[1]->maxLength(), 9);
        // The first opening's empty characteristic finds nothing.
        m.bModificar->click();
        EXPECT_EQ(m.Label3->text().section(u'\n', 0, 0), QStringLiteral("0"));
        // The characteristics through the picker.
        m.AbreSelForm = [](SelForm& s) {
            EXPECT_EQ(s.Tipo, QStringLiteral("CARAC"));
            EXPECT_TRUE(s.Modo.isEmpty());
            // Does what a choice in the picker would: two characteristics go into the shared
            // selection, and the button's count changes from 1 to 2.
            Seleccion().SelCaract.asigna({QStringLiteral("DIAM"), QStringLiteral("LONG")});
        };
        m.bCarac->click();
        EXPECT_EQ(m.bCarac->text(), LangText(11, 26) + QStringLiteral(" (2)"));
        // The box is ticked along with its value, and the blanks around 25.3 must not prevent it
        // from being read as a number.
        m.Check[3]->setChecked(true);
        m.Caja[3]->setText(QStringLiteral(" 25.3 "));
        m.bModificar->click();
        // Two characteristics are chosen but one row is changed. The line break belongs to the
        // check: without it, 10 or 12 would pass as 1.
        EXPECT_TRUE(m.Label3->text().startsWith(QStringLiteral("1\n"))) << m.Label3->text().toStdString();
        EXPECT_TRUE(m.Label3->text().endsWith(QStringLiteral(" FIN")));
        // A box that is no number: told, nothing written.
        m.Check[1]->setChecked(true);
        m.Caja[1]->setText(QStringLiteral("1,2x"));
        // A valid value beside the bad one: had the change been written box by box, 99 would reach
        // the table before or after the refusal.
        m.Caja[3]->setText(QStringLiteral("99"));
        answers.answer(ui::Answer::Ok);
        m.bModificar->click();
    };
    w.PopCarModify->trigger();
    EXPECT_TRUE(abierta);
    ASSERT_EQ(answers.shown().size(), 1);
    // The message gives the name of the box and its text as typed, so the user can find which one
    // to correct.
    EXPECT_EQ(answers.shown()[0].text, LangText(152, 44) + QStringLiteral(" txtLInfE 1,2x"));
    // The value of the accepted change is still there after the refused one, in CXP and in ESP
    // alike.
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from CXP where CXPMAQUI='TORNO1' and CXPLSUPE=25.3")), 1);
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from ESP where ESPMAQUI='TORNO1' and ESPLSUPE=25.3")), 1);
    EXPECT_EQ(Cuenta(QStringLiteral("Select count(*) from CXP where CXPLSUPE=99")), 0);
}

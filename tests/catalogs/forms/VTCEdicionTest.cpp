// Catalog rows typed into the configuration window's left grid, on a copy
// of the sample catalog (the suite's own copy stays as the other tests
// expect it).

#include "catalogs/forms/VTC.h"

#include "core/Globales.h"
#include "core/Utilidades.h"
#include "platform/crypto/Bcrypt.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestUi.h"

#include "CatalogoVentana.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// Fixture for the tests in which a user types into the left grid. The helpers send real key and
// mouse events, so the grid's own path from first key to stored row is run, and the tests then
// read the tables with Lee, so that a value merely shown but not stored makes them fail.
class Edicion : public vt::test::CatalogoVentana {
protected:
    // The window shown at `nivel` (its code box entered).
    void Abre(VTC& w, QLineEdit* caja = nullptr)
    {
        // The order matters: a widget takes the keyboard focus only in an active window, so the
        // window is shown, activated and waited for before the box is focused. ASSERT_TRUE leaves
        // this helper but not the test that called it, which is why the tests go on to assert
        // NivelActual themselves.
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        if (caja)
            caja->setFocus(Qt::MouseFocusReason);
    }
    // Types `texto` into a cell of the left grid and presses Return.
    static void Teclea(VTC& w, int fila, int col, const QString& texto)
    {
        // The first character goes to the split, which opens the editor on it, and the rest goes
        // to the editor: of "ab-1 c" the grid gets "a" and the editor "b-1 c". An empty text has
        // no key to open the editor with, so the Editing assertion would stop here.
        grid::GridSplit* s = w.DBGrid2->split(0);
        w.DBGrid2->setCurrentCell(fila, col);
        s->setFocus();
        QTest::keyClicks(s, texto.left(1));
        // Looked up after the first key, because the focus moves to the editor when that key opens
        // it.
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(w.DBGrid2->Editing());
        QTest::keyClicks(editor, texto.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    static void EligeFila(VTC& w, int fila)
    {
        // Clicks the row's header, so that the row and not a cell is chosen before Delete is
        // pressed. The point is the middle of the section: one that starts at 40 and is 20 high is
        // clicked at 50.
        QHeaderView* h = w.DBGrid2->split(0)->verticalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->width() / 2, h->sectionViewportPosition(fila) + h->sectionSize(fila) / 2));
    }
    static int Fila(VTC& w, const QString& codigo)
    {
        // Codes may come padded with blanks, hence the trim: "E1" also finds "E1      ". The
        // new-row line has the index dataRows() and is therefore never reached.
        for (int r = 0; r < w.DBGrid2->model()->dataRows(); ++r)
            if (w.DBGrid2->model()->text(r, 0).trimmed() == codigo)
                return r;
        // No such row. Tests that go on to use the index should check it first, or read -1 as
        // "gone from the grid".
        return -1;
    }
};

} // namespace

// One typed text gives two results: the key loses its blank and is put in capitals, "ab-1 c"
// becoming AB-1C, while the descriptions keep the text exactly as typed.
TEST_F(Edicion, ANewStationIsCleanedCompletedAndStoredAndStoredCodesCannotBeTyped)
{
    VTC w;
    // Comando chooses the parents by tag and code, the code padded with blanks to its full width,
    // here eight characters for ADMIN.
    w.Comando = QStringLiteral("OPER:ADMIN   ");
    Abre(w, w.txtEstac);
    ASSERT_EQ(w.NivelActual, QStringLiteral("EXU"));
    // Rows count from zero, so the number of stored rows is also the index of the line for a new
    // one. It is taken before typing, since the store adds a row.
    const int nueva = int(w.DBGrid2->model()->dataRows());
    ASSERT_TRUE(w.DBGrid2->model()->isNewRowLine(nueva));
    ui::TestUi answers;
    // Answers are queued before the keys that raise the box, because the box is answered while
    // those keys are still being handled.
    answers.answer(ui::Answer::Ok);
    Teclea(w, nueva, 0, QStringLiteral("ab-1 c"));
    // One message for one dropped character: character 32 is the blank, and the hyphen passes. The
    // size is asserted first because the next line indexes the list.
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.messages()[0].contains(QStringLiteral("(Unicode 32)")));
    EXPECT_EQ(QApplication::focusWidget(), w.DBGrid2->split(0)) << "the grid keeps the keys after the box";
    EXPECT_EQ(Lee(QStringLiteral("select count(*) from EST where ESTCLAVE='AB-1C'")).toInt(), 1);
    // The seven description columns are all filled from the one text typed, so a new row has a
    // description whichever of them is read.
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(Lee(QStringLiteral("select ESTDESC%1 from EST where ESTCLAVE='AB-1C'").arg(k)).toString(),
                  QStringLiteral("ab-1 c"))
            << k;
    EXPECT_EQ(Lee(QStringLiteral("select ESTMAPA from EST where ESTCLAVE='AB-1C'")).toString(), QStringLiteral("BLANK.JPG"));

    // The code of a stored row opens no editor; its description does, and
    // a store leaves the code as it is.
    const int e1 = Fila(w, QStringLiteral("E1"));
    ASSERT_GE(e1, 0);
    w.DBGrid2->setCurrentCell(e1, 0);
    w.DBGrid2->split(0)->setFocus();
    // Teclea cannot be used here: it asserts that an editor opens, and this key must open none.
    QTest::keyClicks(w.DBGrid2->split(0), QStringLiteral("X"));
    EXPECT_FALSE(w.DBGrid2->Editing());
    Teclea(w, e1, 1, QStringLiteral("Planta uno"));
    EXPECT_EQ(Lee(QStringLiteral("select ESTDESC1 from EST where ESTCLAVE='E1'")).toString(), QStringLiteral("Planta uno"));
    EXPECT_EQ(answers.pending(), 0);
}

// Unlike the blank in a station code, which is dropped and the rest stored, this code is refused
// as a whole: the editor stays open and the table keeps its count until another code is typed.
TEST_F(Edicion, ARefusedCodeKeepsTheRowInEditingAndStoresNothing)
{
    VTC w;
    // The characteristics shown belong to a format, so the command names the parents down to FORM
    // before the characteristic box is entered.
    w.Comando = QStringLiteral("OPER:ADMIN   ESTA:E1      MAQI:TORNO1  PART:EJE-100         FORM:DIMEN   ");
    Abre(w, w.txtCarac);
    ASSERT_EQ(w.NivelActual, QStringLiteral("CXF"));
    const qint64 antes = Lee(QStringLiteral("select count(*) from CAR")).toLongLong();
    ui::TestUi answers;
    answers.answer(ui::Answer::Ok);
    Teclea(w, int(w.DBGrid2->model()->dataRows()), 0, QStringLiteral("fecha"));
    EXPECT_EQ(answers.messages(), QStringList{LangText(78, 44)});
    EXPECT_TRUE(w.DBGrid2->Editing()) << "the administrator corrects the code";
    EXPECT_EQ(Lee(QStringLiteral("select count(*) from CAR")).toLongLong(), antes);
    // Corrected, it is stored with its unit "..".
    QWidget* editor = QApplication::focusWidget();
    // Selects the refused text, so that the first key replaces it; otherwise "dureza" would be
    // added to "fecha".
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("dureza"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // Looking the row up by DUREZA also shows that the corrected code went through the change to
    // capitals.
    EXPECT_EQ(Lee(QStringLiteral("select CARUNIDM from CAR where CARCLAVE='DUREZA'")).toString(), QStringLiteral(".."));
}

// The same code is typed twice on the same line: first with no initial password, which must store
// nothing, then with one, which must store the row with its defaults.
TEST_F(Edicion, ANewUserGetsHisDefaultsAndNeedsTheInitialPasswordSetFirst)
{
    VTC w;
    Abre(w);
    ASSERT_EQ(w.NivelActual, QStringLiteral("USU"));
    const int nueva = int(w.DBGrid2->model()->dataRows());
    ui::TestUi answers;
    // Without an initial password the new user would log on with none.
    Globales().ClaveInicial.clear();
    answers.answer(ui::Answer::Ok);
    Teclea(w, nueva, 0, QStringLiteral("oper2"));
    EXPECT_EQ(answers.messages(), QStringList{LangText(99, 44)});
    // The sample has two users, ADMIN and OPER1, so a count of 2 means that OPER2 was not stored.
    EXPECT_EQ(Lee(QStringLiteral("select count(*) from USU")).toInt(), 2);
    // The refusal leaves the editor open with the focus, so Escape goes to it. The row has to be
    // given up before the second attempt starts on the same line.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    // The abandoned row leaves no starting values on the new-row line.
    EXPECT_EQ(w.DBGrid2->model()->pendingRow(), -1);

    // The cost of 4 is the lowest that bcrypt accepts and keeps the hashing quick.
    Globales().ClaveInicial = crypto::BcryptHash(QStringLiteral("~~"), 4);
    Teclea(w, nueva, 0, QStringLiteral("oper2"));
    db::Recordset rs;
    rs.Open(QStringLiteral("select * from USU where USUCLAVE='OPER2'"), con, db::CursorType::Static, db::LockType::ReadOnly);
    ASSERT_FALSE(rs.Eof());
    // A bcrypt hash carries its own salt, so two hashes of one password can differ: the password
    // is verified against the stored text instead of comparing texts. The trim removes padding
    // that would not belong to the hash.
    EXPECT_TRUE(crypto::BcryptVerify(QStringLiteral("~~"), rs.value(QStringLiteral("USUCONTR")).toString().trimmed()));
    EXPECT_EQ(rs.value(QStringLiteral("USUDESCR")).toString(), QStringLiteral("oper2"));
    EXPECT_EQ(rs.value(QStringLiteral("USUSSTAT")).toString(), QStringLiteral("0"));
    EXPECT_EQ(rs.value(QStringLiteral("USUGRAFI")).toString(), QStringLiteral("10000000000001"));
    EXPECT_EQ(rs.value(QStringLiteral("USUREPOR")).toString(), QStringLiteral("1"));
    // The sample catalog's USUPODER holds 14 of the 20 positions.
    EXPECT_EQ(rs.value(QStringLiteral("USUPODER")).toString(), QStringLiteral("00010100000000"));
    EXPECT_EQ(rs.value(QStringLiteral("USURCOLI")).toInt(), 0);
    EXPECT_EQ(rs.value(QStringLiteral("USURCOLF")).toInt(), 9999);
    EXPECT_EQ(rs.value(QStringLiteral("UsuCreBy")).toString(), QStringLiteral("ADMIN"));
    // The expected day is fixed, so this holds only while the fixture's clock stands on it. The
    // time of day is left out of the comparison.
    EXPECT_EQ(rs.value(QStringLiteral("UsuCreDa")).toDateTime().date(), QDate(2025, 3, 4));
    EXPECT_EQ(rs.value(QStringLiteral("USUBEGIN")).toDateTime().date(), QDate(2025, 3, 4));
}

// The rules are reached one after another by removing the cause of the previous refusal: first the
// current user is changed, then the profile is set and cleared, then the policy is switched.
// Moving a block changes which rule answers.
TEST_F(Edicion, UsersAndCharacteristicsAreDeletedOnlyAsTheirRulesAllow)
{
    VTC w;
    Abre(w);
    ui::TestUi answers;
    // Tells whether the user is gone by asking the table, not the grid. The caller queues the
    // answer beforehand if a box is expected.
    auto borra = [&](const QString& codigo) {
        const int fila = Fila(w, codigo);
        EligeFila(w, fila);
        QTest::keyClick(w.DBGrid2->split(0), Qt::Key_Delete);
        return Lee(QStringLiteral("select count(*) from USU where USUCLAVE=?"), {codigo}).toInt() == 0;
    };
    // Oneself.
    answers.answer(ui::Answer::Ok);
    EXPECT_FALSE(borra(QStringLiteral("ADMIN")));
    EXPECT_EQ(answers.messages().back(), QStringLiteral("ADMIN\n\n") + LangText(62, 44));
    // Someone's profile, with the count; then the last administrator.
    Globales().UsuarioActual = QStringLiteral("OPER1");
    con.Execute(QStringLiteral("update USU set USUPROFI='ADMIN' where USUCLAVE='OPER1'"));
    answers.answer(ui::Answer::Ok);
    EXPECT_FALSE(borra(QStringLiteral("ADMIN")));
    // OPER1 alone has ADMIN as his profile, so the count put in place of %1 is 1.
    EXPECT_TRUE(answers.messages().back().contains(ReemplazaPrimero(LangText(92, 44), QStringLiteral("%1"), QStringLiteral("1"))));
    // The profile is cleared so that its rule stops answering and the one about the last
    // administrator is reached.
    con.Execute(QStringLiteral("update USU set USUPROFI=NULL where USUCLAVE='OPER1'"));
    answers.answer(ui::Answer::Ok);
    EXPECT_FALSE(borra(QStringLiteral("ADMIN")));
    EXPECT_EQ(answers.messages().back(), QStringLiteral("ADMIN\n\n") + LangText(93, 44));
    EXPECT_EQ(answers.shown().back().icon, ui::Icon::Critical);
    // The policy forbids it: silently.
    Globales().UsuarioActual = QStringLiteral("ADMIN");
    Globales().PoliticaSeguridad.INoElUs = 1;
    // Silence is shown by the number of boxes staying as it was; no answer is queued for this
    // deletion.
    const qsizetype vistos = answers.shown().size();
    EXPECT_FALSE(borra(QStringLiteral("OPER1")));
    EXPECT_EQ(answers.shown().size(), vistos);
    // The policy is shared by the whole program, so it is put back. The same deletion then
    // succeeds, which shows that the policy alone had stopped it.
    Globales().PoliticaSeguridad.INoElUs = 0;
    EXPECT_TRUE(borra(QStringLiteral("OPER1")));

    // A characteristic asks first; Yes deletes the CAR row alone.
    w.Comando = QString();
    // The same window moves to the characteristics: with the command emptied, the format is
    // written into its box, padded to eight characters, before the characteristic box is entered.
    w.txtForma->setText(QStringLiteral("DIMEN   "));
    w.txtCarac->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(w.NivelActual, QStringLiteral("CXF"));
    const qint64 relaciones = Lee(QStringLiteral("select count(*) from CXF where CXFCARAC='DIAM'")).toLongLong();
    // With no links at the start, the comparison at the end would be 0 with 0 and prove nothing.
    ASSERT_GT(relaciones, 0);
    auto borraCar = [&] {
        EligeFila(w, Fila(w, QStringLiteral("DIAM")));
        QTest::keyClick(w.DBGrid2->split(0), Qt::Key_Delete);
        return Lee(QStringLiteral("select count(*) from CAR where CARCLAVE='DIAM'")).toInt() == 0;
    };
    answers.answer(ui::Answer::No);
    EXPECT_FALSE(borraCar());
    EXPECT_EQ(answers.last().buttons, ui::Buttons::YesNo);
    // The second button of Yes and No is No, so a Return pressed by mistake deletes nothing.
    EXPECT_EQ(answers.last().defaultButton, 2);
    EXPECT_EQ(answers.last().text, LangText(57, 44) + QStringLiteral("\n\n") + LangText(54, 44));
    answers.answer(ui::Answer::Yes);
    EXPECT_TRUE(borraCar());
    // The links in CXF outlive the characteristic: their count is the one taken before the
    // deletion.
    EXPECT_EQ(Lee(QStringLiteral("select count(*) from CXF where CXFCARAC='DIAM'")).toLongLong(), relaciones);
}

// Calls the error handler directly with a few error numbers and checks three things: the response
// it gives back, whether the column layout survives, and whether the rows were read again.
TEST_F(Edicion, DataErrorsRequeryOrRebindKeepingTheLayoutAndSayOnlyWhatTheyShould)
{
    VTC w;
    Abre(w);
    const QString caption = w.DBGrid2->column(0).caption;
    // The caption stands for the layout. An empty one would also match a column whose layout had
    // been lost.
    ASSERT_FALSE(caption.isEmpty());
    // Changed behind the grid's back, so the grid holds the old name until it reads the rows
    // again.
    con.Execute(QStringLiteral("update USU set USUDESCR='Otro nombre' where USUCLAVE='ADMIN'"));
    // Error number, response expected, and whether the new name must show afterwards. The case
    // that reads again comes first, while the grid is still out of date. False merely skips that
    // check; it does not claim that nothing was read.
    const struct {
        qint64 error;
        int respuesta;
        bool leeDeNuevo;
    } casos[] = {{32, 1, true}, {-3702, 0, false}, {0, 0, false}, {3022, 1, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.error);
        // No case expects 7, so a handler that leaves the response untouched fails.
        int respuesta = 7;
        w.DBGrid2_Error(c.error, respuesta);
        EXPECT_EQ(respuesta, c.respuesta);
        EXPECT_EQ(w.DBGrid2->column(0).caption, caption);
        if (c.leeDeNuevo) {
            EXPECT_EQ(w.DBGrid2->model()->text(Fila(w, QStringLiteral("ADMIN")), 1), QStringLiteral("Otro nombre"));
        }
    }
}

#include "catalogs/forms/VTCUsu.h"
#include "common/Modal.h"
#include "core/security/Contrasenas.h"
#include "core/security/SeguridadInstalacion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

// The account window is modal, so everything done in it happens in the OnModal callback,
// registered before the click that opens it. The callback's assertions leave only the callback,
// hence the flag `visto` checked after the click.
TEST_F(Edicion, TheAccountWindowEditsTheUserOfTheUserBoxAndSetsTheInitialPassword)
{
    VTC w;
    Abre(w);
    const int oper1 = Fila(w, QStringLiteral("OPER1"));
    // Moving to the row puts its user into txtOpera, and the account window opens for the user in
    // that box.
    w.DBGrid2->setCurrentCell(oper1, 0);
    ASSERT_EQ(w.txtOpera->text(), QStringLiteral("OPER1   "));
    ui::TestUi answers;
    bool visto = false;
    vt::test::OnModal([&](QWidget* m) {
        auto* u = qobject_cast<VTCUsu*>(m);
        ASSERT_NE(u, nullptr);
        visto = true;
        EXPECT_EQ(u->windowTitle(), LangText(14, 44));
        EXPECT_EQ(u->lblClave->text().trimmed(), QStringLiteral("OPER1"));
        EXPECT_EQ(u->cboStatus->currentIndex(), 0);
        // The boxes count from 0 and the rights from 1, so right 5 is Check2[4].
        EXPECT_TRUE(u->Check2[6]->isHidden() && u->Check2[14]->isHidden() && u->Check2[17]->isHidden());
        EXPECT_FALSE(u->Check2[4]->isHidden());
        // Right 5 lifts the time window; "All" checks every chart and report.
        QTest::mouseClick(u->Check2[4], Qt::LeftButton, {}, QPoint(4, u->Check2[4]->height() / 2));
        // Compared with the box's state instead of a fixed value, so it holds whether the click
        // checked or cleared it.
        EXPECT_EQ(u->txtTWMod->isEnabled(), !u->Check2[4]->isChecked());
        // Cleared by code first, because the click toggles: on a box already checked it would
        // clear it.
        u->Check0->setChecked(false);
        QTest::mouseClick(u->Check0, Qt::LeftButton, {}, QPoint(4, u->Check0->height() / 2));
        EXPECT_TRUE(u->Check1[29]->isChecked() && u->CheckR[9]->isChecked());
        // A profile takes the rights of its user: the boxes are his.
        QTest::keyClicks(u->txtProfi, QStringLiteral("ADMIN"));
        EXPECT_FALSE(u->Check2[0]->isEnabled());
        EXPECT_FALSE(u->txtRColI->isEnabled());
        u->txtDescr->setText(QStringLiteral("Operador de noche"));
        QTest::mouseClick(u->cmdAceptar, Qt::LeftButton);
    });
    QTest::mouseClick(w.cmdOpera, Qt::LeftButton);
    EXPECT_TRUE(visto);
    EXPECT_EQ(Lee(QStringLiteral("select USUDESCR from USU where USUCLAVE='OPER1'")).toString(),
              QStringLiteral("Operador de noche"));
    EXPECT_EQ(Lee(QStringLiteral("select USUPROFI from USU where USUCLAVE='OPER1'")).toString(), QStringLiteral("ADMIN"));
    // The user grid read the users again and stands on him.
    EXPECT_EQ(w.DBGrid2->model()->text(w.DBGrid2->Row(), 1), QStringLiteral("Operador de noche"));
    EXPECT_EQ(w.txtOpera->text(), QStringLiteral("OPER1   "));

    // The initial password, typed twice behind masks, counts at the next log-on.
    answers.answerInput(QStringLiteral("Inicio9"));
    answers.answerInput(QStringLiteral("Inicio9"));
    answers.answer(ui::Answer::Ok);
    vt::test::OnModal([&](QWidget* m) {
        auto* u = qobject_cast<VTCUsu*>(m);
        ASSERT_NE(u, nullptr);
        ASSERT_TRUE(u->cmdContraInicial->isEnabled());
        u->cmdContraInicial_Click();
        // Left by reject and not by Accept, so the password must have been stored by its own
        // button.
        u->reject();
    });
    w.cmdOpera_Click();
    ASSERT_GE(answers.shown().size(), 2);
    EXPECT_EQ(answers.shown()[0].passwordChar, QChar(u'*'));
    // Read back from the configuration folder, which shows that the password was written there;
    // the two EsClaveInicial checks below show that the running program uses the new one and no
    // longer "~~".
    const SeguridadInstalacion s = LeeSeguridadInstalacion(Globales().RutaConf);
    EXPECT_TRUE(crypto::BcryptVerify(QStringLiteral("Inicio9"), s.ClaveInicial));
    EXPECT_TRUE(EsClaveInicial(QStringLiteral("Inicio9")));
    EXPECT_FALSE(EsClaveInicial(QStringLiteral("~~")));
}

#include "catalogs/FilasCatalogo.h"
#include "common/TestSupport.h"
#include "core/Errores.h"
#include "platform/grid/GridModel.h"
#include "platform/vb/Strings.h"

#include <QRandomGenerator>

// New characteristics stored as the left grid stores them (its starting
// values and completions with the row), killed at any moment: each row is
// whole or absent.
TEST_F(Edicion, NewRowsKilledAtAnyMomentAreWholeOrAbsent)
{
    // The fixture's connection is closed so that the writer about to be killed works with its own.
    // It is opened again after the loop, before the last count.
    con.Close();
    // VT_MUERTES sets the number of rounds. A value that is no number reads as 0, which runs none
    // and leaves the last count to fail.
    const int muertes = qEnvironmentVariableIsSet("VT_MUERTES") ? qEnvironmentVariableIntValue("VT_MUERTES") : 6;
    int serie = 0;
    for (int vez = 0; vez < muertes; ++vez) {
        // A new series per round keeps the codes unique: K1_0 may have survived round 1, and round
        // 2 starts at K2_0.
        ++serie;
        test::RunKilledAfter(
            [&] {
                db::Conexion hijo;
                hijo.Open(Globales().CadenaConfig);
                db::Recordset rs;
                rs.Open(ConsultaIzquierda(NivelVTC::CXF, QStringLiteral(" order by CARCLAVE ASC")).sql, hijo,
                        db::CursorType::Static, db::LockType::Optimistic);
                grid::GridModel m;
                m.setRecordset(rs);
                m.setAllowAddNew(true);
                auto columna = [&](const QString& campo) {
                    for (int c = 0; c < rs.FieldCount(); ++c)
                        if (rs.field(c).Name().compare(campo, Qt::CaseInsensitive) == 0)
                            return c;
                    return -1;
                };
                // Has no end of its own: the kill is what stops it, at whatever step it has
                // reached.
                for (int i = 0;; ++i) {
                    const QString codigo = QStringLiteral("K") + NumberText(serie) + u'_' + NumberText(i);
                    // Counted anew for each row, as every store moves the new-row line down by
                    // one.
                    const int fila = int(m.dataRows());
                    QList<QPair<int, QVariant>> celdas;
                    for (const auto& [campo, v] : ValoresNuevaFila(NivelVTC::CXF))
                        celdas.append({columna(campo), v});
                    // A row with all its fields null, keyed by names in capitals, stands for one
                    // in which nothing but the code was typed.
                    QHash<QString, QVariant> vacia;
                    for (int c = 0; c < rs.FieldCount(); ++c)
                        vacia.insert(vb::UCase(rs.field(c).Name()), QVariant());
                    for (const auto& [campo, v] : CompletaFila(NivelVTC::CXF, vacia, codigo))
                        celdas.append({columna(campo), v});
                    // The starting values and completions are set aside first, and writing the
                    // code then stores the row with them. Written the other way round, a kill
                    // between the two steps could leave a row with its code and nothing else.
                    m.setPendingCells(fila, celdas);
                    m.writeCell(fila, 0, codigo);
                }
            },
            QRandomGenerator::global()->bounded(3000, 100000));
        // A fresh connection sees the catalog as the next start of the program would: SQLite
        // undoes an unfinished transaction when the file is next read.
        db::Conexion despues;
        despues.Open(Globales().CadenaConfig);
        db::Recordset rs = despues.OpenRecordset(QStringLiteral("PRAGMA integrity_check"));
        EXPECT_EQ(rs.value(0).toString(), QStringLiteral("ok"));
        rs.Close();
        rs.Open(QStringLiteral("select * from CAR where CARCLAVE like 'K%'"), despues, db::CursorType::Static,
                db::LockType::ReadOnly);
        // Rows of earlier rounds are checked again too. A round killed before its first store adds
        // nothing here and passes, which is why the count after the loop must be above zero.
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString codigo = rs.value(QStringLiteral("CARCLAVE")).toString();
            for (int k = 1; k <= 7; ++k)
                EXPECT_EQ(rs.value(QStringLiteral("CARDESC") + NumberText(k)).toString(), codigo);
            EXPECT_EQ(rs.value(QStringLiteral("CARUNIDM")).toString(), QStringLiteral(".."));
        }
        rs.Close();
        despues.Close();
    }
    con.Open(Globales().CadenaConfig);
    EXPECT_GT(Lee(QStringLiteral("select count(*) from CAR where CARCLAVE like 'K%'")).toInt(), 0)
        << "no kill came after the first row";
}

TEST_F(Edicion, AnAcceptTheDatabaseRefusesSaysSoAndKeepsTheWindowWithItsEntries)
{
    // Makes every update of a user fail inside the database while reading still works, so the
    // window opens normally and the failure comes from the store.
    con.Execute(QStringLiteral("CREATE TRIGGER niega BEFORE UPDATE ON USU BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    VTC w;
    Abre(w);
    ui::TestUi answers;
    answers.answer(ui::Answer::Ok);
    bool abierta = false;
    vt::test::OnModal([&](QWidget* m) {
        auto* u = qobject_cast<VTCUsu*>(m);
        ASSERT_NE(u, nullptr);
        u->txtEmail->setText(QStringLiteral("admin@planta"));
        QTest::mouseClick(u->cmdAceptar, Qt::LeftButton);
        // Noted before reject, which closes the window, and checked once the call that opened it
        // has returned.
        abierta = u->isVisible();
        EXPECT_EQ(u->txtEmail->text(), QStringLiteral("admin@planta"));
        // The refused Accept leaves the window open, so it has to be closed here for
        // cmdOpera_Click to return.
        u->reject();
    });
    w.cmdOpera_Click();
    EXPECT_TRUE(abierta);
    ASSERT_EQ(answers.messages().size(), 1);
    // The message opens with the window and the method that failed, followed by a blank line and
    // the details.
    EXPECT_TRUE(answers.messages()[0].startsWith(QStringLiteral("VTCUsu. cmdAceptar_Click.\n\n")));
    EXPECT_TRUE(Lee(QStringLiteral("select USUEMAIL from USU where USUCLAVE='ADMIN'")).toString().isEmpty());
}

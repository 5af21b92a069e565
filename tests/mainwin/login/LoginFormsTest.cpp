/*
 * Drives the password dialog and the security panel with simulated clicks and keys, then checks
 * the widgets, the global state and the rows stored through the fixture's connection. The log-on
 * call blocks while its modal dialog is up, so a login test first registers what to do with
 * CuandoContra and then calls entra; the registered steps run inside that call. The panel tests
 * set the panel's fields before show() and read the result back from Globales() and from the SEC
 * table.
 */
#include "core/SeguridadFixture.h"

#include "core/security/Contrasenas.h"
#include "core/security/Login.h"
#include "core/security/PoliticaSeguridad.h"
#include "mainwin/Contra.h"
#include "mainwin/login/CuandoContra.h"
#include "mainwin/SecurityPanel.h"
#include "platform/crypto/Bcrypt.h"
#include "platform/db/Catalogo.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace vt;
using vt::test::SeguridadFixture;

namespace {

// A click on a check box's indicator.
void clickBox(QCheckBox* b)
{
    // QTest clicks the widget's centre by default, which on a box wider than its caption can miss
    // the area that toggles it; a point 8 pixels from the left stays on the indicator.
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(8, b->height() / 2));
}

} // namespace

class LoginForms : public SeguridadFixture {
protected:
    // Returns only when the log-on has ended, so replies must be queued beforehand. The made-up
    // name "Usuario OPER" is what the wrong-password message begins with.
    ResultadoLogin entra(const QString& key)
    {
        return EligeUsuario(conn, key, QStringLiteral("Usuario ") + key, PideContraDialogo(nullptr, conn));
    }
};

TEST_F(LoginForms, ARightPasswordLogsOn)
{
    // Cost 4 is the lowest bcrypt accepts and keeps the test quick. The sixth character of the
    // rights string is the one set, and Capturar is the right expected below.
    addUser(QStringLiteral("OPER"), crypto::BcryptHash(QStringLiteral("Bueno1"), 4), QStringLiteral("00000100000000"));
    // The expectations in the handler count only if it runs; this flag proves that the dialog did
    // appear.
    bool seen = false;
    test::CuandoContra([&](Contra* d) {
        seen = true;
        EXPECT_EQ(d->txtContra->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d->txtContra->maxLength(), 12);
        EXPECT_FALSE(d->txtNew->isVisible());
        QTest::keyClicks(d->txtContra, QStringLiteral("Bueno1"));
        QTest::mouseClick(d->bAceptar, Qt::LeftButton);
    });
    const ResultadoLogin r = entra(QStringLiteral("OPER"));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(Globales().UsuarioActual, QStringLiteral("OPER"));
    EXPECT_TRUE(Globales().DerechosUsuario.tiene(Derecho::Capturar));
}

TEST_F(LoginForms, AWrongPasswordCountsAndTypingRevealsNothing)
{
    // This 3 is the limit in "Intento 1 / 3". With ACaObCo at 91 the caption shows 31/05/2026,
    // which is 91 days after 01/03/2026.
    Globales().PoliticaSeguridad.ABlAcIn = 3;
    Globales().PoliticaSeguridad.ACaObCo = 91;
    // Set before addUser, because ContraInicialGuardada() takes no argument and depends on the
    // global state for the initial password.
    Globales().ClaveInicial = crypto::BcryptHash(QStringLiteral("~~"), 4);
    addUser(QStringLiteral("OPER"), ContraInicialGuardada(), QStringLiteral("00000000000000"));
    test::CuandoContra([&](Contra* d) {
        EXPECT_EQ(d->chkCambiar->text(), QString::fromUtf8("Cambiar contraseña (31/05/2026)"));
        QTest::keyClicks(d->txtContra, QStringLiteral("malo"));
        QTest::mouseClick(d->bAceptar, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(textos(), QStringList{QString::fromUtf8("Usuario OPER\r\nContraseña incorrecta. Intento 1 / 3")});
        // Read while the dialog is still open: the failed try is stored at the refusal, not when
        // the dialog closes.
        EXPECT_EQ(column(QStringLiteral("OPER"), QStringLiteral("UsuTries")).toInt(), 1);
        // The right (initial) password typed without Accept changes nothing on screen.
        d->txtContra->clear();
        QTest::keyClicks(d->txtContra, QStringLiteral("~~"));
        EXPECT_FALSE(d->chkCambiar->isChecked());
        EXPECT_FALSE(d->txtNew->isVisible());
        // Cancel wins even with the right password in the box: entra fails and no current user is
        // set.
        QTest::mouseClick(d->bCancelar, Qt::LeftButton);
    });
    EXPECT_FALSE(entra(QStringLiteral("OPER")).ok);
    EXPECT_TRUE(Globales().UsuarioActual.isEmpty());
}

TEST_F(LoginForms, TheForcedChangeStoresANewHashAndShiftsTheSlots)
{
    Globales().PoliticaSeguridad.ALoMiCo = 6;
    Globales().PoliticaSeguridad.AMeCoAn = 2;
    Globales().ClaveInicial = crypto::BcryptHash(QStringLiteral("~~"), 4);
    addUser(QStringLiteral("NUEVO"), ContraInicialGuardada(), QStringLiteral("00000000000000"));
    // Kept before the dialog runs, since the change overwrites USUCONTR and slot 1 is needed for
    // the last comparison.
    const QString antes = column(QStringLiteral("NUEVO"), QStringLiteral("USUCONTR")).toString();
    test::CuandoContra([&](Contra* d) {
        QTest::keyClicks(d->txtContra, QStringLiteral("~~"));
        QTest::mouseClick(d->bAceptar, Qt::LeftButton);
        // Accepting the initial password does not log on yet; the same dialog stays up and opens
        // its fields for the new one.
        ASSERT_TRUE(d->isVisible());
        EXPECT_TRUE(d->chkCambiar->isChecked());
        EXPECT_TRUE(d->txtNew->isVisible());
        EXPECT_TRUE(d->Label1[1]->isEnabled());
        // The forced change cannot be refused.
        clickBox(d->chkCambiar);
        EXPECT_TRUE(d->chkCambiar->isChecked());
        EXPECT_TRUE(d->txtRepeat->isVisible());
        QTest::keyClicks(d->txtNew, QStringLiteral("Nueva12"));
        QTest::keyClicks(d->txtRepeat, QStringLiteral("Nueva12"));
        QTest::mouseClick(d->bAceptar, Qt::LeftButton);
    });
    EXPECT_TRUE(entra(QStringLiteral("NUEVO")).ok);
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_EQ(mensajes[0].texto, QString::fromUtf8("Debe cambiar su contraseña para continuar."));
    const QString despues = column(QStringLiteral("NUEVO"), QStringLiteral("USUCONTR")).toString();
    // The test's own hashes have cost 4, so the "10" in this prefix shows that the dialog made the
    // new one.
    EXPECT_TRUE(SlotContra(despues, 1).startsWith(QStringLiteral("$2a$10$")));
    EXPECT_EQ(ContraMatch(QStringLiteral("Nueva12"), despues), QStringLiteral("Y"));
    // The old hash moves unchanged from slot 1 to slot 2 instead of being lost.
    EXPECT_EQ(SlotContra(despues, 2), SlotContra(antes, 1));
}

// No CuandoContra step is registered here: entra can return only if the dialog closes without a
// click, once the queued Ok has answered the message.
TEST_F(LoginForms, ALockInForceClosesTheDialogByItself)
{
    // A lock of 10 minutes with the last try at 08:58 leaves the 8 minutes of the message when the
    // clock stands at 09:00: 10 - 2.
    Globales().PoliticaSeguridad.ADeAuMi = 10;
    addUser(QStringLiteral("OPER"), crypto::BcryptHash(QStringLiteral("Bueno1"), 4), QStringLiteral("00000000000000"), QString(),
            QString(), QStringLiteral("1"));
    conn.Execute(QStringLiteral("UPDATE USU SET UsuTryTi = ?"), {QStringLiteral("2026-03-10 08:58:00")});
    ui.answer(ui::Answer::Ok);
    EXPECT_FALSE(entra(QStringLiteral("OPER")).ok);
    EXPECT_EQ(ui.last().text, QStringLiteral("OPER\r\nBloqueado.\r\n\r\nIntente en 8 minutos."));
}

class Panel : public SeguridadFixture {};

// RW is left at its default here, while the other panel tests set it to true. The policy's values
// are still shown, only the controls are disabled.
TEST_F(Panel, WithoutWriteAccessEveryControlIsDisabled)
{
    Globales().PoliticaSeguridad = PoliticaSeguridadT::Estricta();
    SecurityPanel p;
    p.Conexion = conn;
    p.show();
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Veltrano Security Panel"));
    EXPECT_EQ(p.txtA[2]->text(), QStringLiteral("91"));
    EXPECT_EQ(p.txtA[2]->maxLength(), 3);
    EXPECT_TRUE(p.chkR[4]->isChecked());
    EXPECT_FALSE(p.txtA[1]->isEnabled());
    EXPECT_FALSE(p.chkI[1]->isEnabled());
    EXPECT_FALSE(p.bAceptar->isEnabled());
    EXPECT_FALSE(p.bCancelar->isEnabled());
}

TEST_F(Panel, BoxesTakeDigitsWithinTheirRangesAndTheCheckBoxesKeepTheirRules)
{
    SecurityPanel p;
    p.RW = true;
    p.Conexion = conn;
    p.show();
    // Qt gives keyboard focus only within the active window, and the boxes correct their values
    // when focus leaves them.
    QApplication::setActiveWindow(&p);
    p.activateWindow();
    QCoreApplication::processEvents();
    // Too high falls to the upper bound (20 to 12), too low or empty rises to the lower one (0 to
    // 1, empty to 4), and letters are dropped as typed (3a65 to 365).
    const struct {
        int box;
        const char* typed;
        const char* left;
    } cases[] = {{1, "20", "12"}, {3, "0", "1"}, {1, "", "4"}, {4, "x7", "7"}, {2, "3a65", "365"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit* box = p.txtA[c.box];
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, QLatin1String(c.typed));
        // Moving the focus triggers the correction, so the target must be a box other than the one
        // under test.
        p.txtA[c.box == 6 ? 5 : 6]->setFocus();
        EXPECT_EQ(box->text(), QLatin1String(c.left));
    }

    p.chkR[1]->setChecked(false);
    p.chkR[2]->setChecked(false);
    // chkR[3] cannot stand alone: clicking it turns chkR[1] on. Once chkR[1] is clicked off,
    // neither chkR[2] nor chkR[3] stays on.
    clickBox(p.chkR[3]);
    EXPECT_TRUE(p.chkR[1]->isChecked());
    clickBox(p.chkR[2]);
    clickBox(p.chkR[1]);
    EXPECT_FALSE(p.chkR[1]->isChecked());
    EXPECT_FALSE(p.chkR[2]->isChecked());
    EXPECT_FALSE(p.chkR[3]->isChecked());
    clickBox(p.chkA[6]);
    EXPECT_TRUE(p.chkA[6]->isChecked());
}

TEST_F(Panel, AcceptWritesTheTableAndPutsThePolicyInForce)
{
    SecurityPanel p;
    p.RW = true;
    p.Conexion = conn;
    p.TipoBD = QStringLiteral("[JET4]");
    p.show();
    p.txtA[4]->setText(QStringLiteral("3"));
    p.chkA[5]->setChecked(true);
    p.chkR[1]->setChecked(false);
    p.chkR[2]->setChecked(true);   // set without its click: the save applies the rule
    QTest::mouseClick(p.bAceptar, Qt::LeftButton);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(db::Catalogo(conn).TableType(QStringLiteral("SEC")), QStringLiteral("TABLE"));
    const PoliticaSeguridadT& g = Globales().PoliticaSeguridad;
    EXPECT_EQ(g.ABlAcIn, 3);
    EXPECT_EQ(g.ANoBlAd, 1);
    EXPECT_EQ(g.RMaBiCa, 1);
    // Emptied so that the 3 read next can come only from the stored table, not from the policy
    // still in memory.
    Globales().PoliticaSeguridad = {};
    EXPECT_EQ(CargaPoliticaSeguridad(conn, false).ABlAcIn, 3);
}

// Leaving a box corrects its value silently, but Enter would save, so it shows a message with both
// bounds, 4 and 12, and keeps the focus in the box.
TEST_F(Panel, EnterInABoxRefusesAValueOutOfRangeAndSavesNothing)
{
    ui::TestUi ui;
    SecurityPanel p;
    p.RW = true;
    p.TipoBD = QStringLiteral("[JET4]");
    // No connection given: the panel writes on the configuration one.
    Globales().ConConfig = conn;
    p.show();
    QApplication::setActiveWindow(&p);
    p.txtA[1]->setFocus();
    p.txtA[1]->clear();
    QTest::keyClicks(p.txtA[1], QStringLiteral("20"));
    ui.answer(ui::Answer::Ok);
    QTest::keyClick(p.txtA[1], Qt::Key_Return);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("4"))) << ui.last().text.toStdString();
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("12")));
    EXPECT_TRUE(p.isVisible());
    EXPECT_TRUE(p.txtA[1]->hasFocus());
    // The SEC table comes into being with the first save, so its absence proves that nothing was
    // written.
    EXPECT_NE(db::Catalogo(conn).TableType(QStringLiteral("SEC")), QStringLiteral("TABLE"));

    // Within range, Enter saves.
    p.txtA[1]->clear();
    QTest::keyClicks(p.txtA[1], QStringLiteral("8"));
    QTest::keyClick(p.txtA[1], Qt::Key_Return);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(Globales().PoliticaSeguridad.ALoMiCo, 8);
    EXPECT_EQ(CargaPoliticaSeguridad(conn, false).ALoMiCo, 8);
    // Globales() outlives the test and must not keep this test's connection.
    Globales().ConConfig = db::Conexion();
}

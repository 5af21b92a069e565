#include "DialogsTestSupport.h"

#include "core/Globales.h"
#include "dialogs/DialConf.h"
#include "dialogs/FormSupport.h"
#include "dialogs/MensaBox.h"
#include "dialogs/SuperInputBox.h"
#include "dialogs/SuperListBox.h"
#include "platform/vb/Dates.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class SharedDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        vt::Globales().reset();
        vt::test::LoadLanguage(dir.path() + "/OMx/");
    }
    void TearDown() override { vt::Globales().reset(); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SharedDialogs, MensaBoxSizesItselfToTheMessage)
{
    struct Case {
        double widest;
        int lines;
        double textWidth, windowWidth, windowHeight;
    } cases[] = {
        {700, 1, 5100, 6105, 1710},     // a short line keeps the design width; the floor height
        {8431, 2, 9300, 10395, 1710},   // a line wider than 8430 caps the message at 9300
        {5000, 4, 5870, 6965, 2100},
        {100, 50, 5100, 6105, 10500},   // the ceiling
    };
    for (const Case& c : cases) {
        const vt::MedidasMensaBox m = vt::MideMensaBox(c.widest, c.lines);
        EXPECT_EQ(m.AnchoTexto, c.textWidth) << c.widest;
        EXPECT_EQ(m.AnchoVentana, c.windowWidth) << c.widest;
        EXPECT_EQ(m.AltoVentana, c.windowHeight) << c.lines;
        EXPECT_EQ(m.AltoTexto, c.windowHeight - 660);
        EXPECT_EQ(m.IzquierdaTira, c.windowWidth - 1575 - 240);
    }
    EXPECT_EQ(vt::AccionDeTira(0.1), vt::AccionTira::Nada);
    EXPECT_EQ(vt::AccionDeTira(0.25), vt::AccionTira::Seguir);
    EXPECT_EQ(vt::AccionDeTira(0.6), vt::AccionTira::Pausa);
    EXPECT_EQ(vt::AccionDeTira(0.75), vt::AccionTira::Cerrar);
}

TEST_F(SharedDialogs, MensaBoxCountsDownPausesAndClosesItself)
{
    vt::MensaBox box;
    box.Mensaje = "Color not found.\r\nIf you clicked over a letter character please retry over a zone away from its borders.";
    box.Icono = 64;
    box.Duracion = 3;
    box.show();
    vt::test::Snapshot(&box, "MensaBox");
    EXPECT_TRUE(box.Iconos[3]->isVisibleTo(&box));
    EXPECT_FALSE(box.Iconos[0]->isVisibleTo(&box));
    EXPECT_EQ(box.lblCountDown->text(), "3");
    box.Timer1_Timer();
    EXPECT_EQ(box.lblCountDown->text(), "2");
    box.PlayPauseStop_MouseDown(box.PlayPauseStop->width() * 6 / 10);  // pause
    EXPECT_FALSE(box.Timer1->isActive());
    box.PlayPauseStop_MouseDown(box.PlayPauseStop->width() * 3 / 10);  // play
    EXPECT_TRUE(box.Timer1->isActive());
    box.Timer1_Timer();
    EXPECT_TRUE(box.isVisible());
    box.Timer1_Timer();
    EXPECT_EQ(box.lblCountDown->text(), "0");
    EXPECT_FALSE(box.isVisible());

    // A fractional duration closes at the first tick at or below 0.
    box.Duracion = 2.5;
    box.show();
    EXPECT_EQ(box.lblCountDown->text(), "2.5");
    box.Timer1_Timer();
    box.Timer1_Timer();
    EXPECT_EQ(box.lblCountDown->text(), "0.5");
    EXPECT_TRUE(box.isVisible());
    box.Timer1_Timer();
    EXPECT_FALSE(box.isVisible());

    // Shown modally it closes by itself after its time.
    vt::MensaBox::IntervaloTick = 20;
    box.Duracion = 3;
    QElapsedTimer t;
    t.start();
    box.exec();
    vt::MensaBox::IntervaloTick = 1000;
    EXPECT_GE(t.elapsed(), 55);
    EXPECT_EQ(box.SegundosRestantes(), 0);
}

TEST_F(SharedDialogs, SuperListBoxAnswersThePositionChosen)
{
    EXPECT_EQ(vt::ItemsDeLista("A\nB"), QStringList{"A"});
    EXPECT_EQ(vt::ItemsDeLista("A\nB\n"), (QStringList{"A", "B"}));
    const QRectF screen(0, 0, 15360, 11520);
    EXPECT_EQ(vt::GeometriaSuper(0, 0, 2100, screen), QRectF((15360 - 5910) / 2.0, (11520 - 1740) / 2.0, 5910, 1740));
    EXPECT_EQ(vt::GeometriaSuper(300, 0, 2101, screen), QRectF(300, (11520 - 2101) / 2.0, 5910, 2101));

    vt::SuperListBox box;
    box.Title = "Menú de Bases de Datos (3)";
    box.Lista = "Planta Norte\nPlanta Sur\nLaboratorio\n";
    box.OmitCancel = true;
    box.Altura = 3 * 210 + 1590;
    box.ColorFondo = (231) | (243 << 8) | (231 << 16);
    vt::test::OnModal([&](QWidget*) {
        vt::test::Snapshot(&box, "SuperListBox");
        EXPECT_FALSE(box.cmdCancel->isVisible());
        EXPECT_EQ(box.cmdOK->text(), "Aceptar");
        EXPECT_EQ(box.List1->count(), 3);
        box.List1->setCurrentRow(1);
        QTest::keyClick(&box, Qt::Key_Return);
    });
    box.exec();
    EXPECT_EQ(box.Resultado, "2");

    // OK with nothing chosen gives "0"; Esc is Cancel and gives "".
    box.OmitCancel = false;
    vt::test::OnModal([&](QWidget*) { box.cmdOK->click(); });
    box.exec();
    EXPECT_EQ(box.Resultado, "0");
    vt::test::OnModal([&](QWidget*) { QTest::keyClick(&box, Qt::Key_Escape); });
    box.exec();
    EXPECT_EQ(box.Resultado, "");
}

TEST_F(SharedDialogs, SuperInputBoxMasksReturnsAndStampsTheDate)
{
    vt::SuperInputBox box;
    box.Title = "Veltrano";
    box.Prompt = "Contraseña de la base de datos";
    box.Default = "";
    box.Altura = 2100;
    box.PasswordChar = "*";
    vt::test::OnModal([&](QWidget*) {
        EXPECT_EQ(box.Text1->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(box.Text1->styleSheet().contains("lineedit-password-character: 42;"));
        QTest::keyClicks(box.Text1, "s3creto");
        vt::test::Snapshot(&box, "SuperInputBox");
        QTest::keyClick(box.Text1, Qt::Key_Return);
    });
    box.exec();
    EXPECT_EQ(box.Resultado, "s3creto");

    box.PasswordChar.clear();
    box.Default = "lote 7";
    vt::vb::SetClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 31)); });
    vt::test::OnModal([&](QWidget*) {
        EXPECT_EQ(box.Text1->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(box.Text1->text(), "lote 7");
        QTest::keyClick(box.Text1, Qt::Key_F6);
        box.Command1->click();
    });
    box.exec();
    vt::vb::SetClock(nullptr);
    EXPECT_EQ(box.Resultado, "2024-03-05 14:07");

    vt::test::OnModal([&](QWidget*) { box.Command2->click(); });
    box.exec();
    EXPECT_EQ(box.Resultado, "");
}

TEST_F(SharedDialogs, DialConfAnswersTheChosenScopeAndStartsOnTheFirst)
{
    vt::DialConf d;
    EXPECT_EQ(d.Opcion, 0);
    for (int choice : {3, 2, 1}) {
        vt::test::OnModal([&, choice](QWidget*) {
            EXPECT_TRUE(d.Option1->isChecked());
            EXPECT_EQ(d.windowTitle(), "Configuración Personalizada");
            vt::test::Snapshot(&d, "DialConf");
            QRadioButton* o = choice == 3 ? d.Option3 : choice == 2 ? d.Option2 : d.Option1;
            o->click();
            QTest::keyClick(&d, Qt::Key_Escape);  // no control box: Esc does not close it
            EXPECT_TRUE(d.isVisible());
            d.cmdAplicar->click();
        });
        d.exec();
        EXPECT_EQ(d.Opcion, choice);
    }
    // White, as drawn; and a close by the window manager after an earlier
    // "all users" ends the loop and counts as this user only.
    EXPECT_EQ(d.palette().color(QPalette::Window), QColor(Qt::white));
    d.Opcion = 3;
    vt::test::OnModal([&](QWidget*) {
        d.Option3->click();
        d.close();
    });
    d.exec();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.Opcion, 1);
}

TEST_F(SharedDialogs, DialConfEndedWithoutAnAnswerGivesNoScope)
{
    vt::test::OnModal([](QWidget*) {
        vt::DialConf::Instance().Option3->click();
        vt::DialConf::Instance().cmdAplicar->click();
    });
    EXPECT_EQ(vt::DialConf::Pregunta(), 3);
    // Taken away while it waits: an earlier "all users" is not passed on.
    vt::test::OnModal([](QWidget* w) { w->hide(); });
    EXPECT_EQ(vt::DialConf::Pregunta(), 0);
}

TEST(TraduccionQt, QtsOwnButtonsFollowTheLanguage)
{
    // Spanish: Qt's standard buttons read as the rest of the program.
    ASSERT_TRUE(vt::forms::InstalaTraduccionQt(1)) << "qt6-translations-l10n (scripts/install-deps)";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
    QMessageBox box(QMessageBox::Question, "t", "x", QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove('&'), "Cancelar");
    // English again: nothing installed.
    EXPECT_TRUE(vt::forms::InstalaTraduccionQt(2));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_EQ(vt::forms::NombreLocaleIdioma(7), "de");
}

/*
 * Drives the run-rules form through clicks and typed keys and checks what reaches the global
 * ParamGrafica settings, which boxes are enabled and what is drawn. The fixture gives rule r the
 * sizes N = r and M = r + 2 before a test, and the expected sizes follow from that. An accepted
 * edit or click lands in the global settings at once, so the tests read Parametros() right after
 * acting. A shown form also registers its picture as the global drawing target, and both the
 * form's end and the teardown release it.
 */
#include "DialogsTestSupport.h"

#include "charts/Dibujo.h"
#include "charts/Reglas.h"
#include "charts/forms/Weco.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/draw/Target.h"
#include "platform/ui/ScriptedUi.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

namespace vt {
namespace {

class WecoTest : public test::DialogsFixture {
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        ParamGraficaT& p = Parametros().ParamGrafica;
        // Rules 1 and 2 are left out because the form shows fixed sizes for them. Rule 7, for
        // instance, starts as 7 of 9 in all four groups.
        for (int g = 1; g <= 4; ++g)
            for (int r = 3; r <= 12; ++r) {
                p.ReglasN[GrupoReglas::Indice(g, r)] = static_cast<qint16>(r);
                p.ReglasM[GrupoReglas::Indice(g, r)] = static_cast<qint16>(r + 2);
            }
    }
    void TearDown() override
    {
        // Graficas() holds a pointer to the drawing target, so it is emptied here and the next
        // test starts without one from this test.
        Graficas().reset();
        DialogsFixture::TearDown();
    }
    // Types into a size box and leaves it, as a user does.
    static void Teclea(QLineEdit* e, const QString& texto)
    {
        e->setFocus();
        // With the old text selected the first key replaces it; otherwise typing 6 into a box
        // holding 5 would leave two digits. Return then ends the edit.
        e->selectAll();
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
    }
};

TEST_F(WecoTest, SizeOfRuleFiveOnTabRmChangesOnlyItsEntry)
{
    Weco w;
    w.show();
    // A copy, so it keeps the sizes from before the edit, while p below is a reference and sees
    // later changes.
    const ParamGraficaT antes = Parametros().ParamGrafica;
    QTest::mouseClick(w.SSTab1, Qt::LeftButton, {}, w.SSTab1->tabRect(2).center());
    ASSERT_EQ(w.SSTab1->currentIndex(), 2);
    EXPECT_EQ(w.txtRuleN1[5]->text(), QStringLiteral("5"));
    Teclea(w.txtRuleN1[5], QStringLiteral("6"));
    const ParamGraficaT& p = Parametros().ParamGrafica;
    // A group takes 13 entries, so rule 5 of group 3 is entry 44. The scan covers the whole table
    // to show that no neighbour and no M moved.
    for (int k = 0; k < TamanoReglas; ++k) {
        EXPECT_EQ(p.ReglasN[k], k == 3 * 13 + 5 ? 6 : antes.ReglasN[k]) << k;
        EXPECT_EQ(p.ReglasM[k], antes.ReglasM[k]) << k;
    }
    w.chkRule[4]->click();
    // Tab index 2 writes to group 3, entry 43; the same rule in group 1, entry 17, stays off.
    EXPECT_EQ(p.ReglasActivas[3 * 13 + 4], 1);
    EXPECT_EQ(p.ReglasActivas[1 * 13 + 4], 0);
}

TEST_F(WecoTest, BadSizesAreRefusedNamingTheRule)
{
    Weco w;
    w.show();
    ui::ScriptedUi dialogs;
    const auto casos = {QStringLiteral("x"), QStringLiteral("0"), QStringLiteral("-1"),
                        QStringLiteral("1."), QStringLiteral("10")};
    // N of rule 7 (7 of 9): 10 would be above M.
    for (const QString& t : casos) {
        // A refused entry opens a message, so one answer is queued before each of the five.
        dialogs.answer(ui::Answer::Ok);
        Teclea(w.txtRuleN1[7], t);
    }
    const int k = GrupoReglas::Indice(1, 7);
    EXPECT_EQ(Parametros().ParamGrafica.ReglasN[k], 7);
    EXPECT_EQ(w.txtRuleN1[7]->text(), QStringLiteral("7"));
    const QStringList m = dialogs.messages();
    ASSERT_EQ(m.size(), 5);
    EXPECT_TRUE(m[0].contains(QStringLiteral("Regla 7"))) << m[0].toStdString();
    // M must grow first: with M still 9, an N of 12 would be refused like the 10 above. N equal to
    // M is accepted, so the message count stays at 5.
    Teclea(w.txtRuleM1[7], QStringLiteral("12"));
    Teclea(w.txtRuleN1[7], QStringLiteral("12"));
    EXPECT_EQ(Parametros().ParamGrafica.ReglasM[k], 12);
    EXPECT_EQ(Parametros().ParamGrafica.ReglasN[k], 12);
    EXPECT_EQ(dialogs.messages().size(), 5);
}

TEST_F(WecoTest, LastPointOptionEnablesItsTwoFlagsAndKeepsThem)
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    // These flags hold -1 for on, whereas the rule flags hold 1.
    p.AlarmaUltimoPunto = -1;
    p.AlarmaVistoBueno = -1;
    Weco w;
    w.show();
    EXPECT_TRUE(w.chkVB->isEnabled());
    w.chkUP->click();
    EXPECT_EQ(p.AlarmaUltimoPunto, 0);
    EXPECT_FALSE(w.chkVB->isEnabled());
    EXPECT_FALSE(w.chkBI->isEnabled());
    // Switching the option off greys the dependent box but leaves its stored flag at -1, so the
    // choice is there when the option returns.
    EXPECT_EQ(p.AlarmaVistoBueno, -1);
    EXPECT_EQ(p.AlarmaBitacora, 0);
    w.chkRC->click();
    EXPECT_EQ(p.AlarmaReinicia, -1);
}

TEST_F(WecoTest, OpensOnTheFirstTabWithFixedSizesForRulesOneAndTwo)
{
    // Set before a form exists, since the check boxes take their state from the settings on
    // opening.
    Parametros().ParamGrafica.ReglasActivas[GrupoReglas::Indice(1, 2)] = 1;
    {
        Weco w;
        w.show();
        // This form is left on another tab and closed, to show that the next one does not open
        // there.
        w.SSTab1_Click(3);
        w.close();
    }
    Weco w;
    w.show();
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    EXPECT_TRUE(w.chkRule[2]->isChecked());
    EXPECT_FALSE(w.chkRule[1]->isChecked());
    // Pairs of N and M: rule 1 reads entries 0 and 1 (1 of 1), rule 2 entries 2 and 3 (2 of 3).
    const QString fijos[] = {"1", "1", "2", "3"};
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(w.txtRuleN1[i]->text(), fijos[(i - 1) * 2]);
        EXPECT_EQ(w.txtRuleM1[i]->text(), fijos[(i - 1) * 2 + 1]);
        EXPECT_FALSE(w.txtRuleN1[i]->isEnabled());
        EXPECT_FALSE(w.txtRuleM1[i]->isEnabled());
    }
    EXPECT_EQ(w.chkRule[9]->text(), w.chkRule[12]->text());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Reglas de control"));
}

TEST_F(WecoTest, PictogramsLieAtTheirRows)
{
    Weco w;
    w.show();
    const draw::ImageTarget& t = w.picture();
    EXPECT_EQ(Graficas().DestinoGrafico, &t);
    EXPECT_DOUBLE_EQ(t.userWidth(), 24);
    EXPECT_DOUBLE_EQ(t.userHeight(), 200);
    // Every row's pictogram darkens its own band of the picture.
    const QImage& img = t.image();
    const double filas[] = {8, 26, 40, 57, 74, 91, 108, 125, 142, 158, 174, 190};
    for (double y : filas) {
        // Converts a height in user units, 0 to 200, into a pixel row: 8 in a picture 400 pixels
        // high is row 16.
        const int py = static_cast<int>(y / 200 * img.height());
        bool tinta = false;
        // Looks three pixels up and down for one that is not white, as a thin stroke may round to
        // a nearby row; the clamp keeps the search inside the image.
        for (int dy = -3; dy <= 3 && !tinta; ++dy)
            for (int x = 0; x < img.width() && !tinta; ++x)
                tinta = img.pixelColor(x, std::clamp(py + dy, 0, img.height() - 1)) != Qt::white;
        EXPECT_TRUE(tinta) << y;
    }
    test::Snapshot(&w, QStringLiteral("Weco-es"));
    // The language is changed before the second form is built, and that form comes up in English.
    Globales().IdiomaActual = 2;
    Weco en;
    en.show();
    EXPECT_EQ(en.windowTitle(), QStringLiteral("Run rules"));
    test::Snapshot(&en, QStringLiteral("Weco-en"));
}

TEST_F(WecoTest, DrawingTargetIsDroppedWithTheForm)
{
    {
        Weco w;
        w.show();
        EXPECT_NE(Graficas().DestinoGrafico, nullptr);
    }
    // The inner block has destroyed the form and its picture by now, so a pointer still set here
    // would dangle.
    EXPECT_EQ(Graficas().DestinoGrafico, nullptr);
}

} // namespace
} // namespace vt

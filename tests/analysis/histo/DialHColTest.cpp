// The histogram settings dialog over the built language file, offscreen.

#include "DialogsTestSupport.h"

#include "analysis/forms/DialHCol.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/ui/ScriptedUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace vt::test {
namespace {

// The parameters are shared global state, so they are reset before each test. TipGra has to be set
// before Form_Load, because the load chooses by it which frames to show and which fields to
// enable.
class HistoAjustes : public DialogsFixture {
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        // File names are joined straight onto RutaApp, so the path needs its closing slash.
        Globales().RutaApp = dir.path() + QStringLiteral("/");
        Parametros().reset();
    }
    // Returns a reference to the shared parameters, so a read after bAceptar_Click sees what the
    // dialog stored.
    ParamGraficaT& p() { return Parametros().ParamGrafica; }
    ui::ScriptedUi answers;
};

TEST_F(HistoAjustes, FramesFollowTheChartKind)
{
    // WBEST shows the same frames as HEST but has both STam and Frame2 disabled, so visibility and
    // enabling are checked separately.
    const struct {
        const char* tip;
        bool escaVisible, distVisible, stratVisible, stamEnabled, frame2Enabled;
    } cases[] = {
        {"HBIL", true, true, false, true, true},   {"HUNI", true, true, false, true, true},
        {"HNOR", true, false, false, true, true},  {"HCON", true, false, false, true, true},
        {"HCOL", false, true, false, false, true}, {"WBCOL", false, false, false, false, true},
        {"HEST", true, true, true, true, true},    {"WBEST", true, true, true, false, false},
    };
    for (const auto& c : cases) {
        DialHCol d;
        d.TipGra = QLatin1String(c.tip);
        d.Form_Load();
        SCOPED_TRACE(c.tip);
        // The dialog is never shown, so isVisible would be false for every frame. isHidden tells
        // whether the load hid the frame itself.
        EXPECT_EQ(!d.fraEsca->isHidden(), c.escaVisible);
        EXPECT_EQ(!d.fraDist->isHidden(), c.distVisible);
        EXPECT_EQ(!d.fraStrat->isHidden(), c.stratVisible);
        EXPECT_EQ(d.STam->isEnabled(), c.stamEnabled);
        EXPECT_EQ(d.Frame2->isEnabled(), c.frame2Enabled);
    }
    EXPECT_TRUE(answers.shown().isEmpty());
    // The answer is queued first because the message for an unknown kind comes up inside
    // Form_Load.
    answers.answer(ui::Answer::Ok);
    DialHCol d;
    d.TipGra = QStringLiteral("XYZ");
    d.Form_Load();
    ASSERT_EQ(answers.shown().size(), 1);
    EXPECT_EQ(answers.shown()[0].text, QStringLiteral("DialHCol. TipGra desconocido = XYZ"));
}

TEST_F(HistoAjustes, KindsLoadAndStoreWithTheInverseBox)
{
    // Loading a kind and accepting without a change must give the same code back, with the inverse
    // kinds rebuilt from a button plus the box.
    for (const char* kind : {"CP", "1/CP", "PP", "1/PP", "CM", "CPM"}) {
        p().CCpk = QLatin1String(kind);
        DialHCol d;
        d.TipGra = QStringLiteral("HBIL");
        d.Form_Load();
        ASSERT_TRUE(d.bAceptar_Click());
        EXPECT_EQ(p().CCpk, QLatin1String(kind));
    }
    // A value outside the codes above, here "Cpk", falls back to the plain Cp button.
    p().CCpk = QStringLiteral("Cpk");
    DialHCol d;
    d.TipGra = QStringLiteral("HBIL");
    d.Form_Load();
    EXPECT_TRUE(d.CapaCp->isChecked());
    EXPECT_FALSE(d.chkCapaInve->isChecked());
    // Cm has no inverse form: a tick made while it is selected does not hold.
    d.CapaCm->setChecked(true);
    d.chkCapaInve->setChecked(true);
    EXPECT_FALSE(d.chkCapaInve->isChecked());
    // The other order: the box is ticked under Pp, and moving on to Cpm must clear it.
    d.CapaPp->setChecked(true);
    d.chkCapaInve->setChecked(true);
    d.CapaCpm->setChecked(true);
    EXPECT_FALSE(d.chkCapaInve->isChecked());
}

TEST_F(HistoAjustes, IntervalsScaleAndGroupingAreBounded)
{
    // Interval counts are pulled to the nearest bound rather than refused: 5 is stored as 7, 40 as
    // 31, and 12 stays as it is.
    const struct {
        const char* inte;
        int stored;
    } cases[] = {{"5", 7}, {"40", 31}, {"12", 12}};
    for (const auto& c : cases) {
        DialHCol d;
        d.TipGra = QStringLiteral("HEST");
        // LOTE is not among the choices built from CaracLista, so the load replaces it with FECHA.
        // The list entries lose their prefix and question mark, so "A_LARGO?" is shown as "LARGO".
        p().CStrat = QStringLiteral("LOTE");
        d.CaracLista = QStringLiteral("|V_DIAM?|A_LARGO?");
        d.Form_Load();
        EXPECT_EQ(p().CStrat, QStringLiteral("FECHA"));
        EXPECT_EQ(d.cboCarac->count(), 5);
        EXPECT_EQ(d.cboCarac->itemText(4), QStringLiteral("LARGO"));
        d.Inte->setText(QLatin1String(c.inte));
        d.EscalaMan->setChecked(true);
        // Equal bounds would give a scale of no width, so 5 and 5 are stored as 5 and 6.
        d.EscalaManInf->setText(QStringLiteral("5"));
        d.EscalaManSup->setText(QStringLiteral("5"));
        // A reversed range is put in order: "12-3" is stored as 3 to 12. The subgroup size of 0
        // below is raised to 1.
        d.txtNivAgr->setText(QStringLiteral("12-3"));
        d.STam->setText(QStringLiteral("0"));
        ASSERT_TRUE(d.bAceptar_Click());
        EXPECT_EQ(p().Inte, c.stored);
        EXPECT_EQ(p().EscalaHisto, QStringLiteral("N"));
        EXPECT_EQ(p().EscalaInf, 5);
        EXPECT_EQ(p().EscalaSup, 6);
        EXPECT_EQ(p().NGruDesde, 3);
        EXPECT_EQ(p().NGruHasta, 12);
        EXPECT_EQ(d.TamSG, 1);
    }
}

TEST_F(HistoAjustes, AMultiplierOutsideZeroToSixIsRefusedAndNothingStored)
{
    // The texts cover zero, a negative, a huge but valid number, one just past the limit and one
    // that is no number.
    for (const char* bad : {"0", "-1", "1E308", "7", "abc"}) {
        p().Sigm = 3;
        p().Inte = 10;
        answers.answer(ui::Answer::Ok);
        DialHCol d;
        d.TipGra = QStringLiteral("HBIL");
        d.Form_Load();
        d.Sigm->setText(QLatin1String(bad));
        // This is a valid change. Inte must still be 10 afterwards, which shows that a refusal
        // happens before anything is stored.
        d.Inte->setText(QStringLiteral("20"));
        EXPECT_FALSE(d.bAceptar_Click()) << bad;
        EXPECT_EQ(d.Sigm->text(), QStringLiteral("3")) << bad;
        EXPECT_EQ(p().Sigm, 3);
        EXPECT_EQ(p().Inte, 10);
        ASSERT_FALSE(answers.shown().isEmpty());
        // The shown messages pile up over the passes, so the last one belongs to this text.
        EXPECT_TRUE(answers.shown().last().text.contains(QStringLiteral("6")));
    }
    DialHCol d;
    d.TipGra = QStringLiteral("HBIL");
    d.Form_Load();
    d.Sigm->setText(QStringLiteral("2.5"));
    ASSERT_TRUE(d.bAceptar_Click());
    EXPECT_EQ(p().Sigm, 2.5);
}

TEST_F(HistoAjustes, AManualBoundThatIsNotANumberIsRefused)
{
    p().EscalaInf = 1;
    p().EscalaSup = 2;
    answers.answer(ui::Answer::Ok);
    DialHCol d;
    d.TipGra = QStringLiteral("HBIL");
    d.Form_Load();
    d.EscalaMan->setChecked(true);
    // One bad bound is enough: the scale mode stays "S" although manual was selected, and the
    // field gets the stored 1 back as "1.0".
    d.EscalaManInf->setText(QStringLiteral("x1"));
    EXPECT_FALSE(d.bAceptar_Click());
    EXPECT_EQ(p().EscalaHisto, QStringLiteral("S"));
    EXPECT_EQ(p().EscalaInf, 1);
    EXPECT_EQ(d.EscalaManInf->text(), QStringLiteral("1.0"));
}

TEST_F(HistoAjustes, SaveWritesTheChartParametersButNotTheScale)
{
    answers.answer(ui::Answer::Ok);
    DialHCol d;
    d.TipGra = QStringLiteral("HBIL");
    d.Form_Load();
    d.EscalaMan->setChecked(true);
    d.EscalaManInf->setText(QStringLiteral("123.5"));
    d.EscalaManSup->setText(QStringLiteral("456.5"));
    d.Sigm->setText(QStringLiteral("4"));
    d.Check1->setChecked(true);
    AnswerSaveScope(1);
    ASSERT_TRUE(d.bAceptar_Click());
    QString text;
    // The file may lie in either folder, so both are read and one that cannot be opened is
    // skipped.
    for (const QString& folder : {Globales().RutaApp, conf}) {
        QFile f(folder + QStringLiteral("GrafParm.OMX"));
        if (f.open(QIODevice::ReadOnly)) text += QString::fromLatin1(f.readAll());
    }
    // Without this check, the two searches for missing text below would also pass on an empty
    // file.
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(QStringLiteral("Sigm"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("123.5")));
    EXPECT_FALSE(text.contains(QStringLiteral("456.5")));
}

} // namespace
} // namespace vt::test

/*
 * Checks how the chart options are turned into stored parameters, first through free functions
 * that take the typed text, then through the dialogs DialGVar and DialEWMA. The dialog tests share
 * one pattern: fill Parametros() or Globales(), set the dialog's own fields, call show(), which
 * loads the boxes, then accept and read the globals back. The order matters because what is set
 * before show() decides which boxes are enabled and what they contain. GrafParm.OMX is written
 * only in the test that ticks the save box.
 */
#include "DialogsTestSupport.h"

#include "charts/Reglas.h"
#include "charts/forms/DialGVar.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace vt {
namespace {

TEST(OpcionesGrafica, AcceptStepsOnTheTextsTyped)
{
    // Language 2 is the fallback that IdiomaGrafica returns below for the rows -1 and 7, which
    // match no language. Row 0 gives 1, so a valid row maps to row + 1.
    Globales().IdiomaActual = 2;
    for (const auto& [t, v] : std::vector<std::pair<QString, qint32>>{{"", 0}, {"-5", 0}, {"abc", 0}, {"30", 30}})
        EXPECT_EQ(PuntosPorGrafica(t), v) << t.toStdString();
    for (const auto& [t, v] : std::vector<std::pair<QString, int>>{{"0", 1}, {"", 1}, {"-3", 1}, {"5", 5}})
        EXPECT_EQ(MarcaCada(t), v) << t.toStdString();
    for (const auto& [t, v] : std::vector<std::pair<QString, QString>>{{"X", "D"}, {"", "D"}, {"W Semana", "W"}, {"S", "S"}})
        EXPECT_EQ(LetraAgrupacion(t), v) << t.toStdString();
    // The weight is one minus the typed number, held between 0.01 and 1. So 0.99 gives 0.01, 1.5
    // gives -0.5 and is raised to 0.01, and -1 gives 2 and is lowered to 1.
    for (const auto& [t, v] : std::vector<std::pair<QString, double>>{{"0.00", 1}, {"0.99", 0.01}, {"0.5", 0.5}, {"1.5", 0.01}, {"-1", 1}})
        EXPECT_NEAR(PonderacionEWMA(t), v, 1e-12) << t.toStdString();
    EXPECT_EQ(IdiomaGrafica(-1), 2);
    EXPECT_EQ(IdiomaGrafica(7), 2);
    EXPECT_EQ(IdiomaGrafica(0), 1);
    // The two flags are the same in both calls, so the chart type alone makes the difference:
    // ARCOIRIS forces E and H, while XR leaves the limits empty and the stage at C.
    const LimitesElegidos arco = LimitesGrafica(QStringLiteral("ARCOIRIS"), false, true);
    EXPECT_EQ(arco.Limi, QStringLiteral("E"));
    EXPECT_EQ(arco.Etapa, QStringLiteral("H"));
    const LimitesElegidos x = LimitesGrafica(QStringLiteral("XR"), false, true);
    EXPECT_EQ(x.Limi, QString());
    EXPECT_EQ(x.Etapa, QStringLiteral("C"));
    ParamGraficaT p;
    // The text is split at the dash, and the upper group is capped: 3-20 is stored as 3 to 16.
    EstratosGrafica(p, QStringLiteral("TURNO"), QStringLiteral("3-20"));
    EXPECT_EQ(p.CStrat, QStringLiteral("TURNO"));
    EXPECT_EQ(p.NGruDesde, 3);
    EXPECT_EQ(p.NGruHasta, 16);
    EXPECT_EQ(TamanoSubgrupo(QStringLiteral("0")), 1);
    // This test has no fixture to clean up after it, so it must undo the language change itself.
    Globales().reset();
}

class DialGVarTest : public test::DialogsFixture {
protected:
    // Replaces the text of a box through key events, as a user would. An empty text sends no keys
    // and would leave the old content in place, so a box is emptied with clear() instead.
    static void Escribe(QLineEdit* e, const QString& t)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, t);
    }
};

TEST_F(DialGVarTest, BoxesAreStoredWithTheirBounds)
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    // Neither stored value is usable: X is no grouping letter and Nada is not in CaracLista.
    // Showing the dialog already replaces Nada with Peso, the first name offered, while D reaches
    // the parameters on accepting.
    p.DspGr = QStringLiteral("X");
    p.ClTM = QStringLiteral("Nada");
    DialGVar d;
    d.TipGra = QStringLiteral("ATP");
    d.TamSG = 0;
    // The marks around each name are stripped, so |V_Peso? is offered as Peso, and two of the
    // three entries reach the list.
    d.CaracLista = {QStringLiteral("|V_Peso?"), QStringLiteral("|A_Muestra?"), QStringLiteral("|T_Lote?")};
    d.show();
    EXPECT_EQ(d.STam->text(), QStringLiteral("1"));
    EXPECT_EQ(d.cboDspGr->currentText().left(1), QStringLiteral("D"));
    EXPECT_EQ(d.cboCarac->count(), 2);
    EXPECT_EQ(p.ClTM, QStringLiteral("Peso"));
    EXPECT_TRUE(d.fraAtr->isEnabled());
    EXPECT_FALSE(d.fraStrat->isEnabled());
    d.txtPxGr->clear();
    Escribe(d.EscMarca, QStringLiteral("0"));
    QTest::mouseClick(d.bAceptar, Qt::LeftButton);
    EXPECT_EQ(p.PxGr, 0);
    EXPECT_EQ(p.Tics, 1);
    EXPECT_EQ(p.DspGr, QStringLiteral("D"));
    EXPECT_EQ(p.ClTM, QStringLiteral("Peso"));
    EXPECT_EQ(d.TamSG, 1);
    EXPECT_FALSE(QFile::exists(conf + QStringLiteral("GrafParm.OMX")));
}

TEST_F(DialGVarTest, NegativePointsPerChartShowAsAutomatic)
{
    Parametros().ParamGrafica.PxGr = -4;
    DialGVar d;
    d.show();
    // Negative counts are turned into 0 in both directions: -4 when the box is loaded and -7 when
    // it is stored.
    EXPECT_EQ(d.txtPxGr->text(), QStringLiteral("0"));
    Escribe(d.txtPxGr, QStringLiteral("-7"));
    d.bAceptar_Click();
    EXPECT_EQ(Parametros().ParamGrafica.PxGr, 0);
}

TEST_F(DialGVarTest, PreControlStoresSpecificationAndHistoricalLimits)
{
    Parametros().ParamGrafica.Limi.clear();
    DialGVar d;
    d.TipGra = QStringLiteral("ARCOIRIS");
    // The stage starts at C and the limits start empty, so the E and H found after accepting must
    // come from the chart type and not from earlier values.
    d.Etapa = QStringLiteral("C");
    d.show();
    EXPECT_FALSE(d.Frame3->isEnabled());
    EXPECT_FALSE(d.chkSbgHor->isVisible());
    d.bAceptar_Click();
    EXPECT_EQ(Parametros().ParamGrafica.Limi, QStringLiteral("E"));
    EXPECT_EQ(d.Etapa, QStringLiteral("H"));
}

TEST_F(DialGVarTest, SpecificationWithSubgroupsTicksTheRange)
{
    Parametros().ParamGrafica.Limi.clear();
    DialGVar d;
    d.TipGra = QStringLiteral("XREST");
    d.TamSG = 5;
    d.show();
    EXPECT_TRUE(d.fraStrat->isEnabled());
    EXPECT_FALSE(d.fraAtr->isEnabled());
    EXPECT_FALSE(d.opcBit->isEnabled());
    EXPECT_EQ(d.cboCarac2->currentText(), QStringLiteral("FECHA"));
    // Without this guard the later check could pass on a button that was already on, and would not
    // show that choosing the specification limits switches it.
    ASSERT_FALSE(d.opcRange->isChecked());
    d.chkLimE->click();
    EXPECT_TRUE(d.opcRange->isChecked());
    Escribe(d.txtNivAgr, QStringLiteral("2-5"));
    d.bAceptar_Click();
    EXPECT_EQ(Parametros().ParamGrafica.Rang, QStringLiteral("S"));
    EXPECT_EQ(Parametros().ParamGrafica.NGruDesde, 2);
    EXPECT_EQ(Parametros().ParamGrafica.NGruHasta, 5);
}

TEST_F(DialGVarTest, GroupChartOffersHorizontalSubgroups)
{
    DialGVar d;
    d.TipGra = QStringLiteral("GROUP");
    d.show();
    EXPECT_TRUE(d.chkSbgHor->isVisible());
    d.chkSbgHor->click();
    d.bAceptar_Click();
    EXPECT_TRUE(Parametros().ParamGrafica.SubgrupoHorizontal);
}

TEST_F(DialGVarTest, SavingWritesTheRulesAndAlarmsAsSet)
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    // One index addresses the same rule in all three arrays. The test never touches the rules in
    // the dialog, so they must pass through accepting and saving unchanged.
    p.ReglasActivas[GrupoReglas::Indice(2, 5)] = 1;
    p.ReglasN[GrupoReglas::Indice(2, 5)] = 4;
    p.ReglasM[GrupoReglas::Indice(2, 5)] = 5;
    p.AlarmaReinicia = -1;
    p.AlarmaBitacora = -1;
    DialGVar d;
    d.show();
    d.lstIdioma->setCurrentRow(1);
    d.chkGuardar->click();
    // The reply about the save scope must be ready before the click, since accepting with the save
    // box ticked asks for it.
    test::AnswerSaveScope(1);
    QTest::mouseClick(d.bAceptar, Qt::LeftButton);
    EXPECT_EQ(p.NIdi, 2);
    // Reading into a fresh structure makes sure the compared values come from the file and not
    // from memory.
    ParamGraficaT leido;
    ASSERT_TRUE(LeeGrafParm(conf + QStringLiteral("GrafParm.OMX"), leido).ok());
    EXPECT_EQ(leido.ReglasActivas, p.ReglasActivas);
    EXPECT_EQ(leido.ReglasN, p.ReglasN);
    EXPECT_EQ(leido.ReglasM, p.ReglasM);
    EXPECT_EQ(leido.AlarmaReinicia, -1);
    EXPECT_EQ(leido.AlarmaBitacora, -1);
    EXPECT_EQ(leido.AlarmaVistoBueno, 0);
    EXPECT_EQ(leido.NIdi, 2);
}

TEST_F(DialGVarTest, EwmaWritesTheColumnsSizeStageAndWeight)
{
    // ColAbs indexes this list directly, so three entries are needed for column 2 to exist.
    Globales().Caracteristicas.resize(3);
    Globales().Caracteristicas[2].TamSubgrupo = 4;
    Globales().Caracteristicas[2].Etapa = QStringLiteral("H");
    // The box shows the complement of the stored weight, so 0.2 appears as 0.80.
    Parametros().ParamGrafica.Lambda = 0.2;
    DialEWMA d;
    d.ColAbs = 2;
    d.show();
    EXPECT_EQ(d.STam->text(), QStringLiteral("4"));
    EXPECT_EQ(d.cboLambda->currentText(), QStringLiteral("0.80"));
    EXPECT_TRUE(d.LimH->isChecked());
    Escribe(d.STam, QStringLiteral("0"));
    d.LimN->click();
    d.cboLambda->setCurrentText(QStringLiteral("0.00"));
    d.BGVarConfOk_Click();
    EXPECT_EQ(Globales().Caracteristicas[2].TamSubgrupo, 1);
    EXPECT_EQ(Globales().Caracteristicas[2].Etapa, QStringLiteral("C"));
    EXPECT_DOUBLE_EQ(Parametros().ParamGrafica.Lambda, 1);
    EXPECT_FALSE(QFile::exists(conf + QStringLiteral("GrafParm.OMX")));
    // The same dialog is shown again to store a second weight. The comparison needs a tolerance
    // because 1 - 0.99 is not exactly 0.01 in binary.
    d.show();
    d.cboLambda->setCurrentText(QStringLiteral("0.99"));
    d.BGVarConfOk_Click();
    EXPECT_NEAR(Parametros().ParamGrafica.Lambda, 0.01, 1e-12);
}

TEST_F(DialGVarTest, Snapshots)
{
    for (int idioma : {1, 2}) {
        // The language is set before the dialogs are built, and each pass builds new ones, so no
        // text is carried over from the other language.
        Globales().IdiomaActual = idioma;
        DialGVar d;
        d.TipGra = QStringLiteral("ATP");
        d.TamSG = 5;
        d.show();
        test::Snapshot(&d, idioma == 1 ? QStringLiteral("DialGVar-es") : QStringLiteral("DialGVar-en"));
        DialEWMA e;
        e.show();
        test::Snapshot(&e, idioma == 1 ? QStringLiteral("DialEWMA-es") : QStringLiteral("DialEWMA-en"));
        d.bAceptar_Click();
        e.BGVarConfOk_Click();
    }
}

} // namespace
} // namespace vt

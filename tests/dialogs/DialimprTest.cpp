#include "DialogsTestSupport.h"

#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "dialogs/DialConf.h"
#include "dialogs/Dialimpr.h"
#include "platform/files/Files.h"
#include "platform/ui/TestUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DialimprForm : public vt::test::DialogsFixture {
protected:
    static void chooseCharts(vt::Dialimpr& d, int n)
    {
        d.TGra->setCurrentIndex(n - 1);
        emit d.TGra->activated(n - 1);
    }
    QStringList savedLines()
    {
        QStringList lines;
        EXPECT_TRUE(vt::files::readLines1252(conf + "VTImpre.OMX", &lines).ok);
        return lines;
    }
};

} // namespace

TEST_F(DialimprForm, OpensOnTheLayoutAndRestartsThePageWhenTheCountChanges)
{
    vt::ParamImpresionT& p = vt::Parametros().ParamImpresion;
    vt::DisposicionEstandar(2, p);
    p.NGraficas = 2;
    p.Posicion = 1;
    p.Avanza = 1;
    p.Lineas[1] = 3;
    vt::Dialimpr d;
    vt::test::OnModal([&](QWidget*) {
        EXPECT_EQ(d.windowTitle(), "Opciones del Gráfico");
        EXPECT_EQ(d.TGra->currentText(), "2");
        EXPECT_TRUE(d.chkAvanza->isChecked());
        EXPECT_TRUE(d.opnP[2]->isEnabled());
        EXPECT_FALSE(d.opnP[3]->isEnabled());
        EXPECT_TRUE(d.Alto[1]->isVisible());
        EXPECT_FALSE(d.Alto[2]->isVisible());
        EXPECT_EQ(d.MargSup[2]->text(), "51");
        ASSERT_EQ(d.Picture1->boxes().size(), 2);
        EXPECT_TRUE(d.Picture1->boxes()[0].current);
        vt::test::Snapshot(&d, "Dialimpr");

        d.opnP[2]->click();
        EXPECT_TRUE(d.Alto[2]->isVisible());
        EXPECT_TRUE(d.Picture1->boxes()[1].current);

        chooseCharts(d, 4);
        EXPECT_EQ(d.GraficaVisible(), 1);
        EXPECT_EQ(d.Lineas[2]->text(), "1");
        EXPECT_EQ(d.MargIzq[4]->text(), "51");
        ASSERT_EQ(d.Picture1->boxes().size(), 4);
        d.ColorBG->click();
        vt::test::AnswerSaveScope(1);
        d.cmdAceptar->click();
    });
    d.exec();
    EXPECT_EQ(p.NGraficas, 4);
    EXPECT_EQ(p.Posicion, 0);  // the next chart printed starts a page
    EXPECT_EQ(p.ColorBG, -1);
    EXPECT_EQ(p.ColorFG, 0);
    const QStringList lines = savedLines();
    EXPECT_EQ(lines, vt::LineasImpre(p));
    EXPECT_EQ(lines.size(), 2 + 4 * 5 + 3);
}

TEST_F(DialimprForm, OutOfRangeValueDoesNotRedrawAndIsStoredAsTyped)
{
    vt::ui::TestUi ui;
    vt::Dialimpr d;
    vt::test::OnModal([&](QWidget*) {
        const QRectF before = d.Picture1->boxes()[0].box;
        d.Alto[1]->setText("10");
        EXPECT_EQ(d.Picture1->boxes()[0].box, before);
        EXPECT_EQ(d.Alto[1]->text(), "10");
        // The printer's orientation turns the page; the redraw keeps 10.
        d.Ancho[1]->setText("50");
        EXPECT_EQ(d.Alto[1]->text(), "20");
        EXPECT_NE(d.Picture1->boxes()[0].box, before);
        d.Alto[1]->setText("10");
        ui.answerPrinter({"", true, 1, {}});
        d.bConfImpre->click();
        EXPECT_TRUE(d.Picture1->horizontal());
        d.Alto[1]->setText("10");
        vt::test::AnswerSaveScope(1);
        d.cmdAceptar->click();
    });
    d.exec();
    EXPECT_EQ(vt::Parametros().ParamImpresion.Alto[0], 10);
    EXPECT_EQ(vt::Parametros().ParamImpresion.Ancho[0], 50);
    EXPECT_EQ(vt::Parametros().ParamImpresion.Posicion, 0);
}

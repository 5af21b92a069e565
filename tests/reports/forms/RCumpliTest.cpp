/*
 * Works the RCumpli window by clicks and checks what it leaves behind: its initial settings, the
 * rows of table C, the notices and the HTML listing. The fixture puts recorders in place of the
 * document opener and the message box, then sets the period and the sheet in hand in the program's
 * global state, before any window is built. A test fills its rows, shows the window, clicks
 * bPreparar and reads back the recorded paths and notices together with C.
 */
#include "dialogs/Documentos.h"
#include "reports/CumplimientoMuestra.h"
#include "reports/forms/RCumpli.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace vt;

namespace {

// The window over the computing tests' day of DIMEN on TORNO1 (see
// CumplimientoMuestra.h), its listing caught instead of opened.
class RCumpliForm : public test::CumplimientoMuestra {
protected:
    void SetUp() override
    {
        CumplimientoMuestra::SetUp();
        // Returning true reports the document as opened, so the window goes on as usual while only
        // the path is kept.
        SetAbridorDocumentos([this](const QString& ruta, const QString&, const QString&) {
            abiertos << ruta;
            return true;
        });
        Globales().MensaBox = [this](const QString& texto, ui::Icon, double segundos) { avisos << qMakePair(texto, segundos); };
        // Dates count in days, so adding 1 gives a period of exactly one day, which the window
        // shows as 03/03/2025 00:00:00 to 04/03/2025 00:00:00.
        Parametros().ParamGrafica.FechaDesde = dia;
        Parametros().ParamGrafica.FechaHasta = dia + 1;
        // A scope of one key is the sheet in hand's, as the frame takes it.
        EstadoGlobal& g = Globales();
        g.FormatoActual = QStringLiteral("DIMEN");
        g.MaquinaActual = QStringLiteral("TORNO1");
        g.ProductoActual = QStringLiteral("EJE-100");
    }
    void TearDown() override
    {
        // The opener holds a pointer to this fixture, so it is taken out before the fixture is
        // destroyed.
        SetAbridorDocumentos({});
        CumplimientoMuestra::TearDown();
    }
    QStringList abiertos;
    QList<QPair<QString, double>> avisos;
};

} // namespace

TEST_F(RCumpliForm, TheWindowShowsItsSettingsAndLeavesOutTheLevelsCleared)
{
    cincoFilas();
    // Every set-up is major in this test's catalog but LONG's, critical.
    Globales().ConConfig.Execute(QStringLiteral("UPDATE CXP SET CXPCRITI = 2"));
    // Has to follow the update of all the rows, which would otherwise put LONG back to 2.
    Globales().ConConfig.Execute(QStringLiteral("UPDATE CXP SET CXPCRITI = 3 WHERE CXPCARAC = 'LONG'"));
    RCumpli w;
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.windowTitle(), LangText(0, 77));
    EXPECT_EQ(w.Option1->text(), LangText(18, 0) + QStringLiteral(", ") + LangText(19, 0) + QStringLiteral(", ")
                                     + LangText(20, 0) + QStringLiteral(", ") + LangText(21, 0));
    EXPECT_TRUE(w.Option1->isChecked());
    EXPECT_EQ(w.txtCpkMin->text(), QStringLiteral("-9999"));
    EXPECT_EQ(w.txtCpkMax->text(), QStringLiteral("9999"));
    EXPECT_EQ(w.txtMinimo->text(), QStringLiteral("2"));
    EXPECT_EQ(w.FecI->text(), QStringLiteral("03/03/2025 00:00:00"));
    EXPECT_EQ(w.FecF->text(), QStringLiteral("04/03/2025 00:00:00"));
    for (size_t i = 1; i <= 3; ++i)
        EXPECT_TRUE(w.chkNivel[i]->isChecked()) << i;
    EXPECT_EQ(w.Filt->maxLength(), 80);

    // The box was checked, so one click clears it. LONG alone has level 3, which leaves DIAM and
    // RUGOS in C.
    QTest::mouseClick(w.chkNivel[3], Qt::LeftButton);
    QTest::mouseClick(w.Option2, Qt::LeftButton);
    w.txtCpkMin->setText(QStringLiteral("abc"));   // not a number: 0
    QTest::mouseClick(w.bPreparar, Qt::LeftButton);
    EXPECT_EQ(tablaC(QStringLiteral("Select Caracteristica from C order by 1")),
              (QStringList{QStringLiteral("DIAM"), QStringLiteral("RUGOS")}));
    EXPECT_EQ(Parametros().ParamGrafica.CpkMinimo, 0);
    EXPECT_EQ(Parametros().ParamGrafica.ModoDesde, ModoSeleccion::Fecha);
    ASSERT_EQ(abiertos.size(), 1);
    EXPECT_TRUE(abiertos[0].contains(QStringLiteral("/_Reports/InspAPMFC/"))) << abiertos[0].toStdString();
    EXPECT_EQ(Globales().ArchivoReporte, abiertos[0]);
    const test::HtmlLeido h = test::LeeHtml(abiertos[0]);
    ASSERT_EQ(h.tablas.size(), 1);
    EXPECT_EQ(filas(h, 0)[6], (QStringList{"", "EJE-100"}));
    EXPECT_TRUE(avisos.isEmpty());
}

TEST_F(RCumpliForm, NothingInScopeGivesTheNoticeThenAHeadWithoutATable)
{
    cincoFilas();
    // Two unknown formats, because a scope of one key would give way to DIMEN, the sheet in hand,
    // and rows would be found.
    Seleccion().SelFormatos.asigna({QStringLiteral("NOHAY"), QStringLiteral("NADA")});
    RCumpli w;
    w.show();
    QCoreApplication::processEvents();
    QTest::mouseClick(w.bPreparar, Qt::LeftButton);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_EQ(avisos[0].first, LangText(1, 26));
    EXPECT_EQ(avisos[0].second, 3);
    EXPECT_TRUE(tablaC().isEmpty());
    ASSERT_EQ(abiertos.size(), 1);
    const test::HtmlLeido h = test::LeeHtml(abiertos[0]);
    EXPECT_TRUE(h.tablas.isEmpty());
    EXPECT_TRUE(h.textos().contains(LangText(0, 77)));
}

TEST_F(RCumpliForm, ARefusedFilterListsNothingAndOpensNothing)
{
    cincoFilas();
    RCumpli w;
    w.show();
    QCoreApplication::processEvents();
    w.Filt->setText(QStringLiteral("nReal > 0; Drop table C"));
    ui.answer(ui::Answer::Ok);
    QTest::mouseClick(w.bPreparar, Qt::LeftButton);
    EXPECT_TRUE(abiertos.isEmpty());
    // C still exists with its three rows, so the statement after the semicolon was not run; what
    // the refusal stops is the listing.
    EXPECT_EQ(tablaC().size(), 3);
}

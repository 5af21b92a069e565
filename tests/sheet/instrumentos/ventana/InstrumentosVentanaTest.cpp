// Instrument frames arriving on a pseudo-terminal become values of the
// sample plant's open sheet through the capture path.

#include "core/kinds/CamposHoja.h"
#include "platform/grid/GridModel.h"
#include "sheet/PuertosCaptura.h"
#include "sheet/instrumentos/ventana/HojaInstrumento.h"

#include <QAction>
#include <QFile>

using namespace vt;

namespace {

class Instrumentos : public test::HojaInstrumento {
protected:
    void SetUp() override
    {
        HojaInstrumento::SetUp();
        if (HasFatalFailure())
            return;
        for (int i = 1; i <= 2; ++i) {
            RegCaracteristica& c = car(i);
            c.ModoCaptura = QStringLiteral("A");
            c.TipoAnalisis = QStringLiteral("V");
            c.FormatoValor = QStringLiteral("##0.000");
            c.CapturaMin = 0;
            c.CapturaMax = 1000;
            c.Puerto = 1;
            c.Equipo = QStringLiteral("GENERICO");
            c.TipoCom = QStringLiteral("RS-232");
            c.ParametrosCom = QStringLiteral("9600,N,8,1");
            c.FinTrama = 13;
            c.InicioTrama = 1;
        }
    }
    // The cursor enters characteristic i on the new-row line, as the
    // operator would, and the footer opens its instrument.
    void entra(int i)
    {
        const int fila = int(w->Table2->model()->dataRows());
        w->Table2->setCurrentCell(fila, CampoCaracteristica(i) + 1);
        w->Table2->setCurrentCell(fila, CampoCaracteristica(i));
        ASSERT_TRUE(puertos->isOpen(1));
    }

};

TEST_F(Instrumentos, AFrameBecomesTheCurrentCellsValueAndDeviceTextIsNeverKeys)
{
    entra(1);
    par.envia("12.5");
    test::Espera([] { return false; }, 100);
    EXPECT_EQ(rs().RecordCount(), filasAntes) << "half a frame places nothing";
    par.envia("\r");
    ASSERT_TRUE(test::Espera([&] { return rs().RecordCount() == filasAntes + 1; }));
    EXPECT_DOUBLE_EQ(celda(filasAntes, 1).toDouble(), 12.5);
    EXPECT_FALSE(w->ValorAdquirido);

    // Text a device sends is one value, never key commands for our grid:
    // it reaches the value check whole, which refuses text in a number
    // column, and no Enter or move happens.
    RegCaracteristica& t = car(2);
    t.TipoAnalisis = QStringLiteral("T");
    w->Table2->setCurrentCell(int(filasAntes), CampoCaracteristica(2));
    ui.answer(ui::Answer::Ok);
    par.envia("{ENTER}~(5)%+\r");
    ASSERT_TRUE(test::Espera([&] { return !ui.messages().isEmpty(); }));
    EXPECT_EQ(ui.messages().last(), QStringLiteral("Type mismatch (LONG)."));
    EXPECT_TRUE(celda(filasAntes, 2).isNull());
    EXPECT_EQ(rs().RecordCount(), filasAntes + 1);
}

TEST_F(Instrumentos, ChannelRoutingSendsADatumToItsColumnAndDropsOneThatMatchesNothing)
{
    for (int i = 1; i <= 2; ++i) {
        car(i).Equipo = QStringLiteral("DMX4-2");
        car(i).RuteoPorCanal = true;
    }
    car(1).CanalEquipo = QStringLiteral("3  ");
    car(2).CanalEquipo = QStringLiteral("7  ");
    entra(1);
    par.envia("09   12.5\r07   33.25\r");
    ASSERT_TRUE(test::Espera([&] { return rs().RecordCount() == filasAntes + 1; }));
    test::Espera([] { return false; }, 100);
    EXPECT_TRUE(celda(filasAntes, 1).isNull());
    EXPECT_DOUBLE_EQ(celda(filasAntes, 2).toDouble(), 33.25);
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(Instrumentos, NoSendKeyFocusLeavesTheWindowAlone)
{
    entra(1);
    EXPECT_EQ(w->VentanaCaptura, w->windowTitle());
    QFile f(Globales().RutaConf + QStringLiteral("NoSendKeyFocus.omx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    w->ComAbre(1);
    EXPECT_TRUE(w->VentanaCaptura.isEmpty());
}

} // namespace

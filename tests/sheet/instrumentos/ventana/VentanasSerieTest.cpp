// The series windows opened from the grid of the sample plant's sheet:
// entering a column of a multiplexer or of the tablet tester shows its
// window on the column's port, and what the window read is written into
// the row through the capture path.

#include "core/kinds/CamposHoja.h"
#include "core/Utilidades.h"
#include "common/Modal.h"
#include "platform/grid/GridModel.h"
#include "sheet/forms/Indicador.h"
#include "sheet/forms/PreCaptura.h"
#include "sheet/PuertosCaptura.h"
#include "sheet/SerieInstrumento.h"
#include "sheet/instrumentos/ventana/HojaInstrumento.h"

#include <QAction>
#include <QLineEdit>
#include <QTableWidget>

using namespace vt;

namespace {

// Moves the grid's cursor into characteristic 1 so that the capture path opens a modal series
// window, and plays the instrument from the OnModal callback while that window is up. The window's
// results then go into the sheet one cell at a time, so the tests wait for the last expected cell
// in the recordset before checking the others. The characteristics are global settings shared with
// the sheet, and they, the callback and the answers to boxes must be in place before the cursor
// moves. The derived fixtures change the instrument or let the opening of the sheet move the
// cursor.
class VentanasSerie : public test::HojaInstrumento {
protected:
    void SetUp() override
    {
        HojaInstrumento::SetUp();
        // A failed ASSERT in the base only leaves the base's SetUp; without this check the lines
        // below would go on with a sheet that may not be open.
        if (HasFatalFailure())
            return;
        w->EsperaIndicador = 0.01;
        w->EsperaPreCaptura = 0;
        w->EsperaAlarma = 0;
        w->EsperaCorreo = 0;
        // Three columns are prepared because one series writes three values. The wide bounds of 0
        // to 1000 keep the capture check from refusing any of them.
        for (int i = 1; i <= 3; ++i) {
            RegCaracteristica& c = car(i);
            c.ModoCaptura = QStringLiteral("M");
            c.TipoAnalisis = QStringLiteral("V");
            c.FormatoValor = QStringLiteral("##0.000");
            c.CapturaMin = 0;
            c.CapturaMax = 1000;
            c.TeclaTras = QStringLiteral("NO");
        }
        // Comes after the loop because it replaces the mode set there: only the first column is
        // tied to the port, and the other two just receive values.
        RegCaracteristica& c = car(1);
        c.ModoCaptura = QStringLiteral("A");
        c.Puerto = 1;
        c.TipoCom = QStringLiteral("RS-232");
        c.ParametrosCom = QStringLiteral("9600,N,8,1");
        c.CanalEquipo = QStringLiteral("1  ");
        c.Decimales = 3;
    }
    // The operator enters characteristic 1 on the new-row line.
    void entra()
    {
        // Rows count from 0, so the number of data rows is the index of the line after the last
        // one, where a new row is entered.
        const int fila = int(w->Table2->model()->dataRows());
        // Stepping on the neighbouring column first makes the second call a real change of cell,
        // even if the cursor already stood on characteristic 1.
        w->Table2->setCurrentCell(fila, CampoCaracteristica(1) + 1);
        w->Table2->setCurrentCell(fila, CampoCaracteristica(1));
    }
    // Plays the multiplexer: `lecturas` readings of channel 1 (the first
    // 99, then 10.000 upwards by 0.02), then its stop key.
    void serieMX8C(QWidget* m, int lecturas)
    {
        auto* d = qobject_cast<Indicador*>(m);
        // A failure here only leaves this function, so the test itself goes on and then fails at
        // its own wait.
        ASSERT_NE(d, nullptr) << m->metaObject()->className() << " " << m->objectName().toStdString();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Captura contínua MX8C"));
        EXPECT_EQ(w->PieForm->text(), TextoPieVentana(car(1), LangText(43, 44)));
        EXPECT_FALSE(puertos->isOpen(1)) << "the window reads on a port of its own";
        EXPECT_EQ(par.recibe(6), QByteArray("*|@U0\r"));
        QTest::mouseClick(d->cmdActuar, Qt::LeftButton);
        EXPECT_EQ(par.recibe(5), QByteArray("E1d\0\r", 5));
        par.envia("CH01A+0099.000\r");
        // The reading of 99 is the first of `lecturas`, so one fewer is sent here: for 25, the 24
        // values from 10.02 to 10.48.
        for (int k = 1; k < lecturas; ++k)
            par.envia(QStringLiteral("CH01A+%1\r").arg(10.0 + k * 0.02, 8, 'f', 3, QLatin1Char('0')).toLatin1());
        // All readings must be counted before the stop key is sent, so that the series ends with
        // exactly the number asked for.
        ASSERT_TRUE(test::Espera([&] { return d->Serie.n == lecturas; }));
        par.envia("  F\r");
    }

};

TEST_F(VentanasSerie, AnMX8C7SeriesOfTwentyFiveFillsThreeColumnsAndComesBack)
{
    car(1).Equipo = QStringLiteral("MX8C7");
    test::OnModal([this](QWidget* m) { serieMX8C(m, 25); });
    entra();
    // The row exists as soon as its first value is stored, so the wait also asks for the third
    // column.
    ASSERT_TRUE(test::Espera([&] { return rs().RecordCount() == filasAntes + 1 && !celda(filasAntes, 3).isNull(); }));
    EXPECT_EQ(rs().RecordCount(), filasAntes + 1);
    // Smallest, largest and range of the series: 10.48 - 10.02 = 0.46. The first reading of 99 is
    // left out, or it would be the largest.
    EXPECT_DOUBLE_EQ(celda(filasAntes, 1).toDouble(), 10.02);
    EXPECT_DOUBLE_EQ(celda(filasAntes, 2).toDouble(), 10.48);
    EXPECT_DOUBLE_EQ(celda(filasAntes, 3).toDouble(), 0.46);
    EXPECT_EQ(w->Table2->Col(), CampoCaracteristica(1)) << "two columns back: on the first of them";
    EXPECT_FALSE(w->VentanaSerieActiva);
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(VentanasSerie, TooFewReadingsAreSaidAndNothingIsWritten)
{
    car(1).Equipo = QStringLiteral("MX8C7");
    ui.answer(ui::Answer::Ok);
    test::OnModal([this](QWidget* m) { serieMX8C(m, 12); });
    entra();
    ASSERT_TRUE(test::Espera([&] { return !ui.messages().isEmpty(); }));
    // The 12 includes the first reading of 99, although that one does not enter the extremes.
    EXPECT_EQ(ui.messages().last(), QStringLiteral("No se alcanzó el mínimo de 20 lecturas: 12"));
    EXPECT_EQ(rs().RecordCount(), filasAntes);
}

class TabletasHoja : public VentanasSerie {
protected:
    void SetUp() override
    {
        VentanasSerie::SetUp();
        if (HasFatalFailure())
            return;
        car(1).Equipo = QStringLiteral("SOTAXP");
        // Left to right, then down to the next tablet's row.
        car(1).TeclaTras = car(2).TeclaTras = QStringLiteral("RIGHT");
        car(3).TeclaTras = QStringLiteral("DOWN");
        // These limits reach the window as the first two fields of its SpecLimits, which the
        // saving test checks.
        car(1).EspInf = 10;
        car(1).EspSup = 14;
    }
    PreCaptura* tabla(QWidget* m)
    {
        auto* d = qobject_cast<PreCaptura*>(m);
        // EXPECT is used because ASSERT cannot stand in a function that returns a value; callers
        // check the pointer themselves.
        EXPECT_NE(d, nullptr);
        return d;
    }
};

TEST_F(TabletasHoja, TenTabletsSavedBecomeTenRowsOfThreeColumns)
{
    test::OnModal([this](QWidget* m) {
        PreCaptura* d = tabla(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->SpecLimits.left(20), QStringLiteral("10        14        "));
        // Each column has its own range (11.10 to 12.00, 20.10 to 21.00, 30.10 to 31.00), so
        // values written to the wrong column would show.
        for (int k = 1; k <= 10; ++k)
            par.envia(QStringLiteral("HRD= %1 DIA= %2 THK= %3\n")
                          .arg(11 + k * 0.1, 5, 'f', 2)
                          .arg(20 + k * 0.1, 5, 'f', 2)
                          .arg(30 + k * 0.1, 5, 'f', 2)
                          .toLatin1());
        // The last cell of the tenth row must be filled before the click, since saving with blank
        // cells is refused.
        ASSERT_TRUE(test::Espera([&] { return !d->FlexGrid1->item(9, 2)->text().isEmpty(); }));
        QTest::mouseClick(d->cmdGrabar, Qt::LeftButton);
    });
    entra();
    ASSERT_TRUE(test::Espera([&] { return rs().RecordCount() == filasAntes + 10 && !celda(filasAntes + 9, 3).isNull(); }));
    for (int k = 1; k <= 10; ++k) {
        // The expected value is a sum in binary and the stored one comes from decimal text, so
        // they may differ in the last bits.
        EXPECT_NEAR(celda(filasAntes + k - 1, 1).toDouble(), 11 + k * 0.1, 1e-9) << k;
        EXPECT_NEAR(celda(filasAntes + k - 1, 2).toDouble(), 20 + k * 0.1, 1e-9) << k;
        EXPECT_NEAR(celda(filasAntes + k - 1, 3).toDouble(), 30 + k * 0.1, 1e-9) << k;
    }
    EXPECT_EQ(w->Table2->Col(), CampoCaracteristica(1));
}

TEST_F(TabletasHoja, ClosedWithoutSavingWritesNothing)
{
    test::OnModal([this](QWidget* m) {
        PreCaptura* d = tabla(m);
        ASSERT_NE(d, nullptr);
        par.envia("HRD= 12.30 DIA= 10.05 THK=  4.21\n");
        // Waits for a full row, so that closing really discards data.
        ASSERT_TRUE(test::Espera([&] { return !d->FlexGrid1->item(0, 2)->text().isEmpty(); }));
        d->close();
    });
    entra();
    // The condition is never met: events run for the whole time, so that a late write would have
    // happened before the count is checked.
    test::Espera([] { return false; }, 200);
    EXPECT_EQ(rs().RecordCount(), filasAntes);
    EXPECT_FALSE(w->VentanaSerieActiva);
}

TEST_F(VentanasSerie, AMissingDeviceShowsTheBoxAndTheFooterSaysSo)
{
    // This instrument has no series window, so the column uses the sheet's own port and the box
    // comes from opening that one.
    car(1).Equipo = QStringLiteral("GENERICO");
    car(1).FinTrama = 13;
    puertos->RutaDispositivo = [](int) { return QStringLiteral("/dev/no-such-tty"); };
    ui.answer(ui::Answer::Ok);
    entra();
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].contains(QStringLiteral("\n68.- "))) << ui.messages()[0].toStdString();
    EXPECT_TRUE(w->PieForm->text().endsWith(LangText(34, 0))) << w->PieForm->text().toStdString();
    EXPECT_FALSE(puertos->isOpen(1));
    EXPECT_EQ(rs().RecordCount(), filasAntes);
}

} // namespace

namespace {

// Switching the ports on opens the sheet again, and the cursor that lands
// on the multiplexer's column opens its window at once: what the window
// read goes into the new row the operator is on.
class AlAbrir : public VentanasSerie, public ::testing::WithParamInterface<bool> {};

TEST_P(AlAbrir, SwitchingThePortsOnOpensTheWindowOnTheNewRow)
{
    // The monitor right re-shows the charts as the sheet opens.
    Globales().DerechosUsuario.derecho[std::size_t(Derecho::Monitor)] = GetParam();
    // The opening pauses with events running so that the grid is painted.
    w->EsperaTrasTabla = 0.3;
    // The settings go into the catalogue tables instead of the global characteristics, because
    // opening the sheet reads them from there again.
    db::Conexion& cat = Globales().ConConfig;
    cat.Execute(QStringLiteral("INSERT INTO INS (INSCLAVE, INSDESCR, INSTIPOC, INSBAUDI, INSPARID, INSBDATO, INSBPARO, "
                               "INSHNDSH, INSDTRA, INSRTSA, INSBUFFE, INSRCVTH, INSTCPPR, INSINICI, INSTERMI) "
                               "SELECT 'MX8C7', INSDESCR, INSTIPOC, INSBAUDI, INSPARID, INSBDATO, INSBPARO, INSHNDSH, "
                               "INSDTRA, INSRTSA, INSBUFFE, INSRCVTH, INSTCPPR, INSINICI, INSTERMI FROM INS "
                               "WHERE INSCLAVE = 'CALIB1'"));
    cat.Execute(QStringLiteral("UPDATE CXP SET CXPCAPTU = 'A', CXPEQUIP = 'MX8C7', CXPPUERT = 1, CXPCANAL = '1' "
                               "WHERE CXPMAQUI = 'TORNO1' AND CXPPRODU = 'EJE-100' AND CXPCARAC = 'DIAM'"));
    cat.Execute(QStringLiteral("UPDATE CXP SET CXPEQOP4 = 'N', CXPLINFC = 0, CXPLSUPC = 1000 WHERE CXPPRODU = 'EJE-100'"));
    // Leaves the cursor on a saved row and another column, so that it is the opening which must
    // bring it to the new row.
    w->Table2->setCurrentCell(0, CampoCaracteristica(2));
    test::OnModal([this](QWidget* m) {
        // Checked while the window is still up, before anything is written and the cursor moves
        // on.
        EXPECT_TRUE(w->Table2->onNewRowLine()) << "row " << w->Table2->Row();
        serieMX8C(m, 25);
    });
    w->AbrirHojaDatos();
    ASSERT_TRUE(test::Espera([&] { return rs().RecordCount() == filasAntes + 1 && !celda(filasAntes, 3).isNull(); }));
    EXPECT_DOUBLE_EQ(celda(filasAntes, 1).toDouble(), 10.02);
    EXPECT_DOUBLE_EQ(celda(filasAntes, 2).toDouble(), 10.48);
    EXPECT_DOUBLE_EQ(celda(filasAntes, 3).toDouble(), 0.46);
    // Had the series been written where the cursor stood before the opening, the first row would
    // now hold 10.02.
    EXPECT_NE(celda(0, 1).toDouble(), 10.02) << "the first row keeps its values";
}

// Runs the test twice, without and with the monitor right.
INSTANTIATE_TEST_SUITE_P(Monitor, AlAbrir, ::testing::Bool());

} // namespace

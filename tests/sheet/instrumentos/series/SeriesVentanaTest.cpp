// The series windows on a pseudo-terminal pair: the test plays the
// multiplexer, the pressure indicator or the tablet tester on the far end.

#include "sheet/forms/Indicador.h"
#include "sheet/forms/PreCaptura.h"

#include "platform/ui/TestUi.h"
#include "sheet/instrumentos/ParPty.h"

#include <QLabel>
#include <QPushButton>
#include <QSerialPort>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::Espera;
using test::ParPty;

// Plays the instrument on one end of a pseudo-terminal pair while a capture window holds the
// other, and checks both the bytes the window sends and what it shows. prepara gives a window its
// port settings and the path of end a, which has to happen before Form_Load, because loading
// already opens the port. Bytes sent with par.envia reach the window only while events run, so the
// tests wait with Espera before looking at it. The derived fixture keeps one loaded tablet window
// for its tests.
class Series : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(par.ok()) << "socat did not give a pseudo-terminal pair"; }
    template <typename W>
    void prepara(W& w)
    {
        w.Puerto = 2;
        w.Params = QStringLiteral("9600,N,8,1");
        // The port number is ignored, so whatever Puerto says, the window opens end a of the pair
        // and the test keeps the other end.
        w.RutaDispositivo = [this](int) { return par.a; };
    }
    ParPty par;
    ui::TestUi dialogos;
};

TEST_F(Series, AnMX8CSeriesStoppedByTheInstrumentAfterTwentyOneFrames)
{
    Indicador d;
    prepara(d);
    d.Mux = QStringLiteral("MX8C");
    d.Canal = 1;
    d.Decim = 3;
    d.Pausa = 0.02;
    d.Form_Load();
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Captura contínua MX8C"));
    ASSERT_TRUE(d.Comm->isOpen());
    // These six bytes are sent on loading, before the button is pressed. They must be read here,
    // or they would stand at the head of the next recibe.
    EXPECT_EQ(par.recibe(6), QByteArray("*|@U0\r"));
    QTest::mouseClick(d.cmdActuar, Qt::LeftButton);
    EXPECT_EQ(d.cmdActuar->text(), QStringLiteral("&Parar"));
    EXPECT_EQ(d.lblN->text(), QStringLiteral("N = 0"));
    // The length is given because the command holds a zero byte; without it the expected array
    // would end after "E1d".
    EXPECT_EQ(par.recibe(5), QByteArray("E1d\0\r", 5));

    par.envia("CH01A+0099.000\r");
    // Twenty frames from 10.010 to 10.200, padded with zeros to eight characters, for example
    // "CH01A+0010.010".
    for (int k = 1; k <= 20; ++k)
        par.envia(QStringLiteral("CH01A+%1\r").arg(10.0 + k * 0.01, 8, 'f', 3, QLatin1Char('0')).toLatin1());
    // The first reading of 99 counts towards n, giving 21, but stays out of the extremes: the
    // largest is 10.200 and the range 10.200 - 10.010 = 0.190.
    ASSERT_TRUE(Espera([&] { return d.Serie.n == 21; }));
    EXPECT_EQ(d.lblN->text(), QStringLiteral("N = 21"));
    EXPECT_EQ(d.lblDato->text(), QStringLiteral("10.200 "));
    EXPECT_EQ(d.lblMin->text(), QStringLiteral("Mín = 10.010 "));
    EXPECT_EQ(d.lblMax->text(), QStringLiteral("Máx = 10.200 "));
    EXPECT_EQ(d.lblRng->text(), QStringLiteral("Rng = 0.190 "));

    // The instrument's stop key presses the window's button: the series
    // ends and the multiplexer is put back to idle.
    par.envia("  F\r");
    ASSERT_TRUE(Espera([&] { return !d.isVisible(); }));
    EXPECT_FALSE(d.Comm->isOpen());
    // The results outlive the hidden window, so whoever opened it can still read them.
    EXPECT_EQ(d.Serie.n, 21);
    EXPECT_DOUBLE_EQ(d.Serie.Min, 10.01);
    EXPECT_DOUBLE_EQ(d.Serie.Max, 10.20);
    EXPECT_EQ(par.recibe(11), QByteArray("*|@E1d\xff\rU0\r", 11));
}

TEST_F(Series, APressureIndicatorIsAskedEveryTenthOfASecondAndDXDC2IsConverted)
{
    Indicador d;
    prepara(d);
    d.Mux = QStringLiteral("DXDC2");
    d.Canal = 4;
    d.Decim = 2;
    d.Form_Load();
    d.show();
    QTest::mouseClick(d.cmdActuar, Qt::LeftButton);
    // Three requests in about 0.3 s, each "#04PS" and a carriage return.
    EXPECT_EQ(par.recibe(18, 2000), QByteArray("#04PS\r#04PS\r#04PS\r"));
    // No reply was sent until three requests had been read, so the polling does not wait for
    // answers. Replies end in a line feed, unlike the requests.
    par.envia("#04PS=+1.0000\n#04PS=+5.0000\n");
    ASSERT_TRUE(Espera([&] { return d.Serie.n == 2; }));
    // The label shows the converted value with the two decimals of Decim: the last reply, +5.0000,
    // becomes -10.18.
    EXPECT_EQ(d.lblDato->text(), QStringLiteral("-10.18 "));
    // The operator stops the series with the button.
    QTest::mouseClick(d.cmdActuar, Qt::LeftButton);
    // The click ends the series before it returns, so no Espera is needed here. The timer must
    // stop along with the port, or it would go on asking on a closed one.
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.Timer1->isActive());
    EXPECT_FALSE(d.Comm->isOpen());
}

TEST_F(Series, AMissingDeviceShowsTheBoxWithThePortAndSettings)
{
    Indicador d;
    d.Puerto = 5;
    d.Params = QStringLiteral("9600,N,8,1");
    d.Mux = QStringLiteral("MUX10C");
    d.RutaDispositivo = [](int) { return QStringLiteral("/dev/no-such-tty"); };
    // The answer is queued before Form_Load because the box comes up inside that call.
    dialogos.answer(ui::Answer::Ok);
    d.Form_Load();
    ASSERT_EQ(dialogos.messages().size(), 1);
    // Only the head and the tail are compared; the error's description between them is left open.
    EXPECT_TRUE(dialogos.messages()[0].startsWith(QStringLiteral("Indicador. AbrirComm.\n\nMSComm\n68.- ")));
    EXPECT_TRUE(dialogos.messages()[0].endsWith(QStringLiteral("\n5 9600,N,8,1")));
    EXPECT_FALSE(d.Comm->isOpen());
}

class Tabletas : public Series {
protected:
    void SetUp() override
    {
        Series::SetUp();
        // Instru and SpecLimits are set before Form_Load, like the port. SpecLimits is six fields
        // of ten characters, a lower and an upper limit for each column, so the padding blanks
        // count.
        prepara(d);
        d.Instru = QStringLiteral("SOTAXP");
        // Hardness 10 to 14, diameter 9.9 to 10.1, thickness 4 to 4.5.
        d.SpecLimits = QStringLiteral("10        14        9.9       10.1      4         4.5       ");
        d.Form_Load();
        d.show();
    }
    // Needs an item in the cell even when it is blank, since item() gives null for a cell without
    // one.
    QString celda(int r, int c) { return d.FlexGrid1->item(r, c)->text(); }
    bool roja(int r, int c) { return d.FlexGrid1->item(r, c)->foreground().color() == PreCaptura::ColorFuera(); }
    // As a member of the derived fixture it is destroyed before par, so the window goes while its
    // end of the pair still exists.
    PreCaptura d;
};

TEST_F(Tabletas, LinesFillTheTableAndValuesOutsideTheLimitsAreRed)
{
    EXPECT_EQ(d.windowTitle(), QStringLiteral("PreCaptura SOTAXP"));
    EXPECT_EQ(d.FlexGrid1->horizontalHeaderItem(1)->text(), QStringLiteral("Diámetro"));
    par.envia("HRD= 12.30 DIA= 10.05 THK=  4.21\r\n");
    // Thickness is the last value of the line, so once its cell is filled the other two are as
    // well.
    ASSERT_TRUE(Espera([&] { return !celda(0, 2).isEmpty(); }));
    EXPECT_EQ(celda(0, 0), QStringLiteral("12.3"));
    EXPECT_EQ(celda(0, 1), QStringLiteral("10.05"));
    EXPECT_EQ(celda(0, 2), QStringLiteral("4.21"));
    EXPECT_FALSE(roja(0, 0));
    // This line ends in a line feed alone and the first one in a carriage return and line feed;
    // both must be accepted. 15.00 is over 14, 9.80 is under 9.9, and 4.30 lies within 4 to 4.5.
    par.envia("HRD= 15.00 DIA=  9.80 THK=  4.30\n");
    ASSERT_TRUE(Espera([&] { return !celda(1, 2).isEmpty(); }));
    EXPECT_TRUE(roja(1, 0)) << "above the upper limit";
    EXPECT_TRUE(roja(1, 1)) << "below the lower limit";
    EXPECT_FALSE(roja(1, 2));

    // Saving with blank cells is refused and the window stays.
    dialogos.answer(ui::Answer::Ok);
    QTest::mouseClick(d.cmdGrabar, Qt::LeftButton);
    ASSERT_EQ(dialogos.messages().size(), 1);
    EXPECT_EQ(dialogos.messages()[0], QStringLiteral("Matriz incompleta"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.Matriz.isEmpty());

    // Fills the eight rows left, with hardness from 11.30 for k = 3 to 12.00 for k = 10.
    for (int k = 3; k <= 10; ++k)
        par.envia(QStringLiteral("HRD= %1 DIA= 10.00 THK=  4.20\n").arg(11 + k * 0.1, 5, 'f', 2).toLatin1());
    ASSERT_TRUE(Espera([&] { return !celda(9, 2).isEmpty(); }));
    // The eleventh hardness value has no row: it only beeps.
    par.envia("HRD= 13.00\n");
    ASSERT_TRUE(Espera([&] { return d.Pitidos == 1; }));
    // The last row keeps its 12; the surplus 13 must not overwrite it.
    EXPECT_EQ(celda(9, 0), QStringLiteral("12"));
    QTest::mouseClick(d.cmdGrabar, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    // Ten rows of three cells of ten characters make 300. Row r starts at 30 * r, so the tenth
    // row's hardness is at 270.
    ASSERT_EQ(d.Matriz.size(), 300);
    EXPECT_EQ(d.Matriz.left(30), QStringLiteral("12.3      10.05     4.21      "));
    EXPECT_EQ(d.Matriz.mid(270, 10), QStringLiteral("12        "));
    EXPECT_FALSE(d.Comm->isOpen());
}

TEST_F(Tabletas, EmptyingAndClosingWithoutSavingLeaveNoTable)
{
    par.envia("HRD= 12.30 DIA= 10.05 THK=  4.21\n");
    ASSERT_TRUE(Espera([&] { return !celda(0, 2).isEmpty(); }));
    QTest::mouseClick(d.cmdVaciar, Qt::LeftButton);
    EXPECT_TRUE(celda(0, 0).isEmpty());
    // After emptying, the next tablet goes to the first row again.
    par.envia("HRD= 11.00 DIA= 10.00 THK=  4.20\n");
    // Waiting on the first row again proves the restart: had the row counter survived the
    // emptying, this cell would stay blank.
    ASSERT_TRUE(Espera([&] { return !celda(0, 2).isEmpty(); }));
    EXPECT_EQ(celda(0, 0), QStringLiteral("11"));
    EXPECT_TRUE(celda(1, 0).isEmpty());
    d.close();
    // The table held a tablet when it was closed; only saving fills Matriz.
    EXPECT_TRUE(d.Matriz.isEmpty());
    EXPECT_FALSE(d.Comm->isOpen());
}

} // namespace
} // namespace vt

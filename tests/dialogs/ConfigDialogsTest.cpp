#include "DialogsTestSupport.h"

#include "common/TestSupport.h"
#include "core/config/Colores.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "dialogs/Aviso.h"
#include "dialogs/Aviso2.h"
#include "dialogs/ColoText.h"
#include "dialogs/DialConf.h"
#include "dialogs/DialIdioma.h"
#include "dialogs/DialTurn.h"
#include "dialogs/EligeColor.h"
#include "dialogs/FormSupport.h"
#include "dialogs/MensaBox.h"
#include "dialogs/Slider.h"
#include "platform/files/Files.h"
#include "platform/ui/TestUi.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using vt::test::readAll;
using vt::test::writeAll;

namespace {

class ConfigDialogs : public vt::test::DialogsFixture {
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        vt::Globales().RutaApp = dir.path() + "/";
    }
};

} // namespace

TEST_F(ConfigDialogs, AvisoShowsTheNoticesSwitchedOnInOrder)
{
    const QString path = dir.path() + "/Veltrano.MDB";
    vt::db::Conexion::CreateJetDatabase(path);
    vt::Aviso& a = vt::Aviso::Instance();
    a.ConConfig.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";");
    a.ConConfig.Execute("CREATE TABLE TEX (TEXCLAVE TEXT(10), TEXLIN01 TEXT(80), TEXLIN02 TEXT(80), TEXLIN03 TEXT(80), "
                        "TEXLIN04 TEXT(80), TEXLIN05 TEXT(80), TEXLIN06 TEXT(80), TEXLIN07 TEXT(80))");
    a.ConConfig.Execute("INSERT INTO TEX VALUES (?, ?, ?, '', '', '', '', '')", {"INF1", "Medir con ", "calibrador."});
    a.ConConfig.Execute("INSERT INTO TEX VALUES (?, ?, '', '', '', '', '', '')", {"RUN1", "Revisar la herramienta."});
    a.ClavesDe = [](int colAbs) {
        EXPECT_EQ(colAbs, 4);
        return vt::ClavesAviso{"INF1  ", "LIM9", "RUN1", ""};
    };
    a.ColAbs = 4;
    a.Ver.VerInformacion = true;
    a.Ver.VerAvisoCorridas = true;
    a.show();
    vt::test::Snapshot(&a, "Aviso");
    EXPECT_EQ(a.windowTitle(), "AVISO INF1 RUN1");
    EXPECT_EQ(a.Text1->toPlainText(), "Medir con calibrador.\n\nRevisar la herramienta.\n\n");
    a.hide();
    // The information text is shown once; the notices stay as the caller left them.
    a.Ver.VerAvisoLimites = true;
    a.show();
    EXPECT_EQ(a.windowTitle(), "AVISO LIM9 RUN1");
    EXPECT_EQ(a.Text1->toPlainText(), "TEXCLAVE = 'LIM9' Not Found\n\nRevisar la herramienta.\n\n");
    a.hide();
    a.ConConfig.Close();
    a.Ver = {};
}

TEST_F(ConfigDialogs, Aviso2SpreadsTabbedLinesOverTheGrid)
{
    const QList<QStringList> rows = vt::FilasAviso2("N\tMedia\tRango\tFecha\tLote\tEstado\n"
                                                    "a\tb\n"
                                                    "1\t2\t3\t4\t5\t6\t7\n"
                                                    "sin salto");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QStringList{"", "N", "Media", "Rango", "Fecha", "Lote", "Estado"}));
    EXPECT_EQ(rows[1], (QStringList{"", "a", "", "", "", "", "b"}));
    EXPECT_EQ(rows[2], (QStringList{"", "1", "2", "3", "4", "5", "6\t7"}));

    vt::Aviso2 w;
    w.Titulo = "Últimos subgrupos";
    w.Mensaje = "N\tMedia\tRango\tFecha\tLote\tEstado\n1\t10.02\t0.31\t2024-03-05\tL-17\tOK\n";
    w.show();
    vt::test::Snapshot(&w, "Aviso2");
    EXPECT_EQ(w.windowTitle(), "  Últimos subgrupos");
    EXPECT_EQ(w.FlexGrid1->rowCount(), 3);  // header, one row, one empty row
    EXPECT_EQ(w.FlexGrid1->item(1, 5)->text(), "L-17");
}

TEST_F(ConfigDialogs, SliderArithmetic)
{
    vt::RangoSlider s;
    s.Carga(1, 100);
    EXPECT_EQ(s.TickFrequency, 10);  // 9.9 rounded
    EXPECT_EQ(s.Value, 50);          // 50.5 to the even 50
    EXPECT_EQ(s.SelStart, 1);
    EXPECT_EQ(s.SelLength, 99);
    EXPECT_EQ(s.ValorEn(120, 6000), 1);
    EXPECT_EQ(s.ValorEn(5880, 6000), 100);

    // Two presses pick a range (in either order); the next scroll applies it.
    s.Presiona(50);
    EXPECT_EQ(s.Primero, 0);  // on the thumb: nothing pending
    s.Presiona(70);
    EXPECT_EQ(s.SelLength, 0);
    EXPECT_EQ(s.Value, 70);
    s.Presiona(30);
    EXPECT_EQ(s.Primero, 30);
    EXPECT_EQ(s.Segundo, 70);
    s.Desplaza();
    EXPECT_EQ(s.SelStart, 30);
    EXPECT_EQ(s.SelLength, 40);
    EXPECT_EQ(s.Value, 50);
    EXPECT_EQ(s.Primero, 0);
    EXPECT_EQ(vt::Parametros().ParamGrafica.MuestraDesde, 30);
    EXPECT_EQ(vt::Parametros().ParamGrafica.MuestraHasta, 70);

    // Without a pair the selection follows the thumb, stopped at the ends.
    s.Value = 90;
    s.Desplaza();
    EXPECT_EQ(s.SelStart, 60);
    EXPECT_EQ(s.Value, 80);
    s.Value = 40;
    s.Desplaza();
    EXPECT_EQ(s.SelStart, 20);

    // Both picks on the minimum widen to one sample.
    vt::RangoSlider t;
    t.Carga(5, 6);
    EXPECT_EQ(t.TickFrequency, 1);
    t.Presiona(5);
    t.Presiona(5);
    EXPECT_EQ(t.Primero, 5);
    EXPECT_EQ(t.Segundo, 6);

    vt::Slider w;
    w.Desde = 1;
    w.Hasta = 100;
    w.show();
    vt::test::Snapshot(&w, "Slider");
    EXPECT_EQ(w.sld1.Value, 50);
}

TEST_F(ConfigDialogs, ShiftTableFromStartTimes)
{
    QStringList names;
    QList<qint16> ends;
    ASSERT_TRUE(vt::NuevaTablaTurnos({"600", "1400", "2200", ""}, names, ends));
    EXPECT_EQ(names, (QStringList{"3", "1", "2", "3"}));
    EXPECT_EQ(ends, (QList<qint16>{600, 1400, 2200, 2400}));
    ASSERT_TRUE(vt::NuevaTablaTurnos({"0700", "", "", ""}, names, ends));
    EXPECT_EQ(names, (QStringList{"1", "1"}));
    EXPECT_EQ(ends, (QList<qint16>{700, 2400}));
    EXPECT_TRUE(vt::NuevaTablaTurnos({"0600", "1400", "1400", ""}, names, ends));
    EXPECT_FALSE(vt::NuevaTablaTurnos({"1400", "0600", "", ""}, names, ends));
    EXPECT_FALSE(vt::NuevaTablaTurnos({"600", "", "1400", ""}, names, ends));  // a gap counts as 0
    EXPECT_FALSE(vt::NuevaTablaTurnos({"", "", "", ""}, names, ends));

    // A time as typed: hhmm or hh:mm; anything else is refused.
    const struct {
        const char* typed;
        int hhmm;
    } times[] = {{"600", 600}, {"0600", 600}, {"6:00", 600}, {"06:00", 600}, {"23:59", 2359}, {"0", 0}, {"", -1},
                 {"  ", -1},   {"6h", -2},    {"ab", -2},    {"24:00", -2}, {"2400", -2},   {"6:7", -2}, {"12:60", -2},
                 {"6:00:00", -2}, {"-600", -2}};
    for (const auto& t : times)
        EXPECT_EQ(vt::HoraTurno(t.typed), t.hhmm) << t.typed;
    EXPECT_EQ(vt::TextoHoraTurno(600), "06:00");

    vt::AsignaTurnos({"3", "1", "2", "3"}, {600, 1400, 2200, 2400});
    vt::ui::TestUi ui;
    vt::DialTurn d;
    vt::test::OnModal([&](QWidget*) {
        EXPECT_EQ(d.windowTitle(), "Turnos");
        EXPECT_EQ(d.txtInicia[1]->text(), "06:00");
        EXPECT_EQ(d.txtInicia[3]->text(), "22:00");
        EXPECT_EQ(d.txtInicia[4]->text(), "");
        vt::test::Snapshot(&d, "DialTurn");
        // Letters are refused with a message and nothing is written.
        d.txtInicia[2]->setText("2pm");
        ui.answer(vt::ui::Answer::Ok);
        d.bAceptar->click();
        ASSERT_EQ(ui.shown().size(), 1);
        EXPECT_TRUE(ui.last().text.contains("2pm"));
        EXPECT_TRUE(d.isVisible());
        d.txtInicia[1]->setText("6:00");
        d.txtInicia[2]->setText("1400");
        d.txtInicia[3]->clear();
        vt::test::AnswerSaveScope(1);
        d.bAceptar->click();
    });
    d.exec();
    QStringList lines;
    ASSERT_TRUE(vt::files::readLines1252(conf + "VTTurn.OMX", &lines).ok);
    EXPECT_EQ(lines, (QStringList{"3", "2, 600", "1, 1400", "2, 2400"}));
    // The table saved is the one in force, and what the dialog shows next.
    EXPECT_EQ(vt::Parametros().FinTurno, (QList<qint16>{600, 1400, 2400}));
    vt::DialTurn again;
    vt::test::OnModal([&](QWidget*) {
        EXPECT_EQ(again.txtInicia[1]->text(), "06:00");
        EXPECT_EQ(again.txtInicia[2]->text(), "14:00");
        EXPECT_EQ(again.txtInicia[3]->text(), "");
        again.reject();
    });
    again.exec();
}

TEST_F(ConfigDialogs, LanguageDigitIsWrittenInPlace)
{
    vt::ui::TestUi ui;
    const QByteArray before = readAll(conf + "VTLang.OMX");
    ASSERT_EQ(before.mid(2, 2), QByteArray("1\0", 2));
    vt::DialIdioma d;
    vt::test::OnModal([&](QWidget*) {
        EXPECT_EQ(d.List1->count(), 7);
        EXPECT_EQ(d.List1->item(1)->text(), "English");
        EXPECT_EQ(d.List1->currentRow(), 0);
        vt::test::Snapshot(&d, "DialIdioma");
        d.List1->setCurrentRow(1);
        ui.answer(vt::ui::Answer::Cancel);
        d.cmdOK->click();  // Cancel keeps the dialog open
        EXPECT_TRUE(d.isVisible());
        ui.answer(vt::ui::Answer::Ok);
        d.cmdOK->click();
    });
    d.exec();
    EXPECT_EQ(ui.last().text, vt::LangText(90, 0) + "\nInglés");
    QByteArray after = readAll(conf + "VTLang.OMX");
    EXPECT_EQ(after.mid(2, 2), QByteArray("2\0", 2));
    after[2] = '1';
    EXPECT_EQ(after, before);

    // The language in use is still rewritten; no file is never created.
    EXPECT_TRUE(vt::EscribeIdiomaActual(conf + "VTLang.OMX", 2));
    EXPECT_FALSE(vt::EscribeIdiomaActual(conf + "Missing.OMX", 3));
    EXPECT_FALSE(QFile::exists(conf + "Missing.OMX"));
}

TEST_F(ConfigDialogs, CaptureColoursResetCancelAndSave)
{
    std::array<qint32, 21> c{};
    for (int i = 0; i < 21; ++i)
        c[i] = 100 + i;
    QByteArray file;
    for (int r = 1; r <= 18; ++r)
        file += vt::RegistroColorBytes(7, c);
    writeAll(conf + "ColoresV.OMX", file);

    vt::ui::TestUi ui;
    vt::ColoText d;
    vt::test::OnModal([&](QWidget*) {
        EXPECT_EQ(d.Fondo(1), 101);
        EXPECT_EQ(d.Texto(5), 115);
        d.cmdReset_Click();
        EXPECT_EQ(d.Fondo(2), vt::forms::Rgb(190, 243, 197));
        d.cmdCancel->click();
    });
    d.exec();
    EXPECT_EQ(readAll(conf + "ColoresV.OMX"), file);  // Reset then Cancel changes nothing

    vt::test::OnModal([&](QWidget*) {
        vt::test::Snapshot(&d, "ColoText");
        ui.answerColor(QColor(1, 2, 3));
        QTest::mouseDClick(d.lblFore[2], Qt::LeftButton);
        ui.cancelColor();
        d.lblBack_DblClick(1);
        EXPECT_EQ(d.Fondo(1), 101);
        vt::test::AnswerSaveScope(1);
        d.cmdOK->click();
    });
    d.exec();
    const QByteArray after = readAll(conf + "ColoresV.OMX");
    EXPECT_EQ(after.left(17 * 222), file.left(17 * 222));
    qint32 shade = 0;
    std::array<qint32, 21> back{};
    vt::LeeRegistroColor(after.mid(17 * 222, 222), shade, back);
    EXPECT_EQ(shade, 7);
    EXPECT_EQ(back[0], 0);
    EXPECT_EQ(back[1], 101);
    EXPECT_EQ(back[12], vt::forms::Rgb(1, 2, 3));
    EXPECT_EQ(back[16], 0);
    EXPECT_EQ(vt::Parametros().ColoresTextoCaptura[1], vt::forms::Rgb(1, 2, 3));
}

TEST_F(ConfigDialogs, ChartColourIsChangedUniquelyOrReportedMissing)
{
    std::array<qint32, 21> c{};
    for (int i = 0; i < 21; ++i)
        c[i] = vt::forms::Rgb(10 * i, 0, 0);
    QByteArray file;
    for (int r = 1; r <= 3; ++r)
        file += vt::RegistroColorBytes(0, c);
    writeAll(conf + "ColoresV.OMX", file);
    vt::EstadoParametros& s = vt::Parametros();
    s.RegistroColor = 2;
    ASSERT_EQ(vt::ColorLee(2).number, 0);

    vt::ui::TestUi ui;
    QLabel label("Carta X-R");
    s.ColorClic = vt::forms::Rgb(30, 0, 0);
    ui.answerColor(QColor(50, 0, 0));  // colour 5 already: nudged to 51
    ASSERT_TRUE(vt::EligeColor(&label));
    EXPECT_EQ(label.text(), "2, 3\nCarta X-R");
    EXPECT_EQ(s.ColoresGrafica[3], vt::forms::Rgb(51, 1, 1));
    const QByteArray after = readAll(conf + "ColoresV.OMX");
    EXPECT_EQ(after.mid(222, 222), vt::RegistroColorBytes(0, s.ColoresGrafica));
    EXPECT_EQ(after.mid(444), file.mid(444));

    vt::MensaBox::IntervaloTick = 5;
    s.ColorClic = vt::forms::Rgb(1, 2, 3);
    EXPECT_FALSE(vt::EligeColor(&label));
    vt::MensaBox::IntervaloTick = 1000;
    EXPECT_TRUE(vt::MensaBox::Instance().Mensaje.startsWith("Color not found.\r\n"));
    EXPECT_EQ(vt::MensaBox::Instance().Duracion, 5);
}

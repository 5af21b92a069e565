#include "ConfFolderFixture.h"
#include "common/TestSupport.h"
#include "core/config/Colores.h"
#include "core/kinds/ConexionBD.h"
#include "core/config/ConfItems.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/files/Files.h"
#include "platform/ui/TestUi.h"
#include "platform/vb/Dates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <map>

using vt::test::writeAll;

namespace {

class ParamGrafica : public vt::test::ConfFolderFixture {
protected:
    void SetUp() override
    {
        ConfFolderFixture::SetUp();
        vt::Globales().RutaApp = dir.path() + "/";
    }

    void writeLines(const QString& name, const QStringList& lines)
    {
        ASSERT_TRUE(vt::files::writeLines1252(conf + name, lines).ok);
    }

    // Every saved field away from its initial value.
    static vt::ParamGraficaT sample()
    {
        vt::ParamGraficaT p;
        p.Limi = "";
        p.ClTM = "TAMANO";
        p.DspGr = "W";
        p.ColX = 3;
        p.Inte = 17;
        p.Sigm = 4.5;
        p.TPar = "T";
        p.SubG = 123456;
        p.PxGr = 80;
        p.Tics = 4;
        p.TEsc = "F";
        p.PEsc = "YYYY-MM-DD HH";
        p.Grid = "S";
        p.NIdi = 2;
        p.Alrm = "N";
        p.Bita = "N";
        p.CCpk = "Ppk";
        p.Norm = "W";
        for (int i : vt::IndicesReglas()) {
            p.ReglasActivas[i] = i % 2 ? -1 : 0;
            p.ReglasN[i] = static_cast<qint16>(i);
            p.ReglasM[i] = static_cast<qint16>(100 - i);
        }
        p.AlarmaReinicia = -1;
        p.AlarmaUltimoPunto = 0;
        p.AlarmaVistoBueno = -1;
        p.AlarmaBitacora = -1;
        p.AjuL = -1;
        p.IDef = 0;
        p.ICos = -1;
        p.ColC = "DEFECTO";
        p.NGruDesde = 3;
        p.NGruHasta = 9;
        p.CStrat = "TURNO";
        p.MueAt = {5000, "S-3", 0.65F, 0, 0};
        p.MueVa = {1200, "I", 2.5F, 0};
        p.MueZ1 = {300, "II", 0.1F, 0};
        p.Mue19 = {800, 4, "V"};
        p.Lambda = 0.75;
        p.TimerActivo = -1;
        p.TimerIntervalo = 15000;
        return p;
    }
};

// The value items of each keyed line, by key.
std::map<QString, QStringList> valuesByKey(const QStringList& lines, QStringList& rules)
{
    std::map<QString, QStringList> out;
    bool inRules = false;
    for (const QString& line : lines.mid(1)) {
        if (line == "\"Rules\"") {
            inRules = true;
            continue;
        }
        if (inRules && !line.startsWith('"')) {
            rules << line;
            continue;
        }
        inRules = false;
        QStringList items = line.split(',');
        const QString key = items.takeFirst().remove('"');
        out[key] = items;
    }
    return out;
}

} // namespace

TEST_F(ParamGrafica, SavedFileReadsBackAndEveryLayoutGivesTheSameRecord)
{
    vt::ParamGraficaT expected = sample();
    vt::Parametros().ParamGrafica = expected;
    vt::ui::TestUi ui;
    ASSERT_TRUE(vt::GPConfGuarda(1));

    vt::ParamGraficaT current;
    ASSERT_TRUE(vt::LeeGrafParm(conf + "GrafParm.OMX", current).ok());
    EXPECT_EQ(current, expected);

    // The older layouts lack "Rang", "HisH", "CBig" and the sampling stages.
    const QStringList lines = vt::LineasGrafParm(expected);
    QStringList rules;
    auto v = valuesByKey(lines, rules);
    ASSERT_EQ(rules.size(), 48);

    QStringList keyed{"\"201600\""};
    for (const QString& line : lines.mid(1)) {
        if (line.startsWith("\"Rang\"") || line.startsWith("\"HisH\"") || line.startsWith("\"CBig\""))
            continue;
        if (line.startsWith("\"MueAt\"") || line.startsWith("\"MueVa\"") || line.startsWith("\"MueZ1\""))
            keyed << line.split(',').mid(0, 4).join(',');
        else
            keyed << line;
    }
    writeLines("Keyed.OMX", keyed);

    QStringList oldest;
    for (const char* k : {"Limi", "ClTM", "DspGr", "ColX", "Inte", "Sigm", "TPar", "SubG", "PxGr", "Tics", "TEsc",
                          "PEsc", "Grid", "NIdi", "Alrm", "Bita", "CCpk", "Norm"})
        oldest << v[k].join(',');
    oldest << rules;
    for (const char* k : {"Alarms", "AjuL", "IDef", "ICos", "ColC", "NGru", "CStrat"})
        oldest << v[k].join(',');
    for (const char* k : {"MueAt", "MueVa", "MueZ1"})
        oldest << v[k].mid(0, 3).join(',');
    for (const char* k : {"Timer", "Mue19", "Lambda"})
        oldest << v[k].join(',');
    writeLines("Oldest.OMX", oldest);
    ASSERT_EQ(oldest.first(), "\"\"");  // an empty Limi: shorter than a version

    expected.MueAt.Etapa = 7;  // set before reading: the old layouts clear the stages
    for (const char* name : {"Keyed.OMX", "Oldest.OMX"}) {
        vt::ParamGraficaT p;
        p.MueAt.Etapa = 7;
        p.MueAt.TipoAtributo = 2;
        p.MueVa.Etapa = 5;
        const vt::LecturaConf r = vt::LeeGrafParm(conf + name, p);
        ASSERT_TRUE(r.ok()) << name << " " << r.error.description.toStdString();
        EXPECT_TRUE(r.damaged.isEmpty()) << name;
        EXPECT_EQ(p, current) << name;
    }
}

TEST_F(ParamGrafica, KeysInAnyOrderUnknownOnesSkippedAbsentOnesKept)
{
    writeLines("GrafParm.OMX", {"\"201635\"", "\"Inte\",25", "\"Nuevo\",\"x\"", "\"AutoExit\",1",
                                "\"Rang\",\"S\"", "\"NGru\",\"20-5\"", "\"Limi\",\"\""});
    vt::ParamGraficaT p;
    p.Sigm = 6;
    ASSERT_TRUE(vt::LeeGrafParm(conf + "GrafParm.OMX", p).ok());
    EXPECT_EQ(p.Inte, 25);
    EXPECT_EQ(p.Rang, "S");
    EXPECT_EQ(p.Limi, "");
    EXPECT_EQ(p.NGruDesde, 1);
    EXPECT_EQ(p.NGruHasta, 5);
    EXPECT_EQ(p.Sigm, 6);

    // Below the current version "Rang" is no key: it and its value are skipped.
    writeLines("Old.OMX", {"\"201500\"", "\"Rang\",\"S\"", "\"MueAt\",10,\"II\",1.5", "\"Inte\",8"});
    vt::ParamGraficaT q;
    q.MueAt.Etapa = 3;
    q.MueAt.TipoAtributo = 1;
    ASSERT_TRUE(vt::LeeGrafParm(conf + "Old.OMX", q).ok());
    EXPECT_EQ(q.Rang, "N");
    EXPECT_EQ(q.MueAt, (vt::PlanAtributos{10, "II", 1.5F, 0, 0}));
    EXPECT_EQ(q.Inte, 8);
}

TEST_F(ParamGrafica, SeparaRangoBoundsAndOrders)
{
    struct Case {
        const char* text;
        qint16 a, b;
    } cases[] = {{"12-5", 5, 12}, {"0-20", 1, 16}, {"7", 1, 7}, {"20-5", 1, 5}, {"", 1, 16}, {"x-y", 1, 16}};
    for (const Case& c : cases) {
        qint16 a = 0, b = 0;
        vt::SeparaRango(c.text, a, b);
        EXPECT_EQ(a, c.a) << c.text;
        EXPECT_EQ(b, c.b) << c.text;
    }
}

TEST_F(ParamGrafica, DamagedNumbersKeepTheirFieldsAndAreNamed)
{
    // A letter for a number, a number too big for its field, a short line.
    writeLines("GrafParm.OMX", {"\"201635\"", "\"Inte\",\"x\"", "\"ColX\",99999", "\"Tics\"", "\"Sigm\",2.5"});
    vt::ParamGraficaT p;
    const vt::LecturaConf r = vt::LeeGrafParm(conf + "GrafParm.OMX", p);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(p.Inte, 10);
    EXPECT_EQ(p.ColX, 1);
    EXPECT_EQ(p.Tics, 1);  // took "Sigm" as its value; 2.5 then was an unknown key
    EXPECT_EQ(p.Sigm, 3);
    EXPECT_EQ(r.damaged, (QStringList{"Inte", "ColX", "Tics"}));

    // A file cut inside the oldest layout is an error of the runtime.
    writeLines("Cut.OMX", {"\"E\"", "\"\"", "\"D\"", "1"});
    const vt::LecturaConf cut = vt::LeeGrafParm(conf + "Cut.OMX", p);
    EXPECT_EQ(cut.error.number, 62);
}

TEST_F(ParamGrafica, StartUpReadsEveryFileAndReportsByPath)
{
    vt::ui::TestUi ui;
    int ends = 0;
    vt::SetFinPrograma([&] { ++ends; });
    // A missing chart-parameter file ends the program with its path.
    ui.answer(vt::ui::Answer::Ok);
    EXPECT_FALSE(vt::GPConfLee());
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(ui.shown().size(), 1);
    EXPECT_EQ(ui.last().icon, vt::ui::Icon::Critical);
    EXPECT_TRUE(ui.last().text.startsWith("Module1. GPConfLee.\n\n"));
    EXPECT_TRUE(ui.last().text.endsWith("\n\n\n" + conf + "GrafParm.OMX\n"));
    ui.clearShown();

    writeLines("GrafParm.OMX", {"\"201635\"", "\"Inte\",\"abc\"", "\"NIdi\",3"});
    writeLines("SeleData.OMX", vt::LineasSeleData(vt::ParamGraficaT()));
    writeLines("VTImpre.OMX", vt::LineasImpre(vt::ParamImpresionT()));
    writeLines("VTTurn.OMX", {"2", "1, 1400", "2, 2400"});
    writeLines("VTViewer.OMX", {"\".pdf\",\"C:\\Docs\\\"", "FIN"});
    std::array<qint32, 21> colours{};
    for (int i = 0; i < 21; ++i)
        colours[i] = 1000 + i;
    QByteArray file;
    for (int r = 1; r <= 18; ++r)
        file += vt::RegistroColorBytes(r, colours);
    writeAll(conf + "ColoresV.OMX", file);

    vt::Parametros().ParamGrafica.EscalaInf = 5;
    ui.answer(vt::ui::Answer::Ok);
    EXPECT_TRUE(vt::GPConfLee());
    EXPECT_EQ(ends, 1);  // damaged fields are reported, the program goes on
    vt::SetFinPrograma(nullptr);
    ASSERT_EQ(ui.shown().size(), 1);  // the damaged field, named with its file
    EXPECT_EQ(ui.last().icon, vt::ui::Icon::Exclamation);
    EXPECT_TRUE(ui.last().text.contains("Inte"));
    EXPECT_TRUE(ui.last().text.contains(conf + "GrafParm.OMX"));
    const vt::EstadoParametros& s = vt::Parametros();
    EXPECT_EQ(s.ParamGrafica.NIdi, 3);
    EXPECT_EQ(s.ParamGrafica.EscalaInf, -9999);
    EXPECT_EQ(s.NumTurnos, 2);
    EXPECT_EQ(s.ViewerCarpeta, QStringList{"C:\\Docs\\"});
    EXPECT_EQ(s.SombraColor, 18);
    EXPECT_EQ(s.ColoresFondoCaptura, (std::array<qint32, 5>{1001, 1002, 1003, 1004, 1005}));
    EXPECT_EQ(s.ColoresTextoCaptura, (std::array<qint32, 5>{1011, 1012, 1013, 1014, 1015}));
}

TEST_F(ParamGrafica, SelectionFileRoundTripAndItsOlderLayout)
{
    vt::ParamGraficaT p;
    p.FiltroSel = "OPERADOR = 'ANA', TURNO = 2";
    p.ColumnasSel = "1-3,7";
    p.ModoDesde = 2;
    p.MuestraDesde = 70000;
    p.FechaDesde = vt::vb::DateSerial(2024, 3, 5) + vt::vb::TimeSerial(14, 7, 0);
    p.FechaDesde2 = vt::vb::DateSerial(2024, 3, 6);
    p.FechaDesde3 = vt::vb::DateSerial(2023, 12, 31);
    p.SubgruposDesde = 12;
    p.CantidadDesde = 3;
    p.UnidadDesde = 4;
    p.ModoHasta = 1;
    p.MuestraHasta = 70100;
    p.FechaHasta = vt::vb::DateSerial(2024, 4, 1) + vt::vb::TimeSerial(6, 0, 0);
    p.FechaHasta2 = vt::vb::DateSerial(2024, 4, 2);
    p.FechaHasta3 = vt::vb::DateSerial(2024, 4, 3);
    p.SubgruposHasta = 20;
    p.CantidadHasta = 5;
    p.UnidadHasta = 6;
    p.ColumnaDesde = "DIAMETRO";
    p.ColumnaHasta = "ALTURA";
    vt::Parametros().ParamGrafica = p;
    vt::ui::TestUi ui;
    ASSERT_TRUE(vt::GuardaSele(1));
    vt::ParamGraficaT back;
    ASSERT_TRUE(vt::LeeSeleData(conf + "SeleData.OMX", back).ok());
    EXPECT_EQ(back, p);

    // Without the version the first line is the filter and the columns stay.
    QStringList old = vt::LineasSeleData(p).mid(1, 18);
    old[4] = "not a date";
    writeLines("Old.OMX", old);
    vt::vb::SetClock([] { return QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)); });
    vt::ParamGraficaT q;
    q.ColumnaDesde = "KEPT";
    ASSERT_TRUE(vt::LeeSeleData(conf + "Old.OMX", q).ok());
    vt::vb::SetClock(nullptr);
    EXPECT_EQ(q.FiltroSel, p.FiltroSel);
    EXPECT_EQ(q.MuestraHasta, 70100);
    EXPECT_EQ(q.ColumnaDesde, "KEPT");
    EXPECT_EQ(q.FechaDesde, vt::vb::DateSerial(2025, 1, 2) + vt::vb::TimeSerial(3, 4, 5));
}

TEST_F(ParamGrafica, ShiftTableAndItsLabels)
{
    writeLines("VTTurn.OMX", {"4", "3, 600", "1, 1400", "2, 2200", "3, 2400"});
    ASSERT_TRUE(vt::LeeTurnos(conf + "VTTurn.OMX").ok());
    const vt::EstadoParametros& s = vt::Parametros();
    EXPECT_EQ(s.NumTurnos, 4);
    EXPECT_EQ(s.NombresTurno, (QStringList{"3", "1", "2", "3"}));
    EXPECT_EQ(s.FinTurno, (QList<qint16>{600, 1400, 2200, 2400}));
    EXPECT_EQ(s.EtiquetasTurno, (QStringList{"06:00", "14:00", "22:00", "24:00"}));
    EXPECT_EQ(vt::EtiquetaTurno(630), "06:30");
    EXPECT_EQ(vt::EtiquetaTurno(5), "00:05");
    EXPECT_EQ(vt::LineasTurnos({"1", "1"}, {700, 2400}), (QStringList{"2", "1, 700", "1, 2400"}));
}

TEST_F(ParamGrafica, ViewerListsAndDocumentPaths)
{
    vt::ui::TestUi ui;
    writeLines("VTViewer.OMX", {"\".txt\",\"\"", "\".pdf\",\"C:\\Docs\\\"", "\".PDF\",\"D:\\Other\\\"", "fin",
                                "\".doc\",\"E:\\\""});
    vt::LeeViewer();
    EXPECT_EQ(vt::Parametros().ViewerExtension, (QStringList{".txt", ".pdf", ".PDF"}));
    EXPECT_EQ(vt::RutaDocumento("report.PDF"), "C:\\Docs\\report.PDF");
    EXPECT_EQ(vt::RutaDocumento("notes.txt"), dir.path() + "/notes.txt");  // an empty folder does not count
    EXPECT_EQ(vt::RutaDocumento("README"), "README");

    // An unreadable list keeps the pairs read so far, with the viewer's message.
    writeLines("VTViewer.OMX", {"\".pdf\",\"C:\\Docs\\\"", "\".xls\""});
    ui.answer(vt::ui::Answer::Ok);
    vt::LeeViewer();
    EXPECT_EQ(vt::Parametros().ViewerExtension, QStringList{".pdf"});
    EXPECT_TRUE(ui.last().text.startsWith("Module1. LeeViewer()\n\n"));
}

TEST_F(ParamGrafica, NewInstallationFilesStartTheProgramQuietly)
{
    writeLines("VTTurn.OMX", {"1", "1, 2400"});
    ASSERT_TRUE(vt::EscribeArchivosIniciales(conf));
    vt::ui::TestUi ui;
    ASSERT_TRUE(vt::GPConfLee());
    EXPECT_TRUE(ui.shown().isEmpty());
    const vt::EstadoParametros& s = vt::Parametros();
    EXPECT_EQ(s.ParamGrafica, vt::ParamGraficaT());
    EXPECT_EQ(s.NumTurnos, 1);  // an existing file is kept
    EXPECT_EQ(s.ColoresFondoCaptura, vt::FondosCapturaIniciales());
    EXPECT_EQ(s.ColoresTextoCaptura, vt::TextosCapturaIniciales());
    ASSERT_EQ(vt::ColorLee(1).number, 0);
    EXPECT_EQ(s.ColoresGrafica, vt::ColoresGraficaIniciales());
    for (qint32 c : s.ColoresGrafica)  // every colour of a window can be found by a click
        EXPECT_EQ(std::count(s.ColoresGrafica.begin(), s.ColoresGrafica.end(), c), 1);
}

TEST_F(ParamGrafica, TheWindowsWritingStatisticsOnThePageStartWithADarkStatisticsText)
{
    // The collective histogram (record 5), box plots (15) and capability
    // summary (12) write their titles and indices, the pre-control chart
    // (14) its row captions, in
    // colour 10 straight on the white page: the statistics-box cream
    // (255, 255, 225) could not be read there.
    ASSERT_TRUE(vt::EscribeArchivosIniciales(conf));
    const vt::EstadoParametros& s = vt::Parametros();
    // The sampling windows (6 and 8) write theirs on the page too, and their
    // plan on a cream panel.
    for (int registro : {1, 2, 5, 6, 8, 12, 14, 15}) {
        ASSERT_EQ(vt::ColorLee(registro).number, 0);
        std::array<qint32, 21> esperados = vt::ColoresGraficaIniciales();
        if (registro == 5 || registro == 6 || registro == 8 || registro == 12 || registro == 14 || registro == 15)
            esperados[10] = 32 | (32 << 8) | (32 << 16);
        if (registro == 6 || registro == 8)
            esperados[3] = 255 | (255 << 8) | (225 << 16);
        EXPECT_EQ(s.ColoresGrafica, esperados) << registro;
        for (qint32 c : s.ColoresGrafica)
            EXPECT_EQ(std::count(s.ColoresGrafica.begin(), s.ColoresGrafica.end(), c), 1) << registro;
    }
}

TEST_F(ParamGrafica, AStoredColourFileKeepsItsColoursWhenTheNewInstallationFilesAreWritten)
{
    // An installation whose axis labels were set (or left) pale cyan keeps
    // them: only a missing file gets the new installation's colours.
    std::array<qint32, 21> guardados = vt::ColoresGraficaIniciales();
    guardados[15] = 0 | (255 << 8) | (255 << 16);
    QByteArray archivo;
    for (int r = 1; r <= 40; ++r)
        archivo += vt::RegistroColorBytes(0, guardados);
    writeAll(conf + "ColoresV.OMX", archivo);
    ASSERT_TRUE(vt::EscribeArchivosIniciales(conf));
    ASSERT_EQ(vt::ColorLee(1).number, 0);
    EXPECT_EQ(vt::Parametros().ColoresGrafica, guardados);
    QFile f(conf + "ColoresV.OMX");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), archivo);
}

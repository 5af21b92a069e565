// The Pareto windows over a real sheet, offscreen, in the chart frame.
#include "charts/VentanaFixture.h"
#include "common/TestSupport.h"
#include "charts/Dibujo.h"
#include "analysis/forms/Pareto.h"
#include "dialogs/RegistroVentanas.h"
#include "core/config/Colores.h"
#include "core/kinds/ConexionBD.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/kinds/EsquemaCatalogo.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "core/config/ParamGrafica.h"
#include "core/config/ParamImpresion.h"
#include "core/config/RutaConf.h"
#include "core/security/Seguridad.h"
#include "platform/db/Conexion.h"
#include "platform/db/Sentencias.h"
#include "platform/draw/PrintJob.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/vb/Dates.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vt::test {
namespace {

// Builds a catalog database and a data sheet of five rows, then drives the Pareto windows and
// their options dialog over them. Windows and dialogs take their settings from the shared
// Globales() and Parametros(), so a test changes those first and then opens, redraws or accepts.
// The window tests register the windows before opening code 26, which counts per characteristic,
// or 27, which adds up by a key column. Results are read back from the window's diagrams, from
// recorded drawing primitives, or from the settings the dialog leaves behind.
class ParetoVentana : public VentanaFixture {
protected:
    void SetUp() override
    {
        VentanaFixture::SetUp();
        EstadoGlobal& g = Globales();
        // The catalog: DEF's codes R1 and r2 with descriptions and costs.
        const QString catalogo = dir.filePath(QStringLiteral("Veltrano.MDB"));
        db::Conexion::CreateJetDatabase(catalogo);
        g.ConConfig.Open(ConnStr(catalogo));
        CreaTablas(g.ConConfig, tipobd::Jet, {*BuscaTabla(QStringLiteral("AXC")), *BuscaTabla(QStringLiteral("CAR")),
                                              *BuscaTabla(QStringLiteral("CXP"))});
        g.ConConfig.Execute(QStringLiteral("INSERT INTO CAR (CARCLAVE, CARDESC2) VALUES ('R1', 'SCRATCH ON FACE')"));
        // The cost of 4 belongs to R1 alone and has '***' for product and machine. The two R1 rows
        // of the sheet turn it into the 8 expected of the free diagram by DEF.
        g.ConConfig.Execute(QStringLiteral("INSERT INTO CXP (CXPPRODU, CXPMAQUI, CXPCARAC, CXPCOSTO) VALUES ('***', '***', 'R1', 4)"));
        hojaDatos();
        db::Conexion::CreateJetDatabase(hoja);
        db::Conexion con;
        con.Open(ConnStr(hoja));
        // TURNO and BITACORA get no values from the insert below, so they stay null in each row.
        con.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, FECHA DATETIME, TURNO TEXT(10), "
                                   "OPERADOR TEXT(20), BITACORA TEXT(50), DIAM DOUBLE, DEF TEXT(10))"));
        // DIAM: 11 and 9 outside 0..10 before March and 2..8 from March.
        const struct {
            int mes;
            double diam;
            const char* def;
            const char* oper;
        } filas[] = {{1, 11, "R1", "O'Brien"}, {1, 9, "A", "Ana"}, {2, 5, "r2", "O'Brien"}, {3, 9, "R1", "Ana"},
                     {3, 5, "A", "O'Brien"}};
        for (const auto& f : filas)
            con.Execute(QStringLiteral("INSERT INTO Datos (FECHA, OPERADOR, DIAM, DEF) VALUES (?, ?, ?, ?)"),
                        {QDateTime(QDate(2026, f.mes, 10), QTime(8, 0)), QString::fromUtf8(f.oper), f.diam,
                         QString::fromUtf8(f.def)});
        con.Close();
        // Entry 0 carries the column list of the sheet; the characteristics themselves start at 1,
        // the same numbers that abre takes as col and that orden gives back.
        g.Caracteristicas.resize(3);
        g.Caracteristicas[0].ColumnasSelect = QStringLiteral("N,FECHA,TURNO,OPERADOR,BITACORA,DIAM,DEF");
        const auto car = [&g](int i, const char* clave, const char* tipo, const char* desc) {
            RegCaracteristica& r = g.Caracteristicas[i];
            r.ClaveCar = QString::fromLatin1(clave);
            r.Indice = qint16(i);
            r.TipoAnalisis = QString::fromLatin1(tipo);
            r.LadosLimite = QStringLiteral("B");
            r.Costo = 1500;
            // Every description slot gets the same text, so the labels expected by the tests do
            // not depend on the language chosen.
            for (auto& d : r.Descripciones)
                d = QString::fromLatin1(desc);
        };
        car(1, "DIAM", "V", "Diameter");
        car(2, "DEF", "D", "Defect");
        HistEspecificacionesT& h = g.HistEspecificaciones;
        h.reset(2);
        RegEspecificacion nuevo, viejo;
        nuevo.FechaVigor = vb::DateSerial(2026, 3, 1);
        nuevo.InfE = 2, nuevo.SupE = 8;
        viejo.FechaVigor = vb::DateSerial(1900, 1, 1);
        viejo.InfE = 0, viejo.SupE = 10;
        // Each row is judged by the limits in force on its date. The 9 of January passes under
        // 0..10 while the 9 of March fails under 2..8; with the newer limits on all rows DIAM
        // would count 3 instead of 2.
        for (int i = 1; i <= 2; ++i) {
            h.agrega(i, nuevo);
            h.agrega(i, viejo);
        }
        Seleccion().CaractSelec = QStringLiteral("_DIAM?_DEF?");
        ParamGraficaT& p = Parametros().ParamGrafica;
        p.ModoDesde = ModoSeleccion::Fecha;
        p.ModoHasta = ModoSeleccion::Fecha;
        // The range takes in the whole sheet: day numbers in 2026 are near 46000, well inside 0 to
        // 99999.
        p.FechaDesde = 0;
        p.FechaHasta = 99999;
        p.NIdi = 2;
        // Both flags on means two diagrams, counts and costs. Tests set one of them to 0 to get a
        // single diagram.
        p.IDef = -1;
        p.ICos = -1;
    }
    // Stores the chart code in the shared settings before the window is shown. col is the
    // characteristic it opens on: 1 is DIAM, 2 is DEF.
    Pareto* abre(int codigo, int col = 1)
    {
        Parametros().ParamGrafica.IndiceGrafica = qint16(codigo);
        return muestra<Pareto>(codigo, col);
    }
    // Returns the recorded texts in drawing order. Recording must be switched on before the Dibuja
    // whose texts are wanted.
    static QList<draw::Primitive> primitivasTexto(Pareto* v)
    {
        QList<draw::Primitive> out;
        for (const draw::Primitive& p : v->Imagen()->recorded())
            if (p.kind == draw::Kind::Text)
                out << p;
        return out;
    }
};

TEST_F(ParetoVentana, CountsAndCostsOfTheSheetInMonitorLayout)
{
    Pareto::Registra();
    ASSERT_TRUE(HayVentana(26));
    ASSERT_TRUE(HayVentana(27));
    Pareto* v = abre(26);
    v->Imagen()->setRecording(true);
    v->Dibuja(Motivo::DobleClic);
    ASSERT_EQ(answers.messages().join(u'|').toStdString(), std::string());
    // DIAM: 11 (Jan), 9 (Mar) = 2; DEF: R1, r2, R1 = 3.
    const DiagramaPareto& d = v->Conteo();
    // Slot 0 holds the total and the bars follow from 1, largest first, so two characteristics
    // give K = 3. orden leads from a bar to its characteristic: bar 1 is number 2, DEF.
    ASSERT_EQ(d.K, 3);
    EXPECT_EQ(d.montos[0], 5);
    EXPECT_EQ(d.orden[1], 2);
    EXPECT_EQ(d.montos[1], 3);
    EXPECT_EQ(d.montos[2], 2);
    // Costs 1500 each: 7500, no scale; the count window draws both diagrams of 10 slots.
    EXPECT_EQ(v->Costo().escala, 0);
    EXPECT_EQ(v->Costo().montos[0], 7500);
    EXPECT_EQ(d.F, 10);
    // Monitor layout: no heading band and legend rows 17 apart below y2 = 259.
    double y1 = -1, y2 = -1;
    // Only the first text of each name is kept, since the cost diagram may repeat the labels. A
    // label that is not drawn leaves -1 and fails the checks below.
    for (const draw::Primitive& p : primitivasTexto(v)) {
        if (p.text == QStringLiteral("Defect") && y1 < 0)
            y1 = p.points.value(0).y();
        if (p.text == QStringLiteral("Diameter") && y2 < 0)
            y2 = p.points.value(0).y();
    }
    EXPECT_EQ(y1, 259 + 14 + 17);
    EXPECT_EQ(y2, 259 + 14 + 34);
    for (const draw::Primitive& p : v->Imagen()->recorded()) {
        if (p.kind == draw::Kind::FilledBox || p.kind == draw::Kind::Box) {
            EXPECT_FALSE(p.points.value(0) == QPointF(2, 2)) << "heading band drawn";
        }
    }
    Snapshot(v, QStringLiteral("pareto-two"));
    // With costs off, the counts have the window to themselves and the slots go from 10 to 20.
    Parametros().ParamGrafica.ICos = 0;
    v->Dibuja(Motivo::Opciones);
    EXPECT_EQ(v->Conteo().F, 20);
    Snapshot(v, QStringLiteral("pareto-one"));
    // A resize shows the same rows again without reading.
    const int lecturas = v->Lecturas();
    v->Dibuja(Motivo::Redimension);
    v->Dibuja(Motivo::Foco);
    EXPECT_EQ(v->Lecturas(), lecturas);
}

TEST_F(ParetoVentana, FreeDiagramByOperatorFindsApostrophes)
{
    Pareto::Registra();
    Parametros().ParamGrafica.ColC = QStringLiteral("OPERADOR");
    // Both bounds lie outside the permitted range on purpose; drawing writes them back as 1 and
    // 14.
    Parametros().ParamGrafica.NGruDesde = 0;
    Parametros().ParamGrafica.NGruHasta = 16;
    Pareto* v = abre(27, 1);
    v->Dibuja(Motivo::DobleClic);
    EXPECT_EQ(Parametros().ParamGrafica.NGruDesde, 1);
    EXPECT_EQ(Parametros().ParamGrafica.NGruHasta, 14);
    // O'Brien: 11 + 5 + 5; Ana: 9 + 9.
    const DiagramaPareto& d = v->Conteo();
    ASSERT_EQ(d.K, 3);
    EXPECT_EQ(d.montos[1], 21);
    // The key is characters 1 to 14 of the operator, so the name comes back padded with blanks to
    // 14.
    EXPECT_EQ(v->Descripciones()[d.orden[1]], QStringLiteral("O'Brien       "));
    EXPECT_EQ(d.montos[2], 18);
    Snapshot(v, QStringLiteral("paretol-two"));

    // Opened on a D column, that column is the key, stored in ColC.
    delete v;
    v = abre(27, 2);
    v->Dibuja(Motivo::DobleClic);
    EXPECT_EQ(Parametros().ParamGrafica.ColC, QStringLiteral("DEF"));
    ASSERT_EQ(answers.messages().join(u'|').toStdString(), std::string());
    ASSERT_FALSE(v->Conteo().montos.empty());
    // All five rows count here, the two with A included, whereas the count window finds only 3
    // defects in DEF.
    EXPECT_EQ(v->Conteo().montos[0], 5);
    // R1 twice first, with its catalog description and cost; the others are their own.
    EXPECT_EQ(v->Descripciones()[v->Conteo().orden[1]], QStringLiteral("Scratch On Face"));
    EXPECT_EQ(v->Costo().montos[0], 8);
    Parametros().ParamGrafica.IDef = 0;
    v->Dibuja(Motivo::Opciones);
    Snapshot(v, QStringLiteral("paretol-one"));
}

TEST_F(ParetoVentana, HeadingLayoutOnScreenAndInBlackAndWhiteOnPaper)
{
    derechos(QStringLiteral("11111111000000"));  // no monitor-mode right
    plantilla("@TITUL @CARAC @MAQUI");
    Globales().MaquinaActual = QStringLiteral("PRENSA7");
    // The description goes in the slot of the current NIdi. The heading must show this text, not
    // the code PRENSA7.
    Principal().DescMaquina[size_t(Parametros().ParamGrafica.NIdi)] = QStringLiteral("Press 7");
    Pareto::Registra();
    Parametros().ParamGrafica.ColC = QStringLiteral("OPERADOR");
    Pareto* v = abre(27, 1);
    EXPECT_EQ(v->windowTitle(), Globales().TablaIdioma.text(Globales().IdiomaActual, 0, 32));
    EXPECT_EQ(Parametros().RegistroColor, 9);
    v->Imagen()->setRecording(true);
    v->Dibuja(Motivo::DobleClic);
    ASSERT_EQ(answers.messages().join(u'|').toStdString(), std::string());
    // The heading names the column whose values are added and the machine;
    // the plot box runs from y 94 to 302 below it, legend rows 14 apart.
    QStringList todo;
    QList<double> filas;
    for (const draw::Primitive& p : primitivasTexto(v)) {
        todo << p.text;
        if (p.text.startsWith(QStringLiteral("O'Brien")) || p.text.startsWith(QStringLiteral("Ana")))
            filas << p.points.value(0).y();
    }
    // The heading may be drawn as several texts, so they are joined before searching.
    const QString cabecera = todo.join(u' ');
    EXPECT_TRUE(cabecera.contains(QStringLiteral("Diameter")) && cabecera.contains(QStringLiteral("Press 7")))
        << cabecera.toStdString();
    // (Operators have no cost: the cost diagram has no rows.)
    EXPECT_EQ(filas, (QList<double>{302 + 14 + 14, 302 + 14 + 28}));

    // Showing the same rows again runs no statement.
    const quint64 antes = db::StatementCount();
    v->Dibuja(Motivo::Redimension);
    v->Dibuja(Motivo::Foco);
    v->BClip_Click();
    EXPECT_EQ(db::StatementCount(), antes);

    // The count window keeps its own colour record.
    Pareto* conteo = abre(26);
    EXPECT_EQ(Parametros().RegistroColor, 4);
    delete conteo;

    // On paper in black and white: every colour black, the bars grey.
    ParamImpresionT& pi = Parametros().ParamImpresion;
    DisposicionEstandar(1, pi);
    pi.NGraficas = 1;
    pi.ColorByN = -1;
    const QString pdf = dir.filePath(QStringLiteral("pareto.pdf"));
    // The answer has to be waiting before the click, which asks for the printer; the output goes
    // to the PDF file.
    answers.answerPrinter(ui::PrinterChoice{QString(), false, 1, pdf});
    v->BImpr_Click();
    EXPECT_EQ(Parametros().ColoresGrafica[11], 0x808080);
    EXPECT_EQ(Parametros().ColoresGrafica[10], 0);
    EXPECT_EQ(Parametros().ColoresGrafica[12], 0);
    // The job must be ended before its pages are counted, so that the PDF is complete.
    draw::PrintJob::Current().End();
    EXPECT_EQ(PdfPages(pdf), 1);
    // Back on screen the window's colours return.
    v->Dibuja(Motivo::Foco);
    EXPECT_EQ(Parametros().ColoresGrafica[11], ColoresGraficaIniciales()[11]);
}

TEST_F(ParetoVentana, GuardarWritesTheNewSettings)
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    // Starting from R, a T in the file can only come from the dialog.
    p.TPar = QStringLiteral("R");
    DialPare d(CodigoPareto);
    d.AcuT->setChecked(true);
    d.chkCosto->setChecked(false);
    d.Check1->setChecked(true);
    // The scope is answered in advance because the settings are written during the OK click.
    AnswerSaveScope(1);
    d.BPareConfOk_Click();
    // Reading into a fresh structure proves that the values come from the file and not from the
    // shared settings.
    ParamGraficaT leido;
    ASSERT_TRUE(LeeGrafParm(RutaConfLee(QStringLiteral("GrafParm.OMX")), leido).ok());
    EXPECT_EQ(leido.TPar, QStringLiteral("T"));
    EXPECT_EQ(leido.ICos, 0);
    EXPECT_NE(leido.IDef, 0);
}

TEST_F(ParetoVentana, EachWindowsOptionsShowItsOwnVariant)
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    p.TPar = QStringLiteral("R");
    p.ColC = QStringLiteral("NADA");
    // The program-wide chart code says 27; the count window's dialog is still its own.
    p.IndiceGrafica = 27;
    DialPare conteo(CodigoPareto);
    EXPECT_TRUE(conteo.Frame3->isEnabled());
    EXPECT_FALSE(conteo.Frame4->isEnabled());
    // The button follows the R set in TPar above.
    EXPECT_TRUE(conteo.AcuR->isChecked());
    p.IndiceGrafica = 26;
    DialPare libre(CodigoParetoL);
    EXPECT_FALSE(libre.Frame3->isEnabled());
    EXPECT_TRUE(libre.Frame4->isEnabled());
    EXPECT_EQ(p.ColC, QStringLiteral("FECHA"));  // an unknown key column becomes the first item
    // The sheet has seven columns and the list offers six: N is left out. Counting from FECHA at
    // 0, item 4 is DIAM.
    EXPECT_EQ(libre.cboClave->count(), 6);
    // Accepting the free variant leaves the counting rule alone; neither box ticked switches counts on.
    libre.chkDefec->setChecked(false);
    libre.chkCosto->setChecked(false);
    libre.cboClave->setCurrentIndex(4);
    // The text is split at the dash into the first and last character of the group, 2 and 7.
    libre.txtNivAgru->setText(QStringLiteral("2-7"));
    libre.BPareConfOk_Click();
    EXPECT_EQ(p.TPar, QStringLiteral("R"));
    EXPECT_NE(p.IDef, 0);
    EXPECT_EQ(p.ICos, 0);
    EXPECT_EQ(p.ColC, QStringLiteral("DIAM"));
    EXPECT_EQ(p.NGruDesde, 2);
    EXPECT_EQ(p.NGruHasta, 7);
    // The count variant writes TPar.
    DialPare otra(CodigoPareto);
    otra.AcuT->setChecked(true);
    otra.BPareConfOk_Click();
    EXPECT_EQ(p.TPar, QStringLiteral("T"));
}

} // namespace
} // namespace vt::test

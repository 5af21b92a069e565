// The point tools and the alarm message of the variables chart window over
// a real sheet and catalog, offscreen: the log window and the notice window
// answered as modal windows, documents seen through the desktop's handler
// of the file scheme, the sheet and the catalog read back after each tool.

#include "Escritorio.h"
#include "charts/VentanaFixture.h"

#include "charts/Dibujo.h"
#include "charts/HerramientasPunto.h"
#include "charts/Reglas.h"
#include "charts/forms/GrVar.h"
#include "charts/forms/MensajeAlarma.h"
#include "dialogs/RegistroVentanas.h"
#include "core/config/Colores.h"
#include "core/kinds/ConexionBD.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "core/config/ParamGrafica.h"
#include "core/TextoBitacora.h"
#include "dialogs/Aviso.h"
#include "dialogs/Bitacora.h"
#include "platform/draw/PrintJob.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/vb/Dates.h"
#include "tests/core/CatalogoCaracteristicasFixture.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

namespace vt::test {

namespace {

// The catalog helpers, for a fixture of the dialogs' kind.
struct Catalogo : CatalogoCaracteristicas {
    using CatalogoCaracteristicas::Cxp;
    using CatalogoCaracteristicas::Inserta;
};

// The value of row i (1-based) of the sample sheet: noise around 10 and
// an outlier at row 15.
double Valor(int i)
{
    return i == 15 ? 20.0 : 10.0 + ((i * 7) % 5 - 2) * 0.2;
}

class PuntosGrVarTest : public VentanaFixture {
protected:
    void SetUp() override
    {
        VentanaFixture::SetUp();
        EstadoGlobal& g = Globales();
        g.MaquinaActual = QStringLiteral("M1");
        g.ProductoActual = QStringLiteral("P1");
        catalogoVacio();
        Catalogo::Cxp(QStringLiteral("M1"), QStringLiteral("P1"), QStringLiteral("DIAM"));
        g.ConConfig.Execute(QStringLiteral("INSERT INTO TEX (TEXCLAVE, TEXLIN01) VALUES ('LIM1', ?)"),
                            {QStringLiteral("Stop the line and call the supervisor.")});
        hojaDatos();
        g.MensaBox = [this](const QString& t, ui::Icon, double) { temporales.append(t); };
        plantillaRtf("\\pard\\plain\\f0\\fs22\\b @TITUL\\par\r\n"
                     "\\pard\\plain\\f0\\fs16 @CARAC  @FEINI  @FEFIN\\par\r\n");
        derechos(QStringLiteral("11111111011111")); // everything but monitor mode
        ParamGraficaT& p = Parametros().ParamGrafica;
        p.FechaDesde = vb::ToDate(QDate(2026, 11, 1));
        p.FechaHasta = vb::ToDate(QDate(2027, 1, 1));
        p.CCpk = QStringLiteral("CP");
        p.PxGr = 0;
        p.Alrm = QStringLiteral("S");
        const size_t regla1 = size_t(GrupoReglas::Individuales * 13 + 1);
        p.ReglasActivas[regla1] = p.ReglasN[regla1] = p.ReglasM[regla1] = 1;
        caracteristica(1);
        escribeHoja(20);
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &escritorio, "abre");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        VentanaFixture::TearDown();
    }
    static void caracteristica(int n)
    {
        RegCaracteristica& c = caracteristicaDiam(n, QStringLiteral("H"), QStringLiteral("V"), 0, 0, 30);
        c.Descripciones[2] = QStringLiteral("Diameter");
        c.Alcance = QStringLiteral("MP");
    }
    // Rows N = 1.. one a minute from 1-12-2026 08:00; the log texts by row.
    void escribeHoja(int filas, const QHash<int, QString>& bitacoras = {})
    {
        QFile::remove(hoja);
        db::Conexion::CreateJetDatabase(hoja);
        db::Conexion con;
        con.Open(ConnStr(hoja));
        con.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, FECHA DATETIME, TURNO INTEGER, "
                                   "OPERADOR TEXT(20), BITACORA MEMO, FLAGS INTEGER, DIAM DOUBLE)"));
        con.BeginTrans();
        for (int i = 1; i <= filas; ++i)
            con.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, BITACORA, DIAM) VALUES (?, 1, 'ana', ?, ?)"),
                        {QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(qint64(i) * 60),
                         bitacoras.contains(i) ? QVariant(bitacoras[i]) : QVariant(), Valor(i)});
        con.CommitTrans();
    }
    QVariant bitacora(int n) const
    {
        db::Conexion con;
        con.Open(ConnStr(hoja));
        return con.OpenRecordset(QStringLiteral("SELECT BITACORA FROM Datos WHERE N = ?"), db::CursorType::Static,
                                 db::LockType::ReadOnly, {n})
            .value(0);
    }
    static GrVar* abre(int tipo = 1) { return abreGrVar(tipo); }
    // The page x of point k's centre.
    static double xDe(const GrVar* v, qint32 k)
    {
        const TablaEtapas& t = v->Etapas();
        for (int e = 1; e <= t.NumEtapas; ++e) {
            if (k < t.PuntoIniEtapa[size_t(e)] || k > t.PuntoFinEtapa[size_t(e)])
                continue;
            const double w = double(t.XFinEtapa[size_t(e)] - t.XIniEtapa[size_t(e)])
                             / (t.PuntoFinEtapa[size_t(e)] + t.HolguraEtapa[size_t(e)] - t.PuntoIniEtapa[size_t(e)] + 1);
            return t.XIniEtapa[size_t(e)] + (k - t.PuntoIniEtapa[size_t(e)] + 0.5) * w;
        }
        return -1;
    }
    // What the log window showed when it came up; `nota` is typed before it closes.
    struct Visto {
        bool abierta = false;
        QString titulo, mensaje, alarma;
        bool firma = false;
        bool cerrada = false;
    };
    static void respondeBitacora(Visto& visto, const QString& nota = QString())
    {
        OnModal([&visto, nota](QWidget* w) {
            auto* b = qobject_cast<Bitacora*>(w);
            ASSERT_TRUE(b);
            visto.abierta = true;
            visto.titulo = b->windowTitle();
            visto.mensaje = b->Text1->toPlainText();
            visto.alarma = b->rtbAlarm->toPlainText();
            visto.firma = b->txtClave->isVisibleTo(b);
            if (!visto.alarma.isEmpty())
                Snapshot(b, QStringLiteral("bitacora-alarma"));
            if (!nota.isEmpty())
                b->txtLog->setPlainText(nota);
            b->close();
            visto.cerrada = !b->isVisible();
            if (!visto.cerrada)
                b->done(0);
        });
    }
    void clic(GrVar* v, qint32 k)
    {
        v->G1_MouseDown(Qt::LeftButton, xDe(v, k), 300);
    }

    Escritorio escritorio;
    QStringList temporales;
};

} // namespace

TEST_F(PuntosGrVarTest, AClickWithoutAlarmsListsTheRowAndWritesTheNoteOfThatRow)
{
    GrVar* v = abre();
    ASSERT_EQ(v->Carta.P, 20);
    ASSERT_EQ(v->Carta.AlarmasGrafica(4, 1), 0);
    Visto visto;
    respondeBitacora(visto, QStringLiteral("re-measured"));
    clic(v, 4);
    ASSERT_TRUE(visto.abierta);
    EXPECT_TRUE(visto.cerrada);
    EXPECT_TRUE(visto.titulo.endsWith(QStringLiteral(" 4")));
    EXPECT_TRUE(visto.mensaje.startsWith(QStringLiteral("DIAM Diameter\n")));
    EXPECT_TRUE(visto.mensaje.contains(QStringLiteral("      4\t"))) << visto.mensaje.toStdString();
    EXPECT_EQ(visto.alarma, QString());
    EXPECT_FALSE(visto.firma);
    EXPECT_EQ(TextoBitacoraColumna(TextoDeBitacora(bitacora(4)), QStringLiteral("DIAM")), QStringLiteral("re-measured"));
    // No reaction: nothing opened, no notice shown.
    EXPECT_TRUE(escritorio.abiertos.isEmpty());
    EXPECT_TRUE(answers.shown().isEmpty());
    EXPECT_TRUE(Seleccion().SaltaRedibujo);

    // Outside the plot nothing happens.
    const int dibujos = v->Dibujos();
    v->G1_MouseDown(Qt::LeftButton, 10, 300);
    v->G1_MouseDown(Qt::LeftButton, 630, 300);
    EXPECT_EQ(v->Dibujos(), dibujos);
}

TEST_F(PuntosGrVarTest, AnAlarmOpensItsDocumentOrItsNotice)
{
    const QString documento = dir.filePath(QStringLiteral("reaccion.pdf"));
    QFile f(documento);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n");
    f.close();
    Globales().Caracteristicas[1].DocAviso1 = documento;
    Globales().Caracteristicas[1].DocAviso3 = QStringLiteral("LIM1");
    GrVar* v = abre();
    ASSERT_NE(v->Carta.AlarmasGrafica(15, 1) & BanderasAlarma::SobreLimite, 0);
    Visto visto;
    respondeBitacora(visto);
    clic(v, 15);
    ASSERT_TRUE(visto.abierta);
    EXPECT_TRUE(visto.alarma.contains(Globales().TablaIdioma.text(2, 4, 45))) << visto.alarma.toStdString();
    EXPECT_TRUE(visto.mensaje.contains(QStringLiteral("abs( 20.0 - ")));
    ASSERT_EQ(escritorio.abiertos.size(), 1);
    EXPECT_EQ(escritorio.abiertos[0].toLocalFile(), documento);

    // A notice key opens the notice window over the notice texts.
    v->Contexto.CaracVentana[1].DocAviso1 = QStringLiteral("LIM1");
    v->Dibuja(Motivo::Foco);
    QString aviso;
    OnModal([&aviso](QWidget* w) {
        auto* b = qobject_cast<Bitacora*>(w);
        ASSERT_TRUE(b);
        b->close();
        OnModal([&aviso](QWidget* a) {
            auto* av = qobject_cast<Aviso*>(a);
            ASSERT_TRUE(av);
            aviso = av->Text1->toPlainText();
            av->done(0);
        });
    });
    clic(v, 15);
    EXPECT_TRUE(QTest::qWaitFor([&aviso] { return !aviso.isEmpty(); }, 3000));
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("Stop the line and call the supervisor."))) << aviso.toStdString();

    // An empty notice of the limits' group opens nothing, although rule 2's holds one.
    v->Contexto.CaracVentana[1].DocAviso1 = QStringLiteral(" ");
    v->Dibuja(Motivo::Foco);
    Visto otra;
    respondeBitacora(otra);
    clic(v, 15);
    EXPECT_TRUE(otra.abierta);
    EXPECT_EQ(escritorio.abiertos.size(), 1);
}

TEST_F(PuntosGrVarTest, AClickNeverLowersTheSignatureAnAlarmAsks)
{
    Parametros().ParamGrafica.AlarmaVistoBueno = 1;
    GrVar* v = abre();
    // A point without alarms asks for no signature; the alarm point shows the boxes.
    Visto sin;
    respondeBitacora(sin);
    clic(v, 4);
    EXPECT_FALSE(sin.firma);
    Visto con;
    answers.answer(ui::Answer::Ok);  // the refused signer
    respondeBitacora(con, QStringLiteral("unsigned note"));
    clic(v, 15);
    ASSERT_TRUE(con.abierta);
    EXPECT_TRUE(con.firma);
    EXPECT_FALSE(con.cerrada);  // a written note waits for its signer
    EXPECT_TRUE(bitacora(15).isNull());
}

TEST_F(PuntosGrVarTest, AMessageWithoutItsRowsEndsSilentlyAndOtherErrorsAreSaid)
{
    for (qint64 n : {400, 440, 3021})
        EXPECT_TRUE(ErrorSilencioso(n)) << n;
    PeticionMensaje p;
    p.ventana = QStringLiteral("GrVar");
    p.ColAbs = 1;
    p.mensaje.error = 3021;
    MuestraAlarma(nullptr, p);
    EXPECT_TRUE(answers.shown().isEmpty());
    p.mensaje.error = 13;
    answers.answer(ui::Answer::Ok);
    MuestraAlarma(nullptr, p);
    ASSERT_EQ(answers.shown().size(), 1);
    EXPECT_TRUE(answers.shown()[0].text.startsWith(QStringLiteral("GrVar. SacaAlarma.\n\nGrVar\n13.- ")));
    EXPECT_TRUE(answers.shown()[0].text.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(answers.shown()[0].icon, ui::Icon::Critical);
    EXPECT_EQ(ReaccionDe(0, QStringLiteral("a.pdf")), Reaccion::Ninguna);
    EXPECT_EQ(ReaccionDe(1, QStringLiteral("a.pdf")), Reaccion::Documento);
    EXPECT_EQ(ReaccionDe(1, QStringLiteral("LIM1")), Reaccion::Aviso);
}

TEST_F(PuntosGrVarTest, TheFilterToolDropsThePointsRowsFromTheChartAndItsLimits)
{
    GrVar* v = abre();
    const double limiteAntes = v->Carta.etapa[1].lim.LimSup;
    v->G1_DragDrop(Herramienta::Filtrar, xDe(v, 15), 300);
    EXPECT_EQ(v->Filtro, QStringLiteral("N not in(15)"));
    v->G1_DragDrop(Herramienta::Filtrar, xDe(v, 3), 300);
    EXPECT_EQ(v->Filtro, QStringLiteral("N not in(3,15)"));
    EXPECT_EQ(ConsultaVentana(v->Contexto, v->Filtro).error, QString());
    EXPECT_EQ(v->Carta.P, 18);
    EXPECT_LT(v->Filas().posicion(15), 0);
    EXPECT_LT(v->Filas().posicion(3), 0);
    EXPECT_LT(v->Carta.etapa[1].lim.LimSup, limiteAntes);  // the outlier no longer widens the limits
    // On the empty slots or without the right nothing changes.
    v->G1_DragDrop(Herramienta::Filtrar, 639, 300);
    EXPECT_EQ(v->Filtro, QStringLiteral("N not in(3,15)"));
    Globales().DerechosUsuario.derecho[14] = false;
    v->AplicaDerechos();
    v->G1_DragDrop(Herramienta::Filtrar, xDe(v, 5), 300);
    EXPECT_EQ(v->Filtro, QStringLiteral("N not in(3,15)"));

    // Subgroups of 5: point 3 is rows 11 to 15.
    Globales().DerechosUsuario.derecho[14] = true;
    caracteristica(5);
    GrVar* s = abre();
    s->Filtro = QStringLiteral("TURNO=1");
    s->Dibuja(Motivo::DobleClic);
    ASSERT_EQ(s->Carta.P, 4);
    s->G1_DragDrop(Herramienta::Filtrar, xDe(s, 3), 300);
    EXPECT_EQ(s->Filtro, QStringLiteral("(TURNO=1) and (N not in(11,12,13,14,15))"));
    EXPECT_EQ(s->Carta.P, 3);
}

TEST_F(PuntosGrVarTest, TheStageMarkerStartsAStageAndTogglesBack)
{
    escribeHoja(20, {{6, QStringLiteral("*DIA")}});
    GrVar* v = abre();
    ASSERT_EQ(v->Etapas().NumEtapas, 1);
    v->G1_DragDrop(Herramienta::Marcar, xDe(v, 8), 300);
    EXPECT_EQ(bitacora(8).toString(), QStringLiteral("*DIAM"));
    ASSERT_EQ(v->Etapas().NumEtapas, 2);
    EXPECT_EQ(v->Etapas().PuntoIniEtapa[2], 8);
    // DIA's marker is left alone; DIAM's goes beside it.
    v->G1_DragDrop(Herramienta::Marcar, xDe(v, 6), 300);
    EXPECT_EQ(bitacora(6).toString(), QStringLiteral("*DIA *DIAM"));
    v->G1_DragDrop(Herramienta::Marcar, xDe(v, 6), 300);
    EXPECT_EQ(bitacora(6).toString(), QStringLiteral("*DIA "));
    // Dropped twice, a log that held only the marker is null again.
    v->G1_DragDrop(Herramienta::Marcar, xDe(v, 8), 300);
    EXPECT_TRUE(bitacora(8).isNull());
    EXPECT_EQ(v->Etapas().NumEtapas, 1);

    // A union format only says why.
    Globales().TipoFormato = QStringLiteral("U");
    answers.answer(ui::Answer::Ok);
    v->G1_DragDrop(Herramienta::Marcar, xDe(v, 8), 300);
    ASSERT_EQ(answers.shown().size(), 1);
    EXPECT_EQ(answers.shown()[0].title, QStringLiteral("G1_DragDrop"));
    EXPECT_EQ(answers.shown()[0].text, Globales().TablaIdioma.text(2, 42, 27));
    EXPECT_TRUE(bitacora(8).isNull());
}

TEST_F(PuntosGrVarTest, FixingTheLimitsWritesTheSetUpRowAndADatedHistoryRow)
{
    escribeHoja(20, {{11, QStringLiteral("*DIAM")}});
    GrVar* v = abre();
    ASSERT_EQ(v->Etapas().NumEtapas, 2);
    ASSERT_TRUE(v->bFijar->isEnabled());
    const EstadEtapa& est = v->Carta.etapa[2].est;
    const double media = est.MediaEtapa, rm = est.RangoMedio;
    const double fecha = vb::ToDate(QDateTime(QDate(2026, 12, 1), QTime(8, 11)));

    answers.answer(ui::Answer::No);
    v->bFijar_Click();
    EXPECT_EQ(Globales().ConConfig.OpenRecordset(QStringLiteral("Select * from ESP")).RecordCount(), 0);
    ASSERT_EQ(answers.shown().size(), 1);
    EXPECT_TRUE(answers.shown()[0].text.contains(vb::GeneralDate(fecha)));

    answers.answer(ui::Answer::Yes);
    v->bFijar_Click();
    db::Recordset cxp = Globales().ConConfig.OpenRecordset(QStringLiteral("Select * from CXP"));
    EXPECT_EQ(cxp.value(QStringLiteral("CXPETAPA")).toString(), QStringLiteral("C"));
    EXPECT_NEAR(cxp.value(QStringLiteral("CXPLSUPN")).toDouble(), media + 2.66 * rm, 0.00051);
    EXPECT_NEAR(cxp.value(QStringLiteral("CXPMEDIA")).toDouble(), media, 0.00051);
    EXPECT_NEAR(cxp.value(QStringLiteral("CXPLINFN")).toDouble(), media - 2.66 * rm, 0.00051);
    db::Recordset esp = Globales().ConConfig.OpenRecordset(QStringLiteral("Select * from ESP order by ESPFECHA desc"));
    ASSERT_GE(esp.RecordCount(), 1);
    EXPECT_EQ(vb::ToDate(esp.value(QStringLiteral("ESPFECHA")).toDateTime()), fecha);
    // The window's history holds them for the next drawing, and the tools follow the new stage mode.
    EXPECT_NEAR(LSupCtlEnFecha(v->Contexto.EspecVentana, 1, fecha), media + 2.66 * rm, 0.00051);
    EXPECT_EQ(v->ModoEtapa(), QStringLiteral("C"));
    EXPECT_FALSE(v->bFijar->isEnabled());
}

TEST_F(PuntosGrVarTest, FixingLimitsOfSubgroupsAndOfALastStageGoneFromTheData)
{
    caracteristica(4);
    escribeHoja(20, {{9, QStringLiteral("*DIAM")}});
    GrVar* v = abre(1);
    ASSERT_EQ(v->Etapas().NumEtapas, 2);
    const LimitesEtapa l = v->Carta.etapa[2].lim;
    answers.answer(ui::Answer::Yes);
    v->bFijar_Click();
    db::Recordset cxp = Globales().ConConfig.OpenRecordset(QStringLiteral("Select * from CXP"));
    EXPECT_NEAR(cxp.value(QStringLiteral("CXPLSUPN")).toDouble(), l.LimSup, 0.00051);
    EXPECT_NEAR(cxp.value(QStringLiteral("CXPLINFN")).toDouble(), l.LimInf, 0.00051);

    // The last stage's first row deleted since the drawing: nothing is asked.
    Globales().Caracteristicas[1].Etapa = QStringLiteral("H");
    v->Contexto.CaracVentana[1].Etapa = QStringLiteral("H");
    v->AplicaDerechos();
    {
        db::Conexion con;
        con.Open(ConnStr(hoja));
        con.Execute(QStringLiteral("DELETE FROM Datos WHERE N = 9"));
    }
    const qsizetype antes = answers.shown().size();
    v->bFijar_Click();
    EXPECT_EQ(answers.shown().size(), antes);
}

} // namespace vt::test

// The attribute and minimum-maximum chart windows over a real sheet and
// catalog, offscreen: what they drew, the messages they showed, the point
// tools and the limits they fixed, read back from the catalog.

#include "charts/VentanaFixture.h"
#include "common/Modal.h"

#include "charts/Dibujo.h"
#include "charts/Reglas.h"
#include "charts/forms/GrAtr.h"
#include "charts/forms/MinMax.h"
#include "dialogs/RegistroVentanas.h"
#include "core/config/Colores.h"
#include "core/kinds/ConexionBD.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "core/config/ParamGrafica.h"
#include "dialogs/Bitacora.h"
#include "platform/db/Sentencias.h"
#include "platform/draw/PrintJob.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/vb/Dates.h"
#include "tests/core/CatalogoCaracteristicasFixture.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vt::test {

namespace {

struct Catalogo : CatalogoCaracteristicas {
    using CatalogoCaracteristicas::Cxp;
};

// One row of the sheet: day of December 2026 and hour, the count DEF, the
// sample size TAM, the inspection text INS, the measure DIAM.
struct Fila {
    int dia;
    int hora;
    QVariant def, tam;
    QString ins;
    QVariant diam;
    QString bitacora;
};

// Six days of unequal sample totals (the computation's own figures): 30
// of 750, p-bar 4 %; a leading row without a count on 30 November.
QList<Fila> SeisDias()
{
    return {{-1, 8, QVariant(), 40, QStringLiteral("A"), 10.0, QString()},
            {1, 8, 2, 50, QStringLiteral("R"), 10.1, QString()},
            {1, 9, 2, 50, QStringLiteral("A"), 9.8, QString()},
            {2, 8, 6, 200, QStringLiteral("A"), 10.4, QString()},
            {3, 8, 3, 50, QStringLiteral("R"), 9.9, QString()},
            {4, 8, 4, 100, QStringLiteral("A"), 10.0, QString()},
            {4, 9, QVariant(), 70, QStringLiteral("A"), QVariant(), QString()},
            {4, 10, 6, 150, QStringLiteral("R"), 10.2, QString()},
            {5, 8, 5, 100, QStringLiteral("A"), 10.3, QString()},
            {6, 8, 1, 25, QStringLiteral("A"), 9.7, QString()},
            {6, 9, 1, 25, QStringLiteral("R"), 9.6, QStringLiteral("DEF(new lot)")}};
}

class VentanasAtributos : public VentanaFixture {
protected:
    void SetUp() override
    {
        VentanaFixture::SetUp();
        EstadoGlobal& g = Globales();
        g.MaquinaActual = QStringLiteral("M1");
        g.ProductoActual = QStringLiteral("P1");
        catalogoVacio();
        Catalogo::Cxp(QStringLiteral("M1"), QStringLiteral("P1"), QStringLiteral("DEF"));
        hojaDatos();
        plantillaRtf("\\pard\\plain\\f0\\fs22\\b @TITUL\\par\r\n");
        derechos(QStringLiteral("11111111011111"));  // every right but the monitor mode
        ParamGraficaT& p = Parametros().ParamGrafica;
        p.FechaDesde = vb::ToDate(QDate(2026, 11, 1));
        p.FechaHasta = vb::ToDate(QDate(2027, 1, 1));
        p.PxGr = 0;
        p.Tics = 1;
        p.NIdi = 2;
        p.DspGr = QStringLiteral("D");
        p.ClTM = QStringLiteral("TAM");
        p.Limi.clear();
        p.Bita = QStringLiteral("S");
        p.Alrm = QStringLiteral("S");
        p.AlarmaUltimoPunto = 0;
        p.ReglasActivas.fill(0);
        for (int grupo : {GrupoReglas::Individuales, GrupoReglas::Medias}) {
            const size_t r1 = size_t(GrupoReglas::Indice(grupo, 1));
            p.ReglasActivas[r1] = p.ReglasN[r1] = p.ReglasM[r1] = 1;
        }
        caracteristicas();
        escribeHoja(SeisDias());
    }
    // DEF counts (A), TAM sample sizes (V), INS texts (D), DIAM (V).
    static void caracteristicas()
    {
        EstadoGlobal& g = Globales();
        g.Caracteristicas = ArregloCaracteristicas(5);
        const char* claves[] = {"", "DEF", "TAM", "INS", "DIAM"};
        const char* tipos[] = {"", "A", "V", "D", "V"};
        HistEspecificacionesT& h = g.HistEspecificaciones;
        h.reset(4);
        for (int i = 1; i <= 4; ++i) {
            RegCaracteristica& c = g.Caracteristicas[i];
            c.ClaveCar = QLatin1String(claves[i]);
            c.Descripciones[2] = c.ClaveCar.toLower();
            c.Indice = qint16(i);
            c.TipoAnalisis = QLatin1String(tipos[i]);
            c.Etapa = QStringLiteral("H");
            c.Alcance = QStringLiteral("MP");
            c.Decimales = 2;
            c.LadosLimite = QStringLiteral("B");
            RegEspecificacion r;
            r.FechaVigor = 1;
            r.InfE = 0, r.MedE = i == 2 ? 100 : 5, r.SupE = i == 2 ? 200 : 12;
            r.InfN = 0, r.MedN = 5, r.SupN = 10;
            h.agrega(i, r);
        }
    }
    void escribeHoja(const QList<Fila>& filas)
    {
        QFile::remove(hoja);
        db::Conexion::CreateJetDatabase(hoja);
        db::Conexion con;
        con.Open(ConnStr(hoja));
        con.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, FECHA DATETIME, TURNO INTEGER, "
                                   "OPERADOR TEXT(20), BITACORA MEMO, FLAGS INTEGER, DEF DOUBLE, TAM DOUBLE, "
                                   "INS TEXT(10), DIAM DOUBLE)"));
        con.BeginTrans();
        for (const Fila& f : filas)
            con.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, BITACORA, DEF, TAM, INS, DIAM) "
                                       "VALUES (?, 1, 'ana', ?, ?, ?, ?, ?)"),
                        {QDateTime(QDate(2026, 12, 1).addDays(f.dia - 1), QTime(f.hora, 0)),
                         f.bitacora.isEmpty() ? QVariant() : QVariant(f.bitacora), f.def, f.tam, f.ins, f.diam});
        con.CommitTrans();
    }
    template <class W>
    W* abre(int tipo, int col, const QString& tipGra = QString())
    {
        RegistraGrAtr();
        RegistraMinMax();
        W* v = abreVentana<W>(tipo, col, tipGra, QSize(800, 600));
        v->Imagen()->setRecording(true);
        // What this drawing shows and draws is what the test reads.
        answers.clearShown();
        v->Dibuja(Motivo::DobleClic);
        return v;
    }
    // The lines drawn in a colour of the chart.
    static QList<draw::Primitive> lineas(const ChartWindow* v, int indiceColor)
    {
        QList<draw::Primitive> out;
        for (const draw::Primitive& p : v->Imagen()->recorded())
            if (p.kind == draw::Kind::Line && p.color == ColorGrafica(indiceColor))
                out << p;
        return out;
    }
    static double xMaxima(const QList<draw::Primitive>& l)
    {
        double x = -1;
        for (const draw::Primitive& p : l)
            for (const QPointF& q : p.points)
                x = std::max(x, q.x());
        return x;
    }
    // Page x of group k's centre.
    static double xDe(const GeometriaPeriodos& g, qint32 k)
    {
        return g.izq + (g.derProp - g.izq) / double(g.grupos + g.holgura) * (k - 0.5);
    }
    static QString texto(int item, int seccion)
    {
        return Globales().TablaIdioma.text(2, item, seccion);
    }
};

} // namespace

TEST_F(VentanasAtributos, ThePChartOfVaryingSamplesDrawsEachGroupsLimitsAndItsPanel)
{
    GrAtr* v = abre<GrAtr>(10, 1, QStringLiteral("ATP"));
    Snapshot(v, QStringLiteral("grAtr-p"));
    const CartaAtributos& c = v->Carta;
    ASSERT_EQ(c.grupos.size(), 6);
    EXPECT_DOUBLE_EQ(c.centro, 4.0);
    EXPECT_NEAR(c.p.ValoresPunto(3, 2), 12.3138, 1e-4);
    EXPECT_NE(c.p.ValoresPunto(2, 2), c.p.ValoresPunto(3, 2));
    EXPECT_EQ(v->windowTitle(), texto(0, 40) + QStringLiteral(" (DEF)"));
    const QStringList t = textos(v);
    EXPECT_TRUE(t.contains(texto(4, 40) + QLatin1Char(' ') + texto(6, 40))) << t.join(u'|').toStdString();
    EXPECT_TRUE(t.contains(texto(23, 40) + QLatin1Char(' ') + texto(32, 12)));
    EXPECT_TRUE(t.contains(QStringLiteral("4.000 %")));  // the pooled mean ratio and the centre
    EXPECT_TRUE(t.contains(QStringLiteral("new lot")));   // the last group's note
    // The limits' steps: one step per group, each at its own height.
    EXPECT_GE(lineas(v, 13).size(), 12);
    EXPECT_EQ(Parametros().ParamGrafica.PxGr, -6);

    // A resize, the focus or a colour shows the chart again without a statement.
    const int lecturas = v->Lecturas();
    const quint64 sentencias = db::StatementCount();
    v->Imagen()->clearRecord();
    v->resize(v->width() + 40, v->height() + 10);
    QApplication::processEvents();
    v->G1_GotFocus();
    v->Dibuja(Motivo::Color);
    EXPECT_EQ(v->Lecturas(), lecturas);
    EXPECT_EQ(db::StatementCount(), sentencias);
    EXPECT_EQ(v->Carta.grupos.size(), 6);
}

TEST_F(VentanasAtributos, TheChartsOfEachTypeAndKindOpenFromTheirKinds)
{
    struct Caso {
        int tipo;
        const char* tipGra;
        int col;
        double centro;
    };
    // c: 30 defects over 6 groups; u: 30 / 750; kind D counts every row
    // (the one of 30 November too): 4 "R" units of 11 in 7 groups.
    const Caso casos[] = {{12, "ATC", 1, 5.0}, {11, "ATN", 3, 4.0 / 7}, {13, "ATU", 1, 0.04}, {10, "ATP", 3, 400.0 / 11}};
    for (const Caso& k : casos) {
        GrAtr* v = abre<GrAtr>(k.tipo, k.col, QLatin1String(k.tipGra));
        ASSERT_GT(v->Carta.grupos.size(), 0) << k.tipGra;
        EXPECT_NEAR(v->Carta.centro, k.centro, 1e-12) << k.tipGra;
        if (k.tipo == 12)
            Snapshot(v, QStringLiteral("grAtr-c"));
        delete v;
    }
}

TEST_F(VentanasAtributos, ColumnsThatCannotBeChartedPrintOneLine)
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    struct Caso {
        int tipo;
        int col;
        const char* clTM;
        QString linea;
        const char* clTMDespues;
    };
    const Caso casos[] = {
        {10, 4, "TAM", QStringLiteral("DIAM: ") + texto(25, 12), "TAM"},  // a variable on the attribute chart
        {10, 1, "INS", QStringLiteral("INS: ") + texto(1, 12), "INS"},    // a kind "D" sample size
        {8, 3, "TAM", QStringLiteral("INS: ") + texto(26, 12), "TAM"},    // texts on the minimum-maximum chart
    };
    for (const Caso& k : casos) {
        p.ClTM = QLatin1String(k.clTM);
        ChartWindow* v = k.tipo == 8 ? static_cast<ChartWindow*>(abre<class MinMax>(k.tipo, k.col))
                                     : abre<GrAtr>(k.tipo, k.col, QStringLiteral("ATP"));
        EXPECT_TRUE(textos(v).contains(k.linea)) << textos(v).join(u'|').toStdString();
        EXPECT_EQ(p.ClTM, QLatin1String(k.clTMDespues));
        delete v;
    }
    // A name that is no column becomes column 1's, and is kept.
    p.ClTM = QStringLiteral("NOPE");
    GrAtr* v = abre<GrAtr>(10, 1, QStringLiteral("ATP"));
    EXPECT_EQ(p.ClTM, QStringLiteral("DEF"));
    EXPECT_EQ(v->ColTamano, 1);
}

TEST_F(VentanasAtributos, CountsThatCannotMakeAChartShowOneMessageAndDrawNothing)
{
    QList<Fila> filas = SeisDias();
    filas[3].def = 260;  // 260 of 200
    filas[8].tam = QVariant();  // 5 without a sample
    escribeHoja(filas);
    const quint64 antes = db::StatementCount();
    GrAtr* v = abre<GrAtr>(10, 1, QStringLiteral("ATP"));
    ASSERT_EQ(answers.shown().size(), 1);
    const QString m = answers.shown()[0].text;
    EXPECT_TRUE(m.startsWith(texto(25, 40) + QStringLiteral(" 4, ") + texto(26, 40) + QStringLiteral(" 260, ")))
        << m.toStdString();
    EXPECT_TRUE(m.endsWith(texto(28, 40) + QStringLiteral(" 2")));
    EXPECT_EQ(v->Carta.grupos.size(), 0);
    EXPECT_TRUE(lineas(v, 12).isEmpty());
    EXPECT_GT(db::StatementCount(), antes);  // it read, and wrote nothing: the sheet is as it was
    db::Conexion con;
    con.Open(ConnStr(hoja));
    EXPECT_EQ(con.OpenRecordset(QStringLiteral("SELECT DEF FROM Datos WHERE N = 4")).value(0).toDouble(), 260);
}

TEST_F(VentanasAtributos, AStoredPCentreAbove100PercentShowsItsMessage)
{
    Globales().Caracteristicas[1].Etapa = QStringLiteral("C");
    HistEspecificacionesT& h = Globales().HistEspecificaciones;
    h.reset(4);
    RegEspecificacion r;
    r.FechaVigor = 1;
    r.InfN = 90, r.MedN = 120, r.SupN = 150;
    for (int i = 1; i <= 4; ++i)
        h.agrega(i, r);
    GrAtr* v = abre<GrAtr>(10, 1, QStringLiteral("ATP"));
    ASSERT_EQ(answers.shown().size(), 1);
    EXPECT_EQ(answers.shown()[0].text, texto(1, 40) + QStringLiteral("   120"));
    EXPECT_TRUE(lineas(v, 12).isEmpty());
}

TEST_F(VentanasAtributos, TheFilterToolTakesCountsChartedOneRowAPoint)
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    GrAtr* v = abre<GrAtr>(10, 1, QStringLiteral("ATP"));
    EXPECT_FALSE(v->bFiltrar->isEnabled());  // grouped by day
    p.DspGr = QStringLiteral("I");
    v->Dibuja(Motivo::Opciones);
    ASSERT_TRUE(v->bFiltrar->isEnabled());
    ASSERT_EQ(v->Carta.grupos.size(), 9);
    // Point 3 is the third row with a count: N = 4.
    v->G1_DragDrop(Herramienta::Filtrar, xDe(v->Geometria, 3), 200);
    EXPECT_EQ(v->Filtro, QStringLiteral("N not in(4)"));
    EXPECT_EQ(v->Carta.grupos.size(), 8);
    // Past the last point nothing happens.
    v->G1_DragDrop(Herramienta::Filtrar, 617, 200);
    EXPECT_EQ(v->Filtro, QStringLiteral("N not in(4)"));
    // Kind "D" takes no filter, whatever its grouping.
    GrAtr* d = abre<GrAtr>(10, 3, QStringLiteral("ATP"));
    EXPECT_FALSE(d->bFiltrar->isEnabled());
}

TEST_F(VentanasAtributos, FixingThePChartsLimitsStoresPercentAndModeCDrawsTheSameLines)
{
    GrAtr* v = abre<GrAtr>(10, 1, QStringLiteral("ATP"));
    ASSERT_TRUE(v->bFijar->isEnabled());
    const double centro = v->Carta.centro, sup = v->Carta.mediaLimSup, inf = v->Carta.mediaLimInf;
    ASSERT_DOUBLE_EQ(centro, 4.0);
    answers.answer(ui::Answer::Yes);
    v->bFijar_Click();
    db::Recordset cxp = Globales().ConConfig.OpenRecordset(QStringLiteral("Select * from CXP"));
    EXPECT_EQ(cxp.value(QStringLiteral("CXPETAPA")).toString(), QStringLiteral("C"));
    EXPECT_NEAR(cxp.value(QStringLiteral("CXPMEDIA")).toDouble(), 4.0, 0.00051);
    EXPECT_NEAR(cxp.value(QStringLiteral("CXPLSUPN")).toDouble(), sup, 0.00051);
    EXPECT_NEAR(cxp.value(QStringLiteral("CXPLINFN")).toDouble(), inf, 0.00051);
    EXPECT_FALSE(v->bFijar->isEnabled());
    // Drawn again in mode "C": the centre and the band where they were.
    v->Dibuja(Motivo::DobleClic);
    EXPECT_EQ(v->ModoEtapa(), QStringLiteral("C"));
    EXPECT_NEAR(v->Carta.centro, centro, 0.00051);
    EXPECT_NEAR(v->Carta.mediaLimSup, sup, 0.00051);
    EXPECT_NEAR(v->Carta.mediaLimInf, inf, 0.00051);
    EXPECT_NEAR(v->Carta.p.ValoresPunto(3, 2), sup, 0.00051);
}

TEST_F(VentanasAtributos, AClickedGroupListsTheRowsItCounted)
{
    GrAtr* v = abre<GrAtr>(10, 1, QStringLiteral("ATP"));
    // Group 1 is 1 December (N 2 and 3): the leading row without a count
    // belongs to none; group 4 (4 December) counts N 6 and 8, not N 7.
    const MensajeAlarma m1 = v->ComponeMensaje(1);
    EXPECT_TRUE(m1.Mensaje.contains(QStringLiteral("      2\t")));
    EXPECT_TRUE(m1.Mensaje.contains(QStringLiteral("      3\t")));
    EXPECT_FALSE(m1.Mensaje.contains(QStringLiteral("      1\t"))) << m1.Mensaje.toStdString();
    const MensajeAlarma m4 = v->ComponeMensaje(4);
    EXPECT_TRUE(m4.Mensaje.contains(QStringLiteral("      6\t")));
    EXPECT_TRUE(m4.Mensaje.contains(QStringLiteral("      8\t")));
    EXPECT_FALSE(m4.Mensaje.contains(QStringLiteral("      7\t")));
    EXPECT_FALSE(m4.Mensaje.contains(QStringLiteral("      5\t")));
    EXPECT_TRUE(m4.Mensaje.contains(QStringLiteral("10.0 / 250.0"))) << m4.Mensaje.toStdString();

    // A real click opens the log window on that group.
    QString titulo;
    OnModal([&titulo](QWidget* w) {
        auto* b = qobject_cast<Bitacora*>(w);
        ASSERT_TRUE(b);
        titulo = b->windowTitle();
        b->done(0);
    });
    v->G1_MouseDown(Qt::LeftButton, xDe(v->Geometria, 4), 200);
    EXPECT_TRUE(titulo.endsWith(QStringLiteral(" 4"))) << titulo.toStdString();
}

TEST_F(VentanasAtributos, ALastGroupBeyondItsLimitOpensItsAlarm)
{
    QList<Fila> filas = SeisDias();
    filas.append({7, 8, 40, 100, QStringLiteral("R"), 10.0, QString()});
    escribeHoja(filas);
    GrAtr* v = abre<GrAtr>(10, 1, QStringLiteral("ATP"));
    Parametros().ParamGrafica.AlarmaUltimoPunto = -1;
    QString alarma;
    OnModal([&alarma](QWidget* w) {
        auto* b = qobject_cast<Bitacora*>(w);
        ASSERT_TRUE(b);
        alarma = b->rtbAlarm->toPlainText();
        b->done(0);
    });
    v->Dibuja(Motivo::DobleClic);
    ASSERT_EQ(v->Carta.grupos.size(), 7);
    EXPECT_TRUE(v->Carta.p.AlarmasEtapa(7, 1) & BanderasAlarma::SobreLimite);
    ASSERT_FALSE(v->alarmasPedidas.isEmpty());
    EXPECT_EQ(v->alarmasPedidas.last().punto, 7);
    QTRY_VERIFY(!alarma.isEmpty());
}

TEST_F(VentanasAtributos, TheMinimumMaximumChartSpansItsLimitsOverTheFullWidth)
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    p.PxGr = 12;  // more cells than the days: the means take part of the width
    p.Limi = QStringLiteral("E");
    class MinMax* v = abre<class MinMax>(8, 4);
    Snapshot(v, QStringLiteral("minmax"));
    const CartaMinMax& c = v->Carta;
    ASSERT_EQ(c.grupos.size(), 7);  // 30 November has a value here
    EXPECT_EQ(v->Geometria.derProp, 389);  // 68 + 550 x 7 / 12
    // The limit steps over the full width's cells (the last cell a label
    // slot), the centre line to the right edge; means and extremes on the
    // proportional width.
    ASSERT_EQ(c.Holgura, 1);
    EXPECT_EQ(xMaxima(lineas(v, 13)), 549);  // 68 + 550 / 8 x 7
    EXPECT_EQ(xMaxima(lineas(v, 14)), 618);
    EXPECT_LE(xMaxima(lineas(v, 12)), v->Geometria.derProp);
    // The upper tolerance limit (12) widens the range.
    EXPECT_DOUBLE_EQ(c.maximo, 12);
    const QStringList t = textos(v);
    EXPECT_TRUE(t.contains(texto(4, 51) + QLatin1Char(' ') + texto(32, 12)));
    EXPECT_TRUE(t.contains(texto(0, 51) + QLatin1Char(' ') + texto(6, 51)));

    // Rang "S" draws each day's extremes as one bar.
    p.Rang = QStringLiteral("S");
    v->Imagen()->clearRecord();
    v->Dibuja(Motivo::Opciones);
    EXPECT_GE(lineas(v, 11).size(), 6u);
    p.Rang = QStringLiteral("N");

    // Compact layout in monitor mode.
    Globales().DerechosUsuario.derecho[9] = true;
    v->Imagen()->clearRecord();
    v->Dibuja(Motivo::Color);
    Snapshot(v, QStringLiteral("minmax-monitor"));
    EXPECT_EQ(v->Geometria.arr, 16);
    EXPECT_FALSE(textos(v).contains(texto(1, 51)));
}

} // namespace vt::test

// The collective histogram window over a real sheet, offscreen: its cells
// and grids, the strata with their bound values, the drill-downs and the
// redraws that read nothing.

#include "CatalogoCaracteristicasFixture.h"
#include "ColectivosFixture.h"

#include "analysis/forms/WBoxCol.h"
#include "core/config/ParamImpresion.h"

namespace vt::test {
namespace {

class HistoColTest : public ColectivosFixture {
protected:
    // Both collective windows: the monitor takes the page without the heading
    // band; printing in black and white draws grey bars, asks nothing past the
    // printer choice and ends its page.
    template <typename W>
    void monitorEImpresion(int tipo, const char* tipGra)
    {
        const QString pdf = dir.filePath(QString::fromLatin1(tipGra) + QStringLiteral(".pdf"));
        derechos(QStringLiteral("11111111111111"));
        auto* v = abre<W>(tipo, QString::fromLatin1(tipGra));
        registra(v);
        EXPECT_EQ(v->Arriba, 2) << tipGra;
        EXPECT_EQ(cuentaTexto(v, v->SufijoTitulo), 0) << tipGra << ": no heading band";
        EXPECT_EQ(cuentaTexto(v, QStringLiteral("Cp=")), 7) << tipGra;

        ParamImpresionT& pi = Parametros().ParamImpresion;
        DisposicionEstandar(1, pi);
        pi.NGraficas = 1;
        pi.Avanza = 1;
        pi.ColorByN = -1;
        answers.answerPrinter(ui::PrinterChoice{QString(), false, 1, pdf});
        const qsizetype cajas = answers.shown().size();
        v->BImpr_Click();
        EXPECT_EQ(answers.shown().size(), cajas + 1) << tipGra << ": the printer choice only";
        EXPECT_FALSE(draw::PrintJob::Current().active()) << tipGra;
        EXPECT_EQ(PdfPages(pdf), 1) << tipGra;
        EXPECT_EQ(Parametros().ColoresGrafica[11], 0x808080) << tipGra;
        EXPECT_EQ(Parametros().ColoresGrafica[13], 0) << tipGra;
        // On paper the heading band is drawn: the monitor's page is the screen's only.
        EXPECT_EQ(v->Arriba, 77) << tipGra;
        delete v;
    }
};

TEST_F(HistoColTest, OneCellPerCharacteristicWithTheIndicesOfTheFullHistogram)
{
    auto* v = abre<HistoCol>(15, QStringLiteral("HCOL"));
    Snapshot(v, QStringLiteral("hcol-7"));
    ASSERT_EQ(v->Celdas.size(), 7);
    EXPECT_EQ(v->Divisiones, (Grilla{3, 3}));
    EXPECT_EQ(v->Sentencias, 1);
    registra(v);
    EXPECT_EQ(cuentaTexto(v, QStringLiteral("Cp=")), 7);
    EXPECT_EQ(cuentaTexto(v, QStringLiteral("Carac ")), 7);

    // Right click on cell 3: the full histogram of C3 on the same rows, the same indices.
    const QPointF c3 = centro(CeldaColectiva(3, v->Divisiones, 77, false, 33, 47, 81));
    v->G1_MouseDown(Qt::RightButton, c3.x(), c3.y());
    ASSERT_EQ(VentanaGrafica::Abiertas().size(), 2);
    auto* h = dynamic_cast<Histo*>(VentanaGrafica::Abiertas().last());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->ColAbs, 3);
    QApplication::processEvents();
    ASSERT_TRUE(h->Dibujable);
    const CeldaHisto& celda = v->Celdas[2].calculo;
    EXPECT_EQ(h->Valores, celda.valores);
    EXPECT_DOUBLE_EQ(h->Estadisticas.index1, celda.cap.index1);
    EXPECT_DOUBLE_EQ(h->Estadisticas.index2, celda.cap.index2);

    // The big first panel: 3 x 3 for 7 with CBig.
    Parametros().ParamGrafica.CBig = 1;
    v->Dibuja(Motivo::Opciones);
    EXPECT_EQ(v->Divisiones, CalcDivis(7, {}, true));
    Snapshot(v, QStringLiteral("hcol-7-cbig"));
}

TEST_F(HistoColTest, TheMonitorDropsTheHeadingAndPrintingInBlackAndWhiteEndsItsPage)
{
    RegistraWBoxCol();
    monitorEImpresion<HistoCol>(15, "HCOL");
    monitorEImpresion<WBoxCol>(17, "WBCOL");
}

TEST_F(HistoColTest, ViewOnlyRedrawsRunNoStatement)
{
    auto* v = abre<HistoCol>(15, QStringLiteral("HCOL"));
    ASSERT_EQ(v->Celdas.size(), 7);
    for (Motivo m : {Motivo::Foco, Motivo::Redimension, Motivo::Color, Motivo::Fuente}) {
        const quint64 antes = db::StatementCount();
        registra(v, m);
        EXPECT_EQ(db::StatementCount(), antes);
        EXPECT_EQ(cuentaTexto(v, QStringLiteral("Cp=")), 7);
    }
    const quint64 antes = db::StatementCount();
    v->Dibuja(Motivo::DobleClic);
    EXPECT_GT(db::StatementCount(), antes);
}

TEST_F(HistoColTest, EightyTwoCharacteristicsDivideTenByTenAndDrawEightyOne)
{
    caracteristicas(82);
    EscribeHoja(hoja, 82, 12);
    auto* v = abre<HistoCol>(15, QStringLiteral("HCOL"));
    EXPECT_EQ(v->Divisiones, (Grilla{10, 10}));
    EXPECT_EQ(v->Celdas.size(), 81);
    Parametros().ParamGrafica.CBig = 1;
    v->Dibuja(Motivo::Opciones);
    EXPECT_EQ(v->Divisiones, (Grilla{7, 6}));
    EXPECT_EQ(v->Celdas.size(), 31);
}

TEST_F(HistoColTest, EqualLimitsLeaveTheCellEmptyAndTheOthersDraw)
{
    HistEspecificacionesT& h = Globales().HistEspecificaciones;
    h.reset(7);
    for (int c = 1; c <= 7; ++c) {
        RegEspecificacion e;
        e.FechaVigor = 1;
        e.InfE = c + 5, e.MedE = c + 10, e.SupE = c == 2 ? c + 5 : c + 15;
        h.agrega(c, e);
    }
    auto* v = abre<HistoCol>(15, QStringLiteral("HCOL"));
    ASSERT_EQ(v->Celdas.size(), 7);
    EXPECT_FALSE(v->Celdas[1].calculo.dibujable);
    registra(v);
    EXPECT_EQ(cuentaTexto(v, QStringLiteral("Cp=")), 6);
}

TEST_F(HistoColTest, StrataOfOperatorsAndTheirDrillDown)
{
    auto* v = abre<HistoCol>(16, QStringLiteral("HEST"), 1);
    Snapshot(v, QStringLiteral("hest-5"));
    ASSERT_EQ(v->Celdas.size(), 5);
    EXPECT_EQ(v->Divisiones, (Grilla{3, 2}));
    // The range of rows, the strata and one query per stratum.
    EXPECT_LE(v->Sentencias, 26);
    EXPECT_EQ(v->Sentencias, 7);
    int k = -1;
    for (qsizetype i = 0; i < v->Celdas.size(); ++i)
        if (v->Celdas[i].filtro.valor.toString() == QStringLiteral("D'Angelo"))
            k = int(i);
    ASSERT_GE(k, 0);
    EXPECT_TRUE(v->Celdas[k].calculo.dibujable);
    EXPECT_EQ(v->Celdas[k].titulo, QStringLiteral("OPERADOR D'Angelo"));
    EXPECT_EQ(v->Celdas[k].calculo.valores, 24);

    const QPointF c = centro(CeldaColectiva(k + 1, v->Divisiones, 77, false, 33, 47, 25));
    v->G1_MouseDown(Qt::RightButton, c.x(), c.y());
    auto* h = dynamic_cast<Histo*>(VentanaGrafica::Abiertas().last());
    ASSERT_NE(h, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(h->Estrato.valor.toString(), QStringLiteral("D'Angelo"));
    EXPECT_EQ(h->Valores, 24);
    EXPECT_DOUBLE_EQ(h->Estadisticas.index2, v->Celdas[k].calculo.cap.index2);
    // A click beyond the cells drawn opens nothing.
    EXPECT_EQ(v->AbreCelda(600, 400), nullptr);
}

TEST_F(HistoColTest, StrataCountAndAMissingColumnBecomesTheShift)
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    // A column the format lacks: shifts, and the setting keeps "TURNO".
    p.CStrat = QStringLiteral("NOEXISTE");
    auto* v = abre<HistoCol>(16, QStringLiteral("HEST"), 1);
    EXPECT_EQ(p.CStrat, QStringLiteral("TURNO"));
    EXPECT_EQ(v->Celdas.size(), 3);

    // Every shift has 40 rows: none reaches a subgroup of 41.
    v->Contexto.CaracVentana[1].TamSubgrupo = 41;
    v->Dibuja(Motivo::Opciones);
    EXPECT_TRUE(v->Celdas.isEmpty());

    // Rows a quarter of an hour apart, strata by the hour: hour 0 has 3
    // rows, fewer than a subgroup, and the next 31 four each; the first
    // 25 of those take cells.
    v->Contexto.CaracVentana[1].TamSubgrupo = 4;
    EscribeHoja(hoja, 7, 127, 900);
    p.CStrat = QStringLiteral("FECHA");
    v->Dibuja(Motivo::Opciones);
    EXPECT_EQ(v->Celdas.size(), 25);
    EXPECT_EQ(v->Divisiones, (Grilla{5, 5}));
    ASSERT_FALSE(v->Celdas.isEmpty());
    EXPECT_EQ(v->Celdas[0].calculo.valores, 4);
    EXPECT_TRUE(v->Celdas[0].filtro.valor.toString().endsWith(QStringLiteral(" 01")));
}

TEST_F(HistoColTest, TheManualScaleOnlyMovesTheStrataCells)
{
    ParamGraficaT& p = Parametros().ParamGrafica;
    p.EscalaHisto = QStringLiteral("N");
    p.EscalaInf = 0;
    p.EscalaSup = 30;
    auto* hest = abre<HistoCol>(16, QStringLiteral("HEST"), 1);
    ASSERT_FALSE(hest->Celdas.isEmpty());
    EXPECT_NEAR(hest->Celdas[0].calculo.clases.axisMin, 0, 1e-9);
    EXPECT_NEAR(hest->Celdas[0].calculo.clases.axisMax, 30, 1e-9);
    auto* hcol = abre<HistoCol>(15, QStringLiteral("HCOL"));
    ASSERT_FALSE(hcol->Celdas.isEmpty());
    EXPECT_DOUBLE_EQ(hcol->Celdas[0].calculo.lo, 6);
    EXPECT_DOUBLE_EQ(hcol->Celdas[0].calculo.hi, 16);
}

TEST_F(HistoColTest, AColumnThatIsNotMeasuredSaysSoInOneLine)
{
    Globales().Caracteristicas[1].TipoAnalisis = QStringLiteral("L");
    auto* v = abre<HistoCol>(16, QStringLiteral("HEST"), 1);
    registra(v);
    EXPECT_EQ(cuentaTexto(v, Globales().TablaIdioma.text(2, 18, 13)), 1);
    EXPECT_TRUE(v->Celdas.isEmpty());
}

// The catalog fixture's row writers, used on this test's catalog.
struct CatalogoUnion : CatalogoCaracteristicas {
    using CatalogoCaracteristicas::CreaTablas;
    using CatalogoCaracteristicas::Inserta;
};

TEST_F(HistoColTest, AUnionColumnOpensItsSubFormatsCells)
{
    EstadoGlobal& g = Globales();
    const QString catalogo = dir.filePath(QStringLiteral("Veltrano.MDB"));
    db::Conexion::CreateJetDatabase(catalogo);
    g.ConConfig.Open(ConnStr(catalogo));
    CatalogoUnion::CreaTablas(g.ConConfig);
    CatalogoUnion::Inserta(QStringLiteral("FRM"), {{QStringLiteral("FRMCLAVE"), QStringLiteral("SUB'3")},
                                                  {QStringLiteral("FRMTIPO"), QStringLiteral("U")}});
    CatalogoUnion::Inserta(QStringLiteral("CXF"), {{QStringLiteral("CXFFORMA"), QStringLiteral("SUB'3")},
                                                  {QStringLiteral("CXFCARAC"), QStringLiteral("C3")},
                                                  {QStringLiteral("CXFPOSIC"), 1},
                                                  {QStringLiteral("CXFANCHO"), 1}});
    g.TipoFormato = QStringLiteral("U");
    auto* v = abre<HistoCol>(15, QStringLiteral("HCOL"));
    ASSERT_EQ(v->Celdas.size(), 7);
    // C3 heads a union format (its name bound, apostrophe and all): that format's cells.
    const QPointF c3 = centro(CeldaColectiva(3, v->Divisiones, 77, false, 33, 47, 81));
    auto* sub = dynamic_cast<HistoCol*>(v->AbreCelda(c3.x(), c3.y()));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->Formato, QStringLiteral("SUB'3"));
    EXPECT_EQ(sub->TipGra, QStringLiteral("HCOL"));
    // C2 heads none: its full histogram.
    const QPointF c2 = centro(CeldaColectiva(2, v->Divisiones, 77, false, 33, 47, 81));
    EXPECT_NE(dynamic_cast<Histo*>(v->AbreCelda(c2.x(), c2.y())), nullptr);
}

TEST_F(HistoColTest, ACellsValueLabelsAtThreeDecimalsAreThinnedToStayApart)
{
    // Three characteristics in a 2 x 2 grid take seven labels a cell at
    // three decimals: too many for the cell's width.
    RegistraWBoxCol();
    caracteristicas(3);
    for (int c = 1; c <= 3; ++c)
        Globales().Caracteristicas[c].Decimales = 3;
    const struct {
        int tipo;
        const char* tipGra;
        int izquierda, recorte;
    } ventanas[] = {{15, "HCOL", 33, 47}, {17, "WBCOL", 25, 49}};
    for (const auto& w : ventanas) {
        ChartWindow* v = w.tipo == 15 ? static_cast<ChartWindow*>(abre<HistoCol>(w.tipo, QString::fromLatin1(w.tipGra)))
                                      : abre<WBoxCol>(w.tipo, QString::fromLatin1(w.tipGra));
        registra(v);
        for (int k = 1; k <= 3; ++k) {
            const RectPanel r = CeldaColectiva(k, Grilla{2, 2}, 77, false, w.izquierda, w.recorte, 81);
            // The strip of the value labels under the cell, above its title and index line.
            const QRectF etiquetas(r.x1 - 40, r.y2 + 4, r.x2 - r.x1 + 80, 4);
            EXPECT_EQ(textosSolapados(v, etiquetas), "") << w.tipGra << " cell " << k;
            // Both ends of the tolerance scale keep their labels.
            QStringList escala;
            for (const draw::Primitive& p : v->Imagen()->recorded())
                if (p.kind == draw::Kind::Text && etiquetas.intersects(cajaTexto(v, p)))
                    escala << p.text;
            EXPECT_TRUE(escala.contains(QString::number(k + 5) + QStringLiteral(".000"))) << escala.join(u' ').toStdString();
            EXPECT_TRUE(escala.contains(QString::number(k + 15) + QStringLiteral(".000"))) << escala.join(u' ').toStdString();
            EXPECT_LT(escala.size(), 7) << w.tipGra << " cell " << k;
        }
        delete v;
    }
}

} // namespace
} // namespace vt::test

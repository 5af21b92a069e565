// The collective X-R and three-way chart windows over a real sheet and
// work database, offscreen, their dialogs answered: panels, strata bound
// into their queries, the drill-downs and what the windows drew.

#include "charts/VentanaFixture.h"
#include "common/Modal.h"

#include "charts/Reglas.h"
#include "charts/forms/Gr3D.h"
#include "charts/forms/GrVar.h"
#include "charts/forms/GrVarCol.h"
#include "core/config/ParamImpresion.h"
#include "platform/vb/Dates.h"

#include <QDialog>
#include <QToolButton>

#include <cmath>
#include <set>

namespace vt::test {
namespace {

// The panel counts, the 3 x 3 and 4 x 3 grids and the 14 texts expected below follow from this
// number, so a change here means recomputing them.
constexpr int kCaracteristicas = 7;

// 200 rows a minute apart from 1-12-2026: three shifts, five operators (one
// with an apostrophe), seven characteristics around 10 + c; a stage mark
// on C1 at row 101; `enorme` puts 1e308 in column C4.
void EscribeHoja(const QString& ruta, bool enorme = false)
{
    QStringList columnas;
    for (int c = 1; c <= kCaracteristicas; ++c)
        columnas << Columna(c);
    // Row i is stamped i minutes after midnight, so row 101 is at 1:41. Operators change after
    // blocks of 8 rows and shifts after blocks of 20, which gives each of the five operators 40
    // rows and shifts 1, 2 and 3 respectively 79, 61 and 60 rows.
    EscribeHojaPrueba(ruta, columnas, 200, 60, [enorme](int i) {
        FilaPrueba f{1 + (i / 20) % 3, kOperadores[(i / 8) % kOperadores.size()],
                     i == 101 ? QVariant(QStringLiteral("*C1")) : QVariant(), {}};
        // The remainder gives a repeating offset from -0.4 to 0.4 around 10 + c, and C1 moves up
        // by 0.5 after row 100 so that its second stage differs. For i = 101 and c = 1, 708 % 5 is
        // 3, so the value is 11 + 0.2 + 0.5 = 11.7. Two values of 1e308 already add up beyond a
        // double's range.
        for (int c = 1; c <= kCaracteristicas; ++c)
            f.valores << (enorme && c == 4 ? 1e308 : 10 + c + ((i * 7 + c) % 5 - 2) * 0.2 + (i > 100 && c == 1 ? 0.5 : 0));
        return f;
    });
}

class VentanasTest : public VentanaFixture {
protected:
    void SetUp() override
    {
        VentanaFixture::SetUp();
        hojaDatos();
        // The ninth right is withheld. The monitor mode test grants it, and its grid then starts
        // at 2 instead of 77, so the click positions computed with 77 depend on this string.
        derechos(QStringLiteral("11111111011111"));
        plantillaTituloYFiltro();
        ParamGraficaT& p = Parametros().ParamGrafica;
        // The range encloses the sheet's single day, 1 December 2026. A test that wants a row out
        // of the selection gives it a date beyond these limits.
        p.FechaDesde = vb::ToDate(QDate(2026, 11, 1));
        p.FechaHasta = vb::ToDate(QDate(2027, 1, 1));
        p.CCpk = QStringLiteral("CP");
        // Zero leaves the slot count automatic, and a drawing then stores minus its number of
        // points here. The fixed-count tests set a positive number before they open a window.
        p.PxGr = 0;
        p.Alrm = QStringLiteral("S");
        p.Limi = QStringLiteral("N");
        p.CBig = 0;
        p.CStrat = QStringLiteral("OPERADOR");
        p.NGruDesde = 1;
        p.NGruHasta = 16;
        // Subgroups of 4 over 200 rows make 50 points, and the mark at row 101 starts point 26.
        // The stage and point numbers in the tests rest on this.
        caracteristicas(4);
        EscribeHoja(hoja);
        RegistraGrVar();
        RegistraGrVarCol();
        RegistraGr3D();
    }
    // The seven characteristics with subgroups of n.
    static void caracteristicas(int n) { caracteristicasColectivas(kCaracteristicas, n, 1.33); }
    template <typename W>
    W* abre(int tipo, int colAbs = 1)
    {
        return abreVentana<W>(tipo, colAbs,
                              tipo == TipoGrVarCol         ? QStringLiteral("XRCOL")
                              : tipo == TipoGrVarEstratos ? QStringLiteral("XREST")
                                                           : QString());
    }
    // The page x of point p in stage s of a three-way chart.
    static double xEnEtapa(const Gr3D* v, int s, int p)
    {
        // The arrays are indexed by stage from 1 and describe the last drawing, so x must be taken
        // after the window is drawn. The stage's width is shared among its points plus the slack,
        // and a point sits in the middle of its slot: point 27 of a stage running from 26 to 50
        // lies 1.5 slots from the left edge.
        const TablaEtapas& t = v->Etapas();
        const int np = t.PuntoFinEtapa[size_t(s)] - t.PuntoIniEtapa[size_t(s)] + 1;
        const double paso = double(t.XFinEtapa[size_t(s)] - t.XIniEtapa[size_t(s)]) / (np + t.HolguraEtapa[size_t(s)]);
        return t.XIniEtapa[size_t(s)] + paso * (p - t.PuntoIniEtapa[size_t(s)] + 0.5);
    }
};

} // namespace

TEST_F(VentanasTest, SevenCharacteristicsInAGridAndTheirDrillDown)
{
    auto* v = abre<GrVarCol>(TipoGrVarCol, 0);
    Snapshot(v, QStringLiteral("xrcol-7"));
    ASSERT_EQ(v->Paneles.size(), 7);
    EXPECT_EQ(v->Divisiones, (Grilla{3, 3}));
    EXPECT_EQ(v->Arriba, 77);
    registra(v);
    EXPECT_EQ(cuentaTexto(v, QStringLiteral("X-R   Carac ")), 7);
    EXPECT_EQ(cuentaTexto(v, QStringLiteral("Cpk: ")), 7);
    // C1 has a stage mark: two historical stages.
    EXPECT_EQ(v->Paneles[0].carta.etapas.NumEtapas, 2);
    // The mark *C1 names its characteristic, so the same row starts no stage in C2.
    EXPECT_EQ(v->Paneles[1].carta.etapas.NumEtapas, 1);

    // Right click on panel 5: its characteristic's full chart.
    const QPointF c5 = centro(PanelCaracteristica(5, v->Divisiones, 77, false));
    // The click goes through the window's own handler, and the new chart is found as the last
    // entry of the open windows. The event loop must then run once before its rows are checked.
    v->G1_MouseDown(Qt::RightButton, c5.x(), c5.y());
    ASSERT_EQ(VentanaGrafica::Abiertas().size(), 2);
    auto* g = dynamic_cast<GrVar*>(VentanaGrafica::Abiertas().last());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ColAbs, 5);
    QApplication::processEvents();
    EXPECT_EQ(g->Filas().size(), 200);

    // The big first panel: 4 x 3, panel 1 over cells 1 to 6.
    Parametros().ParamGrafica.CBig = 1;
    v->Dibuja(Motivo::Opciones);
    // The big panel takes 6 of the 12 cells and the other six panels fill the rest. The two
    // positions opened below fall on panel 1 and panel 3 of this new layout, so the redraw has to
    // come first.
    EXPECT_EQ(v->Divisiones, (Grilla{4, 3}));
    Snapshot(v, QStringLiteral("xrcol-7-cbig"));
    const VentanaGrafica* abierta = v->AbrePanel(200, 200);
    ASSERT_NE(abierta, nullptr);
    EXPECT_EQ(abierta->ColAbs, 1);
    EXPECT_EQ(v->AbrePanel(500, 100)->ColAbs, 3);
}

TEST_F(VentanasTest, APanelsTitleAndCapabilityAreReadableOnThePage)
{
    // WCAG's contrast ratio of two colours of the table.
    const auto luminancia = [](qint32 c) {
        const auto canal = [](int v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * canal(c & 0xFF) + 0.7152 * canal((c >> 8) & 0xFF) + 0.0722 * canal((c >> 16) & 0xFF);
    };
    const auto contraste = [&](qint32 a, qint32 b) {
        const double la = luminancia(a), lb = luminancia(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    auto* v = abre<GrVarCol>(TipoGrVarCol, 0);
    registra(v);
    const qint32 pagina = ColorGrafica(0);
    int vistos = 0;
    for (const draw::Primitive& p : v->Imagen()->recorded()) {
        if (p.kind != draw::Kind::Text
            || !(p.text.startsWith(QStringLiteral("X-R   ")) || p.text.startsWith(QStringLiteral("Cpk: "))))
            continue;
        ++vistos;
        // WCAG's AA level asks for at least 4.5 for text of normal size.
        EXPECT_GE(contraste(p.color, pagina), 4.5) << p.text.toStdString();
    }
    // Seven titles and seven capability lines. Without this count the loop would also pass if no
    // text had matched.
    EXPECT_EQ(vistos, 14);
}

TEST_F(VentanasTest, MonitorModeStartsTheGridAtTheTopAndKeepsTheCaption)
{
    // This replaces the rights given in SetUp and must come before the window opens, since the top
    // of the grid is checked on the first drawing.
    derechos(QStringLiteral("11111111111111"));
    auto* v = abre<GrVarCol>(TipoGrVarCol, 0);
    EXPECT_EQ(v->Arriba, 2);
    EXPECT_EQ(v->windowTitle(), Globales().TablaIdioma.text(2, 34, 27));
}

TEST_F(VentanasTest, StrataOfOperatorsWithAnApostrophe)
{
    auto* v = abre<GrVarCol>(TipoGrVarEstratos, 1);
    Snapshot(v, QStringLiteral("xrest-5"));
    ASSERT_EQ(v->Paneles.size(), 5);
    EXPECT_EQ(v->Divisiones, (Grilla{3, 2}));
    int k = -1;
    // The panel is looked up by its title, so the test does not depend on the order of the strata.
    // k counts from 0 while PanelEstrato counts from 1, hence the k + 1 further down.
    for (qsizetype i = 0; i < v->Paneles.size(); ++i)
        if (v->Paneles[i].titulo == QStringLiteral("OPERADOR D'Angelo"))
            k = int(i);
    ASSERT_GE(k, 0);
    const GrVarCol::Panel& p = v->Paneles[k];
    ASSERT_TRUE(p.calculado);
    // An operator has 200 / 5 = 40 rows. An apostrophe that broke the query's text would lose them
    // or raise a message, and the empty message list below rules out the latter.
    EXPECT_EQ(p.filas, 40);
    EXPECT_EQ(p.filtro.valor.toString(), QStringLiteral("D'Angelo"));
    registra(v);
    EXPECT_EQ(cuentaTexto(v, QStringLiteral("X-R   OPERADOR D'Angelo")), 1);
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('\n').toStdString();

    // Its drill-down shows the same rows, and the heading names the stratum.
    const QPointF c = centro(PanelEstrato(k + 1, v->Divisiones, 77));
    auto* g = dynamic_cast<GrVar*>(v->AbrePanel(c.x(), c.y()));
    ASSERT_NE(g, nullptr);
    QApplication::processEvents();
    // Comparing the row numbers shows that the drill-down carried the stratum over as a filter;
    // equal row counts alone could come from another operator.
    EXPECT_EQ(g->Filas().N, p.datos->N);
    EXPECT_EQ(g->FiltroVisible(), QStringLiteral("OPERADOR = D'Angelo"));
    registra(g, Motivo::DobleClic);
    EXPECT_GE(cuentaTexto(g, QStringLiteral("operador = d'angelo")), 1);  // the heading shows filters in lower case
}

TEST_F(VentanasTest, AStratumWithoutRowsInTheDatesDrawsNoPanel)
{
    // Rows 150 to 153 fall in the selection's rows but not in its dates.
    db::Conexion con;
    con.Open(ConnStr(hoja));
    // Rows 150 and 151 belong to one operator and 152 and 153 to the next, so both keep 38 rows
    // and the five original panels remain. The date is bound as a parameter, which keeps its text
    // format out of the statement.
    con.Execute(QStringLiteral("UPDATE Datos SET OPERADOR = 'zeta', FECHA = ? WHERE N BETWEEN 150 AND 153"),
                {QDateTime(QDate(2030, 1, 1), QTime(0, 0))});
    con.Close();
    auto* v = abre<GrVarCol>(TipoGrVarEstratos, 1);
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('\n').toStdString();
    ASSERT_EQ(v->Paneles.size(), 5);
    for (const GrVarCol::Panel& p : v->Paneles)
        EXPECT_NE(p.titulo, QStringLiteral("OPERADOR zeta"));
}

TEST_F(VentanasTest, NumericStrataFindTheirRowsAndAnUnknownColumnBecomesTheShift)
{
    ParamGraficaT& pg = Parametros().ParamGrafica;
    pg.CStrat = QStringLiteral("COLOR");
    auto* v = abre<GrVarCol>(TipoGrVarEstratos, 2);
    // pg refers to the live settings, so this checks that opening the window wrote the replacement
    // column back and did not merely use it for its own drawing.
    EXPECT_EQ(pg.CStrat, QStringLiteral("TURNO"));
    ASSERT_EQ(v->Paneles.size(), 3);
    qint32 filas = 0;
    for (const GrVarCol::Panel& p : v->Paneles)
        filas += p.filas;
    EXPECT_EQ(filas, 200);
    EXPECT_EQ(v->Paneles[1].titulo, QStringLiteral("TURNO 2"));

    // Subgroups larger than a stratum: no stratum qualifies, the page stays empty.
    v->Contexto.CaracVentana[2].TamSubgrupo = 100;
    v->Dibuja(Motivo::Opciones);
    EXPECT_TRUE(v->Paneles.isEmpty());
}

TEST_F(VentanasTest, EachStratumsPanelHoldsTheRowsItsOwnBoundQueryFinds)
{
    // Null strata, values apart only by case or a trailing space (one
    // stratum by the sheet's text comparison), and a blank value: each row
    // must land where its stratum's own query finds it.
    db::Conexion con;
    con.Open(ConnStr(hoja));
    con.Execute(QStringLiteral("UPDATE Datos SET OPERADOR = NULL, TURNO = NULL WHERE N BETWEEN 10 AND 14"));
    con.Execute(QStringLiteral("UPDATE Datos SET OPERADOR = 'ANA' WHERE N BETWEEN 30 AND 49"));
    con.Execute(QStringLiteral("UPDATE Datos SET OPERADOR = 'ana ' WHERE N BETWEEN 60 AND 79"));
    con.Execute(QStringLiteral("UPDATE Datos SET OPERADOR = '' WHERE N BETWEEN 120 AND 139"));
    con.Close();
    struct Caso {
        QString columna, filtro;
        qsizetype paneles;
    };
    // The shift cases stay at three panels although rows 10 to 14 have no shift, so null forms no
    // panel. The operators give six: the five names and the blank value. With C2 > 12 two rows in
    // five remain, which leaves the 20 blank rows with 8, still enough for a subgroup of 4.
    const Caso casos[] = {{QStringLiteral("OPERADOR"), QString(), 6},
                          {QStringLiteral("OPERADOR"), QStringLiteral("C2 > 12"), 6},
                          {QStringLiteral("TURNO"), QString(), 3},
                          {QStringLiteral("TURNO"), QStringLiteral("OPERADOR <> 'luis'"), 3}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.columna.toStdString() + " / " + c.filtro.toStdString());
        Parametros().ParamGrafica.CStrat = c.columna;
        auto* v = abre<GrVarCol>(TipoGrVarEstratos, 2);
        if (!c.filtro.isEmpty()) {
            // The filter is set on the open window and takes effect with the redraw, so the panels
            // must be split again under it.
            v->Filtro = c.filtro;
            v->Dibuja(Motivo::Opciones);
        }
        EXPECT_TRUE(answers.messages().isEmpty()) << answers.messages().join('\n').toStdString();
        EXPECT_EQ(v->Paneles.size(), c.paneles);
        for (const GrVarCol::Panel& p : v->Paneles) {
            SCOPED_TRACE(p.titulo.toStdString());
            FilasCarta propias;
            // The stratum's rows are read again by a query of their own, with the window's current
            // filter and the panel's bound value. The panel must hold the same rows in the same
            // order, so a row sorted into the wrong stratum shows up here.
            ASSERT_TRUE(LeeFilasCarta(v->Contexto, v->Filtro, &p.filtro, QStringLiteral("C2"), QString(), true, propias, true));
            ASSERT_TRUE(p.datos);
            EXPECT_EQ(p.datos->N, propias.N);
            EXPECT_EQ(p.datos->valor, propias.valor);
            EXPECT_EQ(p.datos->OPERADOR, propias.OPERADOR);
            EXPECT_EQ(p.filas, qint32(propias.size()));
        }
        delete v;
    }
}

TEST_F(VentanasTest, AStratifiedChartOfANonVariableCharacteristicSaysSo)
{
    // The type is changed before the window opens. The chart then draws a text in place of its
    // panels, which is why the panel list is expected empty.
    Globales().Caracteristicas[3].TipoAnalisis = QStringLiteral("A");
    auto* v = abre<GrVarCol>(TipoGrVarEstratos, 3);
    registra(v);
    EXPECT_EQ(cuentaTexto(v, QStringLiteral("C3: ") + Globales().TablaIdioma.text(2, 24, 12)), 1);
    EXPECT_TRUE(v->Paneles.isEmpty());
}

TEST_F(VentanasTest, AFailingPanelShowsItsMessageAndTheOthersDraw)
{
    // This overwrites the sheet written by SetUp, and the answer is queued before the window opens
    // because the message appears while it draws.
    EscribeHoja(hoja, true);
    answers.answer(ui::Answer::Ok);
    auto* v = abre<GrVarCol>(TipoGrVarCol, 0);
    ASSERT_GE(answers.messages().size(), 1);
    EXPECT_TRUE(answers.messages().first().startsWith(QStringLiteral("GrVarCol. GrVarCol(")))
        << answers.messages().first().toStdString();
    // The message names the panel, its 200 rows and its title, so the user can tell which
    // characteristic failed.
    EXPECT_TRUE(answers.messages().first().contains(QStringLiteral(", 4, 200, Carac 4).")));
    registra(v);
    // At least six, since the failing panel may or may not have got as far as its title.
    EXPECT_GE(cuentaTexto(v, QStringLiteral("X-R   Carac ")), 6);
}

TEST_F(VentanasTest, AUnionColumnOpensTheOtherFormatsCollectiveChart)
{
    EstadoGlobal& g = Globales();
    const QString catalogo = dir.filePath(QStringLiteral("Veltrano.MDB"));
    ASSERT_EQ(CreaCatalogoVacio(catalogo), QString());
    g.ConConfig.Open(ConnStr(catalogo));
    g.ConConfig.Execute(QStringLiteral("INSERT INTO FRM (FRMCLAVE, FRMTIPO) VALUES ('UNI2', 'U')"));
    // This row ties column C2 to the format UNI2. C3 has no such row, so its panel opens the
    // ordinary chart at the end of the test.
    g.ConConfig.Execute(QStringLiteral("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC) VALUES ('UNI2', 'C2', 1)"));
    g.TipoFormato = QStringLiteral("U");
    auto* v = abre<GrVarCol>(TipoGrVarCol, 0);
    const QPointF c2 = centro(PanelCaracteristica(2, v->Divisiones, 77, false));
    auto* otra = dynamic_cast<GrVarCol*>(v->AbrePanel(c2.x(), c2.y()));
    ASSERT_NE(otra, nullptr);
    EXPECT_EQ(otra->TipGra, QStringLiteral("XRCOL"));
    EXPECT_EQ(otra->Formato, QStringLiteral("UNI2"));
    EXPECT_EQ(otra->ColAbs, 0);
    EXPECT_EQ(Parametros().ParamGrafica.IndiceGrafica, TipoGrVarCol);
    // Panel 3's column opens no other format: its own chart.
    const QPointF c3 = centro(PanelCaracteristica(3, v->Divisiones, 77, false));
    EXPECT_NE(dynamic_cast<GrVar*>(v->AbrePanel(c3.x(), c3.y())), nullptr);
    g.ConConfig.Close();
}

TEST_F(VentanasTest, ThreeWayChartWithTwoStages)
{
    Parametros().ParamGrafica.AlarmaUltimoPunto = 1;
    // A minimum no capability here reaches, so the last point raises its alarm.
    Globales().Caracteristicas[1].CpMinimo = 100;
    // The capability is below the minimum: the last point's message opens once the chart is on screen.
    QString titulo;
    // The handler must be in place before the window is shown. It keeps the title for the checks
    // and closes the dialog, which would otherwise hold the test in its modal loop.
    test::OnModal([&titulo](QWidget* w) {
        titulo = w->windowTitle();
        static_cast<QDialog*>(w)->done(0);
    });
    Parametros().ParamGrafica.IndiceGrafica = TipoGr3D;
    auto* v = dynamic_cast<Gr3D*>(CreaVentana(TipoGr3D));
    ASSERT_NE(v, nullptr);
    v->ColAbs = 1;
    v->resize(900, 640);
    v->show();
    EXPECT_TRUE(QTest::qWaitFor([&titulo] { return !titulo.isEmpty(); }, 3000));
    EXPECT_TRUE(titulo.endsWith(QStringLiteral(" 50"))) << titulo.toStdString();
    Snapshot(v, QStringLiteral("gr3d-2"));
    ASSERT_EQ(v->Etapas().NumEtapas, 2);
    EXPECT_EQ(v->Carta.J, 50);
    // Rows 1 to 100 make 25 points, so the stage marked at row 101 starts at point 26 and ends at
    // 50.
    EXPECT_EQ(v->Etapas().PuntoIniEtapa[2], 26);
    EXPECT_EQ(v->SufijoTitulo, Globales().TablaIdioma.text(Parametros().ParamGrafica.NIdi, 36, 27) + ". X-Rm-R.");
    registra(v);
    EXPECT_EQ(cuentaTexto(v, QStringLiteral("Cpk(1): ")), 1);
    EXPECT_EQ(cuentaTexto(v, v->TituloRM), 1);
    ASSERT_FALSE(v->alarmasPedidas.isEmpty());
    EXPECT_EQ(v->alarmasPedidas.last().punto, 50);
}

TEST_F(VentanasTest, AClickOnAThreeWayPointOpensItsMessage)
{
    auto* v = abre<Gr3D>(TipoGr3D, 1);
    QString titulo;
    // A click on point 30 (stage 2's fifth) opens that point's message.
    const TablaEtapas& t = v->Etapas();
    // Stage 2 has the 25 points 26 to 50. Point 30 is its fifth, so its centre lies four whole
    // slots and a half from the stage's left edge.
    const double paso = double(t.XFinEtapa[2] - t.XIniEtapa[2]) / (25 + t.HolguraEtapa[2]);
    test::OnModal([&titulo](QWidget* w) {
        titulo = w->windowTitle();
        static_cast<QDialog*>(w)->done(0);
    });
    v->G1_MouseDown(Qt::LeftButton, t.XIniEtapa[2] + paso * 4.5, 150);
    EXPECT_TRUE(QTest::qWaitFor([&titulo] { return !titulo.isEmpty(); }, 3000));
    EXPECT_TRUE(titulo.endsWith(QStringLiteral(" 30"))) << titulo.toStdString();
}

TEST_F(VentanasTest, ThreeWayChartOfAStageOfOneSubgroupAndOfSingleValues)
{
    // A second mark on row 105 leaves the stage from row 101 one subgroup.
    db::Conexion con;
    con.Open(ConnStr(hoja));
    // The stages now hold 25, 1 and 24 points. With a single subgroup there is no range between
    // successive means to compute limits from, and zro tells the drawing so.
    con.Execute(QStringLiteral("UPDATE Datos SET BITACORA = '*C1' WHERE N = 105"));
    con.Close();
    auto* v = abre<Gr3D>(TipoGr3D, 1);
    ASSERT_EQ(v->Etapas().NumEtapas, 3);
    EXPECT_TRUE(v->Carta.etapa[2].zro);
    registra(v);
    EXPECT_EQ(cuentaTexto(v, Globales().TablaIdioma.text(2, 27, 27)), 2);

    // The change is made in Globales(), and this redraw takes it up. With single values there is
    // no range within a subgroup, so a message replaces the chart.
    Globales().Caracteristicas[1].TamSubgrupo = 1;
    registra(v, Motivo::DobleClic);
    EXPECT_EQ(cuentaTexto(v, QStringLiteral("C1: ") + Globales().TablaIdioma.text(2, 28, 12)), 1);
}

TEST_F(VentanasTest, ThreeWayToolsMarkAStageAtAnySubgroupButTheFirstAndFilterAPoint)
{
    auto* v = abre<Gr3D>(TipoGr3D, 1);
    ASSERT_EQ(v->Etapas().NumEtapas, 2);
    // It reads the sheet through a connection of its own, so it sees what was stored and not what
    // the window holds.
    const auto bitacora = [this](int n) {
        db::Conexion con;
        con.Open(ConnStr(hoja));
        db::Recordset r = con.OpenRecordset(QStringLiteral("Select BITACORA from Datos where N = ?"),
                                            db::CursorType::Static, db::LockType::ReadOnly, {n});
        return r.value(0);
    };
    // Point 27, stage 2's second: the variables chart would wait for a third point.
    const double x27 = xEnEtapa(v, 2, 27);
    // Point 27 closes the rows 105 to 108, and the mark goes on the first of them: 26 * 4 + 1 =
    // 105.
    v->G1_DragDrop(Herramienta::Marcar, x27, 150);
    EXPECT_EQ(bitacora(105).toString(), QStringLiteral("*C1"));
    ASSERT_EQ(v->Etapas().NumEtapas, 3);
    EXPECT_EQ(v->Etapas().PuntoIniEtapa[3], 27);
    EXPECT_TRUE(v->Carta.etapa[2].zro);
    // Dropped again, the marker goes and the stage with it.
    v->G1_DragDrop(Herramienta::Marcar, x27, 150);
    EXPECT_TRUE(bitacora(105).isNull());
    EXPECT_EQ(v->Etapas().NumEtapas, 2);

    // The filter drops the point's four rows from the chart.
    v->G1_DragDrop(Herramienta::Filtrar, x27, 150);
    EXPECT_EQ(v->Filtro, QStringLiteral("N not in(105,106,107,108)"));
    // 196 rows remain, which make 49 subgroups.
    EXPECT_EQ(v->Carta.J, 49);
}

TEST_F(VentanasTest, ThreeWayFixesTheLastStagesMeansLimits)
{
    EstadoGlobal& g = Globales();
    g.MaquinaActual = QStringLiteral("M1");
    g.ProductoActual = QStringLiteral("P1");
    g.Caracteristicas[1].Alcance = QStringLiteral("MP");
    const QString catalogo = dir.filePath(QStringLiteral("Veltrano.MDB"));
    ASSERT_EQ(CreaCatalogoVacio(catalogo), QString());
    g.ConConfig.Open(ConnStr(catalogo));
    // The row for this machine, product and characteristic starts at stage H with zero limits.
    // Fixing must update it to C, and the checks below read it back.
    g.ConConfig.Execute(QStringLiteral("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPETAPA, CXPLINFN, CXPMEDIA, "
                                       "CXPLSUPN) VALUES ('M1', 'P1', 'C1', 'H', 0, 0, 0)"));
    const auto filasEsp = [&g] {
        return g.ConConfig.OpenRecordset(QStringLiteral("Select * from ESP")).RecordCount();
    };
    auto* v = abre<Gr3D>(TipoGr3D, 1);
    ASSERT_TRUE(v->bFijar->isEnabled());

    // A last stage of one subgroup has no limits: nothing is asked.
    const double x50 = xEnEtapa(v, 2, 50);
    v->G1_DragDrop(Herramienta::Marcar, x50, 150);
    ASSERT_EQ(v->Etapas().NumEtapas, 3);
    ASSERT_TRUE(v->Carta.etapa[3].zro);
    v->bFijar_Click();
    EXPECT_TRUE(answers.shown().isEmpty());
    {
        // The inner scope ends the connection before the redraw. Row 197 is the first of point 50,
        // 49 * 4 + 1, so clearing it takes back the mark dropped above.
        db::Conexion con;
        con.Open(ConnStr(hoja));
        con.Execute(QStringLiteral("UPDATE Datos SET BITACORA = NULL WHERE N = 197"));
    }
    v->Dibuja(Motivo::DobleClic);
    ASSERT_EQ(v->Etapas().NumEtapas, 2);

    // The lines are copied before fixing, because the window's chart may be recomputed once the
    // limits are stored.
    const LineasTresVias x = v->Carta.etapa[2].X;
    const double fecha = vb::ToDate(QDateTime(QDate(2026, 12, 1), QTime(1, 41)));  // row 101, the stage's first
    answers.answer(ui::Answer::No);
    v->bFijar_Click();
    ASSERT_EQ(answers.shown().size(), 1);
    EXPECT_TRUE(answers.shown()[0].text.contains(vb::GeneralDate(fecha))) << answers.shown()[0].text.toStdString();
    // Answering No must leave the history table untouched; the question alone writes nothing.
    EXPECT_EQ(filasEsp(), 0);

    answers.answer(ui::Answer::Yes);
    v->bFijar_Click();
    db::Recordset cxp = g.ConConfig.OpenRecordset(QStringLiteral("Select * from CXP"));
    EXPECT_EQ(cxp.value(QStringLiteral("CXPETAPA")).toString(), QStringLiteral("C"));
    // The tolerance accepts limits stored with three decimals: rounding moves a value by up to
    // 0.0005, and a little is added for the floating point.
    EXPECT_NEAR(cxp.value(QStringLiteral("CXPLINFN")).toDouble(), x.LCL, 0.00051);
    EXPECT_NEAR(cxp.value(QStringLiteral("CXPMEDIA")).toDouble(), x.CL, 0.00051);
    EXPECT_NEAR(cxp.value(QStringLiteral("CXPLSUPN")).toDouble(), x.UCL, 0.00051);
    cxp.Close();
    db::Recordset esp = g.ConConfig.OpenRecordset(QStringLiteral("Select * from ESP order by ESPFECHA desc"));
    ASSERT_FALSE(esp.Eof());
    EXPECT_EQ(vb::ToDate(esp.value(QStringLiteral("ESPFECHA")).toDateTime()), fecha);
    esp.Close();
    // The program's history holds them, so the window's next reading does too.
    EXPECT_NEAR(LSupCtlEnFecha(g.HistEspecificaciones, 1, fecha), x.UCL, 0.00051);
    EXPECT_NEAR(LInfCtlEnFecha(v->Contexto.EspecVentana, 1, fecha), x.LCL, 0.00051);
    EXPECT_EQ(v->ModoEtapa(), QStringLiteral("C"));
    EXPECT_FALSE(v->bFijar->isEnabled());
    g.ConConfig.Close();
}

TEST_F(VentanasTest, AFixedSlotCountRaisedByThePanelsStaysAsSet)
{
    // 50 points a panel: a fixed count of 20 slots grows to 50 for the
    // panels, and the settings keep 20 for the windows opened later.
    Parametros().ParamGrafica.PxGr = 20;
    for (int tipo : {TipoGrVarCol, TipoGrVarEstratos}) {
        auto* v = abre<GrVarCol>(tipo, tipo == TipoGrVarCol ? 0 : 1);
        ASSERT_FALSE(v->Paneles.isEmpty());
        // A characteristic's panel has 200 / 4 = 50 points and needs the raise, while an
        // operator's has 40 / 4 = 10 and fits in 20. The raise belongs to the panel's chart, so
        // the shared setting stays at 20 in both cases.
        EXPECT_EQ(v->Paneles[0].carta.PxGrLocal, tipo == TipoGrVarCol ? 50 : 20) << tipo;
        EXPECT_EQ(Parametros().ParamGrafica.PxGr, 20) << tipo;
        delete v;
    }
}

TEST_F(VentanasTest, OneWindowsRaiseOfAFixedSlotCountLeavesTheOthersTheirOwn)
{
    // Monitor mode opens many chart windows on the one settings record: a
    // chart with more points than the fixed count must not hand its raise
    // on to the next window (nor to the saved settings).
    Parametros().ParamGrafica.PxGr = 20;
    auto* tres = abre<Gr3D>(TipoGr3D, 1);
    // A precondition: with 20 points or fewer nothing would be raised and the checks that follow
    // would prove nothing.
    ASSERT_GT(tres->Carta.J, 20);
    EXPECT_EQ(Parametros().ParamGrafica.PxGr, 20);
    auto* estratos = abre<GrVarCol>(TipoGrVarEstratos, 1);
    ASSERT_FALSE(estratos->Paneles.isEmpty());
    EXPECT_EQ(estratos->Paneles[0].carta.PxGrLocal, 20);
    // A refresh of the first window, with the second still open, repeats the raise and must not
    // leak it either.
    tres->Dibuja(Motivo::Refresco);
    EXPECT_EQ(Parametros().ParamGrafica.PxGr, 20);
    delete estratos;
    delete tres;
    // An automatic count still holds minus the last drawing's points.
    Parametros().ParamGrafica.PxGr = 0;
    auto* otra = abre<Gr3D>(TipoGr3D, 1);
    EXPECT_EQ(Parametros().ParamGrafica.PxGr, -otra->Carta.J);
    delete otra;
}

TEST_F(VentanasTest, BlackAndWhitePrintingDrawsEveryColourBlack)
{
    ParamImpresionT& pi = Parametros().ParamImpresion;
    DisposicionEstandar(1, pi);
    pi.NGraficas = 1;
    pi.Avanza = 1;
    pi.ColorByN = -1;
    for (int tipo : {TipoGrVarCol, TipoGr3D}) {
        auto* v = dynamic_cast<ChartWindow*>(tipo == TipoGr3D ? static_cast<ChartWindow*>(abre<Gr3D>(tipo, 1))
                                                               : abre<GrVarCol>(tipo, 0));
        ASSERT_NE(v, nullptr);
        // On the second pass the table is still black from the first printing, so this also shows
        // that opening a window loads its colours again.
        EXPECT_NE(Parametros().ColoresGrafica[0], 0) << "on screen the window's own colours";
        // The printer choice is queued before the click, because printing asks for it at once. The
        // output goes to a file in the test's folder.
        answers.answerPrinter(ui::PrinterChoice{QString(), false, 1, dir.filePath(QStringLiteral("p.pdf"))});
        v->BImpr_Click();
        for (int c = 0; c <= 20; ++c)
            EXPECT_EQ(Parametros().ColoresGrafica[size_t(c)], 0) << tipo << " colour " << c;
        delete v;
    }
}

TEST_F(VentanasTest, ThreeWayPointsTakeTheToleranceLimitsInForceAtTheirClosingRow)
{
    // C1's tolerance limits change at row 121's date: a newer history row
    // in front of the one in force from the start.
    HistEspecificacionesT& h = Globales().HistEspecificaciones;
    HistEspecificacionesT nueva;
    nueva.reset(h.lastIndex());
    for (int c = 1; c <= h.lastIndex(); ++c) {
        // The new row is appended to C1 first and the old ones after it, which keeps the newest in
        // front. The other characteristics are copied unchanged.
        if (c == 1) {
            RegEspecificacion r = h.fila(1, 1);
            r.FechaVigor = vb::ToDate(QDateTime(QDate(2026, 12, 1), QTime(2, 0)));
            r.SupE = 17, r.InfE = 7;
            nueva.agrega(1, r);
        }
        for (int row = 1; row <= h.usadas(c); ++row)
            nueva.agrega(c, h.fila(c, row));
    }
    h = nueva;
    auto* v = abre<Gr3D>(TipoGr3D, 1);
    const FilasCarta& f = v->Filas();
    std::set<double> vistos;
    for (int s = 1; s <= v->Etapas().NumEtapas; ++s) {
        const EtapaTresVias& e = v->Carta.etapa[size_t(s)];
        for (qint32 p = 1; p <= e.np; ++p) {
            // The limits are looked up again at the date of the row that closes the point,
            // independently of the chart. Stages and the points within them count from 1.
            const double fecha = f.FECHA[size_t(e.filaPunto[size_t(p)])];
            EXPECT_EQ(e.p.ValoresPunto(p, 3), LSupEspEnFecha(h, 1, fecha)) << s << ", " << p;
            EXPECT_EQ(e.p.ValoresPunto(p, 4), LInfEspEnFecha(h, 1, fecha)) << s << ", " << p;
            vistos.insert(e.p.ValoresPunto(p, 3));
        }
    }
    // Both upper limits must have occurred, 16 before the change and 17 after it; otherwise the
    // comparisons above could pass without crossing the change.
    EXPECT_EQ(vistos, (std::set<double>{16, 17}));
}

} // namespace vt::test

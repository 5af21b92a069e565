// The collective X-R chart's computation without a window: grid sizes,
// panel rectangles and clicks, strata, and a panel's limits worked by hand.

#include "charts/CartaColectiva.h"
#include "charts/Dibujo.h"
#include "core/config/Colores.h"
#include "core/stats/ConstantesCartas.h"
#include "core/config/ParamGrafica.h"
#include "platform/draw/Target.h"
#include "platform/vb/Convert.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vt;

namespace {

// The stage mode passed as etapa decides where a panel's limits come from: the tests use "C" for
// nominal limits in the last stage and "H" for limits from the data.
RegCaracteristica Caracteristica(int n, const QString& etapa)
{
    RegCaracteristica c;
    c.ClaveCar = QStringLiteral("DIAM");
    c.TipoAnalisis = QStringLiteral("V");
    c.TamSubgrupo = qint16(n);
    c.Etapa = etapa;
    c.LadosLimite = QStringLiteral("B");
    return c;
}

// One row in force since date 1, so it covers the dates that Filas produces. The InfN to SupN
// limits (8, 10, 12) differ from the InfE to SupE ones (5, 10, 15), so taking the wrong set shows
// up in the results.
HistEspecificacionesT Historia()
{
    HistEspecificacionesT h;
    h.reset(1);
    RegEspecificacion r;
    r.FechaVigor = 1;
    r.InfE = 5, r.MedE = 10, r.SupE = 15;
    r.InfN = 8, r.MedN = 10, r.SupN = 12;
    h.agrega(1, r);
    return h;
}

// Rows are numbered from 1 and dated one day apart from 46023. marca is a row number on that same
// base, so its default 0 matches no row and leaves the data in a single stage.
FilasCarta Filas(const std::vector<double>& v, int marca = 0)
{
    FilasCarta f;
    for (size_t i = 0; i < v.size(); ++i)
        f.agrega(int(i) + 1, 46023 + double(i), v[i], int(i) + 1 == marca ? QStringLiteral("*DIAM") : QString());
    return f;
}

} // namespace

TEST(CartaColectiva, GridsOfThePanelCounts)
{
    struct Caso {
        int paneles;
        // sin is the grid with equal panels, con the one expected when the first panel is
        // enlarged.
        Grilla sin, con;
    } casos[] = {
        {1, {1, 1}, {1, 1}},   {2, {2, 1}, {3, 2}},   {3, {2, 2}, {3, 2}},    {4, {2, 2}, {3, 3}},
        {6, {3, 2}, {3, 3}},   {7, {3, 3}, {4, 3}},   {9, {3, 3}, {4, 3}},    {12, {4, 3}, {4, 4}},
        {13, {4, 4}, {4, 4}},  {15, {4, 4}, {5, 4}},  {17, {5, 4}, {5, 5}},   {22, {5, 5}, {6, 5}},
        {25, {5, 5}, {6, 6}},  {30, {6, 5}, {7, 6}},  {36, {6, 6}, {7, 6}},   {42, {7, 6}, {7, 6}},
        {49, {7, 7}, {7, 6}},  {64, {8, 8}, {7, 6}},  {81, {9, 9}, {7, 6}},   {100, {10, 10}, {7, 6}},
        {144, {12, 12}, {7, 6}}, {256, {16, 16}, {7, 6}},
    };
    for (const Caso& c : casos) {
        // Starting from an empty grid makes sure the result comes from the count and not from the
        // grid passed in.
        EXPECT_EQ(CalcDivis(c.paneles, {}), c.sin) << c.paneles;
        EXPECT_EQ(CalcDivis(c.paneles, {}, true), c.con) << c.paneles;
    }
    // Counts outside the table leave the grid as it was.
    EXPECT_EQ(CalcDivis(0, {4, 3}), (Grilla{4, 3}));
    EXPECT_EQ(CalcDivis(257, {4, 3}), (Grilla{4, 3}));
}

TEST(CartaColectiva, PanelRectanglesAndClicks)
{
    // Seven characteristics: 3 x 3 cells one each; with the big first
    // panel 4 x 3, panel 1 over cells 1 to 6 and panel 2 in cell 3.
    const Grilla g = CalcDivis(7, {});
    const RectPanel p5 = PanelCaracteristica(5, g, 77, false);
    EXPECT_TRUE(p5.valido);
    // Panel 5 of 3 x 3 is the middle cell: 33.5 + 213.33 = 246.83, which rounds to 247.
    EXPECT_EQ(p5.x1, vb::CInt(41 - 7.5 + 640.0 / 3));
    // The cell height is rounded to 134 before its 18% is taken: 77 + 134.33 + 24.12 = 235.45, so
    // 235.
    EXPECT_EQ(p5.y1, vb::CInt(77 + 403.0 / 3 + 0.18 * vb::CInt(403.0 / 3)));
    // A 9 x 9 grid has 81 cells, so panel 82 has no place and comes back invalid.
    EXPECT_FALSE(PanelCaracteristica(82, CalcDivis(81, {}), 77, false).valido);

    const Grilla gg = CalcDivis(7, {}, true);
    const RectPanel grande = PanelCaracteristica(1, gg, 77, true);
    EXPECT_EQ(grande.x1, 31);
    EXPECT_EQ(grande.x2, 308);
    EXPECT_EQ(grande.y1, 101);
    EXPECT_EQ(grande.y2, 331);
    // Cell 3 begins after two columns of 160, and 320 + 31 = 351.
    EXPECT_EQ(PanelCaracteristica(2, gg, 77, true).x1, 351);
    EXPECT_FALSE(PanelCaracteristica(32, CalcDivis(31, {}, true), 77, true).valido);
    const RectPanel bloque = BloquePrimerPanel(1, gg, 77, true);
    // Cell 6 lies in the second of four columns, so 6 % 4 = 2 columns give the right edge 320.
    EXPECT_EQ(bloque.x2, vb::CInt((6 % 4) * 160.0));
    EXPECT_EQ(bloque.y2, vb::CInt(77 + 2 * 403.0 / 3 - 1));

    // A click maps through the placement table: the block is panel 1.
    EXPECT_EQ(PanelEnPunto(200, 200, gg, 77, true), 1);
    // x 500 lies in the fourth column (480 to 640), which is cell 4. With the block in place that
    // cell holds panel 3; without it, panel 4.
    EXPECT_EQ(PanelEnPunto(500, 100, gg, 77, true), 3);
    EXPECT_EQ(PanelEnPunto(500, 100, gg, 77, false), 4);
    // y 60 is above the grid's top at 77, so no panel is hit and the answer is 0.
    EXPECT_EQ(PanelEnPunto(500, 60, gg, 77, false), 0);
    EXPECT_EQ(PanelEnPunto(500, 60, gg, 0, false), 4);  // monitor mode: no heading strip

    // Strata: 25 panels in 5 x 5; the monitor's grid starts at y 2.
    const Grilla e = CalcDivis(25, {});
    // Panel 7 is in the second row and second column: 128 + 23 = 151 across, and 77 + 80.6 + 23 =
    // 180.6, so 181 down.
    const RectPanel k7 = PanelEstrato(7, e, 77);
    EXPECT_EQ(k7.x1, 151);
    EXPECT_EQ(k7.x2, 250);
    EXPECT_EQ(k7.y1, 181);
    EXPECT_EQ(k7.y2, 230);
    EXPECT_EQ(PanelEstrato(1, e, 2).y1, 25);
    EXPECT_FALSE(PanelEstrato(26, e, 77).valido);
}

TEST(CartaColectiva, StrataKindsAndQualifyingCounts)
{
    ArregloCaracteristicas c(3);
    c[1].ClaveCar = QStringLiteral("LOTE");
    c[1].TipoAnalisis = QStringLiteral("L");
    c[2].ClaveCar = QStringLiteral("DIAM");
    c[2].TipoAnalisis = QStringLiteral("V");
    struct Caso {
        // cstrat goes in, clase is the expected return value and queda is what the string must
        // hold afterwards, because ClaseEstrato can rewrite its argument.
        QString cstrat, clase, queda;
    } casos[] = {
        {"FECHA", "L", "FECHA"}, {"operador", "L", "operador"}, {"TURNO", "V", "TURNO"},
        {"LOTE", "L", "LOTE"},   {"DIAM", "V", "DIAM"},         {"COLOR", "V", "TURNO"},
    };
    for (Caso k : casos) {
        QString s = k.cstrat;
        // A characteristic's key gives its own analysis type. COLOR is neither a built-in stratum
        // nor a key in c, so it is replaced by TURNO and takes its class "V".
        EXPECT_EQ(ClaseEstrato(s, c), k.clase) << k.cstrat.toStdString();
        EXPECT_EQ(s, k.queda);
    }
    EXPECT_FALSE(EstratoCalifica(3, 5));
    EXPECT_TRUE(EstratoCalifica(5, 5));
    // Reaching the minimum is not enough when it is 1: a stratum needs at least two.
    EXPECT_FALSE(EstratoCalifica(1, 1));
    EXPECT_TRUE(EstratoCalifica(2, 1));

    const FiltroPanelT f{QStringLiteral("DIAM > 1"), QStringLiteral("OPERADOR"), QStringLiteral("mid(x,1,16)"),
                         QStringLiteral("D'Angelo")};
    // The value enters the text unquoted with its apostrophe kept, and the third field, the mid()
    // expression, does not appear.
    EXPECT_EQ(f.texto(), QStringLiteral("DIAM > 1 and (OPERADOR = D'Angelo)"));
}

TEST(CartaColectiva, PanelLimitsByHandWithANominalLastStage)
{
    // Subgroups of 3: stage 1 has means 2, 3, 4 and ranges 2; a mark on
    // row 10 opens stage 2, whose nominal mode takes the limits in force
    // at the selection's end (8, 10, 12).
    const FilasCarta f = Filas({1, 2, 3, 2, 3, 4, 3, 4, 5, 10, 11, 9, 10, 12, 8, 11, 10, 9}, 10);
    ParamGraficaT pg;
    pg.CCpk = QStringLiteral("CP");
    pg.Alrm = QStringLiteral("N");
    pg.Limi = QStringLiteral("N");
    // Later than the last row, 46023 + 17 = 46040, and within the reach of the history's only row.
    pg.FechaHasta = 46100;
    const HistEspecificacionesT h = Historia();
    const ParametrosCarta pc = ParametrosPanel(Caracteristica(3, QStringLiteral("C")), 1, h, pg, 18, 0);
    const ResultadoCarta r = CalculaCarta(f, pc);
    // Stops the test here if the mark did not split the data, since etapa[2] is read below.
    ASSERT_EQ(r.etapas.NumEtapas, 2);
    // Control chart constants for subgroups of 3, rounded to three decimals, hence the 5e-3
    // tolerances below.
    const double d2 = 1.693, D4 = 2.574;
    const LimitesEtapa& a = r.etapa[1].lim;
    EXPECT_NEAR(a.LimCentro, 3, 1e-12);
    // Three sigma of the means: 3 / (1.693 x 1.732) x 2 = 2.046, so the limit is near 5.046.
    EXPECT_NEAR(a.LimSup, 3 + 3 / (d2 * std::sqrt(3.0)) * 2, 5e-3);
    EXPECT_NEAR(a.LimSupR, D4 * 2, 5e-3);
    const LimitesEtapa& b = r.etapa[2].lim;
    EXPECT_DOUBLE_EQ(b.LimInf, 8);
    EXPECT_DOUBLE_EQ(b.LimCentro, 10);
    EXPECT_DOUBLE_EQ(b.LimSup, 12);
    // The range's centre is derived from the nominal limits, not the data: their width 4 is six
    // sigma of the means, so 4 / 6 x sqrt 3 = 1.155 for single values, times d2 = 1.955.
    EXPECT_NEAR(b.LimCentroR, 4 * std::sqrt(3.0) / 6 * d2, 5e-3);
    // No notes are kept by a panel.
    EXPECT_EQ(pc.param.Bita, QStringLiteral("N"));

    // Historical mode: both stages from their data.
    const ResultadoCarta rh =
        CalculaCarta(f, ParametrosPanel(Caracteristica(3, QStringLiteral("H")), 1, h, pg, 18, 0));
    // The three subgroups of stage 2 (10, 11, 9), (10, 12, 8) and (11, 10, 9) each have mean 10.
    EXPECT_NEAR(rh.etapa[2].lim.LimCentro, 10, 1e-9);

    // The upper panel's range spans the means and limits, not the single
    // values: subgroups of 10 from 0 to 20 have mean 10 and limits within.
    std::vector<double> anchos;
    for (int g = 0; g < 3; ++g) {
        anchos.push_back(0);
        anchos.insert(anchos.end(), 8, 10.0);
        anchos.push_back(20);
    }
    const ResultadoCarta ra =
        CalculaCarta(Filas(anchos), ParametrosPanel(Caracteristica(10, QStringLiteral("H")), 1, h, pg, 30, 0));
    // Each range is 20, which puts the limit near 10 + 0.308 x 20 = 16.16, well short of the
    // single value 20.
    EXPECT_NEAR(ra.escalas.XMax, ra.etapa[1].lim.LimSup, 1e-12);
    EXPECT_LT(ra.escalas.XMax, 20);
}

TEST(CartaColectiva, AFixedSlotCountGrowsToTheLargestPanel)
{
    ParamGraficaT pg;
    pg.CCpk = QStringLiteral("CP");
    pg.Limi = QStringLiteral("N");
    const HistEspecificacionesT h = Historia();
    std::vector<double> treinta(30, 10.0), diez(10, 10.0);
    for (size_t i = 0; i < treinta.size(); ++i)
        treinta[i] += double(i % 3);
    // The larger panel is computed first and its slot count is handed to the smaller one, so the
    // order of the two calls matters. Subgroups of 1 make each row a point.
    const auto huecos = [&](qint32 pxGr) {
        const ResultadoCarta a =
            CalculaCarta(Filas(treinta), ParametrosPanel(Caracteristica(1, "H"), 1, h, pg, 30, pxGr));
        const ResultadoCarta b =
            CalculaCarta(Filas(diez), ParametrosPanel(Caracteristica(1, "H"), 1, h, pg, 10, a.PxGrLocal));
        return std::pair{a.PxGrLocal, b.PxGrLocal};
    };
    // Thirty points do not fit in 20 slots, so the count grows to 30, and the panel of ten points
    // keeps those 30.
    EXPECT_EQ(huecos(20), (std::pair<qint32, qint32>{30, 30}));
    // With 0 the count is not fixed: each panel returns its own number of points as a negative,
    // and the -30 passed on does not bind the second one.
    EXPECT_EQ(huecos(0), (std::pair<qint32, qint32>{-30, -10}));
}

TEST(CartaColectiva, CapabilityTextOfAPanel)
{
    // Sigma 1, mean 10, limits 4 and 19: the lower side gives (10 - 4) / 3 = 2 and the upper (19 -
    // 10) / 3 = 3. "B" takes the smaller, "S" the upper and "I" the lower.
    EXPECT_EQ(TextoCapacidadPanel(1, 10, 4, 19, "B", "CP"), QStringLiteral("Cpk: 2.00"));
    EXPECT_EQ(TextoCapacidadPanel(1, 10, 4, 19, "S", "PP"), QStringLiteral("Ppk: 3.00"));
    EXPECT_EQ(TextoCapacidadPanel(1, 10, 4, 19, "I", "CM"), QStringLiteral("Cmk: 2.00"));
    // A sigma of 0 allows no index, so a dash takes the number's place.
    EXPECT_EQ(TextoCapacidadPanel(0, 10, 4, 19, "B", "CPM"), QStringLiteral("Cpmk: -"));
    // An unknown index code gives an empty text, without even a label.
    EXPECT_EQ(TextoCapacidadPanel(1, 10, 4, 19, "B", "XX"), QString());
}

/*
 * Checks the computation of control charts for variables against numbers worked by hand, textbook
 * factors and a second way of reaching the same result. Rows go in as a FilasCarta; a stage pass
 * (PriPasoIndi or PriPasoAgru) splits them, and a stage then has its statistics, limits, points
 * and alarm words, which CalculaCarta returns together with scales and capability. Some tests run
 * the whole chart, others feed one step with input made by hand. Stages, points and value columns
 * count from 1, while positions in FilasCarta count from 0. The thread count is a global setting
 * that the threaded test must put back.
 */
#include "charts/CartaVariables.h"
#include "charts/FilasDiarias.h"
#include "charts/Reglas.h"
#include "core/formats/Especificaciones.h"
#include "core/Paralelo.h"

#include <boost/math/special_functions/gamma.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <random>

using namespace vt;
using vt::test::FilasDiarias;

namespace {

const QString kCol = QStringLiteral("DIAM");

// Mode "H" takes the limits from the data themselves; the flag asks for no single stage, and the
// empty function means no limits by date.
ModoEtapas Historico()
{
    return ModoEtapas{QStringLiteral("H"), false, {}};
}

// Base settings that the tests then adjust: alarms and limit checks are "N", so rules are judged
// where a test sets "S".
ParametrosCarta Parametros(TipoCarta tipo, int n, const FilasCarta& f)
{
    ParametrosCarta pc;
    pc.tipo = tipo;
    pc.n = n;
    pc.columna = kCol;
    pc.etapas = Historico();
    // The number of the last row, not its position; an empty sheet gives 0 because back() needs at
    // least one entry.
    pc.ultimoRenglon = f.size() ? f.N.back() : 0;
    pc.param.CCpk = QStringLiteral("CP");
    pc.param.Alrm = QStringLiteral("N");
    pc.param.Limi = QStringLiteral("N");
    return pc;
}

// The textbook factors from the gamma function: c4 = sqrt(2/(n-1))
// Gamma(n/2) / Gamma((n-1)/2); B3, B4 = 1 -/+ 3 sqrt(1 - c4^2) / c4.
double C4(int n)
{
    // Needs n of 2 or more, since n - 1 divides. For n = 4: sqrt(2/3) x 1 / 0.8862 = 0.9213.
    return std::sqrt(2.0 / (n - 1)) * boost::math::tgamma(n / 2.0) / boost::math::tgamma((n - 1) / 2.0);
}
double B3(int n)
{
    // A spread cannot be negative, so the factor stops at 0: for n = 4 it would be 1 - 1.266 =
    // -0.266.
    return std::max(0.0, 1 - 3 * std::sqrt(1 - C4(n) * C4(n)) / C4(n));
}
double B4(int n)
{
    // For n = 4: 1 + 3 x 0.3889 / 0.9213 = 2.266.
    return 1 + 3 * std::sqrt(1 - C4(n) * C4(n)) / C4(n);
}

// Five subgroups of four, worked by hand:
//   means 11.5, 10, 12, 11, 12 -> grand mean 56.5 / 5 = 11.3
//   ranges 3, 2, 4, 2, 2       -> R-bar 13 / 5 = 2.6
//   sums of squared deviations 5, 2, 8, 2, 2 -> s = sqrt(ss / 3)
const std::vector<double> kCinco = {10, 12, 11, 13, 9, 11, 10, 10, 12, 12, 14, 10, 11, 10, 12, 11, 13, 11, 12, 12};

// Every rule group: all twelve rules on, or rules 1 and 8; N and M by rule.
template <class Tamanos>
void PonReglas(ParamGraficaT& p, bool todas, Tamanos tamanos)
{
    for (int g = 1; g <= 4; ++g)
        for (int regla = 1; regla <= 12; ++regla) {
            const int k = GrupoReglas::Indice(g, regla);
            // The conditional applies to the whole chain of ors. Writing 0 as well as 1 clears a
            // flag left from before.
            p.ReglasActivas[k] = todas || regla == 1 || regla == 8 ? 1 : 0;
            // The caller's function returns the pair N, M for a rule number, so sizes can differ
            // by rule but not by group.
            const auto [n, m] = tamanos(regla);
            p.ReglasN[k] = qint16(n);
            p.ReglasM[k] = qint16(m);
        }
}

} // namespace

TEST(FilasCarta, ARowIsFoundByItsNumberInOrderOrOutOfIt)
{
    // Ascending numbers, then one that breaks the order, then a repeated
    // one: the last row of a number is the one found, as ever.
    FilasCarta f;
    for (qint32 n : {3, 5, 9})
        f.agrega(n, 0, 1.0);
    // The answer is a position counted from 0, or -1 when no row has the number, be it in a gap
    // (4) or past the end (10).
    EXPECT_EQ(f.posicion(5), 1);
    EXPECT_EQ(f.posicion(4), -1);
    EXPECT_EQ(f.posicion(10), -1);
    // 7 after 9 ends the ascending order, so from here a search that relies on order would miss
    // rows.
    f.agrega(7, 0, 1.0);
    f.agrega(5, 0, 1.0);
    const std::pair<qint32, qsizetype> casos[] = {{3, 0}, {9, 2}, {7, 3}, {5, 4}, {4, -1}, {1, -1}};
    for (const auto& [n, i] : casos)
        EXPECT_EQ(f.posicion(n), i) << n;
    // Numbers changed in place are found again once reindexed.
    f.N = {1, 2, 3, 4, 5};
    f.indexa();
    EXPECT_EQ(f.posicion(4), 3);
    f.clear();
    // Number 4 was found a moment ago, so this shows that clear empties the lookup along with the
    // rows.
    EXPECT_EQ(f.posicion(4), -1);
}

TEST(CartaVariables, XRLimitsMatchTheTextbook)
{
    const FilasCarta f = FilasDiarias(kCinco);
    const ResultadoCarta r = CalculaCarta(f, Parametros(TipoCarta::XR, 4, f));
    // Fatal on purpose: the lines below read stage 1, which must exist.
    ASSERT_EQ(r.etapas.NumEtapas, 1);
    const EtapaCarta& e = r.etapa[1];
    EXPECT_EQ(e.est.m, 5);
    // 2.059 is d2 for n = 4. The half width is 0.7285 x 2.6 = 1.894, which puts the limits near
    // 9.406 and 13.194.
    const double A2 = 3 / (2.059 * std::sqrt(4.0));  // 0.7285
    EXPECT_NEAR(e.est.MediaEtapa, 11.3, 1e-12);
    EXPECT_NEAR(e.est.RangoMedio, 2.6, 1e-12);
    EXPECT_NEAR(e.lim.LimSup, 11.3 + A2 * 2.6, 1e-9);
    EXPECT_NEAR(e.lim.LimInf, 11.3 - A2 * 2.6, 1e-9);
    EXPECT_NEAR(e.lim.LimInfR, 0, 1e-12);          // D3(4) = 0
    EXPECT_NEAR(e.lim.LimSupR, 2.282 * 2.6, 1e-3);  // D4(4) = 2.282
    EXPECT_NEAR(e.lim.LimCentroR, 2.6, 1e-12);
    EXPECT_NEAR(e.est.SigmaCapacidad, 2.6 / 2.059, 1e-9);
    EXPECT_EQ(e.puntos.k, 5);
    // Column 1 holds the mean, 2 the range, 5 the highest and 6 the lowest value. Subgroup 3 is 12
    // 12 14 10: range 4, high 14, low 10.
    EXPECT_DOUBLE_EQ(e.puntos.p.ValoresPunto(1, 1), 11.5);
    EXPECT_DOUBLE_EQ(e.puntos.p.ValoresPunto(3, 2), 4);
    EXPECT_DOUBLE_EQ(e.puntos.p.ValoresPunto(3, 5), 14);
    EXPECT_DOUBLE_EQ(e.puntos.p.ValoresPunto(3, 6), 10);
}

TEST(CartaVariables, XSLimitsUseC4)
{
    const FilasCarta f = FilasDiarias(kCinco);
    const ResultadoCarta r = CalculaCarta(f, Parametros(TipoCarta::XS, 4, f));
    const EtapaCarta& e = r.etapa[1];
    // Three of the five subgroups share the sum 2, hence the factor 3: (1.2910 + 2.4495 + 1.6330)
    // / 5 = 1.0747.
    const double sbar = (std::sqrt(5.0 / 3) + 3 * std::sqrt(2.0 / 3) + std::sqrt(8.0 / 3)) / 5;  // 1.07470
    const double A3 = 3 / (C4(4) * std::sqrt(4.0));                                          // 1.628
    EXPECT_NEAR(e.est.DesvMedia, sbar, 1e-12);
    EXPECT_NEAR(e.lim.LimSup, 11.3 + A3 * sbar, 1e-4);
    EXPECT_NEAR(e.lim.LimInf, 11.3 - A3 * sbar, 1e-4);
    EXPECT_NEAR(e.lim.LimInfR, B3(4) * sbar, 1e-4);  // 0
    EXPECT_NEAR(e.lim.LimSupR, B4(4) * sbar, 1e-3);  // 2.266 s-bar
    EXPECT_NEAR(e.est.SigmaCapacidad, sbar / C4(4), 1e-4);
    EXPECT_NEAR(FactorC4(5), C4(5), 1e-4);  // 0.9400, where c2 would be 0.8407

    // Nominal S from the band: (U - L) sqrt(n) / 6 x c4.
    LimitesEtapa l;
    // The statistics are empty, so the result can come from the band alone: 6 x 2.2361 / 6 x
    // 0.9400 = 2.102 for the centre line.
    CalcLimites(TipoCarta::XS, 5, QStringLiteral("C"), EstadEtapa{}, 0, 0, 1, {0, 3, 6}, l);
    // c2 comes from the four-place table, hence the tolerance.
    EXPECT_NEAR(l.LimCentroR, 6 * std::sqrt(5.0) / 6 * C4(5), 3e-4);
    EXPECT_NEAR(l.LimSupR, B4(5) * l.LimCentroR, 1e-3);
}

TEST(CartaVariables, IndividualsLimits)
{
    {   // 10, 12, 11: mean 11, moving ranges 2 and 1, Rm-bar 1.5.
        const FilasCarta f = FilasDiarias({10, 12, 11});
        const ResultadoCarta r = CalculaCarta(f, Parametros(TipoCarta::IRm, 1, f));
        const LimitesEtapa& l = r.etapa[1].lim;
        // 2.66 x 1.5 = 3.99 on both sides of 11; the upper range limit is 3.267 x 1.5 = 4.9005.
        EXPECT_NEAR(l.LimInf, 7.01, 1e-12);
        EXPECT_NEAR(l.LimCentro, 11, 1e-12);
        EXPECT_NEAR(l.LimSup, 14.99, 1e-12);
        EXPECT_NEAR(l.LimInfR, 0, 1e-12);
        EXPECT_NEAR(l.LimCentroR, 1.5, 1e-12);
        EXPECT_NEAR(l.LimSupR, 4.9005, 1e-12);
    }
    // Ten values: sum 70, mean 7; moving ranges 2,1,2,1,1,3,1,1,0 = 12, Rm-bar 12/9.
    const FilasCarta f = FilasDiarias({5, 7, 6, 8, 7, 6, 9, 8, 7, 7});
    const ResultadoCarta r = CalculaCarta(f, Parametros(TipoCarta::IRm, 1, f));
    const EtapaCarta& e = r.etapa[1];
    // Ten values give nine moving ranges, as the first value has no predecessor; dividing by 10
    // would be wrong.
    const double rm = 12.0 / 9;
    EXPECT_NEAR(e.lim.LimSup, 7 + 2.66 * rm, 1e-12);
    EXPECT_NEAR(e.lim.LimInf, 7 - 2.66 * rm, 1e-12);
    EXPECT_NEAR(e.lim.LimSupR, 3.267 * rm, 1e-12);
    EXPECT_NEAR(e.est.SigmaCapacidad, rm / 1.128, 1e-12);
    EXPECT_EQ(e.puntos.k, 10);
    // Point 1's moving range is the centre line's placeholder, never an alarm.
    EXPECT_DOUBLE_EQ(e.puntos.p.ValoresPunto(1, 2), rm);
    // Point 7 is 9 after a 6, so the range stored at a point looks back to the value before it.
    EXPECT_DOUBLE_EQ(e.puntos.p.ValoresPunto(7, 2), 3);
}

TEST(CartaVariables, SingleFactors)
{
    EstadEtapa est;
    est.MediaEtapa = 10;
    est.RangoMedio = 2;
    LimitesEtapa l;
    // Slope 0 and intercept 10 keep the centre line flat at the mean, so LimSup - 10 is the bare
    // half width, 0.5768 x 2 = 1.1536.
    CalcLimites(TipoCarta::XR, 5, QStringLiteral("H"), est, 0, 10, 5, {}, l);
    EXPECT_NEAR(l.LimSup - 10, 0.5768 * 2, 1e-4);  // A2 = 3 / (2.326 sqrt 5)

    CalcLimites(TipoCarta::XR, 4, QStringLiteral("C"), est, 0, 10, 5, {0, 3, 6}, l);
    // Mode "C" derives sigma from the band: 6 x sqrt(4) / 6 = 2, times d2 = 2.059 gives 4.118. The
    // measured range 2 plays no part.
    EXPECT_NEAR(l.LimCentroR, 4.118, 1e-9);  // 6 x 2 / 6 x 2.059
    EXPECT_DOUBLE_EQ(l.LimCentro, 3);
    // The intercept 10 passed in gives way to the nominal centre 3, and the line is flat.
    EXPECT_DOUBLE_EQ(l.ordenada, 3);
    EXPECT_DOUBLE_EQ(l.pendiente, 0);

    // A mode that is neither leaves the limits alone.
    LimitesEtapa antes = l;
    // l still holds the limits of the call before, so an untouched result keeps centre 3 and does
    // not take the 9 passed here.
    CalcLimites(TipoCarta::XR, 4, QStringLiteral("X"), est, 0, 10, 5, {9, 9, 9}, l);
    EXPECT_DOUBLE_EQ(l.LimCentro, antes.LimCentro);
}

TEST(CartaVariables, TrendLinesRunToTheRightEdge)
{
    // Three stages of individuals; 40 slots fixed. The last stage's lines
    // end at slot 40 - (end of the previous stage).
    TablaEtapas t;
    t.reinicia();
    for (int i = 0; i < 3; ++i)
        t.agregaEtapa();
    // Entry 0 is a filler, as stages count from 1; the three stages end at slots 10, 20 and 30.
    t.PuntoFinEtapa = {0, 10, 20, 30};
    // Stage 3 is the last, so its lines run 40 - 20 = 20 slots instead of its own 10. Stage 2 has
    // a successor and stops after its own 10 points.
    EXPECT_EQ(IndiceFinLineas(t, 3, 10, 40), 20);
    EXPECT_EQ(IndiceFinLineas(t, 2, 10, 40), 10);
    EstadEtapa est;
    est.RangoMedio = 1;
    LimitesEtapa l;
    // The slope is 0.5, the intercept 2 and the last index 20, so the centre runs from 2 + 0.5 x 1
    // = 2.5 to 2 + 0.5 x 20 = 12.
    CalcLimites(TipoCarta::IRm, 1, QStringLiteral("H"), est, 0.5, 2, 20, {}, l);
    EXPECT_DOUBLE_EQ(l.LimCentroIni, 2.5);
    EXPECT_DOUBLE_EQ(l.LimCentroFin, 12);
    // The limit runs parallel to the centre line, 2.66 x 1 above it at the end as well.
    EXPECT_DOUBLE_EQ(l.LimSupFin, 12 + 2.66);
}

TEST(CartaVariables, Capability)
{
    // sigma 1, limits 0 and 6, mean 4: Cp 1.00, Cpk = min(4, 2) / 3 = 0.67.
    Capacidad c = CalcCapacidad(1, 4, 0, 6, QStringLiteral("B"), 3, 0);
    EXPECT_TRUE(c.conCp);
    // Cp compares the band of 6 with 2 x 3 sigma. The mean 4 lies 4 above the lower limit and 2
    // below the upper one, and the nearer distance decides Cpk.
    EXPECT_NEAR(c.Cp, 1.0, 1e-12);
    EXPECT_NEAR(c.Cpk, 2.0 / 3, 1e-12);
    c = CalcCapacidad(5e-8, 4, 0, 6, QStringLiteral("B"), 3, 0);
    // A sigma this small counts as zero: dividing by it would give a huge index, so Cpk is set to
    // 9.99 and the flag tells why.
    EXPECT_TRUE(c.sigmaNula);
    EXPECT_DOUBLE_EQ(c.Cpk, 9.99);
    // One-sided lower limit: zL over Sigm.
    EXPECT_NEAR(CalcCapacidad(1, 4, 0, 6, QStringLiteral("I"), 3, 0).Cpk, 4.0 / 3, 1e-12);
    // The divisor follows the argument: the same distance 4 gives 4/3 with 3 and 1 with 4.
    EXPECT_NEAR(CalcCapacidad(1, 4, 0, 6, QStringLiteral("I"), 4, 0).Cpk, 1.0, 1e-12);
    // Cp needs both limits, so a one-sided specification reports none.
    EXPECT_FALSE(CalcCapacidad(1, 4, 0, 6, QStringLiteral("I"), 4, 0).conCp);
    EXPECT_NEAR(CalcCapacidad(1, 4, 0, 6, QStringLiteral("S"), 3, 0).Cpk, 2.0 / 3, 1e-12);
    // A kind of specification that is not known hands back the last argument, here 0.42.
    EXPECT_DOUBLE_EQ(CalcCapacidad(1, 4, 0, 6, QStringLiteral("?"), 3, 0.42).Cpk, 0.42);

    struct Caso {
        const char* ccpk;
        const char* a;
        const char* b;
    } casos[] = {{"CP", "Cp: ", "Cpk: "},   {"1/CP", "Cp: ", "Cpk: "}, {"PP", "Pp: ", "Ppk: "},
                 {"1/PP", "Pp: ", "Ppk: "}, {"CM", "Cm: ", "Cmk: "},   {"CPM", "Cpm: ", "Cpmk: "},
                 {"Cpk", "", ""}};
    // The reciprocal kinds share the labels of the plain ones, and a kind outside the list, such
    // as "Cpk", gets two empty labels.
    for (const Caso& k : casos) {
        const auto e = EtiquetasCapacidad(QString::fromLatin1(k.ccpk));
        EXPECT_EQ(e[0], QString::fromLatin1(k.a)) << k.ccpk;
        EXPECT_EQ(e[1], QString::fromLatin1(k.b)) << k.ccpk;
    }

    // Sigma kinds: CPM on the nominal equals CP; PP the overall s.
    const FilasCarta f = FilasDiarias(kCinco);
    // Both ends of a stretch are included, hence size - 1.
    const TramoEtapa all{0, f.size() - 1};
    const double cp = CalcEstadisticas(f, all, TipoCarta::XR, 4, QStringLiteral("CP"), 0).SigmaCapacidad;
    // The nominal passed, 11.3, is also the grand mean, so the off-target part that CPM adds to
    // sigma is zero.
    EXPECT_DOUBLE_EQ(CalcEstadisticas(f, all, TipoCarta::XR, 4, QStringLiteral("CPM"), 11.3).SigmaCapacidad, cp);
    EXPECT_DOUBLE_EQ(CalcEstadisticas(f, all, TipoCarta::XR, 4, QStringLiteral("1/CP"), 0).SigmaCapacidad, cp);
    // Overall: sum 226, sum of squares 2584 over 20 values.
    const double pp = std::sqrt((2584 - 226.0 * 226 / 20) / 19);
    EXPECT_NEAR(CalcEstadisticas(f, all, TipoCarta::XR, 4, QStringLiteral("PP"), 0).SigmaCapacidad, pp, 1e-12);
    // "Cpk" names no kind of sigma, so the value passed last, 7.5, comes back unchanged.
    EXPECT_DOUBLE_EQ(CalcEstadisticas(f, all, TipoCarta::XR, 4, QStringLiteral("Cpk"), 0, 7.5).SigmaCapacidad, 7.5);
}

TEST(CartaVariables, StageMarks)
{
    // Twelve individuals; a mark "*DIAM" on point p of the first stage.
    struct Caso {
        int punto;
        int etapas;
        int inicio2;
    } casos[] = {{1, 1, 0}, {2, 1, 0}, {3, 2, 3}, {6, 2, 6}};
    // A mark splits when at least two points lie before it. Marks on points 1 and 2 would leave a
    // first stage of no point or one, so they are ignored; inicio2 is 0 there.
    for (const Caso& c : casos) {
        const FilasCarta f = FilasDiarias(std::vector<double>(12, 5.0), {{c.punto, QStringLiteral("*DIAM")}});
        TablaEtapas t;
        const qint32 P = PriPasoIndi(f, kCol, Historico(), 12, t);
        EXPECT_EQ(P, 12);
        ASSERT_EQ(t.NumEtapas, c.etapas) << c.punto;
        if (c.etapas == 2) {
            // With no Null values and one value per point, point and row numbers agree. A mark on
            // point 6 ends stage 1 at 5 and starts stage 2 at 6, in points and in rows.
            EXPECT_EQ(t.PuntoFinEtapa[1], c.inicio2 - 1);
            EXPECT_EQ(t.PuntoIniEtapa[2], c.inicio2);
            EXPECT_EQ(t.RenIniEtapa[2], c.inicio2);
            EXPECT_EQ(t.RenFinEtapa[1], c.inicio2 - 1);
            EXPECT_EQ(t.PuntoFinEtapa[2], 12);
        }
    }
    // The mark of another column whose name begins alike does not split.
    {
        const FilasCarta f = FilasDiarias(std::vector<double>(12, 5.0), {{5, QStringLiteral("*DIAMETRO")}});
        TablaEtapas t;
        PriPasoIndi(f, kCol, Historico(), 12, t);
        // The column name in a mark must match as a whole; a comparison of its first letters would
        // split here.
        EXPECT_EQ(t.NumEtapas, 1);
    }
    // A single point after the last split is given up; its slot stays.
    {
        const FilasCarta f = FilasDiarias(std::vector<double>(6, 5.0), {{6, QStringLiteral("*DIAM")}});
        TablaEtapas t;
        // The mark on point 6 would open a stage of one point. That stage is dropped and stage 1
        // still ends at 5, yet six slots are returned.
        EXPECT_EQ(PriPasoIndi(f, kCol, Historico(), 6, t), 6);
        EXPECT_EQ(t.NumEtapas, 1);
        EXPECT_EQ(t.PuntoFinEtapa[1], 5);
    }
    // Null values take no point; the stage still ends at the selection's last row.
    {
        FilasCarta f = FilasDiarias({1, 2, 3});
        f.agrega(4, 46030, std::nullopt);
        TablaEtapas t;
        // Row 4 adds no point, so three are counted, but the stage must reach row 4 to cover the
        // selection.
        EXPECT_EQ(PriPasoIndi(f, kCol, Historico(), 4, t), 3);
        EXPECT_EQ(t.RenFinEtapa[1], 4);
    }
}

TEST(CartaVariables, SubgroupStagesAndIncompleteSubgroup)
{
    // 23 values, n = 5: five slots, the last stage ends at point 4.
    const FilasCarta f = FilasDiarias(std::vector<double>(23, 5.0));
    TablaEtapas t;
    // 23 values make four full subgroups and one begun with three values; the begun one takes a
    // slot.
    EXPECT_EQ(PriPasoAgru(f, 5, kCol, Historico(), 23, t), 5);
    ASSERT_EQ(t.NumEtapas, 1);
    EXPECT_EQ(t.PuntoFinEtapa[1], 4);
    EXPECT_EQ(t.RenFinEtapa[1], 23);
    // The incomplete subgroup counts as begun: a split at subgroup 3 keeps two stages.
    const FilasCarta fm = FilasDiarias(std::vector<double>(23, 5.0), {{11, QStringLiteral("*DIAM")}});
    PriPasoAgru(fm, 5, kCol, Historico(), 23, t);
    // Row 11 is the first value of subgroup 3. Stage 2 then has subgroup 3, subgroup 4 and the
    // begun fifth, and still ends at point 4.
    ASSERT_EQ(t.NumEtapas, 2);
    EXPECT_EQ(t.PuntoFinEtapa[2], 4);
    const ResultadoCarta r = CalculaCarta(f, Parametros(TipoCarta::XR, 5, f));
    // P counts slots, the begun subgroup included, while the statistics use the four complete
    // ones. The chart's alarm table is sized by P, not by the complete subgroups.
    EXPECT_EQ(r.P, 5);
    EXPECT_EQ(r.etapa[1].est.m, 4);
    EXPECT_EQ(r.AlarmasGrafica.puntos(), 5);

    // A mark inside a subgroup (not on its first value) is not read.
    const FilasCarta g = FilasDiarias(std::vector<double>(30, 5.0), {{12, QStringLiteral("*DIAM")}});
    PriPasoAgru(g, 5, kCol, Historico(), 30, t);
    // Row 12 is the second value of subgroup 3 (rows 11 to 15), whereas row 11 below is its first.
    EXPECT_EQ(t.NumEtapas, 1);
    const FilasCarta h = FilasDiarias(std::vector<double>(30, 5.0), {{11, QStringLiteral("*DIAM")}});
    PriPasoAgru(h, 5, kCol, Historico(), 30, t);
    ASSERT_EQ(t.NumEtapas, 2);
    EXPECT_EQ(t.PuntoIniEtapa[2], 3);
    EXPECT_EQ(t.RenIniEtapa[2], 11);
    EXPECT_EQ(t.RenFinEtapa[1], 10);

    // The window with subgroup size 1 draws individuals whatever its kind.
    EXPECT_EQ(TipoDeCarta(1, QStringLiteral("1")), TipoCarta::IRm);
    EXPECT_EQ(TipoDeCarta(1, QStringLiteral("5")), TipoCarta::IRm);
    EXPECT_EQ(TipoDeCarta(5, QStringLiteral("1")), TipoCarta::XR);
    EXPECT_EQ(TipoDeCarta(5, QStringLiteral("5")), TipoCarta::XS);
}

namespace {

// A history whose control limits change on day `cambio` (limits 0/5/10 before, 2/6/10 from it).
HistEspecificacionesT Historia(double cambio)
{
    HistEspecificacionesT h;
    h.reset(1);
    RegEspecificacion nuevo;
    nuevo.FechaVigor = cambio;
    nuevo.InfN = 2, nuevo.MedN = 6, nuevo.SupN = 10;
    // The E values are equal in both entries, so a split can come from the N values alone.
    nuevo.InfE = -1, nuevo.MedE = 5, nuevo.SupE = 11;
    RegEspecificacion viejo;
    // Day 1 lies far before the data, so this entry is in force for all rows dated before the
    // change.
    viejo.FechaVigor = 1;
    viejo.InfN = 0, viejo.MedN = 5, viejo.SupN = 10;
    viejo.InfE = -1, viejo.MedE = 5, viejo.SupE = 11;
    h.agrega(1, nuevo);
    h.agrega(1, viejo);
    return h;
}

} // namespace

TEST(CartaVariables, NominalStages)
{
    // Limits change at the second point: the stage splits at the third.
    const HistEspecificacionesT h = Historia(46024);
    const FilasCarta f = FilasDiarias(std::vector<double>(8, 5.0));
    TablaEtapas t;
    const ModoEtapas nominal{QStringLiteral("C"), false, LimitesDeHistoria(h, 1)};
    PriPasoIndi(f, kCol, nominal, 8, t);
    ASSERT_EQ(t.NumEtapas, 2);
    // Point 2 is the first with new limits, but a split there would leave a stage of one point, as
    // with the marks tested above, so stage 2 begins at point 3.
    EXPECT_EQ(t.PuntoIniEtapa[2], 3);

    // One stage for data that carry their own limits (the search dialog's).
    const ModoEtapas unica{QStringLiteral("C"), true, LimitesDeHistoria(h, 1)};
    // The limits still change by date here; the flag alone keeps the stages from splitting.
    PriPasoIndi(f, kCol, unica, 8, t);
    EXPECT_EQ(t.NumEtapas, 1);
}

TEST(CartaVariables, EachNominalStageTakesItsOwnLimits)
{
    // 40 values in subgroups of 4; the limits change on the 21st day, the
    // first value of subgroup 6.
    const HistEspecificacionesT h = Historia(46023 + 20);
    // The values repeat 5, 5.1, 5.2, 5.3, so all subgroups are alike and a difference between the
    // stages must come from their limits.
    std::vector<double> v(40);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = 5 + double(i % 4) * 0.1;
    const FilasCarta f = FilasDiarias(v);
    for (TipoCarta tipo : {TipoCarta::XR, TipoCarta::XS}) {
        ParametrosCarta pc = Parametros(tipo, 4, f);
        pc.etapas = ModoEtapas{QStringLiteral("C"), false, LimitesDeHistoria(h, 1)};
        const ResultadoCarta r = CalculaCarta(f, pc);
        ASSERT_EQ(r.etapas.NumEtapas, 2);
        // Five subgroups of 4 use up 20 values, so the 21st opens subgroup 6 and the new limits
        // meet the start of a subgroup.
        EXPECT_EQ(r.etapas.PuntoIniEtapa[2], 6);
        EXPECT_DOUBLE_EQ(r.etapa[1].lim.LimInf, 0);
        EXPECT_DOUBLE_EQ(r.etapa[1].lim.LimCentro, 5);
        EXPECT_DOUBLE_EQ(r.etapa[2].lim.LimInf, 2);
        EXPECT_DOUBLE_EQ(r.etapa[2].lim.LimCentro, 6);
        // Nominal dispersion grows with the band, 10 in stage 1 and 8 in stage 2. For ranges that
        // is 10 x 2 / 6 x 2.059 = 6.86 against 5.49.
        EXPECT_GT(r.etapa[1].lim.LimCentroR, r.etapa[2].lim.LimCentroR);
    }
}

TEST(CartaVariables, NotesCountsAndRoom)
{
    // 12 individuals around 10 and two far points: point 6 noted "CAP"
    // is drawn but not counted; point 9 counts.
    std::vector<double> v = {10, 11, 10, 9, 10, 30, 10, 11, 30, 10, 9, 10};
    FilasCarta f = FilasDiarias(v, {{6, QStringLiteral("@DIAM (CAP)")}});
    ParametrosCarta pc = Parametros(TipoCarta::IRm, 1, f);
    pc.etapas.modo = QStringLiteral("C");
    // With a single stage the limits come from here, so the two values of 30 are well beyond the
    // upper limit of 13.
    pc.limitesFijos = {7, 10, 13};
    pc.etapas.etapaUnica = true;
    ResultadoCarta r = CalculaCarta(f, pc);
    const PuntosCarta& p = r.etapa[1].puntos;
    EXPECT_DOUBLE_EQ(p.p.ValoresPunto(6, 1), 30);
    // Points 6 and 9 both lie outside; the CAP note removes point 6 from the count but not from
    // the drawing.
    EXPECT_EQ(p.FueraSupX, 1);
    // Indexed by the number of the value and holding the number of its row; without Null values
    // the two are equal.
    EXPECT_EQ(p.RenglonesNota[6], 6);
    EXPECT_EQ(p.Holgura, 0);  // the note is not among the last five points

    struct Caso {
        TipoCarta tipo;
        int n;
        std::map<int, QString> notas;
        int holgura;
    } casos[] = {
        {TipoCarta::IRm, 1, {}, 0},
        {TipoCarta::XR, 3, {}, 0},
        {TipoCarta::IRm, 1, {{28, QStringLiteral("@DIAM (ajuste)")}, {30, QStringLiteral("@DIAM (x)")}}, 3},
        {TipoCarta::XR, 3, {{85, QStringLiteral("@DIAM (ajuste)")}, {90, QStringLiteral("@DIAM (x)")}}, 6},
    };
    // In the last case values 85 and 90 fall in subgroups 29 and 30 of 30, so the notes sit close
    // to the right edge, as they do for individuals.
    for (const Caso& c : casos) {
        const FilasCarta g = FilasDiarias(std::vector<double>(size_t(30 * c.n), 5.0), c.notas);
        const ResultadoCarta rr = CalculaCarta(g, Parametros(c.tipo, c.n, g));
        EXPECT_EQ(rr.etapa[1].puntos.k, 30);
        EXPECT_EQ(rr.etapa[1].puntos.Holgura, c.holgura) << c.n << " " << c.notas.size();
        // The room found while building the points must also reach the stage table.
        EXPECT_EQ(rr.etapas.HolguraEtapa[1], c.holgura);
    }
}

TEST(CartaVariables, LastPointAlarm)
{
    const FilasCarta f = FilasDiarias(kCinco);
    ParametrosCarta pc = Parametros(TipoCarta::XR, 4, f);
    pc.lsl = 10, pc.usl = 12;  // narrow: Cpk well below 1.33
    ResultadoCarta r = CalculaCarta(f, pc);
    EXPECT_LT(r.CpkGrafica, 1.33);
    const AlarmaUltimoPunto a = MarcaUltimoPunto(r, 1.33, true);
    EXPECT_EQ(a.punto, 5);
    EXPECT_TRUE(a.pedir);
    // Masking first tests this one flag, whatever other bits the word of the point carries.
    EXPECT_EQ(r.AlarmasGrafica(5, 1) & BanderasAlarma::CapacidadBaja, BanderasAlarma::CapacidadBaja);

    // MarcaUltimoPunto writes into the result it is given, so each further call starts from a
    // chart computed afresh.
    ResultadoCarta ok = CalculaCarta(f, pc);
    // The mean 11.3 is 0.7 from the upper limit 12 with a sigma of 2.6 / 2.059 = 1.26. The index
    // is low, yet above 0.1, so nothing is asked for.
    EXPECT_FALSE(MarcaUltimoPunto(ok, 0.1, true).pedir);
    ResultadoCarta off = CalculaCarta(f, pc);
    // The threshold is missed as in the first call, but the last argument switches the request
    // off.
    EXPECT_FALSE(MarcaUltimoPunto(off, 1.33, false).pedir);
}

TEST(CartaVariables, RunRulesReachTheChartsAlarmWords)
{
    std::vector<double> v(20, 10.0);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] += (i % 2) ? 0.5 : -0.5;
    // The other values alternate between 9.5 and 10.5, inside 8 to 12, so position 15, which is
    // point 16, is the one beyond the limits.
    v[15] = 40;
    const FilasCarta f = FilasDiarias(v);
    ParametrosCarta pc = Parametros(TipoCarta::IRm, 1, f);
    pc.param.Alrm = QStringLiteral("S");
    // Rule 1 is switched on once for the values and once for the moving ranges: the two panels
    // read separate rule groups.
    pc.param.ReglasActivas[GrupoReglas::Indice(GrupoReglas::Individuales, 1)] = 1;
    pc.param.ReglasActivas[GrupoReglas::Indice(GrupoReglas::RangosMoviles, 1)] = 1;
    pc.etapas.modo = QStringLiteral("C");
    pc.etapas.etapaUnica = true;
    pc.limitesFijos = {8, 10, 12};
    const ResultadoCarta r = CalculaCarta(f, pc);
    EXPECT_EQ(r.AlarmasGrafica(16, 1) & BanderasAlarma::SobreLimite, BanderasAlarma::SobreLimite);
    EXPECT_EQ(r.AlarmasGrafica(15, 1), 0);
    // The range at point 16 is 40 - 9.5 = 30.5, so the jump shows in the second panel as well.
    EXPECT_NE(r.AlarmasGrafica(16, 2) & BanderasAlarma::SobreLimite, 0);
    EXPECT_EQ(r.AlarmasGrafica(1, 2), 0);
}

TEST(CartaVariables, ScalesAndHistogramClasses)
{
    const FilasCarta f = FilasDiarias(kCinco);
    const ResultadoCarta r = CalculaCarta(f, Parametros(TipoCarta::XR, 4, f));
    // The upper panel is set by the single values even though means are plotted.
    EXPECT_DOUBLE_EQ(r.escalas.XMin, std::min(9.0, r.etapa[1].lim.LimInf));
    EXPECT_DOUBLE_EQ(r.escalas.XMax, std::max(14.0, r.etapa[1].lim.LimSup));
    EXPECT_DOUBLE_EQ(r.escalas.RMin, 0);
    // The widest range is 4, so the upper limit, about 5.93, sets the top of the lower panel.
    EXPECT_DOUBLE_EQ(r.escalas.RMax, r.etapa[1].lim.LimSupR);

    EscalasCarta e;
    // The last two arguments stretch the scale past data and limits: both lie outside the 9 to 14
    // of the data.
    MinMax(e, r.etapa[1].est, r.etapa[1].lim, 20, -3);
    EXPECT_DOUBLE_EQ(e.XMax, 20);
    EXPECT_DOUBLE_EQ(e.XMin, -3);

    // Classes: centre 0, width 1, h 2; halves go to the even class, outside clamps.
    PuntosEtapa p;
    p.Dimensiona(6, 1);
    const double v[] = {0, 0.5, 1.5, -0.5, 9, -9};
    for (int i = 0; i < 6; ++i)
        p.ValoresPunto(i + 1, 1) = v[i];
    std::vector<double> cuentas;
    DistFrecYYY(p, 1, 0, 1, 2, cuentas);
    // z + h: 2, 2.5->2, 3.5->4, 1.5->2, 4, 0
    EXPECT_EQ(cuentas, (std::vector<double>{1, 0, 3, 0, 2, 0}));
    EXPECT_EQ(ClasesHistoX(9), 3);
    EXPECT_EQ(ClasesHistoX(26), 6);
    EXPECT_EQ(ClasesHistoR(15), 3);
}

TEST(CartaVariables, NotesAfterNullValuesNameTheirValueAndACapPointIsNotCounted)
{
    // Subgroups of 2: rows 1-2, 4-5 (row 3 Null), 6-7, 8-9 (row 8 Null: 9-10).
    // Row 5 closes point 2, beyond the upper limit and noted "CAP"; row 6
    // holds a note of another kind.
    FilasCarta f;
    const std::vector<std::optional<double>> v = {10, 10, std::nullopt, 30, 30, 10, 10, std::nullopt, 10, 10};
    for (size_t i = 0; i < v.size(); ++i) {
        const int n = int(i) + 1;
        f.agrega(n, 46023 + double(i), v[i],
                 n == 5 ? QStringLiteral("@DIAM (CAP)") : n == 6 ? QStringLiteral("@DIAM (ajuste)") : QString());
    }
    LimitesEtapa l;
    // The centre is given twice, as a level and as the intercept of the centre line; both must
    // agree for a flat line.
    l.LimCentro = l.ordenada = 10;
    l.LimSup = 13;
    l.LimInf = 7;
    // High enough that no range of these subgroups counts as outside.
    l.LimSupR = 100;
    OpcionesPuntos op;
    op.columna = kCol;
    const PuntosCarta p = ConstruyePuntos(f, TramoEtapa{0, f.size() - 1}, TipoCarta::XR, 2, l, op);
    ASSERT_EQ(p.k, 4);
    EXPECT_DOUBLE_EQ(p.p.ValoresPunto(2, 1), 30);
    // Holds the position, from 0, of the row that closes the point: row 5 is position 4 and row 10
    // position 9.
    EXPECT_EQ(p.filaPunto[2], 4);
    EXPECT_EQ(p.filaPunto[4], 9);
    // Values 4 and 5 are rows 5 and 6.
    EXPECT_EQ(p.RenglonesNota[4], 5);
    EXPECT_EQ(p.RenglonesNota[5], 6);
    EXPECT_EQ(p.FueraSupX, 0) << "the CAP point is drawn, not counted";
    op.notas = false;
    // With notes off the CAP text has no effect, so the same point is now counted.
    EXPECT_EQ(ConstruyePuntos(f, TramoEtapa{0, f.size() - 1}, TipoCarta::XR, 2, l, op).FueraSupX, 1);
}

TEST(CartaVariables, TheRulesJudgedWhileThePointsAreBuiltGiveTheWordsOfTheRuleEvaluator)
{
    // The chart judges each point as its walk writes it; the words must be
    // those the rule evaluator gives on the finished point table, for any
    // mix of rules, window sizes, restarts, trend and specification bits.
    std::vector<double> v;
    // A wave of amplitude 2.5, a jump of 6 on every 41st value and a slow climb after value 250,
    // to give runs, single outliers and a trend.
    for (int i = 0; i < 400; ++i)
        v.push_back(10 + std::sin(i * 0.37) * 2.5 + (i % 41 == 0 ? 6 : 0) + (i > 250 ? 0.02 * (i - 250) : 0));
    // 200 rows precede the mark, a multiple of 1, 2, 4 and 5, so it falls on the first value of a
    // subgroup for all the sizes below.
    const FilasCarta f = FilasDiarias(v, {{201, QStringLiteral("*DIAM")}, {55, QStringLiteral("@DIAM (CAP)")}});
    struct Caso {
        TipoCarta tipo;
        int n;
        bool todas, reinicia, ajuste;
        int ventana;
    } casos[] = {{TipoCarta::IRm, 1, true, false, false, 7},  {TipoCarta::IRm, 1, true, true, true, 9},
                 {TipoCarta::XR, 5, true, false, true, 3},    {TipoCarta::XS, 4, true, true, false, 5},
                 {TipoCarta::XR, 2, false, false, false, 7}};
    for (const Caso& c : casos) {
        ParametrosCarta pc = Parametros(c.tipo, c.n, f);
        pc.param.Alrm = QStringLiteral("S");
        pc.param.Bita = QStringLiteral("S");
        pc.param.Limi = QStringLiteral("SE");
        pc.param.AjuL = c.ajuste;
        pc.param.AlarmaReinicia = c.reinicia ? 1 : 0;
        // N is one below the window and M varies by rule: window 7 gives rule 5, with 5 mod 3 = 2,
        // the sizes 6 of 9.
        PonReglas(pc.param, c.todas, [&](int regla) { return std::pair{c.ventana - 1, c.ventana + regla % 3}; });
        // The pair is upper then lower limit. It changes after 150 days, inside the first stage,
        // so the check must use the date of the row and not one pair per stage.
        pc.puntos.especEn = [](double fecha) {
            return fecha < 46023 + 150 ? std::array<double, 2>{12.2, 7.9} : std::array<double, 2>{12.6, 8.3};
        };
        const ResultadoCarta r = CalculaCarta(f, pc);
        ASSERT_EQ(r.etapas.NumEtapas, 2);
        // Counts the points of the stages already passed: point j of a stage is point antes + j in
        // the chart-wide alarm table.
        qint32 antes = 0;
        qint32 marcadas = 0;
        for (int e = 1; e <= 2; ++e) {
            const EtapaCarta& ec = r.etapa[size_t(e)];
            OpcionesPuntos op = pc.puntos;
            op.columna = kCol;
            // Builds the points of the stage a second time with the limits the chart found; the
            // two calls below then judge this table as the reference.
            PuntosCarta p = ConstruyePuntos(f, TramoDeEtapa(f, r.etapas, e), c.tipo, c.n, ec.lim, op);
            const bool indi = c.tipo == TipoCarta::IRm;
            // Column 1 is judged along the centre line with its intercept and slope, which matters
            // for the cases with a trend.
            EvaluaReglas(p.p, pc.param, QStringLiteral("VAR"), ec.lim.LimInf, ec.lim.LimCentro, ec.lim.LimSup,
                         ec.lim.ordenada, ec.lim.pendiente, 1, indi ? GrupoReglas::Individuales : GrupoReglas::Medias,
                         pc.lados);
            // Column 2 is judged against a level centre: its intercept is the centre itself, the
            // slope 0.
            EvaluaReglas(p.p, pc.param, QStringLiteral("VAR"), ec.lim.LimInfR, ec.lim.LimCentroR, ec.lim.LimSupR,
                         ec.lim.LimCentroR, 0, 2, indi ? GrupoReglas::RangosMoviles : GrupoReglas::Rangos, QString());
            ASSERT_EQ(p.k, ec.puntos.k);
            EXPECT_EQ(p.FueraSupX, ec.puntos.FueraSupX);
            // Index 0 is compared as well, so a stray write beside the used columns would show.
            for (qint32 j = 1; j <= p.k; ++j)
                for (int col = 0; col <= p.p.AlarmasEtapa.columnas(); ++col) {
                    ASSERT_EQ(ec.puntos.p.AlarmasEtapa(j, col), p.p.AlarmasEtapa(j, col)) << e << " " << j;
                    ASSERT_EQ(ec.puntos.p.ValoresPunto(j, col), p.p.ValoresPunto(j, col)) << e << " " << j;
                }
            for (qint32 j = 1; j <= p.k; ++j) {
                EXPECT_EQ(r.AlarmasGrafica(antes + j, 1), p.p.AlarmasEtapa(j, 1));
                // Adds one for a marked point; a total of 0 would mean that two empty tables had
                // been compared.
                marcadas += p.p.AlarmasEtapa(j, 1) != 0;
            }
            antes += p.k;
        }
        EXPECT_GT(marcadas, 0) << "the case judges nothing";
        // The slots after the last point built hold no word.
        for (qint32 j = antes + 1; j <= r.P; ++j)
            EXPECT_EQ(r.AlarmasGrafica(j, 1), 0);
    }
}

namespace {

// Every bit a computed chart holds, in one list: two computations agree
// when their lists are equal.
std::vector<quint64> Huella(const ResultadoCarta& r)
{
    std::vector<quint64> s;
    // Bits rather than values: 0.0 and -0.0 then differ, and a NaN equals itself when its bits are
    // the same.
    const auto d = [&](double x) { s.push_back(std::bit_cast<quint64>(x)); };
    const auto i = [&](qint64 x) { s.push_back(quint64(x)); };
    i(r.P), i(r.PxGrLocal), i(r.etapas.NumEtapas);
    for (const auto* v : {&r.etapas.PuntoIniEtapa, &r.etapas.PuntoFinEtapa, &r.etapas.RenIniEtapa,
                          &r.etapas.RenFinEtapa})
        for (qint32 x : *v)
            i(x);
    for (qint32 x : r.etapas.HolguraEtapa)
        i(x);
    d(r.escalas.XMin), d(r.escalas.XMax), d(r.escalas.RMin), d(r.escalas.RMax);
    i(r.capacidad.sigmaNula), i(r.capacidad.conCp), d(r.capacidad.Cp), d(r.capacidad.Cpk), d(r.CpkGrafica);
    for (int j = 0; j <= r.AlarmasGrafica.puntos(); ++j)
        for (int c = 0; c <= 2; ++c)
            i(r.AlarmasGrafica(j, c));
    // Goes by the number of stages in the table, not by the size of r.etapa, so entries beyond it
    // are left out of the list.
    for (int e = 1; e <= r.etapas.NumEtapas; ++e) {
        const EtapaCarta& ec = r.etapa[size_t(e)];
        const EstadEtapa& t = ec.est;
        i(t.m), i(t.ultimaFila), i(ec.dibujable);
        for (double x : {t.ValorMin, t.ValorMax, t.MediaMin, t.MediaMax, t.DispMin, t.DispMax, t.MediaEtapa,
                         t.RangoMedio, t.DesvMedia, t.SigmaCapacidad, t.cuenta, t.suma, t.suma2})
            d(x);
        const LimitesEtapa& l = ec.lim;
        for (double x : {l.LimCentro, l.LimCentroIni, l.LimCentroFin, l.LimSup, l.LimSupIni, l.LimSupFin, l.LimInf,
                         l.LimInfIni, l.LimInfFin, l.LimCentroR, l.LimSupR, l.LimInfR, l.LimHistInf, l.LimHistSup,
                         l.pendiente, l.ordenada})
            d(x);
        const PuntosCarta& p = ec.puntos;
        i(p.k), i(p.FueraSupX), i(p.FueraInfX), i(p.FueraSupR), i(p.FueraInfR), i(p.Holgura);
        for (int j = 0; j <= p.p.ValoresPunto.puntos(); ++j)
            for (int c = 0; c <= p.p.ValoresPunto.columnas(); ++c)
                d(p.p.ValoresPunto(j, c)), i(p.p.AlarmasEtapa(j, c));
        for (qint32 x : p.RenglonesNota)
            i(x);
        for (qsizetype x : p.filaPunto)
            i(x);
        // A label enters as its key and the hash of its text, which keeps the list to numbers;
        // equal texts hash alike within one run.
        for (auto it = p.EtiquetasX.begin(); it != p.EtiquetasX.end(); ++it)
            i(it.key()), i(qHash(it.value()));
    }
    return s;
}

// Resets the thread count in its destructor, so it also happens when a failed ASSERT leaves the
// test early. It sets 0, not the count that was there before.
struct HilosRestaurados {
    ~HilosRestaurados() { FijaHilosCalculo(0); }
};

} // namespace

TEST(CartaVariables, AChartComputedOnSeveralThreadsIsBitForBitTheOneComputedOnOne)
{
    // Long enough for several blocks of points per stage, with notes ("CAP"
    // ones among them), a stage mark, drifts that fire trends and runs, and
    // optionally Null values.
    const auto hoja = [](bool nulos) {
        // The fixed seed gives the same sheet on each run, so a failure can be repeated.
        std::mt19937 gen(5);
        std::normal_distribution<double> normal(10, 1);
        FilasCarta f;
        for (int i = 0; i < 300000; ++i) {
            const int n = i + 1;
            QString nota;
            // With Null values one of five marked rows begins a subgroup.
            if (n == 150001 || (nulos && n > 150001 && n <= 150005))
                nota = QStringLiteral("*DIAM");
            else if (n % 20480 == 0 || n % 37003 == 0)
                nota = QStringLiteral("@DIAM (CAP)");
            else if (n % 15013 == 0)
                nota = QStringLiteral("@DIAM (tool change)|@DENS (CAP)");
            // Drawn for Null rows too, so both sheets share the same numbers. The drift climbs
            // from 0 to about 1.6 over the first 400 of each 9000 rows.
            const double x = normal(gen) + (i % 9000 < 400 ? 0.004 * (i % 9000) : 0);
            // One row a minute makes 1440 a day and about 208 days in all, so the changes on days
            // 80 and 100 below both fall inside the sheet.
            f.agrega(n, 46023 + i / 1440.0, nulos && i % 997 == 3 ? std::nullopt : std::optional<double>(x), nota);
        }
        return f;
    };
    const FilasCarta llena = hoja(false), conNulos = hoja(true);
    // The limits change on day 100, at row 144001, which gives mode "C" a stage boundary besides
    // the marked row 150001.
    const LimitesEnFecha porFecha = [](double fecha) {
        return fecha < 46023 + 100 ? LimitesControl{8.6, 10, 11.4} : LimitesControl{8.9, 10.1, 11.2};
    };
    struct Caso {
        TipoCarta tipo;
        int n;
        const char* modo;
        bool unica, todas, reinicia, ajuste, nulos;
        int reglaN, reglaM;
        const char* ccpk;
    } casos[] = {
        {TipoCarta::IRm, 1, "H", false, true, false, true, false, 6, 7, "CP"},
        {TipoCarta::IRm, 1, "C", false, false, false, false, false, 9, 99, "PP"},
        {TipoCarta::IRm, 1, "H", false, true, true, false, false, 5, 8, "CP"},
        {TipoCarta::XR, 5, "H", false, true, false, true, false, 6, 7, "PP"},
        {TipoCarta::XR, 5, "C", true, true, false, false, false, 9, 99, "CPM"},
        {TipoCarta::XS, 4, "C", false, true, false, false, false, 3, 5, "CM"},
        {TipoCarta::XS, 5, "H", false, false, false, false, false, 7, 7, "CP"},
        {TipoCarta::XR, 5, "H", false, true, true, true, false, 6, 9, "CP"},
        {TipoCarta::XS, 5, "H", false, true, false, false, true, 6, 7, "PP"},
        {TipoCarta::IRm, 1, "C", false, true, false, false, true, 4, 6, "CP"},
    };
    // Declared outside the loop, so the count is put back after the last case and not between
    // cases.
    HilosRestaurados restaura;
    for (const Caso& c : casos) {
        const FilasCarta& f = c.nulos ? conNulos : llena;
        ParametrosCarta pc = Parametros(c.tipo, c.n, f);
        // A single stage gets no limits by date and uses the fixed ones on the next line instead.
        pc.etapas = ModoEtapas{QString::fromLatin1(c.modo), c.unica, c.unica ? LimitesEnFecha() : porFecha};
        pc.limitesFijos = {8.7, 10, 11.3};
        pc.param.Alrm = QStringLiteral("S");
        pc.param.Bita = QStringLiteral("S");
        pc.param.Limi = QStringLiteral("SE");
        pc.param.CCpk = QString::fromLatin1(c.ccpk);
        pc.param.AjuL = c.ajuste;
        pc.param.AlarmaReinicia = c.reinicia ? 1 : 0;
        // One pair for all rules. An M of 99 makes windows long enough to reach far back across
        // the border between blocks of points.
        PonReglas(pc.param, c.todas, [&](int) { return std::pair{c.reglaN, c.reglaM}; });
        pc.lsl = 7, pc.usl = 13, pc.nominalEsp = 10;
        pc.puntos.especEn = [](double fecha) {
            return fecha < 46023 + 80 ? std::array<double, 2>{12.2, 7.9} : std::array<double, 2>{12.6, 8.3};
        };
        // The label carries both row and point, so a point labelled from the wrong row changes the
        // list of bits.
        pc.puntos.etiqueta = [](qsizetype fila, qint32 j) { return QString::number(fila) + u'/' + QString::number(j); };
        const std::string que = std::string(c.modo) + " n=" + std::to_string(c.n) + " rules " +
                                std::to_string(c.reglaN) + "/" + std::to_string(c.reglaM) + (c.nulos ? " Nulls" : "");

        FijaHilosCalculo(1);
        // The one-thread result is the reference for the thread counts below.
        const ResultadoCarta uno = CalculaCarta(f, pc);
        const std::vector<quint64> esperada = Huella(uno);
        ASSERT_GE(uno.etapas.NumEtapas, c.unica ? 1 : 2) << que;
        for (int hilos : {2, 3, 8}) {
            FijaHilosCalculo(hilos);
            // Into the previous result of other rows, as a window recomputes.
            ResultadoCarta r = CalculaCarta(c.nulos ? llena : conNulos, pc);
            // r holds the chart of the other sheet at this point; a value left over from it would
            // show up in the comparison.
            CalculaCarta(f, pc, r);
            const std::vector<quint64> h = Huella(r);
            // Must come before std::mismatch, which gets no end for the second list and would read
            // past it if h were longer.
            ASSERT_EQ(h.size(), esperada.size()) << que << ", " << hilos << " threads";
            const auto d = std::mismatch(h.begin(), h.end(), esperada.begin());
            // The position of the first difference tells which entry of Huella to look at.
            EXPECT_TRUE(d.first == h.end()) << que << ", " << hilos << " threads: item " << (d.first - h.begin());
        }

        // Against the walks that judge and sum in one pass over the rows:
        // the table form of the rules over each whole stage, and the
        // stage statistics.
        FijaHilosCalculo(8);
        const ResultadoCarta r = CalculaCarta(f, pc);
        qint32 alarmas = 0;
        for (int e = 1; e <= r.etapas.NumEtapas; ++e) {
            const EtapaCarta& ec = r.etapa[size_t(e)];
            if (!ec.dibujable)
                continue;
            const TramoEtapa tramo = TramoDeEtapa(f, r.etapas, e);
            // The last argument is the sigma of the stage before, or 0 for the first, which has
            // none to carry over.
            const EstadEtapa s = CalcEstadisticas(f, tramo, c.tipo, c.n, pc.param.CCpk, pc.nominalEsp,
                                                  e > 1 ? r.etapa[size_t(e - 1)].est.SigmaCapacidad : 0);
            for (auto [a, b] : {std::pair{s.MediaEtapa, ec.est.MediaEtapa}, {s.RangoMedio, ec.est.RangoMedio},
                                {s.DesvMedia, ec.est.DesvMedia}, {s.ValorMin, ec.est.ValorMin},
                                {s.ValorMax, ec.est.ValorMax}, {s.MediaMin, ec.est.MediaMin},
                                {s.MediaMax, ec.est.MediaMax}, {s.DispMin, ec.est.DispMin},
                                {s.DispMax, ec.est.DispMax}, {s.SigmaCapacidad, ec.est.SigmaCapacidad}})
                EXPECT_EQ(std::bit_cast<quint64>(a), std::bit_cast<quint64>(b)) << que << ", stage " << e;
            // A copy with its alarm words wiped, so that a word found below was set by the rule
            // evaluator; the point values stay.
            PuntosEtapa p = ec.puntos.p;
            for (qint32 j = 1; j <= p.AlarmasEtapa.puntos(); ++j)
                p.AlarmasEtapa(j, 1) = p.AlarmasEtapa(j, 2) = 0;
            const bool indi = c.tipo == TipoCarta::IRm;
            const ParamGraficaT& pg = pc.param;
            EvaluaReglas(p, pg, QStringLiteral("VAR"), ec.lim.LimInf, ec.lim.LimCentro, ec.lim.LimSup,
                         ec.lim.ordenada, ec.lim.pendiente, 1, indi ? GrupoReglas::Individuales : GrupoReglas::Medias,
                         pc.lados);
            EvaluaReglas(p, pg, QStringLiteral("VAR"), ec.lim.LimInfR, ec.lim.LimCentroR, ec.lim.LimSupR,
                         ec.lim.LimCentroR, 0, 2, indi ? GrupoReglas::RangosMoviles : GrupoReglas::Rangos, QString());
            // Differences are summed and tested once per stage, as one expectation for each of up
            // to 300000 points would bury the report.
            qint32 distintas = 0;
            for (qint32 j = 1; j <= p.AlarmasEtapa.puntos(); ++j) {
                distintas += p.AlarmasEtapa(j, 1) != ec.puntos.p.AlarmasEtapa(j, 1);
                distintas += p.AlarmasEtapa(j, 2) != ec.puntos.p.AlarmasEtapa(j, 2);
                alarmas += p.AlarmasEtapa(j, 1) != 0;
            }
            EXPECT_EQ(distintas, 0) << que << ", stage " << e;
        }
        // Guards against a hollow pass: two tables without a single alarm would agree as well.
        EXPECT_GT(alarmas, 0) << que << ": the case judges nothing";
    }
}

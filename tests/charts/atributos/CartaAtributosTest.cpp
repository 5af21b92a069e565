// The attribute and minimum-maximum computations against figures worked by
// hand, and the period groups against the period texts of a real sheet.

#include "charts/AtributosDibujo.h"
#include "charts/CartaAtributos.h"
#include "charts/CartaMinMax.h"
#include "charts/Dibujo.h"
#include "charts/GruposPeriodo.h"
#include "charts/MismosBits.h"
#include "charts/Reglas.h"
#include "core/config/Colores.h"
#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/Paralelo.h"
#include "core/selection/Periodos.h"
#include "platform/db/Conexion.h"
#include "platform/draw/Target.h"
#include "platform/vb/Dates.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

using namespace vt;

namespace {

const QString kCol = QStringLiteral("DEF");
constexpr double kDia1 = 46357;  // 1-12-2026

// Kind "A": per row day, count, sample size; null counts as std::nullopt.
struct FilaA {
    int dia;
    std::optional<double> cuenta;
    double tamano;
};

FilasAtributos HojaA(const std::vector<FilaA>& filas)
{
    FilasAtributos f;
    int n = 0;
    for (const FilaA& r : filas) {
        ++n;
        f.filas.agrega(n, kDia1 + r.dia + 0.25 + n / 10000.0, r.cuenta);
        f.tamano.push_back(r.tamano);
    }
    return f;
}

// Six days of unequal sample totals: d/n = 4/100, 6/200, 3/50, 10/250,
// 5/100, 2/50; 30 of 750 in all, p-bar 0.04 (the mean of the ratios would
// be 0.0433).
const std::vector<FilaA> kSeis = {{0, 2, 50},  {0, 2, 50},  {1, 6, 200}, {2, 3, 50},  {3, 4, 100},
                                  {3, 6, 150}, {4, 5, 100}, {5, 1, 25},  {5, 1, 25}};
const double kN[7] = {0, 100, 200, 50, 250, 100, 50};
const double kD[7] = {0, 4, 6, 3, 10, 5, 2};

OpcionesAtributos Opciones(TipoAtributo t)
{
    OpcionesAtributos o;
    o.tipo = t;
    o.columna = kCol;
    o.param.Alrm = QStringLiteral("N");
    return o;
}

} // namespace

TEST(CartaAtributos, LimitsOfEachGroupFollowTheTextbookFormulasOnUnequalGroups)
{
    const FilasAtributos f = HojaA(kSeis);
    const double pb = 0.04;
    struct Caso {
        TipoAtributo t;
        double centro;
        // upper and lower limit of group k, the plotted value.
        std::function<double(int)> sup, inf, valor;
    };
    const auto cero = [](double v) { return std::max(0.0, v); };
    const std::vector<Caso> casos = {
        {TipoAtributo::P, 4.0, [&](int k) { return 100 * (pb + 3 * std::sqrt(pb * (1 - pb) / kN[k])); },
         [&](int k) { return cero(100 * (pb - 3 * std::sqrt(pb * (1 - pb) / kN[k]))); },
         [](int k) { return 100 * kD[k] / kN[k]; }},
        {TipoAtributo::NP, 5.0, [&](int) { return 5 + 3 * std::sqrt(5 * (1 - pb)); },
         [&](int) { return cero(5 - 3 * std::sqrt(5 * (1 - pb))); }, [](int k) { return kD[k]; }},
        {TipoAtributo::U, 0.04, [&](int k) { return pb + 3 * std::sqrt(pb / kN[k]); },
         [&](int k) { return cero(pb - 3 * std::sqrt(pb / kN[k])); }, [](int k) { return kD[k] / kN[k]; }},
        {TipoAtributo::C, 5.0, [&](int) { return 5 + 3 * std::sqrt(5.0); }, [&](int) { return 0.0; },
         [](int k) { return kD[k]; }},
    };
    for (const Caso& c : casos) {
        const CartaAtributos r = CalculaAtributos(f, Opciones(c.t));
        ASSERT_EQ(r.grupos.size(), 6);
        EXPECT_NEAR(r.centro, c.centro, 1e-12) << int(c.t);
        for (int k = 1; k <= 6; ++k) {
            EXPECT_NEAR(r.p.ValoresPunto(k, 1), c.valor(k), 1e-12) << int(c.t) << " " << k;
            EXPECT_NEAR(r.p.ValoresPunto(k, 2), c.sup(k), 1e-12) << int(c.t) << " " << k;
            EXPECT_NEAR(r.p.ValoresPunto(k, 3), c.inf(k), 1e-12) << int(c.t) << " " << k;
            EXPECT_GE(r.p.ValoresPunto(k, 3), 0);
        }
    }
    // Worked by hand: the p chart's day of 50 reaches 12.31 %, the day of
    // 250 runs from 0.28 % to 7.72 %; its panel's mean ratio is 30 / 750.
    const CartaAtributos p = CalculaAtributos(f, Opciones(TipoAtributo::P));
    EXPECT_NEAR(p.p.ValoresPunto(3, 2), 12.3138, 1e-4);
    EXPECT_NEAR(p.p.ValoresPunto(4, 2), 7.7181, 1e-4);
    EXPECT_NEAR(p.p.ValoresPunto(4, 3), 0.2819, 1e-4);
    EXPECT_DOUBLE_EQ(p.razonMedia, 0.04);
    EXPECT_DOUBLE_EQ(p.razonMax, 0.06);
    EXPECT_DOUBLE_EQ(p.razonMin, 0.03);
    // The np chart's c and np windows keep the first group's limits.
    const CartaAtributos np = CalculaAtributos(f, Opciones(TipoAtributo::NP));
    EXPECT_NEAR(np.mediaLimSup, 11.5727, 1e-4);
    EXPECT_DOUBLE_EQ(np.mediaLimInf, 0);
}

TEST(CartaAtributos, KindDCountsEveryRowAsAUnitAndRTextsAsNonconforming)
{
    // Six days of 2, 3, 1, 4, 2, 3 units with 1, 0, 1, 2, 0, 2 rejected: 6 of 15.
    const std::vector<std::pair<int, const char*>> filas = {
        {0, "R raya"}, {0, "A"},     {1, "A"}, {1, " A"},  {1, "a"}, {2, " R"}, {3, "R"}, {3, "R2"},
        {3, "A"},      {3, "ok"},    {4, "A"}, {4, "A"},   {5, "A"}, {5, "r"},  {5, "Rx"}};
    FilasAtributos f;
    int n = 0;
    for (const auto& [dia, texto] : filas) {
        ++n;
        f.texto.push_back(QString::fromLatin1(texto));
        f.filas.agrega(n, kDia1 + dia + 0.5, EsDefectuoso(f.texto.back()) ? 1.0 : 0.0);
    }
    const double tam[7] = {0, 2, 3, 1, 4, 2, 3}, def[7] = {0, 1, 0, 1, 2, 0, 2};
    const double pb = 6.0 / 15;
    for (TipoAtributo t : {TipoAtributo::P, TipoAtributo::NP, TipoAtributo::U, TipoAtributo::C}) {
        OpcionesAtributos o = Opciones(t);
        o.claseD = true;
        const CartaAtributos r = CalculaAtributos(f, o);
        ASSERT_EQ(r.grupos.size(), 6);
        for (int k = 1; k <= 6; ++k) {
            ASSERT_DOUBLE_EQ(r.n[size_t(k)], tam[k]);
            ASSERT_DOUBLE_EQ(r.d[size_t(k)], def[k]);
        }
        if (t == TipoAtributo::P) {
            EXPECT_NEAR(r.centro, 100 * pb, 1e-12);
            EXPECT_NEAR(r.p.ValoresPunto(4, 2), 100 * (pb + 3 * std::sqrt(pb * (1 - pb) / 4)), 1e-12);
        } else if (t == TipoAtributo::NP) {
            EXPECT_NEAR(r.p.ValoresPunto(1, 2), 1 + 3 * std::sqrt(1 * (1 - pb)), 1e-12);
        }
    }
}

TEST(CartaAtributos, ModeCTakesTheLimitsInForceAtEachGroupsLastRow)
{
    // The stored limits change at noon of day 3, inside the day of two rows
    // (06:00 and 18:00): that day takes the new ones.
    FilasAtributos f;
    const double horas[] = {0.25, 1.25, 2.25, 2.75, 3.25};
    for (int i = 0; i < 5; ++i) {
        f.filas.agrega(i + 1, kDia1 + horas[i], 3.0);
        f.tamano.push_back(100);
    }
    const double cambio = kDia1 + 2.5;
    for (TipoAtributo t : {TipoAtributo::P, TipoAtributo::U}) {
        OpcionesAtributos o = Opciones(t);
        o.modo = QStringLiteral("C");
        o.centroNominal = 3;
        o.limites = [cambio](double fecha) {
            return fecha < cambio ? LimitesControl{-1, 3, 8} : LimitesControl{1, 3, 6};
        };
        const CartaAtributos r = CalculaAtributos(f, o);
        ASSERT_EQ(r.grupos.size(), 4);
        EXPECT_DOUBLE_EQ(r.centro, 3);
        const double sup[5] = {0, 8, 8, 6, 6}, inf[5] = {0, 0, 0, 1, 1};
        for (int k = 1; k <= 4; ++k) {
            EXPECT_DOUBLE_EQ(r.p.ValoresPunto(k, 2), sup[k]) << k;
            EXPECT_DOUBLE_EQ(r.p.ValoresPunto(k, 3), inf[k]) << k;
        }
        EXPECT_DOUBLE_EQ(r.mediaLimSup, 7);
        EXPECT_DOUBLE_EQ(r.mediaLimInf, 0.5);
    }
    // A stored p centre above 100 % draws nothing.
    OpcionesAtributos o = Opciones(TipoAtributo::P);
    o.modo = QStringLiteral("C");
    o.centroNominal = 100.5;
    const CartaAtributos r = CalculaAtributos(f, o);
    EXPECT_TRUE(r.centroExcesivo);
    EXPECT_EQ(r.p.ValoresPunto.puntos(), 0);
}

TEST(CartaAtributos, SpecificationLinesScaleByChartAndKindAtEachGroupsLastRow)
{
    // Upper 12, lower 2, nominal sample size 200 until noon of day 2, then
    // upper 10; the day of two rows either side of noon takes 10.
    FilasAtributos f;
    const double horas[] = {0.25, 1.25, 1.75};
    for (int i = 0; i < 3; ++i) {
        f.filas.agrega(i + 1, kDia1 + horas[i], 1.0);
        f.tamano.push_back(100);
        f.texto.push_back(QStringLiteral("A"));
    }
    const double cambio = kDia1 + 1.5;
    struct Caso {
        TipoAtributo t;
        bool claseD;
        double sup1, inf1, sup2;
    };
    const Caso casos[] = {
        {TipoAtributo::P, false, 6, 1, 5},  {TipoAtributo::P, true, 12, 2, 10},
        {TipoAtributo::U, false, 0.06, 0.01, 0.05}, {TipoAtributo::U, true, 0.12, 0.02, 0.10},
        {TipoAtributo::NP, false, 12, 2, 10}, {TipoAtributo::C, true, 12, 2, 10},
    };
    for (const Caso& c : casos) {
        OpcionesAtributos o = Opciones(c.t);
        o.claseD = c.claseD;
        o.lineasEsp = true;
        o.especEn = [cambio](double fecha) { return std::array<double, 3>{fecha < cambio ? 12.0 : 10.0, 2, 200}; };
        const CartaAtributos r = CalculaAtributos(f, o);
        ASSERT_EQ(r.grupos.size(), 2);
        EXPECT_NEAR(r.p.ValoresPunto(1, 4), c.sup1, 1e-12) << int(c.t) << c.claseD;
        EXPECT_NEAR(r.p.ValoresPunto(1, 5), c.inf1, 1e-12) << int(c.t) << c.claseD;
        EXPECT_NEAR(r.p.ValoresPunto(2, 4), c.sup2, 1e-12) << int(c.t) << c.claseD;
        EXPECT_GE(r.maximo, c.sup1);
    }
    // The period's widest limits in the plotted unit.
    const auto e = EscalaRangoEsp(TipoAtributo::P, false, 12, 2, 200, 100);
    EXPECT_DOUBLE_EQ(e[0], 6);
    EXPECT_DOUBLE_EQ(e[1], 2);
    EXPECT_DOUBLE_EQ(EscalaRangoEsp(TipoAtributo::U, true, 12, 2, 0, 0)[0], 0.12);
    EXPECT_DOUBLE_EQ(EscalaRangoEsp(TipoAtributo::C, true, 12, 2, 0, 0)[0], 12);
}

TEST(CartaAtributos, GroupingEdgeCases)
{
    // An unknown period letter makes one group; leading Nulls take no part
    // whatever their day; a group of no sample gets ratio 0 and, for p and
    // u, limits at the centre; the range always includes 0.
    FilasAtributos f = HojaA({{0, std::nullopt, 10}, {1, 2, 100}, {1, 4, 100}, {2, 0, 0}, {3, 2, 100}});
    OpcionesAtributos o = Opciones(TipoAtributo::P);
    o.periodo = PeriodoDeLetra(QStringLiteral("Q"));
    CartaAtributos r = CalculaAtributos(f, o);
    ASSERT_EQ(r.grupos.size(), 1);
    EXPECT_DOUBLE_EQ(r.n[1], 300);
    EXPECT_DOUBLE_EQ(r.d[1], 8);

    o.periodo = Periodo::Dia;
    r = CalculaAtributos(f, o);
    ASSERT_EQ(r.grupos.size(), 3);
    EXPECT_EQ(r.grupos.primera(1), 1);
    EXPECT_DOUBLE_EQ(r.p.ValoresPunto(2, 1), 0);
    EXPECT_DOUBLE_EQ(r.p.ValoresPunto(2, 2), r.centro);
    EXPECT_DOUBLE_EQ(r.centro, 100 * 8.0 / 300);
    EXPECT_DOUBLE_EQ(r.minimo, 0);
}

TEST(CartaAtributos, CountsThatCannotMakeAChartNameTheFirstRowAndDrawNothing)
{
    struct Caso {
        TipoAtributo t;
        std::vector<FilaA> filas;
        qint32 N, cuantas;
    };
    const std::vector<Caso> casos = {
        {TipoAtributo::P, {{0, 2, 50}, {0, 60, 50}, {1, 70, 50}}, 2, 2},  // count above sample size
        {TipoAtributo::NP, {{0, 2, 50}, {0, 2, 0}}, 2, 1},                // a count without a sample
        {TipoAtributo::U, {{0, -1, 50}, {0, 2, -5}}, 1, 2},               // negatives
        {TipoAtributo::C, {{0, 2, 0}, {0, -3, 0}}, 2, 1},                 // c reads no sample size
        {TipoAtributo::U, {{0, 60, 50}, {0, 0, 0}}, 0, 0},                // u: more defects than units is fine
    };
    for (const Caso& c : casos) {
        const CartaAtributos r = CalculaAtributos(HojaA(c.filas), Opciones(c.t));
        EXPECT_EQ(r.incorrecta.cuantas, c.cuantas) << int(c.t);
        EXPECT_EQ(r.incorrecta.N, c.N) << int(c.t);
        EXPECT_EQ(r.grupos.size() == 0, c.cuantas > 0) << int(c.t);
    }
    const FilaIncorrecta m = RevisaCuentas(HojaA({{0, 3, 1}, {0, 5, 4}}), TipoAtributo::P, false);
    EXPECT_EQ(m.N, 1);
    EXPECT_DOUBLE_EQ(m.cuenta, 3);
    EXPECT_DOUBLE_EQ(m.tamano, 1);
}

TEST(CartaAtributos, RunRulesJudgeEachPointByItsOwnLimits)
{
    // Day 3 with 7 of 50 (14 %) is above its own upper limit (13.4 %), and
    // day 4's 4 % of 250 above its own lower one, which for a small group
    // would be 0.
    std::vector<FilaA> filas = kSeis;
    filas[3].cuenta = 7;
    OpcionesAtributos o = Opciones(TipoAtributo::P);
    o.param.Alrm = QStringLiteral("S");
    o.param.ReglasActivas.fill(0);
    const size_t r1 = size_t(GrupoReglas::Indice(GrupoReglas::Medias, 1));
    o.param.ReglasActivas[r1] = o.param.ReglasN[r1] = o.param.ReglasM[r1] = 1;
    const CartaAtributos r = CalculaAtributos(HojaA(filas), o);
    ASSERT_EQ(r.grupos.size(), 6);
    ASSERT_GT(r.p.ValoresPunto(3, 1), r.p.ValoresPunto(3, 2));
    EXPECT_EQ(r.p.AlarmasEtapa(3, 1) & BanderasAlarma::SobreLimite, BanderasAlarma::SobreLimite);
    EXPECT_EQ(r.fueraSup, 1);
    // Day 1 at 4 % lies under the mean upper limit and its own: no bit.
    EXPECT_EQ(r.p.AlarmasEtapa(1, 1), 0);
    // Day 4, 10 of 250 = 4 %, is above the lower limit of its own group.
    EXPECT_EQ(r.p.AlarmasEtapa(4, 1) & BanderasAlarma::BajoLimite, 0);
}

TEST(CartaAtributos, AGroupThatInspectedNothingIsDrawnButNotJudged)
{
    // Eight days of 100 units (6, 9, 10, 3, 2, 9, 25 and 3 nonconforming,
    // centre 67 / 800 = 8.375 %; day 7 far above its limit), and the same
    // with a day between the third and the fourth whose only row has a
    // count and a sample size of 0. Rule 1 and a run of 3 of 3 on one side
    // of the centre: p, np and u charts against the same chart without that
    // day. Its 0 would have lengthened the run below the centre to day 5,
    // lowered the np chart's centre (the mean count) to 67 / 9, and shown
    // as the smallest ratio and count.
    const std::vector<int> cuentas = {6, 9, 10, 3, 2, 9, 25, 3};
    std::vector<FilaA> sin, con;
    for (int k = 0; k < int(cuentas.size()); ++k) {
        sin.push_back({k, double(cuentas[size_t(k)]), 100});
        if (k == 3)
            con.push_back({3, 0, 0});
        con.push_back({k < 3 ? k : k + 1, double(cuentas[size_t(k)]), 100});
    }
    for (const TipoAtributo t : {TipoAtributo::P, TipoAtributo::NP, TipoAtributo::U}) {
        OpcionesAtributos o = Opciones(t);
        o.param.Alrm = QStringLiteral("S");
        o.param.ReglasActivas.fill(0);
        const int grupo = t == TipoAtributo::NP ? GrupoReglas::Individuales : GrupoReglas::Medias;
        for (const int regla : {1, 8}) {
            const size_t i = size_t(GrupoReglas::Indice(grupo, regla));
            o.param.ReglasActivas[i] = 1;
            o.param.ReglasN[i] = o.param.ReglasM[i] = regla == 1 ? 1 : 3;
        }
        const CartaAtributos a = CalculaAtributos(HojaA(sin), o), b = CalculaAtributos(HojaA(con), o);
        ASSERT_EQ(a.grupos.size(), 8);
        ASSERT_EQ(b.grupos.size(), 9);
        EXPECT_EQ(b.vacios, 1);
        // Drawn at 0 on its own (degenerate) limits, as the Part draws it,
        // but with no alarm bit, though 0 lies below the centre line.
        EXPECT_DOUBLE_EQ(b.p.ValoresPunto(4, 1), 0);
        EXPECT_EQ(b.p.AlarmasEtapa(4, 1), 0) << int(t);
        EXPECT_EQ(a.fueraSup, 1) << int(t);
        EXPECT_EQ(b.fueraSup, a.fueraSup) << int(t);
        EXPECT_EQ(b.fueraInf, a.fueraInf) << int(t);
        EXPECT_DOUBLE_EQ(b.centro, a.centro) << int(t);
        EXPECT_DOUBLE_EQ(b.mediaLimSup, a.mediaLimSup) << int(t);
        EXPECT_DOUBLE_EQ(b.mediaLimInf, a.mediaLimInf) << int(t);
        // The panel's statistics are those of the days that inspected something.
        EXPECT_DOUBLE_EQ(b.cuentaMedia, a.cuentaMedia) << int(t);
        EXPECT_DOUBLE_EQ(b.cuentaMin, a.cuentaMin) << int(t);
        EXPECT_DOUBLE_EQ(b.cuentaMax, a.cuentaMax) << int(t);
        EXPECT_DOUBLE_EQ(b.razonMin, a.razonMin) << int(t);
        EXPECT_DOUBLE_EQ(b.razonMax, a.razonMax) << int(t);
        EXPECT_DOUBLE_EQ(b.razonMedia, a.razonMedia) << int(t);
        // The other days are judged as if the empty one were not there.
        for (int k = 1; k <= 8; ++k)
            EXPECT_EQ(b.p.AlarmasEtapa(k < 4 ? k : k + 1, 1), a.p.AlarmasEtapa(k, 1)) << int(t) << " day " << k;
        EXPECT_EQ(a.p.AlarmasEtapa(7, 1) & BanderasAlarma::SobreLimite, BanderasAlarma::SobreLimite);
    }
}

TEST(CartaAtributos, LabelSlotsOnlyBeyondFourGroupsWithANoteAtTheEnd)
{
    for (int grupos : {4, 5, 20}) {
        FilasAtributos f;
        for (int i = 1; i <= grupos; ++i) {
            f.filas.agrega(i, kDia1 + i, 1.0, i == grupos ? kCol + QStringLiteral("(re-run)") : QString());
            f.tamano.push_back(10);
        }
        const CartaAtributos r = CalculaAtributos(f, Opciones(TipoAtributo::P));
        EXPECT_EQ(r.Holgura, grupos <= 4 ? 0 : grupos == 5 ? 0 : 2) << grupos;
        EXPECT_EQ(r.notas[size_t(grupos)], QStringLiteral("re-run&"));
    }
}

// -- minimum-maximum ----------------------------------------------------------

namespace {

FilasCarta HojaMinMax(const std::vector<std::vector<double>>& grupos, double desplaza = 0)
{
    FilasCarta f;
    int n = 0;
    for (size_t g = 0; g < grupos.size(); ++g)
        for (size_t j = 0; j < grupos[g].size(); ++j) {
            ++n;
            f.agrega(n, kDia1 + double(g) + 0.3 + 0.01 * double(j), grupos[g][j] + desplaza);
        }
    return f;
}

} // namespace

TEST(CartaMinMax, PooledSigmaGivesEveryGroupLimitsBySize)
{
    // Groups of 1, 3 and 5 values: means 13, 10, 10 (grand mean 11);
    // ranges 2 and 4 of sizes 3 and 5: sigma = (2 / 1.693 + 4 / 2.326) / 2
    // = 1.450513; limits 11 +/- 3 sigma / sqrt(n).
    const FilasCarta f = HojaMinMax({{13}, {9, 11, 10}, {8, 12, 10, 11, 9}});
    OpcionesMinMax o;
    const CartaMinMax c = CalculaMinMax(f, o);
    ASSERT_EQ(c.grupos.size(), 3);
    EXPECT_NEAR(c.sigma, 1.450513, 1e-6);
    EXPECT_DOUBLE_EQ(c.mediaGeneral, 11);
    const double sup[4] = {0, 15.351538, 13.512361, 12.946067};
    for (int k = 1; k <= 3; ++k) {
        EXPECT_NEAR(c.p.ValoresPunto(k, 2), sup[k], 1e-6) << k;
        EXPECT_NEAR(c.p.ValoresPunto(k, 3), 22 - sup[k], 1e-6) << k;
    }
    EXPECT_DOUBLE_EQ(c.p.ValoresPunto(1, 4), 13);
    EXPECT_DOUBLE_EQ(c.p.ValoresPunto(3, 4), 12);
    EXPECT_DOUBLE_EQ(c.p.ValoresPunto(3, 5), 8);
    EXPECT_EQ(c.fueraSup + c.fueraInf, 0);
    EXPECT_DOUBLE_EQ(c.mediaMaximos, (13 + 11 + 12) / 3.0);
    EXPECT_DOUBLE_EQ(c.mediaMinimos, (13 + 9 + 8) / 3.0);
    EXPECT_DOUBLE_EQ(c.maximoMax, 13);
    EXPECT_DOUBLE_EQ(c.minimoMin, 8);

    // Groups of one value only: the moving range of the means over 1.128.
    const CartaMinMax u = CalculaMinMax(HojaMinMax({{10}, {12}, {11}}), o);
    EXPECT_NEAR(u.sigma, 1.5 / 1.128, 1e-12);
    EXPECT_NEAR(u.p.ValoresPunto(2, 2), 11 + 3 * 1.5 / 1.128, 1e-12);
}

TEST(CartaMinMax, NegativeDataKeepNegativeLimitsUnlessAttributes)
{
    const FilasCarta f = HojaMinMax({{-5, -7}, {-6, -4, -8}}, 0);
    OpcionesMinMax o;
    CartaMinMax c = CalculaMinMax(f, o);
    EXPECT_LT(c.p.ValoresPunto(1, 3), -6);
    EXPECT_LT(c.mediaLimSup, 0);
    EXPECT_EQ(c.fueraInf + c.fueraSup, 0);
    // The range starts at 1E-38: it reaches up to 0 with every value below.
    EXPECT_DOUBLE_EQ(c.maximo, 1E-38);
    o.claseA = true;
    c = CalculaMinMax(f, o);
    EXPECT_DOUBLE_EQ(c.p.ValoresPunto(1, 3), 0);
    EXPECT_DOUBLE_EQ(c.p.ValoresPunto(2, 3), 0);
}

TEST(CartaMinMax, ModeCAndSpecificationsAtEachGroupsLastRow)
{
    // Day 2 has rows at 07:12 and 07:24; the control and tolerance limits
    // change between them.
    const FilasCarta f = HojaMinMax({{10, 11}, {9, 12}, {10}});
    const double cambio = kDia1 + 1 + 0.305;
    OpcionesMinMax o;
    o.modo = QStringLiteral("C");
    o.centroNominal = 10.5;
    o.limites = [cambio](double fecha) { return fecha < cambio ? LimitesControl{8, 10, 12} : LimitesControl{9, 10.5, 11}; };
    o.especEn = [cambio](double fecha) { return std::array<double, 2>{fecha < cambio ? 20.0 : 30.0, 1}; };
    o.lados = QStringLiteral("S");
    const CartaMinMax c = CalculaMinMax(f, o);
    ASSERT_EQ(c.grupos.size(), 3);
    EXPECT_DOUBLE_EQ(c.centro, 10.5);
    EXPECT_DOUBLE_EQ(c.p.ValoresPunto(1, 2), 12);
    EXPECT_DOUBLE_EQ(c.p.ValoresPunto(2, 2), 11);
    EXPECT_DOUBLE_EQ(c.p.ValoresPunto(2, 3), 9);
    EXPECT_DOUBLE_EQ(c.p.ValoresPunto(2, 6), 30);
    EXPECT_DOUBLE_EQ(c.p.ValoresPunto(1, 6), 20);
    // The upper specification widens the range with the bands off; the
    // lower is not a side of this characteristic.
    EXPECT_DOUBLE_EQ(c.maximo, 30);
    EXPECT_DOUBLE_EQ(c.minimo, 8);
    EXPECT_EQ(c.fueraSup + c.fueraInf, 0);
}

// -- period groups --------------------------------------------------------------

TEST(GruposPeriodo, NumericKeysFormTheGroupsOfThePeriodTexts)
{
    // A sheet across a year's end, a week's end, midnights and shifts, with
    // shifts as numbers and texts and a Null.
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("hoja.mdb"));
    Globales().TipoBD = tipobd::Jet;
    db::Conexion::CreateJetDatabase(ruta);
    db::Conexion con;
    con.Open(ConnStr(ruta));
    con.Execute(QStringLiteral("CREATE TABLE Datos (N COUNTER PRIMARY KEY, FECHA DATETIME, TURNO TEXT(4), DEF DOUBLE)"));
    const QDateTime inicio(QDate(2026, 12, 26), QTime(5, 40));
    const QVariant turnos[] = {QStringLiteral("1"), QStringLiteral(" 1"), QStringLiteral("2"), QVariant(),
                               QStringLiteral("B")};
    con.BeginTrans();
    for (int i = 0; i < 300; ++i)
        con.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, DEF) VALUES (?, ?, ?)"),
                    {inicio.addSecs(qint64(i) * 47 * 60), turnos[(i / 7) % 5], i % 11 == 3 ? QVariant() : QVariant(1.0)});
    con.CommitTrans();
    db::Recordset rs = con.OpenRecordset(QStringLiteral("SELECT * FROM Datos ORDER BY FECHA, N"),
                                         db::CursorType::Static, db::LockType::ReadOnly);
    FilasCarta f;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const QVariant v = rs.value(QStringLiteral("DEF"));
        f.agrega(rs.value(QStringLiteral("N")).toInt(), ValorFecha(rs.value(QStringLiteral("FECHA"))),
                 v.isNull() ? std::nullopt : std::optional<double>(v.toDouble()), QString(),
                 rs.value(QStringLiteral("TURNO")));
    }
    ASSERT_EQ(f.size(), 300);
    for (const char* letra : {"M", "W", "D", "T", "S", "H", "I", "x"}) {
        // The groups by the texts: a row with a value whose text differs opens one.
        std::vector<qsizetype> esperadas;
        QString actual;
        qsizetype i = 0;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++i) {
            if (f.nulo[size_t(i)])
                continue;
            const QString clave = ClavePeriodo(rs, QLatin1String(letra));
            if (esperadas.empty() || clave != actual)
                esperadas.push_back(i);
            actual = clave;
        }
        const Periodo p = PeriodoDeLetra(QLatin1String(letra));
        GruposPeriodoT g;
        FormaGrupos(f, p, g);
        std::vector<qsizetype> primeras;
        for (qint32 k = 1; k <= g.size(); ++k)
            primeras.push_back(g.primera(k));
        EXPECT_EQ(primeras, esperadas) << letra;
        // The keys an alarm message compares open the same groups.
        std::vector<qint64> claves;
        ClavesPeriodo(f, p, claves);
        std::vector<qsizetype> porClaves;
        for (size_t i = 0; i < claves.size(); ++i)
            if (!f.nulo[i] && (porClaves.empty() || claves[i] != claves[size_t(porClaves.back())]))
                porClaves.push_back(qsizetype(i));
        EXPECT_EQ(porClaves, esperadas) << letra;
    }
    rs.Close();
    con.Close();
}

// -- layout ---------------------------------------------------------------------

TEST(DibujoAtributos, LongLabelsRaiseTheStepWhichIsKeptAndEqualStepsDrawOnce)
{
    // 300 days of the same sample: every group has the same limits.
    FilasAtributos f;
    for (int i = 1; i <= 300; ++i) {
        f.filas.agrega(i, kDia1 + i + 0.5, double(i % 5));
        f.tamano.push_back(100);
    }
    const CartaAtributos c = CalculaAtributos(f, Opciones(TipoAtributo::P));
    ASSERT_EQ(c.grupos.size(), 300);
    Parametros().ColoresGrafica = ColoresGraficaIniciales();
    draw::ImageTarget img(1280, 960);
    Graficas().DestinoGrafico = &img;
    PreparePicture(img);
    img.setRecording(true);
    qint16 tics = 1;
    DibujoPeriodos d;
    d.tics = &tics;
    d.mini = true;
    d.pxGr = -300;
    d.etiqueta = [](qint32 k) { return QStringLiteral("2026-12-%1 08:00").arg(k); };
    const GeometriaPeriodos g = DibujaAtributos(c, d);
    EXPECT_GT(tics, 1);
    const qint16 subido = tics;
    DibujaAtributos(c, d);
    EXPECT_EQ(tics, subido);  // kept, never lowered
    // Each limit is one run: its step is one horizontal line across the
    // groups, ending where the last group's cell ends.
    int pasos = 0;
    double x = 0;
    for (const draw::Primitive& p : img.recorded())
        if (p.kind == draw::Kind::Line && p.color == ColorGrafica(13) && p.points.size() == 2
            && p.points[0].y() == p.points[1].y() && p.points[0].x() != p.points[1].x()) {
            ++pasos;
            x = std::max(x, p.points[1].x());
        }
    EXPECT_EQ(pasos, 4);  // upper and lower, two drawings
    EXPECT_EQ(x, g.derProp);
    Graficas().DestinoGrafico = nullptr;
}

// The limit steps of a long chart are drawn from the runs its points keep:
// a repaint draws the same picture, and a limit written since shows on the
// next drawing as on a copy of the chart that never drew. Steps of fewer
// runs than device columns and of more (drawn as their envelope).
TEST(DibujoAtributos, ARepaintOfLongLimitStepsShowsALimitWrittenSince)
{
    Parametros().ColoresGrafica = ColoresGraficaIniciales();
    for (int dias : {10, 1}) {
        SCOPED_TRACE(dias);
        // 2000 days, the sample size changing every `dias` days.
        FilasAtributos f;
        for (int i = 1; i <= 2000; ++i) {
            f.filas.agrega(i, kDia1 + i + 0.5, double(i % 5));
            f.tamano.push_back(60 + 20 * ((i - 1) / dias % 3));
        }
        CartaAtributos c = CalculaAtributos(f, Opciones(TipoAtributo::P));
        ASSERT_EQ(c.grupos.size(), 2000);
        const auto dibuja = [](const CartaAtributos& x) {
            draw::ImageTarget img(1280, 960);
            Graficas().DestinoGrafico = &img;
            PreparePicture(img);
            DibujoPeriodos d;
            d.pxGr = -2000;
            DibujaAtributos(x, d);
            Graficas().DestinoGrafico = nullptr;
            return img.image().copy();
        };
        const QImage primera = dibuja(c);
        EXPECT_TRUE(dibuja(c) == primera);
        for (int k = 1000; k <= 1040; ++k)
            c.p.ValoresPunto(k, 2) = c.centro;
        const QImage despues = dibuja(c);
        EXPECT_FALSE(despues == primera);
        const CartaAtributos copia = c;
        EXPECT_TRUE(dibuja(copia) == despues);
    }
}

// A long chart on a window's picture (which keeps no record) is repainted
// from the pixels its lines and markers set the first time: the first
// drawing and every repaint leave the picture that drawing every line and
// marker in order leaves (a picture that keeps a record draws them so),
// over the chart's bands and boxes; a point written since shows on the
// next repaint. Lines of more groups than device columns and of fewer, by
// hour, day and row, with the run rules' pictograms.
TEST(DibujoAtributos, ARepaintOfALongChartLeavesThePictureOfItsLinesDrawnInOrder)
{
    Parametros().ColoresGrafica = ColoresGraficaIniciales();
    Parametros().ParamGrafica.Alrm = QStringLiteral("S");
    // A row every five minutes for 312 days: 7,500 hours.
    FilasAtributos f;
    std::uint64_t x = 88172645463325252ull;
    const auto azar = [&x](int m) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        return int(x % std::uint64_t(m));
    };
    for (int i = 1; i <= 90000; ++i) {
        const double n = 40 + azar(21);
        f.filas.agrega(i, kDia1 + i / 288.0, std::min<double>(azar(5) + (i / 3000 % 7 == 3 ? 4 : 0), n));
        f.tamano.push_back(n);
    }
    struct Caso {
        const char* que;
        bool minmax;
        Periodo periodo;
        qint32 grupos;
    };
    for (const Caso k : {Caso{"p chart by hour", false, Periodo::Hora, 7501},
                         Caso{"p chart by row", false, Periodo::Renglon, 90000},
                         Caso{"minimum-maximum chart by day", true, Periodo::Dia, 313},
                         Caso{"minimum-maximum chart by row", true, Periodo::Renglon, 90000}}) {
        SCOPED_TRACE(k.que);
        CartaAtributos ca;
        CartaMinMax cm;
        OpcionesAtributos oa = Opciones(TipoAtributo::P);
        oa.periodo = k.periodo;
        oa.param.Alrm = QStringLiteral("S");
        OpcionesMinMax om;
        om.periodo = k.periodo;
        om.columna = kCol;
        if (k.minmax)
            CalculaMinMax(f.filas, om, cm);
        else
            CalculaAtributos(f, oa, ca);
        ASSERT_EQ(k.minmax ? cm.grupos.size() : ca.grupos.size(), k.grupos);
        PuntosEtapa& puntos = k.minmax ? cm.p : ca.p;
        const auto dibuja = [&](bool enOrden) {
            draw::ImageTarget img(1280, 960);
            Graficas().DestinoGrafico = &img;
            PreparePicture(img);
            img.setRecording(enOrden);
            qint16 tics = 1;
            DibujoPeriodos d;
            d.param.Grid = QStringLiteral("S");
            d.tics = &tics;
            d.pxGr = -k.grupos;
            d.etiqueta = [](qint32 g) { return QString::number(g); };
            if (k.minmax)
                DibujaMinMax(cm, d);
            else
                DibujaAtributos(ca, d);
            Graficas().DestinoGrafico = nullptr;
            return img.image().copy();
        };
        const QImage enOrden = dibuja(true);
        EXPECT_TRUE(dibuja(false) == enOrden) << "first drawing";
        const TrazoSerie::Lamina& lamina = (*puntos.trazos).lineas.at({1, 1}).lamina;
        EXPECT_TRUE(lamina.valida && !lamina.imagen.isNull()) << "kept";
        EXPECT_TRUE(dibuja(false) == enOrden) << "repaint";
        EXPECT_TRUE(dibuja(false) == enOrden) << "second repaint";
        puntos.ValoresPunto(k.grupos / 2, 1) = puntos.ValoresPunto(k.grupos / 2, 1) * 0.5;
        const QImage otra = dibuja(true);
        EXPECT_FALSE(otra == enOrden);
        EXPECT_TRUE(dibuja(false) == otra) << "a point written since";
    }
    Parametros().reset();
}

// -- the same results on any number of threads --------------------------------

namespace {

// A long sheet whose rows come every 0 to 90 minutes: hours of none to a
// few rows, days of dozens; Nulls, notes and repeated numbers on request,
// and on request rows 30,001 to 60,000 (more than a block of groups) and
// every 97th row inspecting nothing (count and sample size 0).
struct HojaLarga {
    bool nulos = false, notas = false, fracciones = false, numerosRepetidos = false, vacios = false;
};

FilasAtributos Larga(const HojaLarga& h, int filas = 100000)
{
    FilasAtributos f;
    std::uint64_t x = 88172645463325252ull;
    const auto azar = [&x](int m) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        return int(x % std::uint64_t(m));
    };
    double fecha = kDia1;
    for (int i = 1; i <= filas; ++i) {
        fecha += azar(91) / 1440.0;
        const bool vacia = h.vacios && ((i > 30000 && i <= 60000) || i % 97 == 0);
        const double tamano = vacia ? 0 : 20 + azar(41);
        double cuenta = vacia ? 0 : std::min<double>(azar(6), tamano);
        if (h.fracciones)
            cuenta += 0.1 * azar(10);
        const bool nula = h.nulos && azar(37) == 0;
        const QString nota = h.notas && azar(500) == 0 ? kCol + QStringLiteral("(n%1)").arg(i) : QString();
        f.filas.agrega(h.numerosRepetidos ? (i + 1) / 2 : i, fecha,
                       nula ? std::nullopt : std::optional<double>(cuenta), nota);
        f.tamano.push_back(tamano);
        f.texto.push_back(cuenta > 2 ? QStringLiteral("R") : QStringLiteral("A"));
    }
    return f;
}

// Every byte a computation leaves: groups, tables, sums and extremes.
class Bytes {
public:
    template <typename T>
    void pon(const T* p, size_t n)
    {
        const char* c = reinterpret_cast<const char*>(p);
        b_.append(c, n * sizeof(T));
    }
    template <typename T>
    void pon(const T& v)
    {
        pon(&v, 1);
    }
    void pon(const GruposPeriodoT& g)
    {
        for (qint32 k = 1; k <= g.size(); ++k)
            pon(g.primera(k)), pon(g.ultima(k));
    }
    template <typename T>
    void pon(const Tabla<T>& t)
    {
        pon(t.puntos()), pon(t.columnas());
        if (t.puntos() >= 0)
            pon(t.fila(0), size_t(t.puntos() + 1) * size_t(t.columnas() + 1));
    }
    void pon(const std::vector<QString>& notas)
    {
        for (const QString& s : notas)
            pon(s.utf16(), size_t(s.size())), pon('&');
    }
    const std::string& texto() const { return b_; }

private:
    std::string b_;
};

std::string BytesDe(const CartaAtributos& c)
{
    Bytes b;
    b.pon(c.grupos), b.pon(c.p.ValoresPunto), b.pon(c.p.AlarmasEtapa), b.pon(c.notas);
    b.pon(c.d.data(), c.d.size()), b.pon(c.n.data(), c.n.size());
    for (double v : {c.centro, c.pBarra, c.mediaLimSup, c.mediaLimInf, c.sumaCuentas, c.cuentaMin, c.cuentaMax,
                     c.cuentaMedia, c.razonMin, c.razonMax, c.razonMedia, c.maximo, c.minimo})
        b.pon(v);
    b.pon(c.fueraSup), b.pon(c.fueraInf), b.pon(c.Holgura), b.pon(c.incorrecta.cuantas);
    return b.texto();
}

std::string BytesDe(const CartaMinMax& c)
{
    Bytes b;
    b.pon(c.grupos), b.pon(c.p.ValoresPunto), b.pon(c.p.AlarmasEtapa), b.pon(c.notas);
    for (const GrupoMinMax& v : c.valores)
        b.pon(v.cuenta), b.pon(v.suma), b.pon(v.alto), b.pon(v.bajo);
    for (double v : {c.mediaGeneral, c.mediaMaximos, c.mediaMinimos, c.mediaMin, c.mediaMax, c.maximoMin, c.maximoMax,
                     c.minimoMin, c.minimoMax, c.sigma, c.centro, c.mediaLimSup, c.mediaLimInf, c.maximo, c.minimo})
        b.pon(v);
    b.pon(c.fueraSup), b.pon(c.fueraInf), b.pon(c.Holgura);
    return b.texto();
}

// Runs calcula on one thread and on 2, 3 and 8, into a chart that held the
// one-thread result (a window computes into the same chart again), and
// compares every byte.
template <typename Carta, typename Calcula>
void MismosBytes(const char* que, Calcula&& calcula)
{
    const test::HilosRestaurados restaura;
    FijaHilosCalculo(1);
    Carta c;
    calcula(c);
    const std::string uno = BytesDe(c);
    for (int hilos : {2, 3, 8}) {
        FijaHilosCalculo(hilos);
        calcula(c);
        EXPECT_TRUE(BytesDe(c) == uno) << que << " on " << hilos << " threads";
        Carta nueva;
        calcula(nueva);
        EXPECT_TRUE(BytesDe(nueva) == uno) << que << " on " << hilos << " threads, new chart";
    }
}

} // namespace

TEST(CartaAtributos, AnyNumberOfThreadsGivesTheSameBytes)
{
    const double cambio = kDia1 + 400.5;
    struct Caso {
        const char* que;
        HojaLarga hoja;
        TipoAtributo t;
        Periodo periodo;
        bool claseD = false, modoC = false, especificacion = false, reglas = false;
    };
    const Caso casos[] = {
        {"p by row", {}, TipoAtributo::P, Periodo::Renglon},
        {"p by row, Nulls and notes", {true, true}, TipoAtributo::P, Periodo::Renglon},
        {"p by row, repeated numbers", {false, false, false, true}, TipoAtributo::P, Periodo::Renglon},
        {"p by hour, Nulls and notes", {true, true}, TipoAtributo::P, Periodo::Hora},
        {"p by hour, fractions", {false, false, true}, TipoAtributo::P, Periodo::Hora},
        {"u by row, fractions and Nulls", {true, false, true}, TipoAtributo::U, Periodo::Renglon},
        {"np by day", {}, TipoAtributo::NP, Periodo::Dia},
        {"c by week, Nulls", {true}, TipoAtributo::C, Periodo::Semana},
        {"p of kind D by day", {}, TipoAtributo::P, Periodo::Dia, true},
        {"u of kind D by row", {true}, TipoAtributo::U, Periodo::Renglon, true},
        {"p by row, dated limits", {true}, TipoAtributo::P, Periodo::Renglon, false, true},
        {"u by hour, specification lines", {}, TipoAtributo::U, Periodo::Hora, false, false, true},
        {"p by row, run rules", {}, TipoAtributo::P, Periodo::Renglon, false, false, false, true},
        {"np by shift, rules", {true, true}, TipoAtributo::NP, Periodo::Turno, false, false, false, true},
        {"p by row, groups that inspected nothing", {false, false, false, false, true}, TipoAtributo::P,
         Periodo::Renglon},
        {"np by row, groups that inspected nothing", {false, false, false, false, true}, TipoAtributo::NP,
         Periodo::Renglon},
    };
    for (const Caso& k : casos) {
        FilasAtributos f = Larga(k.hoja);
        OpcionesAtributos o = Opciones(k.t);
        o.periodo = k.periodo;
        o.claseD = k.claseD;
        if (k.claseD)
            for (size_t i = 0; i < f.texto.size(); ++i)
                f.filas.valor[i] = EsDefectuoso(f.texto[i]) ? 1 : 0;
        if (k.modoC) {
            o.modo = QStringLiteral("C");
            o.centroNominal = 5;
            o.limites = [cambio](double fecha) {
                return fecha < cambio ? LimitesControl{1, 5, 9} : LimitesControl{2, 5, 8};
            };
        }
        if (k.especificacion) {
            o.lineasEsp = true;
            o.especEn = [cambio](double fecha) { return std::array<double, 3>{fecha < cambio ? 6.0 : 5.0, 1, 40}; };
        }
        if (k.reglas) {
            o.param.Alrm = QStringLiteral("S");
            o.param.ReglasActivas.fill(0);
            for (int r : {1, 2}) {
                const size_t i = size_t(GrupoReglas::Indice(GrupoReglas::Medias, r));
                o.param.ReglasActivas[i] = 1;
                o.param.ReglasN[i] = o.param.ReglasM[i] = qint16(r == 1 ? 1 : 7);
            }
        }
        MismosBytes<CartaAtributos>(k.que, [&](CartaAtributos& c) { CalculaAtributos(f, o, c); });
    }
}

TEST(CartaAtributos, GroupsThatInspectedNothingLeaveTheStatisticsOfALongChart)
{
    // 100,000 one-row groups, a stretch of 30,000 of them and every 97th
    // inspecting nothing: the blocks the cores take include some of empty
    // groups only. The panel's figures are those of the other groups.
    const FilasAtributos f = Larga({false, false, false, false, true});
    for (const TipoAtributo t : {TipoAtributo::P, TipoAtributo::NP, TipoAtributo::U}) {
        OpcionesAtributos o = Opciones(t);
        o.periodo = Periodo::Renglon;
        const CartaAtributos c = CalculaAtributos(f, o);
        ASSERT_EQ(c.grupos.size(), 100000);
        double suma = 0, juzgados = 0, cuentaMin = 1E38, cuentaMax = -1E38, razonMin = 1E38, razonMax = -1E38;
        for (size_t i = 0; i < f.tamano.size(); ++i) {
            if (f.tamano[i] == 0)
                continue;
            const double d = f.filas.valor[i], r = d / f.tamano[i];
            ++juzgados;
            suma += d;
            cuentaMin = std::min(cuentaMin, d), cuentaMax = std::max(cuentaMax, d);
            razonMin = std::min(razonMin, r), razonMax = std::max(razonMax, r);
        }
        EXPECT_EQ(c.vacios, 100000 - qint32(juzgados)) << int(t);
        EXPECT_DOUBLE_EQ(c.cuentaMedia, suma / juzgados) << int(t);
        EXPECT_EQ(c.cuentaMin, cuentaMin) << int(t);
        EXPECT_EQ(c.cuentaMax, cuentaMax) << int(t);
        EXPECT_DOUBLE_EQ(c.razonMin, razonMin) << int(t);
        EXPECT_DOUBLE_EQ(c.razonMax, razonMax) << int(t);
        if (t == TipoAtributo::NP) {
            EXPECT_DOUBLE_EQ(c.centro, suma / juzgados);
        }
    }
}

TEST(CartaMinMax, AnyNumberOfThreadsGivesTheSameBytes)
{
    const double cambio = kDia1 + 400.5;
    struct Caso {
        const char* que;
        HojaLarga hoja;
        Periodo periodo;
        bool modoC = false, especificacion = false, claseA = false;
    };
    const Caso casos[] = {
        {"by row", {}, Periodo::Renglon},
        {"by row, fractions, Nulls and notes", {true, true, true}, Periodo::Renglon},
        {"by row, repeated numbers", {false, false, true, true}, Periodo::Renglon},
        {"by hour, fractions", {false, false, true}, Periodo::Hora},
        {"by day, Nulls", {true, false, true}, Periodo::Dia},
        {"by month", {}, Periodo::Mes},
        {"by row, dated limits and tolerances", {true, false, true}, Periodo::Renglon, true, true},
        {"by hour, tolerances, kind A", {false, false, true}, Periodo::Hora, false, true, true},
    };
    for (const Caso& k : casos) {
        FilasAtributos fa = Larga(k.hoja);
        // Values either side of 0 for the kind-A clamp.
        for (double& v : fa.filas.valor)
            v -= 2.5;
        const FilasCarta& f = fa.filas;
        OpcionesMinMax o;
        o.periodo = k.periodo;
        o.columna = kCol;
        o.claseA = k.claseA;
        if (k.modoC) {
            o.modo = QStringLiteral("C");
            o.centroNominal = 0;
            o.limites = [cambio](double fecha) {
                return fecha < cambio ? LimitesControl{-3, 0, 3} : LimitesControl{-2, 0, 2};
            };
        }
        if (k.especificacion)
            o.especEn = [cambio](double fecha) { return std::array<double, 2>{fecha < cambio ? 4.0 : 3.5, -4}; };
        MismosBytes<CartaMinMax>(k.que, [&](CartaMinMax& c) { CalculaMinMax(f, o, c); });
    }
}

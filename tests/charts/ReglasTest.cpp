/*
 * Checks which alarm bits each point of a stage gets from the control chart rules. A stage is
 * filled with values, the rules in use are switched on with their N and M, the evaluation writes
 * one word for each point and column, and the words are compared with ones worked out by hand.
 * Points count from 1 in the stage and from 0 in the vectors. The chart's family decides where the
 * limits come from: the arguments, or the columns beside each point's value.
 */
#include "charts/Reglas.h"

#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <vector>

namespace vt {
namespace {

namespace B = BanderasAlarma;

// Column 1 holds the value under test; the others are left for a test to fill with limits.
PuntosEtapa Etapa(const std::vector<double>& valores, int columnas = 5)
{
    PuntosEtapa p;
    p.Dimensiona(static_cast<int>(valores.size()), columnas);
    for (size_t i = 0; i < valores.size(); ++i)
        p.ValoresPunto(static_cast<int>(i) + 1, 1) = valores[i];
    return p;
}

// The rules on for a group, each with its own N and M.
struct Activas {
    int grupo = GrupoReglas::Individuales;
    std::vector<std::array<int, 3>> reglas; // rule, N, M
};

// The rule's place in the settings depends on its group too, so a rule switched on for one group
// does nothing when another is evaluated.
ParamGraficaT Param(const Activas& a)
{
    ParamGraficaT g;
    for (const auto& [regla, n, m] : a.reglas) {
        const int k = GrupoReglas::Indice(a.grupo, regla);
        g.ReglasActivas[k] = 1;
        g.ReglasN[k] = static_cast<qint16>(n);
        g.ReglasM[k] = static_cast<qint16>(m);
    }
    return g;
}

// Alarm word of every point (1 to n) after evaluating column 1.
std::vector<qint32> Palabras(PuntosEtapa& p, const ParamGraficaT& g, const QString& familia,
                             double lci, double lc, double lcs, int grupo,
                             const QString& tipo = {}, double pendiente = 0)
{
    // The centre goes in twice, as the fixed centre and as the start of the sloping one, where
    // point i has centre + slope x i. With slope 0 both are the same.
    EvaluaReglas(p, g, familia, lci, lc, lcs, lc, pendiente, 1, grupo, tipo);
    std::vector<qint32> out;
    for (int i = 1; i <= p.AlarmasEtapa.puntos(); ++i)
        out.push_back(p.AlarmasEtapa(i, 1));
    return out;
}

std::vector<qint32> Var(const std::vector<double>& v, const Activas& a, double lci = 7,
                        double lc = 10, double lcs = 13)
{
    PuntosEtapa p = Etapa(v);
    return Palabras(p, Param(a), QStringLiteral("VAR"), lci, lc, lcs, a.grupo);
}

// All twelve rules on at once, for tests that want to see which of them keep quiet.
const std::vector<std::array<int, 3>> kTodas = {
    {1, 1, 1}, {2, 2, 3}, {3, 6, 6},  {4, 5, 5},  {5, 4, 5},  {6, 15, 15},
    {7, 14, 14}, {8, 9, 9}, {9, 7, 7}, {10, 8, 8}, {11, 10, 10}, {12, 11, 12}};

// A series worked by hand against centre 10 and limits 7 / 13 (zones one
// unit wide) with rule 1, rule 2, rule 5 at 4 of 5 and rule 8 at 8 of 8:
// 4 beyond the top; 6 and 7 in the upper outer third; 4, 6, 7, 8 above 11;
// 10 to 17 above the centre; 19 and 21 in the lower outer third; 19, 21,
// 22, 23 below 9 (20 sits on the 9 line, inside); 21 to 25 has four below
// 9 again, and 25 is beyond the bottom.
TEST(EvaluaReglas, HandWorkedZoneExample)
{
    // Point 6 gets no mark although 13.5 and 12.3 lie among points 4 to 6: a point beyond the
    // limit does not count for the outer third, while it does count for rule 5. Point 8 shows that
    // the point judged must lie in the zone itself, since 6 and 7 alone do not mark it for rule 2.
    const std::vector<double> v = {10.2, 9.5,  10.8, 13.5, 10.1, 12.3, 12.5, 11.4, 9.8,
                                   10.4, 10.6, 10.3, 10.9, 10.2, 10.5, 10.7, 10.1, 9.2,
                                   7.8,  9.0,  7.5,  8.6,  8.9,  10.0, 6.5};
    // The "- 1" turns the point numbers of the worked example into vector indexes.
    std::vector<qint32> esperado(v.size(), 0);
    esperado[4 - 1] = B::SobreLimite;
    esperado[7 - 1] = B::ZonaExterior;
    esperado[8 - 1] = B::FueraTercioCentral;
    esperado[17 - 1] = B::RachaRegla8;
    esperado[21 - 1] = B::ZonaExterior;
    esperado[23 - 1] = B::FueraTercioCentral;
    esperado[25 - 1] = B::BajoLimite | B::FueraTercioCentral;
    EXPECT_EQ(Var(v, {1, {{1, 1, 1}, {2, 2, 3}, {5, 4, 5}, {8, 8, 8}}}), esperado);
}

TEST(EvaluaReglas, OnePointStageOnlySpecificationAndRuleOne)
{
    PuntosEtapa p = Etapa({20});
    // Columns 3 and 4 hold the upper and lower specification. The value 20 passes both the limit
    // 13 and the specification 15, and the two bits are joined in one word; the rules on runs have
    // no earlier points to work with.
    p.ValoresPunto(1, 3) = 15;
    p.ValoresPunto(1, 4) = 5;
    const auto w = Palabras(p, Param({1, kTodas}), QStringLiteral("VAR"), 7, 10, 13, 1,
                            QStringLiteral("B"));
    EXPECT_EQ(w, std::vector<qint32>{B::SobreLimite | B::SobreEspecificacion});
}

struct Caso {
    const char* nombre;
    std::vector<double> valores;
    Activas activas;
    std::vector<qint32> esperado;
};

TEST(EvaluaReglas, SequencesGiveTheBitsOnEachPoint)
{
    // Rules fire as soon as N points are found, even before M exist: rule 9 at 4 of 5 marks point
    // 4. At point 5 the window still holds four above the centre, but the value 9 is below it, so
    // there is no mark. Rule 2 works with its sizes given as 0, while rules 8 to 11 stay off when
    // N or M is zero, negative or too large, or N exceeds M.
    const std::vector<Caso> casos = {
        Caso{"seven rising at 7 of 7 mark the seventh only",
             {8, 8.5, 9, 9.5, 10, 10.5, 11},
             {1, {{3, 7, 7}}},
             {0, 0, 0, 0, 0, 0, B::TendenciaSube}},
        Caso{"an equal step breaks the trend",
             {8, 8.5, 9, 9, 9.5, 10, 10.5, 11},
             {1, {{3, 7, 7}}},
             {0, 0, 0, 0, 0, 0, 0, 0}},
        Caso{"seven falling",
             {12, 11.5, 11, 10.5, 10, 9.5, 9, 9.2},
             {1, {{3, 7, 7}}},
             {0, 0, 0, 0, 0, 0, B::TendenciaBaja, 0}},
        Caso{"opposite outer thirds fire rule 2",
             {12.5, 7.5},
             {1, {{2, 0, 0}}},
             {0, B::ZonaExterior}},
        Caso{"rule 2 looks two back",
             {12.5, 10, 12.2, 10, 10},
             {1, {{2, 0, 0}}},
             {0, 0, B::ZonaExterior, 0, 0}},
        Caso{"eight alternating, starting up",
             {9, 11, 9.5, 10.5, 9.8, 10.2, 9.9, 10.1, 10.1},
             {1, {{7, 8, 8}}},
             {0, 0, 0, 0, 0, 0, 0, B::Alternancia, 0}},
        Caso{"eight alternating, starting down",
             {11, 9, 10.5, 9.5, 10.2, 9.8, 10.1, 9.9},
             {1, {{7, 8, 8}}},
             {0, 0, 0, 0, 0, 0, 0, B::Alternancia}},
        Caso{"rules 8 and 9 fire together with their own sizes",
             {11, 11, 11, 11, 9},
             {1, {{8, 3, 3}, {9, 4, 5}}},
             {0, 0, B::RachaRegla8, B::RachaRegla8 | B::RachaRegla9, 0}},
        Caso{"a point on the centre counts for neither side",
             {11, 10, 11, 11},
             {1, {{8, 3, 3}}},
             {0, 0, 0, 0}},
        Caso{"rule 4 needs both sides",
             {11.5, 11.5, 8.5, 8.5, 11.5},
             {1, {{4, 4, 5}}},
             {0, 0, 0, B::Mezcla, B::Mezcla}},
        Caso{"rule 6 inside the inner third on both sides",
             {10.2, 9.8, 10.1, 10.2, 12},
             {1, {{6, 4, 4}}},
             {0, 0, 0, B::Estratificacion, 0}},
        Caso{"sizes out of bounds leave the rule off",
             {11, 11, 11, 11, 11, 11},
             {1, {{8, 0, 0}, {9, 5, 3}, {10, 100, 100}, {11, -1, 5}}},
             {0, 0, 0, 0, 0, 0}}};
    for (const Caso& c : casos)
        EXPECT_EQ(Var(c.valores, c.activas), c.esperado) << c.nombre;
}

TEST(EvaluaReglas, RestartAfterAnAlarmDropsTheRun)
{
    // All eight values lie above the centre 10, so point 8 completes a run of eight. With the
    // restart on, the alarm of point 7 drops the points counted so far and point 8 stands alone.
    const std::vector<double> v = {11, 11, 11, 11, 11, 11, 14, 11};
    ParamGraficaT g = Param({1, {{1, 1, 1}, {8, 8, 8}}});
    PuntosEtapa p = Etapa(v);
    EXPECT_EQ(Palabras(p, g, QStringLiteral("VAR"), 7, 10, 13, 1),
              (std::vector<qint32>{0, 0, 0, 0, 0, 0, B::SobreLimite, B::RachaRegla8}));
    g.AlarmaReinicia = -1;
    PuntosEtapa q = Etapa(v);
    EXPECT_EQ(Palabras(q, g, QStringLiteral("VAR"), 7, 10, 13, 1),
              (std::vector<qint32>{0, 0, 0, 0, 0, 0, B::SobreLimite, 0}));
}

// Ranges: lower limit 0, centre 2, upper 5 (upper half clearly wider).
TEST(EvaluaReglas, DispersionPanelWithWideUpperHalfTestsTheUpperSideOnly)
{
    // The zones of the upper half are one unit wide, so 4.5 twice lies in the outer third, 4 to 5.
    // The -1 is below the lower limit 0 and gets no bit, and rule 6 at 2 of 2 stays silent for 2
    // and 2.1, close to the centre.
    const Activas a{GrupoReglas::Rangos, {{1, 1, 1}, {2, 2, 3}, {6, 2, 2}}};
    EXPECT_EQ(Var({-1, 0, 0, 2, 2.1, 4.5, 4.5, 6}, a, 0, 2, 5),
              (std::vector<qint32>{0, 0, 0, 0, 0, 0, B::ZonaExterior, B::SobreLimite}));
}

// Means with stored limits 8 / 10 / 14: the lower side is still tested,
// its zones from the lower half-width (outer third below 8.67).
TEST(EvaluaReglas, LocationPanelWithAsymmetricLimitsTestsBothSides)
{
    // The 7.5 is beyond the limit and does not pair with 8.5, so rule 2 waits for 8.2 at point 4.
    // Zones taken from the upper half would put the line at 7.33, and neither 8.5 nor 8.2 would
    // count.
    const Activas a{GrupoReglas::Medias, {{1, 1, 1}, {2, 2, 3}}};
    EXPECT_EQ(Var({7.5, 10, 8.5, 8.2}, a, 8, 10, 14),
              (std::vector<qint32>{B::BajoLimite, 0, 0, B::ZonaExterior}));
}

TEST(EvaluaReglas, SpecificationBitsOnlyWhenLimitsEndInE)
{
    // "B" tests both sides, "S" the upper and "I" the lower one; an empty type tests neither. "CE"
    // counts because only the last letter matters.
    const std::vector<std::tuple<QString, QString, qint32>> casos = {
        {"E", "B", B::SobreEspecificacion | B::BajoEspecificacion},
        {"CE", "S", B::SobreEspecificacion},
        {"E", "I", B::BajoEspecificacion},
        {"C", "B", 0},
        {"E", "", 0},
    };
    for (const auto& [limi, tipo, bits] : casos) {
        // The values 12 and 8 pass the specifications 11 and 9 but stay within the limits 7 and
        // 13, and no rule is on, so a bit can only come from the specifications.
        PuntosEtapa p = Etapa({12, 8});
        for (int i = 1; i <= 2; ++i) {
            p.ValoresPunto(i, 3) = 11;
            p.ValoresPunto(i, 4) = 9;
        }
        ParamGraficaT g;
        g.Limi = limi;
        const auto w = Palabras(p, g, QStringLiteral("VAR"), 7, 10, 13, 1, tipo);
        // Joining both words checks that the expected bits appear and that no other does,
        // whichever point they fall on.
        EXPECT_EQ(w[0] | w[1], bits) << limi.toStdString() << tipo.toStdString();
    }
}

TEST(EvaluaReglas, AttributesUseEachPointsOwnLimits)
{
    PuntosEtapa p = Etapa({5, 1, 3, 3.5});
    // For this family, columns 2 to 5 are the upper limit, lower limit, upper specification and
    // lower specification of the point. Each row lets its value pass exactly one of them: 5 over
    // 4, 1 under 2, 3 over 2.5 and 3.5 under 3.8.
    const double limites[4][4] = {{4, 0, 9, -1}, {4, 2, 9, -1}, {4, 2, 2.5, -1}, {4, 2, 9, 3.8}};
    for (int i = 1; i <= 4; ++i)
        for (int c = 0; c < 4; ++c)
            p.ValoresPunto(i, c + 2) = limites[i - 1][c];
    // The general limits 0 and 6 hold all four values, so a bit here shows that the point's own
    // limits were used.
    const auto w = Palabras(p, Param({2, {{1, 1, 1}}}), QStringLiteral("ATR"), 0, 3, 6, 2,
                            QStringLiteral("B"));
    EXPECT_EQ(w, (std::vector<qint32>{B::SobreLimite, B::BajoLimite, B::SobreEspecificacion,
                                      B::BajoEspecificacion}));
}

TEST(EvaluaReglas, AttributesRunsCompareWithTheCentreOfThePointEvaluated)
{
    // Centre 3 + i x 1: every point lies above its own centre, but point 3
    // counts only point 2 as above its centre 6 (point 1, 5, is below it).
    for (const auto& [n, bit] : std::vector<std::pair<int, qint32>>{{3, 0}, {2, B::RachaRegla8}}) {
        PuntosEtapa p = Etapa({5, 6.5, 7});
        for (int i = 1; i <= 3; ++i)
            p.ValoresPunto(i, 2) = 100;
        EvaluaReglas(p, Param({1, {{8, n, 3}}}), QStringLiteral("ATR"), 0, 0, 0, 3, 1, 1, 1, {});
        // The centre of point 2 is 5 and point 1 lies right on it, so only point 2 itself counts
        // as above. One is too few for either N.
        EXPECT_EQ(p.AlarmasEtapa(2, 1), 0);
        EXPECT_EQ(p.AlarmasEtapa(3, 1), bit) << n;
    }
}

TEST(EvaluaReglas, EwmaTestsItsLimitsWhateverTheSettings)
{
    PuntosEtapa p = Etapa({14, 10, 6});
    // Column 2 would be the point's upper limit for attributes. Here 14 is still marked against
    // 13, so the 99 is ignored.
    p.ValoresPunto(1, 2) = 99;
    const auto w = Palabras(p, ParamGraficaT{}, QStringLiteral("EWMA"), 7, 10, 13, 0);
    EXPECT_EQ(w, (std::vector<qint32>{B::SobreLimite, 0, B::BajoLimite}));
    PuntosEtapa q = Etapa({14});
    // A family the evaluation does not know gives no bits, even for a value beyond the limit.
    EXPECT_EQ(Palabras(q, ParamGraficaT{}, QStringLiteral("XYZ"), 7, 10, 13, 0),
              std::vector<qint32>{0});
}

TEST(EvaluaReglas, EwmaWithOwnLimitsJudgesEachPointByItsPair)
{
    // Point 1 lies inside the wide limits of point 3 but beyond its own.
    PuntosEtapa p = Etapa({12, 12, 12, 7});
    // The lists of lower and upper limits are indexed by point, so entry 0 is unused. Point 1 has
    // 9 to 11 and is over; point 2 has 8 to 12 and its 12, right on the limit, counts as inside;
    // point 4 has 8 to 12 and its 7 is under.
    EvaluaReglasEWMA(p, {0, 9, 8, 7, 8}, {0, 11, 12, 13, 12}, 1);
    std::vector<qint32> w;
    for (int i = 1; i <= 4; ++i)
        w.push_back(p.AlarmasEtapa(i, 1));
    EXPECT_EQ(w, (std::vector<qint32>{B::SobreLimite, 0, 0, B::BajoLimite}));
}

TEST(EvaluaReglas, TrendAdjustedLimitsMoveTheZonesPointByPoint)
{
    // Centre 10 + i: point 4 is beyond its limit 17, point 5 in its lower
    // outer third (12 to 13) and point 6 in its upper one (18 to 19); with
    // the centre fixed at 10 every point would be beyond the top.
    PuntosEtapa p = Etapa({11.5, 15, 13, 17.5, 12, 18.5});
    const auto w = Palabras(p, Param({1, {{1, 1, 1}, {2, 2, 3}}}), QStringLiteral("VAR"), 7,
                            10, 13, 1, {}, 1);
    EXPECT_EQ(w, (std::vector<qint32>{0, 0, 0, B::SobreLimite, 0, B::ZonaExterior}));
}

} // namespace
} // namespace vt

// The computations of the collective histograms, the box plots and the
// capability summary, called without a window, against figures worked by
// hand.

#include "TablasEstadisticasFixture.h"
#include "analysis/CajasBigotes.h"
#include "analysis/HistogramaColectivo.h"
#include "analysis/SumarioCapacidad.h"
#include "core/stats/ConstantesCartas.h"
#include "platform/vb/Format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace vt::test {
namespace {

using CeldaHistoTest = StatTables;
using Cajas = StatTables;

TEST(CincoNumeros, WorkedByHandForFourToSevenValues)
{
    const struct {
        std::vector<double> v;
        std::array<double, 5> q;
    } casos[] = {
        // sorted 1 1 3 4: positions 1.5, 2.5, 3.5
        {{3, 1, 4, 1}, {1, 1, 2, 3.5, 4}},
        // sorted 1 1 3 4 5: positions 1.5, 3, 4.5
        {{3, 1, 4, 1, 5}, {1, 1, 3, 4.5, 5}},
        // sorted 1 1 3 4 5 9: positions 2, 3.5, 5
        {{3, 1, 4, 1, 5, 9}, {1, 1, 3.5, 5, 9}},
        // sorted 1 1 2 3 4 5 9: positions 2, 4, 6
        {{3, 1, 4, 1, 5, 9, 2}, {1, 1, 3, 5, 9}},
    };
    for (const auto& c : casos) {
        const CincoNumerosT r = CincoNumeros(c.v);
        ASSERT_TRUE(r.hay) << c.v.size();
        for (size_t k = 0; k < 5; ++k)
            EXPECT_DOUBLE_EQ(r.q[k], c.q[k]) << c.v.size() << " values, Q" << k;
    }
    EXPECT_FALSE(CincoNumeros({1, 2, 3}).hay);
}

TEST_F(Cajas, ALongPeriodsBoxIsThatOfEveryValue)
{
    // The values 1 to n, shuffled, in a box with its capability: the box
    // follows the interpolation rule whatever n, the first 8003 values
    // holding no more weight than the rest (20,000 values: positions
    // 5000.5, 10000.5 and 15000.5; 8003: 2001, 4002, 6003; 8002: 2001,
    // 4001.5, 6002).
    const struct {
        int n;
        std::array<double, 5> q;
    } casos[] = {
        {20000, {1, 5000.5, 10000.5, 15000.5, 20000}},
        {8003, {1, 2001, 4002, 6003, 8003}},
        {8002, {1, 2001, 4001.5, 6002, 8002}},
    };
    for (const auto& c : casos) {
        std::vector<double> v(size_t(c.n));
        std::iota(v.begin(), v.end(), 1.0);
        std::shuffle(v.begin(), v.end(), std::mt19937(7));
        const CajaT caja = CalculaCaja(v, 5, QStringLiteral("PP"), 3, 0, c.n / 2.0, c.n + 1.0);
        ASSERT_TRUE(caja.hay()) << c.n;
        EXPECT_EQ(caja.valores, c.n);
        EXPECT_EQ(caja.cinco.q, c.q) << c.n;
        // The box and the mean beside it come from the same values.
        EXPECT_DOUBLE_EQ(caja.cap.mean, (c.n + 1) / 2.0) << c.n;
    }
}

// Five individual values worked by hand: moving ranges 2, 1, 2, 1, R-bar
// 1.5, sigma 1.5 / d2(2), mean 11.6.
const std::vector<double> kCinco = {10, 12, 11, 13, 12};
const double kSigma = 1.5 / 1.128;

ParamCelda Celda(double lsl, double nominal, double usl, const QString& lados = QStringLiteral("B"))
{
    ParamCelda p;
    p.lados = lados;
    p.lsl = lsl, p.nominal = nominal, p.usl = usl;
    p.tamSG = 1;
    return p;
}

TEST_F(CeldaHistoTest, IndicesOfATwoSidedCellWorkedByHand)
{
    ASSERT_NEAR(Stat_d2f(1), 1.128, 1e-9);
    const CeldaHisto c = CalculaCeldaHisto(kCinco, Celda(5, 11, 17));
    ASSERT_TRUE(c.dibujable);
    EXPECT_NEAR(c.cap.sigma, kSigma, 1e-12);
    EXPECT_NEAR(c.cap.index1, 12 / (6 * kSigma), 1e-12);
    EXPECT_NEAR(c.cap.index2, 5.4 / (3 * kSigma), 1e-12);
    EXPECT_EQ(c.texto, QStringLiteral("Cp=1.50 : Cpk=1.35"));
    double sum = 0;
    for (double f : c.frecuencias) sum += f;
    EXPECT_EQ(sum, 5);

    // The kinds' names and the inverse indices.
    const struct {
        const char* kind;
        const char* texto;
    } kinds[] = {{"1/CP", "Cr=0.66 : Crk=0.74"}, {"CM", "Cm="}, {"CPM", "Cpm="}, {"PP", "Pp="}, {"XX", ""}};
    for (const auto& k : kinds) {
        ParamCelda p = Celda(5, 11, 17);
        p.ccpk = QString::fromLatin1(k.kind);
        const QString t = CalculaCeldaHisto(kCinco, p).texto;
        EXPECT_TRUE(QString::fromLatin1(k.texto).isEmpty() ? t.isEmpty() : t.startsWith(QString::fromLatin1(k.texto)))
            << k.kind << ": " << t.toStdString();
    }
    // No spread: the dash text.
    EXPECT_EQ(CalculaCeldaHisto({4, 4, 4, 4}, Celda(1, 5, 9)).texto, QStringLiteral("Cp:Cpk = -"));
}

TEST_F(CeldaHistoTest, EmptyCellsAndOneSidedLimits)
{
    // USL = LSL, fewer values than a subgroup, unknown sides: nothing drawn.
    EXPECT_FALSE(CalculaCeldaHisto(kCinco, Celda(11, 11, 11)).dibujable);
    ParamCelda p = Celda(5, 11, 17);
    p.tamSG = 6;
    EXPECT_FALSE(CalculaCeldaHisto(kCinco, p).dibujable);
    EXPECT_FALSE(CalculaCeldaHisto(kCinco, Celda(5, 11, 17, QStringLiteral("X"))).dibujable);

    // Upper only: the lower bound mirrored about the nominal; one index.
    const CeldaHisto s = CalculaCeldaHisto(kCinco, Celda(0, 11, 17, QStringLiteral("S")));
    ASSERT_TRUE(s.dibujable);
    EXPECT_DOUBLE_EQ(s.lsl, 5);
    EXPECT_EQ(s.texto, QStringLiteral("Cpk=") + vb::Format(5.4 / kSigma / 3, QStringLiteral("#0.00")));
    // Lower only, nominal on the limit: raised by 1e-6, the upper bound mirrored.
    double lsl = 8, nominal = 8, usl = 0;
    CompletaLimites(QStringLiteral("I"), QStringLiteral("V"), lsl, nominal, usl);
    EXPECT_DOUBLE_EQ(nominal, 8 + 1e-6);
    EXPECT_NEAR(usl, 8 + 2e-6, 1e-12);
    // Kind "A" keeps a mirrored lower bound at 0.
    lsl = 0, nominal = 1, usl = 5;
    CompletaLimites(QStringLiteral("S"), QStringLiteral("A"), lsl, nominal, usl);
    EXPECT_EQ(lsl, 0);
}

TEST_F(CeldaHistoTest, TheManualScaleSpansExactlyItsBounds)
{
    ParamCelda p = Celda(5, 11, 17);
    p.escalaManual = true;
    p.escalaInf = 0;
    p.escalaSup = 20;
    const CeldaHisto c = CalculaCeldaHisto(kCinco, p);
    EXPECT_NEAR(c.clases.axisMin, 0, 1e-9);
    EXPECT_NEAR(c.clases.axisMax, 20, 1e-9);
    // The automatic scale: the limits, widened to 3 sigma.
    const CeldaHisto a = CalculaCeldaHisto(kCinco, Celda(5, 11, 17));
    EXPECT_DOUBLE_EQ(a.lo, 5);
    EXPECT_DOUBLE_EQ(a.hi, 17);
}

TEST(CeldaColectiva, CellsOfTheGridAndTheLimitOfPanels)
{
    const Grilla g{2, 2};
    const RectPanel r = CeldaColectiva(4, g, 77, false, 33, 47, 81);
    ASSERT_TRUE(r.valido);
    // W 320, H 201.5: x1 = 33 + 320, x2 = 33 + 320 + 273, y1 = 77 + 14 + 201.5.
    EXPECT_EQ(r.x1, 353);
    EXPECT_EQ(r.x2, 626);
    EXPECT_EQ(r.y1, 292);
    EXPECT_EQ(r.y2, 451);  // 77 + 14 + 201.5 + 153.5 + 5
    EXPECT_FALSE(CeldaColectiva(82, CalcDivis(82, {}), 77, false, 33, 47, 81).valido);
    EXPECT_TRUE(CeldaColectiva(81, CalcDivis(82, {}), 77, false, 33, 47, 81).valido);
    EXPECT_EQ(CalcDivis(82, {}), (Grilla{10, 10}));
}

TEST_F(Cajas, IndicesUnderAStratumBox)
{
    const CajaT c = CalculaCaja(kCinco, 1, QStringLiteral("CP"), 3, 5, 11, 17);
    ASSERT_TRUE(c.hay());
    EXPECT_EQ(IndicesEstrato(c, QStringLiteral("B")),
              (std::array<QString, 2>{QStringLiteral("1.50"), QStringLiteral("1.35")}));
    EXPECT_EQ(IndicesEstrato(c, QStringLiteral("I"))[0], QStringLiteral("-"));
    EXPECT_EQ(IndicesEstrato(c, QStringLiteral("I"))[1], vb::Format(6.6 / kSigma / 3, QStringLiteral("#0.00")));
    EXPECT_EQ(IndicesEstrato(CalculaCaja({4, 4, 4, 4}, 1, QStringLiteral("CP"), 3, 1, 5, 9), QStringLiteral("B")),
              (std::array<QString, 2>{QStringLiteral("-"), QStringLiteral("-")}));
    EXPECT_FALSE(CalculaCaja({1, 2, 3}, 1, QStringLiteral("CP"), 3, 0, 1, 5).hay());

    // Inverted limits stop the strata plot; the manual scale widens it.
    double bajo = 0, alto = 0;
    EXPECT_FALSE(RangoEstratos(QStringLiteral("B"), 5, 5, false, 0, 0, bajo, alto));
    ASSERT_TRUE(RangoEstratos(QStringLiteral("B"), 5, 17, true, 0, 20, bajo, alto));
    EXPECT_EQ(bajo, 0);
    EXPECT_EQ(alto, 20);
}

TEST_F(Cajas, SlotsOfTheStrataAndTheCellsValueMap)
{
    int x1 = 0, x2 = 0;
    RanuraEstrato(40, 40, x1, x2);
    EXPECT_EQ(x1, 612);   // 64 + 39 x 14.05
    EXPECT_EQ(x2, 626);
    EXPECT_EQ(RanuraEnPunto(62, 40), 1);
    EXPECT_EQ(RanuraEnPunto(628, 40), 40);
    EXPECT_EQ(RanuraEnPunto(61, 40), 0);
    // A quartile beyond the tolerance scale lies on the cell's edge.
    EXPECT_EQ(XCeldaCaja(1000, 5, 17, 0, 100, 300), 300);
    EXPECT_EQ(XCeldaCaja(-1000, 5, 17, 0, 100, 300), 100);
    EXPECT_GT(XCeldaCaja(11, 5, 17, 0, 100, 300), 199);
    EXPECT_LT(XCeldaCaja(11, 5, 17, 0, 100, 300), 201);
}

TEST(Sumario, ClassesOfTheIndex)
{
    const struct {
        double v;
        int clase;
    } casos[] = {{1.333, 1}, {1.3329, 2}, {1, 2}, {0.9999, 3}, {0.667, 3}, {0.6669, 4}, {0, 4}, {-0.001, 5}};
    for (const auto& c : casos)
        EXPECT_EQ(ClaseIndice(c.v), c.clase) << c.v;
}

AcumuladorSumario Acumula(const std::vector<double>& v, LimitesSumario l = {1, -1e9, 1e9, -1e9, 1e9},
                          const QStringList& notas = {})
{
    AcumuladorSumario a(QStringLiteral("DIAM"), l);
    for (size_t i = 0; i < v.size(); ++i)
        a.agrega(v[i], i < size_t(notas.size()) ? notas[qsizetype(i)] : QString());
    return a;
}

TEST(Sumario, CpAndCpkWorkedByHandAndTheSidesOfTheCharts)
{
    // LSL 6, USL 16: Cp = 10 / (6 sigma), Cpk = 4.4 / (3 sigma).
    const AcumuladorSumario a = Acumula(kCinco);
    EXPECT_NEAR(a.sigma(QStringLiteral("CP"), 11), kSigma, 1e-12);
    ClasificacionT c = Clasifica(a, QStringLiteral("B"), 6, 11, 16, QStringLiteral("CP"), 2, false);
    EXPECT_NEAR(c.cp, 10 / (6 * kSigma), 1e-12);
    EXPECT_NEAR(c.cpk, 4.4 / (3 * kSigma), 1e-12);
    EXPECT_EQ(c.claseCp, 2);
    EXPECT_EQ(c.claseCpk, 2);
    // Pp: the sample standard deviation.
    EXPECT_NEAR(a.sigma(QStringLiteral("PP"), 11), std::sqrt(1.3), 1e-12);
    // One-sided limits count in the Cpk chart only.
    c = Clasifica(a, QStringLiteral("S"), 0, 11, 16, QStringLiteral("CP"), 2, false);
    EXPECT_EQ(c.claseCp, 0);
    EXPECT_NEAR(c.cpk, 4.4 / (3 * kSigma), 1e-12);
    c = Clasifica(a, QStringLiteral("I"), 6, 11, 0, QStringLiteral("CP"), 2, false);
    EXPECT_EQ(c.claseCp, 0);
    EXPECT_NEAR(c.cpk, 5.6 / (3 * kSigma), 1e-12);
    EXPECT_EQ(Clasifica(a, QStringLiteral("X"), 6, 11, 16, QStringLiteral("CP"), 2, false).claseCpk, 0);
}

TEST(Sumario, NoSpreadAndTooFewValuesCannotBeJudged)
{
    // All values equal, or subgroups of 5 never closed: class 6, not "not capable".
    for (const AcumuladorSumario& a :
         {Acumula({4, 4, 4, 4}), Acumula({4, 5, 6, 7}, {5, -1e9, 1e9, -1e9, 1e9})}) {
        const ClasificacionT c = Clasifica(a, QStringLiteral("B"), 1, 5, 9, QStringLiteral("CP"), 2, false);
        EXPECT_EQ(c.claseCp, 6);
        EXPECT_EQ(c.claseCpk, 6);
        EXPECT_FALSE(c.conIndices);
    }
    // DatosMinimo 10: ten values are judged, nine are class 6 even when flagged.
    std::vector<double> diez = {10, 12, 11, 13, 12, 10, 12, 11, 13, 12};
    EXPECT_EQ(Clasifica(Acumula(diez), QStringLiteral("B"), 6, 11, 16, QStringLiteral("CP"), 10, true).claseCpk, 2);
    const AcumuladorSumario nueve = Acumula({10, 12, 11, 13, 12, 10, 12, 11, 100}, {1, 0, 20, 0, 50});
    EXPECT_TRUE(nueve.marcada());
    EXPECT_EQ(Clasifica(nueve, QStringLiteral("B"), 6, 11, 16, QStringLiteral("CP"), 10, true).claseCpk, 6);
}

TEST(Sumario, FlagsOfOutOfControlValues)
{
    const LimitesSumario l{1, 9, 14, 0, 50};
    const std::vector<double> v = {10, 12, 20, 11, 12};
    const QString cap = QStringLiteral("@DIAM (CAP) ok");
    const struct {
        QStringList notas;
        bool marcada;
    } casos[] = {
        {{}, true},                                             // empty log: flags
        {{QString(), QString(), cap}, false},                   // "CAP" note on the row: no flag
        {{QString(), QString(), QStringLiteral("@OTRA (CAP)")}, true},   // another column's note
        {{QString(), QString(), QString(), QStringLiteral("*DIAM")}, false},  // a later stage mark clears it
        {{QString(), QString(), QString(), QStringLiteral("*DIAMETRO")}, true},  // a longer name is no mark
    };
    for (const auto& c : casos) {
        const AcumuladorSumario a = Acumula(v, l, c.notas);
        EXPECT_EQ(a.marcada(), c.marcada) << c.notas.join(QLatin1Char('|')).toStdString();
        const ClasificacionT k = Clasifica(a, QStringLiteral("B"), 6, 11, 16, QStringLiteral("CP"), 2, true);
        EXPECT_EQ(k.claseCpk == 7, c.marcada);
        // Without MarcaFuera no characteristic is class 7.
        EXPECT_NE(Clasifica(a, QStringLiteral("B"), 6, 11, 16, QStringLiteral("CP"), 2, false).claseCpk, 7);
    }
    // A subgroup mean outside the limits flags; its single values do not.
    EXPECT_TRUE(Acumula({20, 20, 10, 10, 20, 20}, {2, 9, 14, 0, 50}).marcada());
    EXPECT_FALSE(Acumula({20, 5, 20, 5}, {2, 9, 14, 0, 50}).marcada());
}

} // namespace
} // namespace vt::test

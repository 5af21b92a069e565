// The net-content study without a window: the tolerable negative error,
// the acceptance number and t factor, the counts and the test of the mean.

#include "analysis/ContenidoNeto.h"
#include "TablasEstadisticasFixture.h"

#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

#include <cmath>

namespace vt::test {
namespace {

using ContenidoNeto = StatTables;

EstudioNeto Estudio(bool superior, double qn, const std::vector<double>& values)
{
    const ErrorTolerableT e = ErrorTolerable(qn);
    AcumuladorNeto acc(superior, qn, e.tne);
    acc.add(values.data(), values.size());
    return CalculaContenidoNeto(acc, e.texto);
}

TEST(ContenidoNetoTne, TheRegulationsErrorsByNominalQuantity)
{
    // Percentages of Qn and fixed amounts of the prepackage rules.
    const struct {
        double qn, tne;
        const char* texto;
    } cases[] = {
        {50, 50 * 0.09, "9,0%"},         {100, 4.5, "4,5 g ó ml"},          {200, 200 * 0.045, "4,5%"},
        {300, 9, "9 g ó ml"},            {500, 500 * 0.03, "3,0%"},          {1000, 15, "15 g ó ml"},
        {1001, 1001 * 0.015, "1,5%"},    {10000, 10000 * 0.015, "1,5%"},     {15000, 150, "150 g ó ml"},
        {15001, 15001 * 0.01, "1,0%"},
    };
    for (const auto& c : cases) {
        const ErrorTolerableT e = ErrorTolerable(c.qn);
        EXPECT_NEAR(e.tne, c.tne, 1E-9) << c.qn;
        EXPECT_EQ(e.texto, QString::fromUtf8(c.texto)) << c.qn;
    }
}

TEST(ContenidoNetoCriterio, AcceptanceNumberAndTFactorBySampleSize)
{
    EXPECT_EQ(CriterioAceptacion(50).c, 5);
    EXPECT_DOUBLE_EQ(CriterioAceptacion(50).t, 2.67);
    EXPECT_EQ(CriterioAceptacion(51).c, 7);
    EXPECT_DOUBLE_EQ(CriterioAceptacion(51).t, 2.64);
    EXPECT_EQ(CriterioAceptacion(81).c, 10);
    // Each band's t is t(0.995) with the band's largest n as degrees of
    // freedom, to the table's two decimals (the table truncates).
    for (qint64 n = 1; n <= 80; ++n) {
        const CriterioAceptacionT c = CriterioAceptacion(n);
        ASSERT_GE(c.mayorN, n);
        const double t = boost::math::quantile(boost::math::students_t(double(c.mayorN)), 0.995);
        EXPECT_NEAR(c.t, t, 0.01) << n;
    }
}

TEST_F(ContenidoNeto, LinesAndScaleOnEitherSide)
{
    const EstudioNeto i = Estudio(false, 500, {498, 501, 503});
    EXPECT_DOUBLE_EQ(i.tne, 15);
    EXPECT_EQ(i.textoTne, QStringLiteral("3,0%"));
    EXPECT_DOUBLE_EQ(i.lineas[0], 500);
    EXPECT_DOUBLE_EQ(i.lineas[1], 485);
    EXPECT_DOUBLE_EQ(i.lineas[2], 470);
    double lo = 0, hi = 0;
    EscalaNeto(i, lo, hi);
    EXPECT_DOUBLE_EQ(lo, 470);
    EXPECT_DOUBLE_EQ(hi, 515);
    const EstudioNeto s = Estudio(true, 250, {248, 251, 252});
    EXPECT_DOUBLE_EQ(s.lineas[0], 250);
    EXPECT_DOUBLE_EQ(s.lineas[1], 259);
    EXPECT_DOUBLE_EQ(s.lineas[2], 268);
    EscalaNeto(s, lo, hi);
    EXPECT_DOUBLE_EQ(lo, 241);
    EXPECT_DOUBLE_EQ(hi, 268);
}

TEST_F(ContenidoNeto, ThePassCountsTheClassesOfTheScale)
{
    // The scale hangs on Qn and TNE alone, so the one pass counts the
    // classes: added in pieces, values beyond both ends and values halfway
    // between two centres (the even class) among them, the counts equal one
    // value at a time, on either side of the limit.
    for (const bool superior : {false, true}) {
        SCOPED_TRACE(superior ? "S" : "I");
        const ErrorTolerableT e = ErrorTolerable(500);
        double lo = 0, hi = 0, inf = 0, sup = 0;
        EscalaNeto(superior, 500, e.tne, lo, hi);
        const ClasesHisto c = ClasesYEscala(10, true, lo, hi, 1, inf, sup);
        std::vector<double> v;
        for (int i = 0; i < 3000; ++i)
            v.push_back(i % 13 == 0 ? c.centreOf(i % c.classes()) + c.width / 2
                                    : 500 + 40 * std::sin(i * 0.731));
        AcumuladorNeto acc(superior, 500, e.tne), uno(superior, 500, e.tne);
        acc.countClasses(c);
        acc.add(v.data(), 701);
        acc.add(v.data() + 701, v.size() - 701);
        std::vector<double> want(size_t(c.classes()), 0);
        for (double x : v) want[size_t(c.classOf(x))] += 1;
        EXPECT_EQ(acc.classCounts(), want);
        EXPECT_EQ(acc.n(), 3000);
        // The counts and sums bit for bit as one value at a time.
        for (double x : v) uno.add(x);
        EXPECT_EQ(acc.c0(), uno.c0());
        EXPECT_EQ(acc.c1(), uno.c1());
        EXPECT_EQ(acc.c2(), uno.c2());
        EXPECT_EQ(acc.mean(), uno.mean());
        EXPECT_EQ(acc.sd(), uno.sd());
    }
}

TEST_F(ContenidoNeto, CountsAndVerdictsOfSixPackages)
{
    // One package short by more than one error: c = 1 accepts it.
    const EstudioNeto uno = Estudio(false, 500, {500, 501, 499, 484, 502, 503});
    EXPECT_EQ(uno.n, 6);
    EXPECT_EQ(uno.c0, 2);
    EXPECT_EQ(uno.c1, 1);
    EXPECT_EQ(uno.c2, 0);
    EXPECT_EQ(uno.criterio.c, 1);
    EXPECT_FALSE(uno.rechazaT1);
    EXPECT_FALSE(uno.rechazaT2);
    // One short by more than two errors rejects.
    const EstudioNeto dos = Estudio(false, 500, {500, 501, 499, 469, 502, 503});
    EXPECT_EQ(dos.c2, 1);
    EXPECT_TRUE(dos.rechazaT2);
    // Over an upper limit the packages above count.
    const EstudioNeto s = Estudio(true, 250, {251, 260, 269, 240, 250, 249});
    EXPECT_EQ(s.c0, 3);
    EXPECT_EQ(s.c1, 2);
    EXPECT_EQ(s.c2, 1);
}

TEST_F(ContenidoNeto, TestOfTheMeanByHand)
{
    const std::vector<double> v = {497, 499, 495, 498, 501, 496, 494, 500};
    double m = 0;
    for (double x : v) m += x;
    m /= 8;   // 497.5
    double q = 0;
    for (double x : v) q += (x - m) * (x - m);
    const double s = std::sqrt(q / 7);
    const double z = (500 - m) / (s / std::sqrt(8.0));
    const EstudioNeto e = Estudio(false, 500, v);
    EXPECT_TRUE(e.ladoErroneo);
    EXPECT_NEAR(e.mean, m, 1E-12);
    EXPECT_NEAR(e.s, s, 1E-12);
    EXPECT_NEAR(e.a, z, 1E-9);
    EXPECT_DOUBLE_EQ(e.criterio.t, 3.35);
    EXPECT_EQ(e.mediaRechazada, z > 3.35);
    // The shares beyond each line follow the normal curve (z by the
    // hundredths of the area table).
    const boost::math::normal normal;
    for (int i = 0; i < 3; ++i) {
        const double zi = std::round((e.lineas[i] - m) / s * 100) / 100;
        EXPECT_NEAR(e.esperado[i], boost::math::cdf(normal, zi), 1E-4) << i;
    }
    EXPECT_NEAR(e.esperadoDentro, 1 - e.esperado[0], 1E-12);
    // A mean above Qn on a lower limit is not tested.
    const EstudioNeto arriba = Estudio(false, 500, {501, 503, 502});
    EXPECT_FALSE(arriba.ladoErroneo);
    EXPECT_FALSE(arriba.mediaRechazada);
    // No spread: a = 0 accepts, the shares stay empty.
    const EstudioNeto plano = Estudio(false, 500, {490, 490, 490, 490});
    EXPECT_TRUE(plano.ladoErroneo);
    EXPECT_EQ(plano.a, 0);
    EXPECT_FALSE(plano.mediaRechazada);
    EXPECT_EQ(plano.esperado[0], 0);
}

} // namespace
} // namespace vt::test

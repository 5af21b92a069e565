#include "charts/ChartsFixture.h"
#include "analysis/Regresion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace vt;

namespace {

ParesRegresion Pares(std::initializer_list<std::pair<double, double>> l)
{
    std::vector<double> x, y;
    for (const auto& [a, b] : l) {
        x.push_back(a);
        y.push_back(b);
    }
    return ParesRegresion(x, y);
}

std::vector<double> Xs(const ParesRegresion& p)
{
    return std::vector<double>(p.xs(), p.xs() + p.size());
}

std::vector<double> Ys(const ParesRegresion& p)
{
    return std::vector<double>(p.ys(), p.ys() + p.size());
}

CeldasRegresion Celdas(const std::vector<std::optional<double>>& v)
{
    CeldasRegresion c;
    for (const auto& e : v)
        c.push_back(e);
    return c;
}

TEST(Regresion, StraightLineAgainstTheClosedFormsWorkedByHand)
{
    // x 1..6, y 2 4 5 4 5 7: x̄ 3.5, ȳ 4.5, Sxx 17.5, Sxy 13.5, Syy 13.5.
    const ParesRegresion p = Pares({{1, 2}, {2, 4}, {3, 5}, {4, 4}, {5, 5}, {6, 7}});
    const AjusteRegresion a = AjustaRegresion(p, 1);
    EXPECT_EQ(a.n, 6);
    EXPECT_DOUBLE_EQ(a.xMedia, 3.5);
    EXPECT_DOUBLE_EQ(a.yMedia, 4.5);
    EXPECT_NEAR(a.pendiente, 13.5 / 17.5, 1e-15);
    EXPECT_NEAR(a.ordenada, 4.5 - 13.5 / 17.5 * 3.5, 1e-14);
    EXPECT_NEAR(a.r, 13.5 / std::sqrt(17.5 * 13.5), 1e-15);
    EXPECT_NEAR(a.r2(), 13.5 * 13.5 / (17.5 * 13.5), 1e-15);
    // Y falling: the slope and r carry the sign.
    const AjusteRegresion b = AjustaRegresion(Pares({{1, 7}, {2, 5}, {3, 4}, {4, 5}, {5, 4}, {6, 2}}), 1);
    EXPECT_NEAR(b.pendiente, -13.5 / 17.5, 1e-15);
    EXPECT_NEAR(b.r, -13.5 / std::sqrt(17.5 * 13.5), 1e-15);
    EXPECT_EQ(b.xMin, 1);
    EXPECT_EQ(b.xMax, 6);
    EXPECT_EQ(b.yMin, 2);
    EXPECT_EQ(b.yMax, 7);
}

TEST(Regresion, NoVariationGivesSlopeZeroAndRZero)
{
    // All X equal: slope 0, intercept ȳ, r 0 (divisions by zero give 0).
    const AjusteRegresion a = AjustaRegresion(Pares({{3, 1}, {3, 2}, {3, 6}}), 1);
    EXPECT_EQ(a.pendiente, 0);
    EXPECT_EQ(a.ordenada, 3);
    EXPECT_EQ(a.r, 0);
    // All Y equal with a parabola: R 0, no division error.
    const AjusteRegresion b = AjustaRegresion(Pares({{1, 4}, {2, 4}, {3, 4}, {5, 4}}), 2);
    EXPECT_FALSE(b.determinanteCero);
    EXPECT_EQ(b.r, 0);
    // Equal values whose sum does not divide back to them exactly (0.1 six
    // times) still do not vary.
    for (int orden : {1, 2}) {
        const AjusteRegresion c =
            AjustaRegresion(Pares({{1, 0.1}, {2, 0.1}, {4, 0.1}, {7, 0.1}, {11, 0.1}, {16, 0.1}}), orden);
        EXPECT_EQ(c.r, 0) << orden;
        EXPECT_EQ(c.pendiente, 0) << orden;
    }
    EXPECT_EQ(AjustaRegresion(Pares({{0.1, 1}, {0.1, 2}, {0.1, 4}, {0.1, 7}, {0.1, 11}, {0.1, 16}}), 1).r, 0);
    // Two distinct X cannot fix a parabola.
    EXPECT_TRUE(AjustaRegresion(Pares({{1, 1}, {2, 3}, {1, 2}, {2, 5}}), 2).determinanteCero);
}

TEST(Regresion, ParabolaExactAndByTheNormalEquations)
{
    std::vector<double> ex, ey;
    for (int i = -2; i <= 4; ++i) {
        ex.push_back(i);
        ey.push_back(2 - 3.0 * i + 0.5 * i * i);
    }
    const AjusteRegresion e = AjustaRegresion(ParesRegresion(ex, ey), 2);
    EXPECT_NEAR(e.a0, 2, 1e-12);
    EXPECT_NEAR(e.a1, -3, 1e-12);
    EXPECT_NEAR(e.a2, 0.5, 1e-12);
    EXPECT_NEAR(e.r, 1, 1e-12);

    // Eight noisy points: the normal equations solved by Cramer's rule.
    const ParesRegresion p = Pares({{0, 1.1}, {1, 1.9}, {2, 4.2}, {3, 8.8}, {4, 15.3}, {5, 24.9}, {6, 36.2}, {7, 49.7}});
    double s[5] = {}, t[3] = {};
    for (size_t i = 0; i < p.size(); ++i) {
        double xk = 1;
        for (int k = 0; k <= 4; ++k, xk *= p.x(i))
            s[k] += xk;
        t[0] += p.y(i);
        t[1] += p.x(i) * p.y(i);
        t[2] += p.x(i) * p.x(i) * p.y(i);
    }
    const auto det = [](double a, double b, double c, double d, double e, double f, double g, double h, double i) {
        return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    const double D = det(s[0], s[1], s[2], s[1], s[2], s[3], s[2], s[3], s[4]);
    const double a0 = det(t[0], s[1], s[2], t[1], s[2], s[3], t[2], s[3], s[4]) / D;
    const double a1 = det(s[0], t[0], s[2], s[1], t[1], s[3], s[2], t[2], s[4]) / D;
    const double a2 = det(s[0], s[1], t[0], s[1], s[2], t[1], s[2], s[3], t[2]) / D;
    const AjusteRegresion a = AjustaRegresion(p, 2);
    EXPECT_NEAR(a.a0, a0, 1e-9);
    EXPECT_NEAR(a.a1, a1, 1e-9);
    EXPECT_NEAR(a.a2, a2, 1e-9);
    double sst = 0, sse = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        sst += std::pow(p.y(i) - a.yMedia, 2);
        sse += std::pow(p.y(i) - (a0 + a1 * p.x(i) + a2 * p.x(i) * p.x(i)), 2);
    }
    EXPECT_NEAR(a.r, std::sqrt((sst - sse) / sst), 1e-12);
}

TEST(Regresion, DataFarFromZeroKeepTheirDigits)
{
    // 1,000,000.000 +- 0.010: raw sums of squares would lose the slope.
    std::mt19937 gen(46);
    std::uniform_real_distribution<double> ruido(-0.01, 0.01);
    std::vector<double> xs, ys;
    for (int i = 0; i < 1000; ++i) {
        const double x = 1000000.0 + ruido(gen);
        xs.push_back(x);
        ys.push_back(5000.0 + 0.7 * (x - 1000000.0) + 0.001 * ruido(gen));
    }
    const ParesRegresion p(xs, ys);
    long double mx = 0, my = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        mx += p.x(i);
        my += p.y(i);
    }
    mx /= p.size();
    my /= p.size();
    long double sxx = 0, sxy = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        sxx += (p.x(i) - mx) * (p.x(i) - mx);
        sxy += (p.x(i) - mx) * (p.y(i) - my);
    }
    const double esperada = double(sxy / sxx);
    EXPECT_NEAR(AjustaRegresion(p, 1).pendiente, esperada, 1e-9 * std::fabs(esperada));
}

TEST(Regresion, LagPairsYWithXSomeRowsEarlier)
{
    // Ten rows, lag 2: Y of rows 3-10 meet X of rows 1-8; X of row 5 is
    // missing, which removes (X5, Y7).
    std::vector<std::optional<double>> vx, vy;
    for (int r = 1; r <= 10; ++r) {
        vx.push_back(r == 5 ? std::nullopt : std::optional<double>(r));
        vy.push_back(100.0 + r);
    }
    const CeldasRegresion x = Celdas(vx), y = Celdas(vy);
    const ParesRegresion p = EmparejaRegresion(x, y, 2);
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(Xs(p), (std::vector<double>{1, 2, 3, 4, 6, 7, 8}));
    EXPECT_EQ(Ys(p), (std::vector<double>{103, 104, 105, 106, 108, 109, 110}));
    // A missing Y drops its row; lag 0 pairs each row with itself; a lag as
    // long as the rows leaves nothing; 3E-33 is a value like any other.
    vy[0] = std::nullopt;
    vx[0] = 3E-33;
    const CeldasRegresion x2 = Celdas(vx), y2 = Celdas(vy);
    EXPECT_EQ(EmparejaRegresion(x2, y2, 0).size(), 8u);
    EXPECT_EQ(EmparejaRegresion(x2, y2, 10).size(), 0u);
    EXPECT_EQ(EmparejaRegresion(x2, y2, 2).x(0), 3E-33);
}

TEST(Regresion, PairsWithoutGapsFitAsThoseWithGaps)
{
    // No row missing a value in the lagged ranges (the missing Y of row 1
    // and X of row 10 fall outside them with lag 1): the pairs are read in
    // place, and fit exactly as the same pairs copied out of cells with a
    // gap added after the last row.
    std::vector<std::optional<double>> vx, vy;
    std::mt19937 gen(29);
    std::normal_distribution<double> ruido(0, 1);
    for (int r = 1; r <= 50; ++r) {
        vx.push_back(r == 50 ? std::nullopt : std::optional<double>(20 + ruido(gen)));
        vy.push_back(r == 1 ? std::nullopt : std::optional<double>(7 + ruido(gen)));
    }
    const CeldasRegresion x = Celdas(vx), y = Celdas(vy);
    const ParesRegresion enSitio = EmparejaRegresion(x, y, 1);
    ASSERT_EQ(enSitio.size(), 49u);
    EXPECT_EQ(enSitio.xs(), x.valores());
    EXPECT_EQ(enSitio.ys(), y.valores() + 1);
    vx.push_back(std::nullopt);
    vy.push_back(1);
    const CeldasRegresion xg = Celdas(vx), yg = Celdas(vy);
    const ParesRegresion copia = EmparejaRegresion(xg, yg, 1);
    ASSERT_EQ(Xs(copia), Xs(enSitio));
    ASSERT_EQ(Ys(copia), Ys(enSitio));
    EXPECT_NE(copia.xs(), xg.valores());
    for (int orden : {1, 2}) {
        const AjusteRegresion a = AjustaRegresion(enSitio, orden), b = AjustaRegresion(copia, orden);
        // Pairs made by hand take the same sums in their own walk.
        const AjusteRegresion c = AjustaRegresion(ParesRegresion(Xs(copia), Ys(copia)), orden);
        for (const AjusteRegresion* o : {&b, &c}) {
            EXPECT_EQ(a.n, o->n);
            EXPECT_EQ(a.pendiente, o->pendiente);
            EXPECT_EQ(a.a2, o->a2);
            EXPECT_EQ(a.r, o->r);
            EXPECT_EQ(a.xMax, o->xMax);
            EXPECT_EQ(a.yMin, o->yMin);
        }
    }
}

TEST(Regresion, FixSignWritesTheSignApart)
{
    EXPECT_EQ(FixSign(-1.5, QStringLiteral("0.00")), QStringLiteral(" - 1.50"));
    EXPECT_EQ(FixSign(0, QStringLiteral("0.00")), QStringLiteral(" + 0.00"));
    EXPECT_EQ(FixSign(2.26, QStringLiteral("0.0")), QStringLiteral(" + 2.3"));
}

class RegresionPlot : public test::ChartsFixture {
protected:
    // The line primitives drawn in colour k.
    QList<draw::Primitive> lineas(int k) const
    {
        QList<draw::Primitive> out;
        for (const draw::Primitive& p : of(draw::Kind::Line))
            if (p.color == c(k))
                out << p;
        return out;
    }
};

TEST_F(RegresionPlot, AParabolasVertexMayLeaveTheBoxAndItsHaloIsTheMeanOfTwoColours)
{
    // y = (x - 2)^2 at x 0, 1, 3 and 4: the pairs and the fit's ends span
    // y 1 to 4, so the vertex (2, 0) falls below the box 84,96-613,348, at
    // 96 + 252 x (4 - 0) / 3 = 432.
    const ParesRegresion p = Pares({{0, 4}, {1, 1}, {3, 1}, {4, 4}});
    AjusteRegresion a = AjustaRegresion(p, 2);
    DibujaPlotRegresion(a, p, PlotRegresion{});
    EXPECT_NEAR(a.yMin, 1, 1e-12);
    EXPECT_NEAR(a.yMax, 4, 1e-12);
    const QList<draw::Primitive> curva = lineas(12);
    ASSERT_FALSE(curva.isEmpty());
    double abajo = 0, izquierda = 1E9, derecha = 0;
    for (const draw::Primitive& l : curva)
        for (const QPointF& q : l.points) {
            abajo = std::max(abajo, q.y());
            izquierda = std::min(izquierda, q.x());
            derecha = std::max(derecha, q.x());
        }
    EXPECT_NEAR(abajo, 432, 1);
    EXPECT_EQ(izquierda, 84);
    EXPECT_EQ(derecha, 613);
    // The two halo passes, a quarter unit either side, in the rounded mean
    // of colours 8 and 12, component by component.
    const auto media = [](qint32 u, qint32 v, int s) { return qint32(std::lround((((u >> s) & 0xFF) + ((v >> s) & 0xFF)) / 2.0)) << s; };
    const qint32 halo = media(c(8), c(12), 0) | media(c(8), c(12), 8) | media(c(8), c(12), 16);
    ASSERT_NE(halo, c(12));
    int pasadas = 0;
    for (const draw::Primitive& l : of(draw::Kind::Line))
        pasadas += l.color == halo;
    EXPECT_EQ(pasadas, 2 * int(curva.size()));
    // Each pair a dot in a circle of radius 2.5.
    const QList<draw::Primitive> circulos = of(draw::Kind::Circle);
    ASSERT_EQ(circulos.size(), 4);
    for (const draw::Primitive& o : circulos) {
        EXPECT_EQ(o.radius, 2.5);
        EXPECT_EQ(o.color, c(11));
    }
}

TEST_F(RegresionPlot, TheLineRunsAcrossTheBoxBetweenTheFitsEnds)
{
    // y = 1 + x over 0..4 with one point off it: the line from the box's
    // left to its right edge, its ends at the fit's values.
    const ParesRegresion p = Pares({{0, 1}, {1, 2}, {2, 4}, {3, 4}, {4, 5}});
    AjusteRegresion a = AjustaRegresion(p, 1);
    const double f0 = a.en(0), f4 = a.en(4);
    DibujaPlotRegresion(a, p, PlotRegresion{});
    const QList<draw::Primitive> l = lineas(12);
    ASSERT_EQ(l.size(), 1);
    ASSERT_EQ(l[0].points.size(), 2);
    const auto py = [&](double y) { return 96 + 252 * (1 - (y - a.yMin) / (a.yMax - a.yMin)); };
    EXPECT_EQ(l[0].points[0].x(), 84);
    EXPECT_EQ(l[0].points[1].x(), 613);
    EXPECT_NEAR(l[0].points[0].y(), py(f0), 0.5);
    EXPECT_NEAR(l[0].points[1].y(), py(f4), 0.5);
    EXPECT_EQ(l[0].drawWidth, 2);
}

} // namespace

/*
 * Pairs two columns of optional values, fits a line or a parabola to the pairs and draws the
 * scatter plot with its fit. EmparejaRegresion drops incomplete pairs and gathers sums and
 * extremes on the way, which AjustaRegresion reuses instead of walking the data again.
 * DibujaPlotRegresion takes the resulting fit, widens its y range to hold the fit's ends and draws
 * frame, fit, points and scales in that order.
 */
#include "charts/Regresion.h"

#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "core/Estadistica.h"
#include "platform/draw/Target.h"
#include "platform/vb/Format.h"

#include <algorithm>
#include <cmath>

namespace vt {

// Row k of x goes with row k + lag of y: with 10 rows and a lag of 2, x rows 0 to 7 meet y rows 2
// to 9, at most 8 pairs. A negative lag counts as 0, and a lag that reaches the shorter column's
// length gives no pairs.
ParesRegresion EmparejaRegresion(const CeldasRegresion& x, const CeldasRegresion& y, int retraso)
{
    ParesRegresion p;
    const qsizetype lag = std::max(0, retraso);
    const qsizetype n = qsizetype(std::min(x.size(), y.size()));
    if (n <= lag)
        return p;
    // Written in place and cut to the complete pairs afterwards: a million
    // rows pass here.
    p.x.resize(size_t(n - lag));
    p.y.resize(size_t(n - lag));
    size_t m = 0;
    // The extremes start beyond ordinary data, so that the first complete pair replaces them.
    ParesRegresion::Resumen r{0, 0, 1E300, -1E300, 1E300, -1E300};
    for (qsizetype k = 0; k + lag < n; ++k) {
        const std::optional<double>& xv = x[size_t(k)];
        const std::optional<double>& yv = y[size_t(k + lag)];
        if (xv && yv) {
            const double a = *xv, b = *yv;
            p.x[m] = a;
            p.y[m] = b;
            ++m;
            r.sx += a;
            r.sy += b;
            r.xMin = std::min(r.xMin, a);
            r.xMax = std::max(r.xMax, a);
            r.yMin = std::min(r.yMin, b);
            r.yMax = std::max(r.yMax, b);
        }
    }
    p.x.resize(m);
    p.y.resize(m);
    // Without a complete pair the summary stays unset, as its extremes would still be the starting
    // 1E300 values.
    if (m > 0)
        p.resumen = r;
    return p;
}

// An order other than 2 is fitted as a line. With no pairs only the order and the count are filled
// in. The slope and intercept are worked out for a parabola too.
AjusteRegresion AjustaRegresion(const ParesRegresion& p, int orden)
{
    AjusteRegresion a;
    a.orden = orden == 2 ? 2 : 1;
    const size_t n = p.size();
    a.n = qint64(n);
    if (n == 0)
        return a;
    const double* xs = p.x.data();
    const double* ys = p.y.data();
    double sx = 0, sy = 0, x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
    // The summary is taken as it is, so it must belong to exactly these pairs; whoever changes x
    // or y has to reset it.
    if (p.resumen) {
        sx = p.resumen->sx, sy = p.resumen->sy;
        x0 = p.resumen->xMin, x1 = p.resumen->xMax, y0 = p.resumen->yMin, y1 = p.resumen->yMax;
    } else {
        for (size_t i = 0; i < n; ++i) {
            sx += xs[i];
            sy += ys[i];
            x0 = std::min(x0, xs[i]);
            x1 = std::max(x1, xs[i]);
            y0 = std::min(y0, ys[i]);
            y1 = std::max(y1, ys[i]);
        }
    }
    a.xMin = std::min(a.xMin, x0);
    a.xMax = std::max(a.xMax, x1);
    a.yMin = std::min(a.yMin, y0);
    a.yMax = std::max(a.yMax, y1);
    a.xMedia = DivSegura(sx, double(n));
    a.yMedia = DivSegura(sy, double(n));
    // About the means: values such as 1,000,000.000 +- 0.010 keep their
    // digits, and a column that does not vary gives sums of exactly 0.
    double sxx = 0, syy = 0, sxy = 0;
    const double mx = a.xMedia, my = a.yMedia;
    for (size_t i = 0; i < n; ++i) {
        const double dx = xs[i] - mx, dy = ys[i] - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    // For the pairs (1, 2), (2, 4), (3, 6) the means are 2 and 4, sxx = 2, syy = 8 and sxy = 4:
    // slope 2, intercept 0, q = 4 and r = 1.
    a.pendiente = DivSegura(sxy, sxx);
    a.ordenada = a.yMedia - a.pendiente * a.xMedia;
    const double d = sxx * syy;
    const double q = d > 0 ? std::sqrt(d) : 0;
    // For a line r carries the sign of the slope; for a parabola, below, it is the root of the
    // explained share and so not negative.
    if (a.orden == 1) {
        a.r = DivSegura(sxy, q);
        return a;
    }
    PolyRegres2(xs, ys, n, a.a0, a.a1, a.a2);
    // Three coefficients of exactly 3E-33 are the mark of a system without a solution, so the
    // residuals are not computed from them.
    if (a.a0 == 3E-33 && a.a1 == 3E-33 && a.a2 == 3E-33) {
        a.determinanteCero = true;
        return a;
    }
    const double sst = syy;
    double sse = 0;
    for (size_t i = 0; i < n; ++i) {
        const double e = ys[i] - (a.a0 + xs[i] * (a.a1 + xs[i] * a.a2));
        sse += e * e;
    }
    // Values that do not vary explain nothing, and rounding may leave the
    // explained share a hair below zero: neither is a division error.
    a.r = sst > 0 ? std::sqrt(std::max(0.0, sst - sse) / sst) : 0;
    return a;
}

// The sign is split off to join terms of an equation: -2.5 gives " - " and then 2.5 formatted. It
// comes from the value before rounding, and zero takes the plus.
QString FixSign(double valor, const QString& formato)
{
    return (valor >= 0 ? QStringLiteral(" + ") : QStringLiteral(" - ")) + vb::Format(std::fabs(valor), formato);
}

void DibujaPlotRegresion(AjusteRegresion& a, const ParesRegresion& p, const PlotRegresion& plot)
{
    draw::Target& t = Destino();
    const int x1 = plot.x1, y1 = plot.y1, x2 = plot.x2, y2 = plot.y2;
    DibujaMarco(x1 - 6, y1 - 10, x2 + 6, y2 + 10, 10, 10);
    DibujaMalla(x1 - 6, y1 - 10, x2 + 6, y2 + 10, 10, 10);
    const double w = x2 - x1, h = y2 - y1;
    // The fit's values at both ends widen the y range; a vertex between
    // them may leave the box.
    const double fMin = a.en(a.xMin), fMax = a.en(a.xMax);
    // Written back to the caller's fit. It has to happen before the first call of py, which reads
    // the range when called, so that curve, points and vertical scale agree.
    a.yMin = std::min({a.yMin, fMin, fMax});
    a.yMax = std::max({a.yMax, fMin, fMax});
    const auto px = [&](double x) { return RedondeaPar(x1 + w * DivSegura(x - a.xMin, a.xMax - a.xMin)); };
    // Device y grows downwards, hence the 1 - share: with y1 = 100, y2 = 300 and a range of 0 to
    // 10, the value 2.5 lands at 100 + 200 x 0.75 = 250.
    const auto py = [&](double y) { return RedondeaPar(y1 + h * (1 - DivSegura(y - a.yMin, a.yMax - a.yMin))); };

    t.DrawWidth = 2;
    const qint32 linea = ColorGrafica(12);
    if (a.orden == 1) {
        t.Line(x1, py(fMin), x2, py(fMax), linea);
    } else {
        const qint32 c8 = ColorGrafica(8);
        // Averages one colour channel of the two colours, so 200 and 100 give 150; the three
        // shifts together make up the halo colour.
        const auto media = [&](int corrimiento) {
            const int u = (c8 >> corrimiento) & 0xFF, v = (linea >> corrimiento) & 0xFF;
            return qint32(RedondeaPar((u + v) / 2.0)) << corrimiento;
        };
        const qint32 halo = media(0) | media(8) | media(16);
        const auto curva = [&](double corrido, qint32 color) {
            // One step per unit of x: the first sets the starting point and the others draw on
            // from it.
            for (int k = x1; k <= x2; ++k) {
                const double xk = a.xMin + (a.xMax - a.xMin) * (k - x1) / w;
                const double yk = py(a.en(xk)) + corrido;
                if (k == x1)
                    t.PSet(k + corrido, yk, color);
                else
                    t.LineTo(k + corrido, yk, color);
            }
        };
        // The halo copies, a quarter unit to either side, soften the stepped edge; the solid curve
        // goes last so that it lies on top.
        curva(-0.25, halo);
        curva(0.25, halo);
        curva(0, linea);
    }
    t.DrawWidth = 1;
    const qint32 punto = ColorGrafica(11);
    // Drawn after the fit, so the marks stay visible over it.
    for (size_t i = 0; i < p.size(); ++i) {
        const double xp = px(p.x[i]), yp = py(p.y[i]);
        t.PSet(xp, yp, punto);
        DibujaCirculo(xp, yp, plot.radio, punto);
    }
    t.ForeColor = ColorGrafica(15);
    Escala(QStringLiteral("H"), a.xMin, a.xMax, x1 - 4, y2 + 14, x2 - 4, y2 + 14, plot.pasos, plot.decimalesX);
    Escala(QStringLiteral("V"), a.yMin, a.yMax, x1 - 12, y1 - 14, x1 - 12, y2 - 5, plot.pasos, plot.decimalesY);
}

} // namespace vt

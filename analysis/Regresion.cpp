#include "analysis/Regresion.h"

#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "core/stats/Estadistica.h"
#include "platform/draw/Target.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vt {

std::optional<double> CeldaRegresion(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() == QMetaType::QString)
        return vb::CDbl(v.toString());
    return v.toDouble(); // Qt form: a stored number
}

ParesRegresion::ParesRegresion(std::vector<double> x, std::vector<double> y)
    : x_(std::move(x)), y_(std::move(y)), n_(std::min(x_.size(), y_.size()))
{
}

ParesRegresion ParesRegresion::Vista(const double* x, const double* y, size_t n)
{
    ParesRegresion p;
    p.vx_ = x;
    p.vy_ = y;
    p.n_ = n;
    p.vista_ = true;
    return p;
}

namespace {

// The passes below keep their sums in two lanes, the even and the odd
// pairs, so that an addition does not wait for the one before it; the
// lanes are added at the end. (Two lanes stay in registers: with more, the
// compiler keeps the lanes in memory and the pass is slower.)
constexpr size_t Carriles = 2;

double Suma(const double (&s)[Carriles])
{
    return s[0] + s[1];
}

// The sums and extremes of n > 0 pairs.
ParesRegresion::Resumen Resume(const double* x, const double* y, size_t n)
{
    double sx[Carriles] = {}, sy[Carriles] = {};
    double x0[Carriles], x1[Carriles], y0[Carriles], y1[Carriles];
    for (size_t k = 0; k < Carriles; ++k)
        x0[k] = x1[k] = x[0], y0[k] = y1[k] = y[0];
    size_t i = 0;
    for (; i + Carriles <= n; i += Carriles) {
        for (size_t k = 0; k < Carriles; ++k) {
            const double a = x[i + k], b = y[i + k];
            sx[k] += a;
            sy[k] += b;
            x0[k] = a < x0[k] ? a : x0[k];
            x1[k] = a > x1[k] ? a : x1[k];
            y0[k] = b < y0[k] ? b : y0[k];
            y1[k] = b > y1[k] ? b : y1[k];
        }
    }
    for (; i < n; ++i) {
        const double a = x[i], b = y[i];
        sx[0] += a;
        sy[0] += b;
        x0[0] = std::min(x0[0], a);
        x1[0] = std::max(x1[0], a);
        y0[0] = std::min(y0[0], b);
        y1[0] = std::max(y1[0], b);
    }
    ParesRegresion::Resumen r;
    r.sx = Suma(sx);
    r.sy = Suma(sy);
    r.xMin = *std::min_element(x0, x0 + Carriles);
    r.xMax = *std::max_element(x1, x1 + Carriles);
    r.yMin = *std::min_element(y0, y0 + Carriles);
    r.yMax = *std::max_element(y1, y1 + Carriles);
    return r;
}

// Sums about the means: sxx, syy and sxy.
struct Centradas {
    double sxx = 0, syy = 0, sxy = 0;
};

Centradas SumasCentradas(const double* x, const double* y, size_t n, double mx, double my)
{
    double sxx[Carriles] = {}, syy[Carriles] = {}, sxy[Carriles] = {};
    size_t i = 0;
    for (; i + Carriles <= n; i += Carriles) {
        for (size_t k = 0; k < Carriles; ++k) {
            const double dx = x[i + k] - mx, dy = y[i + k] - my;
            sxx[k] += dx * dx;
            syy[k] += dy * dy;
            sxy[k] += dx * dy;
        }
    }
    for (; i < n; ++i) {
        const double dx = x[i] - mx, dy = y[i] - my;
        sxx[0] += dx * dx;
        syy[0] += dy * dy;
        sxy[0] += dx * dy;
    }
    return {Suma(sxx), Suma(syy), Suma(sxy)};
}

// The parabola's sums in u = (x - mx) / escala and dy = y - my, with the
// sum of dy^2, in the same one pass.
SumasParabola SumasCentradasParabola(const double* x, const double* y, size_t n, double mx, double my,
                                     double escala, double& syy)
{
    constexpr size_t L = Carriles;
    double s1[L] = {}, s2[L] = {}, s3[L] = {}, s4[L] = {}, t0[L] = {}, t1[L] = {}, t2[L] = {}, yy[L] = {};
    const double inv = 1 / escala;
    const auto suma = [&](size_t k, double xv, double yv) {
        const double u = (xv - mx) * inv, dy = yv - my, u2 = u * u;
        s1[k] += u;
        s2[k] += u2;
        s3[k] += u2 * u;
        s4[k] += u2 * u2;
        t0[k] += dy;
        t1[k] += u * dy;
        t2[k] += u2 * dy;
        yy[k] += dy * dy;
    };
    size_t i = 0;
    for (; i + L <= n; i += L)
        for (size_t k = 0; k < L; ++k)
            suma(k, x[i + k], y[i + k]);
    for (; i < n; ++i)
        suma(0, x[i], y[i]);
    SumasParabola s;
    s.n = double(n);
    s.s1 = s1[0] + s1[1];
    s.s2 = s2[0] + s2[1];
    s.s3 = s3[0] + s3[1];
    s.s4 = s4[0] + s4[1];
    s.t0 = t0[0] + t0[1];
    s.t1 = t1[0] + t1[1];
    s.t2 = t2[0] + t2[1];
    syy = yy[0] + yy[1];
    return s;
}

} // namespace

ParesRegresion EmparejaRegresion(const CeldasRegresion& x, const CeldasRegresion& y, int retraso)
{
    ParesRegresion p;
    const size_t lag = size_t(std::max(0, retraso));
    const size_t n = std::min(x.size(), y.size());
    if (n <= lag)
        return p;
    const size_t m = n - lag;
    const double* xv = x.valores();
    const double* yv = y.valores() + lag;
    const unsigned char* xf = x.faltas();
    const unsigned char* yf = y.faltas() + lag;
    // With no row missing a value, the pairs are the cells themselves: a
    // million rows are then read, not copied.
    if (!std::memchr(xf, 1, m) && !std::memchr(yf, 1, m)) {
        p = ParesRegresion::Vista(xv, yv, m);
        p.resumen = Resume(xv, yv, m);
        return p;
    }
    p.x_.resize(m);
    p.y_.resize(m);
    size_t k = 0;
    for (size_t i = 0; i < m; ++i) {
        p.x_[k] = xv[i];
        p.y_[k] = yv[i];
        k += (xf[i] | yf[i]) == 0;
    }
    p.x_.resize(k);
    p.y_.resize(k);
    p.n_ = k;
    if (k > 0)
        p.resumen = Resume(p.x_.data(), p.y_.data(), k);
    return p;
}

AjusteRegresion AjustaRegresion(const ParesRegresion& p, int orden)
{
    AjusteRegresion a;
    a.orden = orden == 2 ? 2 : 1;
    const size_t n = p.size();
    a.n = qint64(n);
    if (n == 0)
        return a;
    const double* xs = p.xs();
    const double* ys = p.ys();
    const ParesRegresion::Resumen r = p.resumen ? *p.resumen : Resume(xs, ys, n);
    a.xMin = std::min(a.xMin, r.xMin);
    a.xMax = std::max(a.xMax, r.xMax);
    a.yMin = std::min(a.yMin, r.yMin);
    a.yMax = std::max(a.yMax, r.yMax);
    a.xMedia = DivSegura(r.sx, double(n));
    a.yMedia = DivSegura(r.sy, double(n));
    // About the means: values such as 1,000,000.000 +- 0.010 keep their
    // digits. A column whose values are all equal has sums of exactly 0,
    // even where its mean is a hair off the value.
    const bool xVaria = r.xMin < r.xMax, yVaria = r.yMin < r.yMax;
    const double mx = a.xMedia, my = a.yMedia;
    Centradas c;
    SumasParabola sp;
    const double escala = (r.xMax - r.xMin) / 2;
    if (a.orden == 2 && xVaria) {
        // The parabola's sums are taken in x scaled to about -1..1, the
        // line's follow from them.
        sp = SumasCentradasParabola(xs, ys, n, mx, my, escala, c.syy);
        c.sxx = sp.s2 * escala * escala;
        c.sxy = sp.t1 * escala;
    } else {
        c = SumasCentradas(xs, ys, n, mx, my);
    }
    if (!xVaria)
        c.sxx = c.sxy = 0;
    if (!yVaria)
        c.syy = c.sxy = 0;
    a.pendiente = DivSegura(c.sxy, c.sxx);
    a.ordenada = a.yMedia - a.pendiente * a.xMedia;
    const double d = c.sxx * c.syy;
    const double q = d > 0 ? std::sqrt(d) : 0;
    if (a.orden == 1) {
        a.r = DivSegura(c.sxy, q);
        return a;
    }
    double b[3];
    if (!xVaria || !ResuelveParabola(sp, b)) {
        a.determinanteCero = true;
        return a;
    }
    ParabolaEnX(b, mx, escala, a.a0, a.a1, a.a2);
    a.a0 += my;
    // The explained share of the centred sum of squares: b . t at the
    // least-squares solution. Values that do not vary explain nothing, and
    // rounding may leave the share a hair outside 0..SSt: neither is a
    // division error.
    const double sst = c.syy;
    const double explicada = b[0] * sp.t0 + b[1] * sp.t1 + b[2] * sp.t2;
    a.r = sst > 0 ? std::sqrt(std::clamp(explicada, 0.0, sst) / sst) : 0;
    return a;
}

std::vector<AjusteColumna> AjustaColumnas(const std::vector<CeldasRegresion>& columnas, int y,
                                          const std::vector<int>& xs, int retraso, int orden)
{
    std::vector<AjusteColumna> out;
    out.reserve(xs.size());
    for (int x : xs) {
        AjusteColumna a;
        a.columna = x;
        a.pares = EmparejaRegresion(columnas[size_t(x)], columnas[size_t(y)], retraso);
        a.ajuste = AjustaRegresion(a.pares, orden);
        out.push_back(std::move(a));
    }
    return out;
}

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
    a.yMin = std::min({a.yMin, fMin, fMax});
    a.yMax = std::max({a.yMax, fMin, fMax});
    const auto px = [&](double x) { return RedondeaPar(x1 + w * DivSegura(x - a.xMin, a.xMax - a.xMin)); };
    const auto py = [&](double y) { return RedondeaPar(y1 + h * (1 - DivSegura(y - a.yMin, a.yMax - a.yMin))); };

    t.DrawWidth = 2;
    const qint32 linea = ColorGrafica(12);
    if (a.orden == 1) {
        t.Line(x1, py(fMin), x2, py(fMax), linea);
    } else {
        const qint32 c8 = ColorGrafica(8);
        const auto media = [&](int corrimiento) {
            const int u = (c8 >> corrimiento) & 0xFF, v = (linea >> corrimiento) & 0xFF;
            return qint32(RedondeaPar((u + v) / 2.0)) << corrimiento;
        };
        const qint32 halo = media(0) | media(8) | media(16);
        const auto curva = [&](double corrido, qint32 color) {
            for (int k = x1; k <= x2; ++k) {
                const double xk = a.xMin + (a.xMax - a.xMin) * (k - x1) / w;
                const double yk = py(a.en(xk)) + corrido;
                if (k == x1)
                    t.PSet(k + corrido, yk, color);
                else
                    t.LineTo(k + corrido, yk, color);
            }
        };
        curva(-0.25, halo);
        curva(0.25, halo);
        curva(0, linea);
    }
    t.DrawWidth = 1;
    const qint32 punto = ColorGrafica(11);
    for (size_t i = 0; i < p.size(); ++i) {
        const double xp = px(p.x(i)), yp = py(p.y(i));
        t.PSet(xp, yp, punto);
        DibujaCirculo(xp, yp, plot.radio, punto);
    }
    t.ForeColor = ColorGrafica(15);
    Escala(QStringLiteral("H"), a.xMin, a.xMax, x1 - 4, y2 + 14, x2 - 4, y2 + 14, plot.pasos, plot.decimalesX);
    Escala(QStringLiteral("V"), a.yMin, a.yMax, x1 - 12, y1 - 14, x1 - 12, y2 - 5, plot.pasos, plot.decimalesY);
}

} // namespace vt

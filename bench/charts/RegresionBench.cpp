// Speed of the regression over 1,000,000 pairs: pairing with a lag,
// centring, sums and both fits, against a plain single pass that
// accumulates the five sums over the same arrays; and the collective
// regression's 25 panels over 1,000,000 kept rows against 25 single fits
// over the same columns. Each ratio times both sides in turn and is the
// median of the pairs.

#include "analysis/Regresion.h"

#include "ChartsBench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

using namespace vt;

namespace {

struct Columnas {
    CeldasRegresion x, y;
    std::vector<double> xs, ys;
};

const Columnas& Datos()
{
    static const Columnas c = [] {
        Columnas out;
        std::mt19937 gen(28);
        std::normal_distribution<double> normal(0, 1);
        for (int i = 0; i < 1000000; ++i) {
            const double x = 1000000.0 + 0.01 * normal(gen);
            const double y = 3 + 0.5 * (x - 1000000.0) + 0.001 * normal(gen);
            out.x.push_back(x);
            out.y.push_back(y);
            out.xs.push_back(x);
            out.ys.push_back(y);
        }
        return out;
    }();
    return c;
}

bench::Pasada PasadaRegresion(int orden)
{
    const Columnas& c = Datos();
    return [&c, orden] {
        const ParesRegresion p = EmparejaRegresion(c.x, c.y, 1);
        const AjusteRegresion a = AjustaRegresion(p, orden);
        benchmark::DoNotOptimize(a.r);
    };
}

void BM_Regresion(benchmark::State& state)
{
    bench::Corre(state, PasadaRegresion(int(state.range(0))));
}
BENCHMARK(BM_Regresion)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

bench::Pasada PasadaSimple()
{
    const Columnas& c = Datos();
    return [&c] {
        double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
        for (size_t i = 0; i < c.xs.size(); ++i) {
            const double x = c.xs[i], y = c.ys[i];
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
            syy += y * y;
        }
        benchmark::DoNotOptimize(sx + sy + sxx + sxy + syy);
    };
}

void BM_RegresionSimple(benchmark::State& state)
{
    bench::Corre(state, PasadaSimple());
}
BENCHMARK(BM_RegresionSimple)->Unit(benchmark::kMillisecond);

// 25 columns of 1,000,000 rows, each a line on the first one plus noise.
const std::vector<CeldasRegresion>& Columnas25()
{
    static const std::vector<CeldasRegresion> c = [] {
        std::vector<CeldasRegresion> out(26);
        std::mt19937 gen(29);
        std::normal_distribution<double> normal(0, 1);
        for (auto& col : out)
            col.reserve(1000000);
        for (int i = 0; i < 1000000; ++i) {
            const double y = 50 + normal(gen);
            out[1].push_back(y);
            for (int k = 2; k <= 25; ++k)
                out[size_t(k)].push_back(k * (y - 50) + 0.5 * normal(gen));
        }
        return out;
    }();
    return c;
}

// Both sides do the same work, so the machine's load is all that tells
// them apart: the collective's panels and the 25 single fits are timed in
// turn (see RegistraPar).
std::pair<bench::Pasada, bench::Pasada> Colectiva()
{
    const std::vector<CeldasRegresion>& c = Columnas25();
    std::vector<int> xs;
    for (int k = 1; k <= 25; ++k)
        xs.push_back(k);
    bench::Pasada colectiva = [&c, xs] {
        const std::vector<AjusteColumna> a = AjustaColumnas(c, 1, xs, 1, 1);
        benchmark::DoNotOptimize(a.back().ajuste.r);
    };
    bench::Pasada simples = [&c] {
        double r = 0;
        for (int k = 1; k <= 25; ++k)
            r += AjustaRegresion(EmparejaRegresion(c[size_t(k)], c[1], 1), 1).r;
        benchmark::DoNotOptimize(r);
    };
    return {colectiva, simples};
}

} // namespace

void vt::bench::RegistraRegresion()
{
    for (int orden : {1, 2})
        RegistraPar("Regresion/" + std::to_string(orden),
                    [orden] { return std::pair{PasadaRegresion(orden), PasadaSimple()}; });
    RegistraPar("RegresionColectiva", Colectiva);
}

void vt::bench::InformaRegresion(const Recorder&)
{
    for (const auto& [orden, nombre] : {std::pair{1, "line"}, std::pair{2, "parabola"}})
        std::printf("regression (%s) over 1,000,000 pairs / plain five-sum pass: %.2f (target <= 3)\n", nombre,
                    MedianaPar("Regresion/" + std::to_string(orden)));
    std::printf("collective regression, 25 panels over 1,000,000 rows / 25 single fits: %.2f (target <= 1.2)\n",
                MedianaPar("RegresionColectiva"));
}

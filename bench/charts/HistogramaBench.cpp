// Speed of the histogram with capability over 1,000,000 values: the one
// pass for moments, ranges and the class counts (the classes of a capable
// process are known before it), and Anderson-Darling on the 8003 values
// held, against a plain single pass over the same array that
// accumulates the sum, the sum of squares, the minimum and the maximum.

#include "analysis/Histograma.h"
#include "core/Globales.h"

#include "ChartsBench.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace vt;

const std::vector<double>& vt::bench::ValoresHistograma()
{
    static const std::vector<double> v = [] {
        std::vector<double> out;
        out.reserve(1000000);
        std::mt19937 gen(5);
        std::normal_distribution<double> normal(10, 0.3);
        for (int i = 0; i < 1000000; ++i) out.push_back(normal(gen));
        return out;
    }();
    return v;
}

void vt::bench::TablasEstadisticas()
{
    Globales().RutaConf = QCoreApplication::applicationDirPath() + QStringLiteral("/../OMx/");
}

namespace {

const std::vector<double>& Valores()
{
    return bench::ValoresHistograma();
}

void Tablas()
{
    bench::TablasEstadisticas();
}

void BM_HistoCapacidad(benchmark::State& state)
{
    Tablas();
    const std::vector<double>& v = Valores();
    for (auto _ : state) {
        AcumuladorHistograma acc(5, 9, 11);
        acc.countClasses(ClasesPrevistas(10, true, 9, 11, 3, 0, 0));
        acc.add(v.data(), v.size());
        const CapacidadHisto c = CalculaCapacidad(acc, QStringLiteral("CP"), 3, 11, 10, 9, false);
        double lo = 0, hi = 0, inf = 0, sup = 0;
        ExtremosAutomaticos(c, lo, hi);
        const ClasesHisto clases = ClasesYEscala(10, true, lo, hi, 3, inf, sup);
        std::vector<double> f = CuentaClases(clases, v, acc);
        if (!acc.classCounts(clases))
            state.SkipWithError("the classes were not foreseen");
        benchmark::DoNotOptimize(f.data());
        benchmark::DoNotOptimize(c.andersonDarling);
    }
}
BENCHMARK(BM_HistoCapacidad)->Unit(benchmark::kMillisecond);

void BM_HistoPasadaSimple(benchmark::State& state)
{
    const std::vector<double>& v = Valores();
    for (auto _ : state) {
        double s = 0, s2 = 0, mn = 1E300, mx = -1E300;
        for (double x : v) {
            s += x;
            s2 += x * x;
            mn = std::min(mn, x);
            mx = std::max(mx, x);
        }
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(s2);
        benchmark::DoNotOptimize(mn);
        benchmark::DoNotOptimize(mx);
    }
}
BENCHMARK(BM_HistoPasadaSimple)->Unit(benchmark::kMillisecond);

} // namespace

void vt::bench::RegistraHistograma() {}

void vt::bench::InformaHistograma(const Recorder& rec)
{
    const double histo = rec.at("BM_HistoCapacidad"), simple = rec.at("BM_HistoPasadaSimple");
    std::printf("histogram with capability over 1,000,000 values / plain pass: %.2f (target <= 3)\n",
                simple > 0 ? histo / simple : 0.0);
}

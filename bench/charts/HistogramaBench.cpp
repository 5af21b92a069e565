// Speed of the histogram with capability over 1,000,000 values: the one
// pass for moments, ranges and the class counts (the classes of a capable
// process are known before it), and Anderson-Darling on the 8003 values
// held, against a plain single pass over the same array that
// accumulates the sum, the sum of squares, the minimum and the maximum;
// both sides timed in turn, the figure the median of the pairs.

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

// `fuera`, when given, is set when the classes were not foreseen.
bench::Pasada HistoCapacidad(bool* fuera = nullptr)
{
    Tablas();
    const std::vector<double>& v = Valores();
    return [&v, fuera] {
        AcumuladorHistograma acc(5, 9, 11);
        acc.countClasses(ClasesPrevistas(10, true, 9, 11, 3, 0, 0));
        acc.add(v.data(), v.size());
        const CapacidadHisto c = CalculaCapacidad(acc, QStringLiteral("CP"), 3, 11, 10, 9, false);
        double lo = 0, hi = 0, inf = 0, sup = 0;
        ExtremosAutomaticos(c, lo, hi);
        const ClasesHisto clases = ClasesYEscala(10, true, lo, hi, 3, inf, sup);
        std::vector<double> f = CuentaClases(clases, v, acc);
        if (!acc.classCounts(clases) && fuera)
            *fuera = true;
        benchmark::DoNotOptimize(f.data());
        benchmark::DoNotOptimize(c.andersonDarling);
    };
}

void BM_HistoCapacidad(benchmark::State& state)
{
    bool fuera = false;
    bench::Corre(state, HistoCapacidad(&fuera));
    if (fuera)
        state.SkipWithError("the classes were not foreseen");
}
BENCHMARK(BM_HistoCapacidad)->Unit(benchmark::kMillisecond);

void BM_HistoPasadaSimple(benchmark::State& state)
{
    bench::Corre(state, bench::PasadaHistograma());
}
BENCHMARK(BM_HistoPasadaSimple)->Unit(benchmark::kMillisecond);

} // namespace

vt::bench::Pasada vt::bench::PasadaHistograma()
{
    const std::vector<double>& v = ValoresHistograma();
    return [&v] {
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
    };
}

void vt::bench::RegistraHistograma()
{
    RegistraPar("Histograma", [] { return std::pair{HistoCapacidad(), PasadaHistograma()}; });
}

void vt::bench::InformaHistograma(const Recorder&)
{
    std::printf("histogram with capability over 1,000,000 values / plain pass: %.2f (target <= 3)\n",
                MedianaPar("Histograma"));
}

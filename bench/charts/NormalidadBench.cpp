// Speed of the normality, net-content and one-sided histogram studies over
// the 1,000,000 values of the histogram bench, each against its plain
// single pass (sum, sum of squares, minimum and maximum); both sides timed
// in turn, each figure the median of the pairs.

#include "analysis/ContenidoNeto.h"
#include "analysis/HistoUnLimite.h"
#include "analysis/Normalidad.h"
#include "core/Globales.h"

#include "ChartsBench.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <random>
#include <vector>

using namespace vt;

namespace {

// The histogram bench's values.
const std::vector<double>& Valores()
{
    return bench::ValoresHistograma();
}

void Tablas()
{
    bench::TablasEstadisticas();
}

// The pass, the class pass, sorting the 8003 values held, r and
// Anderson-Darling.
bench::Pasada PasadaNormalidad()
{
    Tablas();
    const std::vector<double>& v = Valores();
    return [&v] {
        AcumuladorHistograma acc(5, -1E300, 1E300);
        acc.add(v.data(), v.size());
        const EstudioNormalidad e = CalculaNormalidad(acc, v, QStringLiteral("CP"), 3, 10, 10, true, 0, 0, 3);
        benchmark::DoNotOptimize(e.r);
        benchmark::DoNotOptimize(e.c.andersonDarling);
    };
}

void BM_EstudioNormalidad(benchmark::State& state)
{
    bench::Corre(state, PasadaNormalidad());
}
BENCHMARK(BM_EstudioNormalidad)->Unit(benchmark::kMillisecond);

// A filling line at a nominal quantity of 10: the counts, the test of the
// mean and the class counts, all in the one pass (the scale hangs on Qn).
bench::Pasada PasadaNeto()
{
    Tablas();
    const std::vector<double>& v = Valores();
    return [&v] {
        const ErrorTolerableT t = ErrorTolerable(10);
        double lo = 0, hi = 0, inf = 0, sup = 0;
        EscalaNeto(false, 10, t.tne, lo, hi);
        const ClasesHisto clases = ClasesYEscala(10, true, lo, hi, 3, inf, sup);
        AcumuladorNeto acc(false, 10, t.tne);
        acc.countClasses(clases);
        acc.add(v.data(), v.size());
        const EstudioNeto e = CalculaContenidoNeto(acc, t.texto);
        const std::vector<double>& f = acc.classCounts();
        benchmark::DoNotOptimize(f.data());
        benchmark::DoNotOptimize(e.a);
    };
}

void BM_ContenidoNeto(benchmark::State& state)
{
    bench::Corre(state, PasadaNeto());
}
BENCHMARK(BM_ContenidoNeto)->Unit(benchmark::kMillisecond);

// An upper limit of 11 about a nominal of 10.
bench::Pasada PasadaUnLimite()
{
    Tablas();
    const std::vector<double>& v = Valores();
    return [&v] {
        const LimiteUnico l = LimiteReflejado(true, 11, 10, false);
        AcumuladorHistograma acc(5, l.lower, l.upper);
        acc.add(v.data(), v.size());
        const CapacidadUnLimite u = CalculaCapacidadUnLimite(acc, QStringLiteral("CP"), 3, l, false);
        double lo = 0, hi = 0, inf = 0, sup = 0;
        ExtremosUnLimite(u, lo, hi);
        const ClasesHisto clases = ClasesYEscala(10, true, lo, hi, 3, inf, sup);
        std::vector<double> f = CuentaClases(clases, v);
        benchmark::DoNotOptimize(f.data());
        benchmark::DoNotOptimize(u.indice);
    };
}

void BM_HistoUnLimite(benchmark::State& state)
{
    bench::Corre(state, PasadaUnLimite());
}
BENCHMARK(BM_HistoUnLimite)->Unit(benchmark::kMillisecond);

} // namespace

void vt::bench::RegistraNormalidad()
{
    RegistraPar("Normalidad", [] { return std::pair{PasadaNormalidad(), PasadaHistograma()}; });
    RegistraPar("ContenidoNeto", [] { return std::pair{PasadaNeto(), PasadaHistograma()}; });
    RegistraPar("HistoUnLimite", [] { return std::pair{PasadaUnLimite(), PasadaHistograma()}; });
}

void vt::bench::InformaNormalidad(const Recorder&)
{
    std::printf("normality study over 1,000,000 values / plain pass: %.2f (target <= 3)\n",
                MedianaPar("Normalidad"));
    std::printf("net-content study over 1,000,000 values / plain pass: %.2f (target <= 2)\n",
                MedianaPar("ContenidoNeto"));
    std::printf("one-sided histogram over 1,000,000 values / plain pass: %.2f (target <= 3)\n",
                MedianaPar("HistoUnLimite"));
}

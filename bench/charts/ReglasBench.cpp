// Speed of the run-rule evaluator over one stage of 1,000,000 points:
// - every rule on with M = 99 against M = 10 (a point's cost must not grow
//   with the window);
// - all twelve rules against rule 1 alone.

#include "charts/Reglas.h"

#include "ChartsBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

using namespace vt;

namespace {

const int gPoints = 1000000;
// Filled once by RegistraReglas and shared by the three benchmarks, which rewrite only its alarms,
// so they all evaluate the same values.
PuntosEtapa gEtapa;

// Rule 1 is on whatever `all` says, so Settings(false, 10) leaves it as the only active rule. `m`
// goes to both the M and the N of all twelve.
ParamGraficaT Settings(bool all, int m)
{
    ParamGraficaT g;
    g.AlarmaReinicia = 0;
    for (int regla = 1; regla <= 12; ++regla) {
        const int k = GrupoReglas::Indice(GrupoReglas::Individuales, regla);
        g.ReglasActivas[k] = (all || regla == 1) ? 1 : 0;
        g.ReglasM[k] = static_cast<qint16>(m);
        g.ReglasN[k] = static_cast<qint16>(m);
    }
    return g;
}

void BM_Rules(benchmark::State& state, bool all, int m)
{
    const ParamGraficaT g = Settings(all, m);
    for (auto _ : state) {
        // Alarms from the previous pass are cleared so that each evaluation starts from the same
        // state. The clearing is timed too, at the same cost in the three cases.
        for (int i = 1; i <= gPoints; ++i)
            gEtapa.AlarmasEtapa(i, 1) = 0;
        EvaluaReglas(gEtapa, g, QStringLiteral("VAR"), 7, 10, 13, 10, 0, 1,
                     GrupoReglas::Individuales, QStringLiteral("B"));
        benchmark::DoNotOptimize(gEtapa.AlarmasEtapa(gPoints, 1));
    }
    state.counters["points/s"] = benchmark::Counter(double(gPoints) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

} // namespace

void vt::bench::RegistraReglas()
{
    // The stage must be sized before it is filled. Points and columns count from 1.
    gEtapa.Dimensiona(gPoints, 4);
    // The fixed seed repeats the same points in every run with the same library, which keeps
    // results comparable.
    std::mt19937 gen(7);
    std::normal_distribution<double> normal(10, 1);
    for (int i = 1; i <= gPoints; ++i) {
        gEtapa.ValoresPunto(i, 1) = normal(gen);
        gEtapa.ValoresPunto(i, 3) = 12.5;
        gEtapa.ValoresPunto(i, 4) = 7.5;
    }
    benchmark::RegisterBenchmark("AllRulesM99", BM_Rules, true, 99)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("AllRulesM10", BM_Rules, true, 10)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Rule1Only", BM_Rules, false, 10)->Unit(benchmark::kMillisecond);
}

void vt::bench::InformaReglas(const Recorder& rec)
{
    const double m99 = rec.at("AllRulesM99");
    const double m10 = rec.at("AllRulesM10");
    const double r1 = rec.at("Rule1Only");
    std::printf("all rules M=99 / M=10: %.2f (target <= 1.5)\n", m10 > 0 ? m99 / m10 : 0);
    // Both sides use M = 10, so only the number of active rules differs. A zero time prints 0
    // instead of dividing by it.
    std::printf("all twelve rules / rule 1 alone: %.2f (target <= 8)\n", r1 > 0 ? m10 / r1 : 0);
}

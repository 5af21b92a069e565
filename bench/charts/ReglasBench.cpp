// Speed of the run-rule evaluator over one stage of 1,000,000 points:
// - every rule on with M = 99 against M = 10 (a point's cost must not grow
//   with the window);
// - all twelve rules against rule 1 alone.
// Usage: bench_reglas [points] (default 1000000), plus Google Benchmark flags.

#include "charts/Reglas.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

using namespace vt;

namespace {

int gPoints = 1000000;
PuntosEtapa gEtapa;
std::map<std::string, double> gSeconds;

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
        for (int i = 1; i <= gPoints; ++i)
            gEtapa.AlarmasEtapa(i, 1) = 0;
        EvaluaReglas(gEtapa, g, QStringLiteral("VAR"), 7, 10, 13, 10, 0, 1,
                     GrupoReglas::Individuales, QStringLiteral("B"));
        benchmark::DoNotOptimize(gEtapa.AlarmasEtapa(gPoints, 1));
    }
    state.counters["points/s"] = benchmark::Counter(double(gPoints) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            gSeconds[r.run_name.str()] = r.GetAdjustedRealTime();
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && argv[1][0] != '-') {
        gPoints = std::atoi(argv[1]);
        --argc;
        ++argv;
    }
    gEtapa.Dimensiona(gPoints, 4);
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
    benchmark::Initialize(&argc, argv);
    Recorder rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    benchmark::Shutdown();
    if (gSeconds.count("AllRulesM99") && gSeconds.count("AllRulesM10") && gSeconds.count("Rule1Only")) {
        std::printf("all rules M=99 / M=10: %.2f (target <= 1.5)\n",
                    gSeconds["AllRulesM99"] / gSeconds["AllRulesM10"]);
        std::printf("all twelve rules / rule 1 alone: %.2f (target <= 8)\n",
                    gSeconds["AllRulesM10"] / gSeconds["Rule1Only"]);
    }
    return 0;
}

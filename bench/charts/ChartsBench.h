#pragma once

// The one benchmark program of the charts: each part registers its runs
// and prints its figures from the per-iteration times of every run.

#include "bench/common/Pares.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vt {
struct FilasCarta;
}

namespace vt::bench {

// Real time per iteration of every run, by the run's name.
class Recorder : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perIteration;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.iterations > 0)
                perIteration[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    double at(const std::string& name) const
    {
        const auto it = perIteration.find(name);
        return it == perIteration.end() ? 0 : it->second;
    }
};

// The Google benchmark of one side alone: one pass per iteration.
inline void Corre(benchmark::State& state, const Pasada& pasada)
{
    for (auto _ : state)
        pasada();
}

// A ratio whose two sides are timed alternately in one run, as
// bench_busqueda does: each of `pares` iterations times one pass of the
// first side and one of the second (which goes first alternates), so that
// a loaded machine slows both alike, and the figure is the median of the
// iterations' ratios. `prepara` makes the two sides when the run starts,
// and one pass of each runs before the timed ones. The run is named
// "Par/" + `nombre`.
void RegistraPar(const std::string& nombre, std::function<std::pair<Pasada, Pasada>()> prepara, int pares = 25);

// `valores` rows of one reading a minute from 1-1-2026, normal around 10
// with sigma 1 from a generator seeded with `semilla`; made once for each
// pair and kept for the program's run.
const FilasCarta& FilasNormales(int valores, unsigned semilla);

// The variables chart's plain single pass over its 1,000,000 values in
// subgroups of `n` (1: individuals, with the moving range), the side the
// control-chart computations are compared with.
Pasada PasadaVariables(int n);

// The 1,000,000 values of the histogram benches: normal around 10 with
// sigma 0.3, always the same.
const std::vector<double>& ValoresHistograma();
// The statistical tables the build writes beside the programs, as the
// configuration folder.
void TablasEstadisticas();
// The plain pass over them that the histogram-like studies are compared
// with: sum, sum of squares, minimum and maximum.
Pasada PasadaHistograma();

void RegistraDibujo();
void InformaDibujo(const Recorder& rec);
void RegistraReglas();
void InformaReglas(const Recorder& rec);
void RegistraNotas();
void InformaNotas(const Recorder& rec);
void RegistraVentana();
void InformaVentana(const Recorder& rec);
void RegistraNormalidad();
void InformaNormalidad(const Recorder& rec);
void RegistraCartaVariables();
void InformaCartaVariables(const Recorder& rec);
void RegistraHistograma();
void InformaHistograma(const Recorder& rec);
void RegistraPareto();
void InformaPareto(const Recorder& rec);
void RegistraPuntos();
void InformaPuntos(const Recorder& rec);
void RegistraRegresion();
void InformaRegresion(const Recorder& rec);
void RegistraColectiva();
void InformaColectiva(const Recorder& rec);
void RegistraColectivos();
void InformaColectivos(const Recorder& rec);

void RegistraEWMA();
void InformaEWMA(const Recorder& rec);
void RegistraAtributos();
void InformaAtributos(const Recorder& rec);

} // namespace vt::bench

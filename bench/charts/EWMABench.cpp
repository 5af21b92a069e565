// Speed of the EWMA, group and pre-control computations over 1,000,000
// values (1,000,000 individuals, 200,000 subgroups of 5; 125,000 subgroups
// of 8 taken down the column and across eight columns; 500,000 pairs of
// readings), each against the variables chart's plain single pass over the
// same array (its runs VarPasadaIRm and VarPasadaXR).

#include "charts/CartaArcoIris.h"
#include "charts/CartaEWMA.h"
#include "charts/CartaGrupo.h"
#include "charts/Reglas.h"
#include "core/ParamGrafica.h"

#include "ChartsBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

using namespace vt;

namespace {

const QString kCol = QStringLiteral("DIAM");

const FilasCarta& Filas()
{
    static const FilasCarta f = [] {
        FilasCarta r;
        std::mt19937 gen(11);
        std::normal_distribution<double> normal(10, 1);
        for (int i = 1; i <= 1000000; ++i)
            r.agrega(i, 46023 + i / 1440.0, normal(gen));
        return r;
    }();
    return f;
}

void BM_EWMA(benchmark::State& state, int n)
{
    const FilasCarta& f = Filas();
    OpcionesEWMA o;
    o.n = n;
    o.lambda = 0.2;
    o.columna = kCol;
    ParamGraficaT param;
    // As a window does, each reading computes into the previous drawing's result.
    CartaEWMA c;
    Tabla<qint32> alarmas;
    for (auto _ : state) {
        CalculaEWMA(f, o, c);
        ReglasEWMA(c, param, true, alarmas);
        benchmark::DoNotOptimize(alarmas.puntos());
        benchmark::DoNotOptimize(c.FueraSupX);
    }
}

void BM_ArcoIris(benchmark::State& state)
{
    const FilasCarta& f = Filas();
    CartaArcoIris c;
    for (auto _ : state) {
        CalculaArcoIris(f, 7, 13, kCol, true, c);
        benchmark::DoNotOptimize(c.pares);
    }
}

void BM_Grupo(benchmark::State& state, bool horizontal)
{
    const FilasCarta& f = Filas();
    OpcionesGrupo o;
    o.n = 8;
    o.columna = kCol;
    std::vector<LecturaGrupo> lecturas;
    if (horizontal) {
        // The same values as eight columns of 125,000 rows.
        lecturas.reserve(f.valor.size());
        for (qsizetype i = 0; i < f.size(); ++i)
            lecturas.push_back({qint32(i / 8) + 1, int(i % 8) + 1, f.valor[size_t(i)], i});
    }
    for (auto _ : state) {
        CartaGrupo c = horizontal ? CalculaGrupoHorizontal(lecturas, f, o) : CalculaGrupoVertical(f, o);
        benchmark::DoNotOptimize(c.cambioMedio);
    }
}

} // namespace

void vt::bench::RegistraEWMA()
{
    benchmark::RegisterBenchmark("EWMACalculoIRm", BM_EWMA, 1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EWMACalculoXR", BM_EWMA, 5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ArcoIrisCalculo", BM_ArcoIris)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GrupoVertical", BM_Grupo, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("GrupoHorizontal", BM_Grupo, true)->Unit(benchmark::kMillisecond);
}

void vt::bench::InformaEWMA(const Recorder& rec)
{
    const double pasI = rec.at("VarPasadaIRm"), pasXR = rec.at("VarPasadaXR");
    const double ei = rec.at("EWMACalculoIRm"), ex = rec.at("EWMACalculoXR"), ai = rec.at("ArcoIrisCalculo");
    std::printf("EWMA of 1,000,000 individuals: %.1f ms\n", ei * 1e3);
    std::printf("EWMA of 1,000,000 individuals / single pass: %.2f (target <= 3)\n", pasI > 0 ? ei / pasI : 0);
    std::printf("EWMA of 200,000 subgroups of 5: %.1f ms\n", ex * 1e3);
    std::printf("EWMA of 200,000 subgroups of 5 / single pass: %.2f (target <= 3)\n", pasXR > 0 ? ex / pasXR : 0);
    const double gv = rec.at("GrupoVertical"), gh = rec.at("GrupoHorizontal");
    std::printf("group chart of 125,000 subgroups of 8, vertical: %.1f ms\n", gv * 1e3);
    std::printf("group chart of 125,000 subgroups of 8, vertical / single pass: %.2f (target <= 3)\n",
                pasXR > 0 ? gv / pasXR : 0);
    std::printf("group chart of 125,000 subgroups of 8, horizontal: %.1f ms\n", gh * 1e3);
    std::printf("group chart of 125,000 subgroups of 8, horizontal / single pass: %.2f (target <= 3)\n",
                pasXR > 0 ? gh / pasXR : 0);
    std::printf("pre-control of 1,000,000 readings: %.1f ms\n", ai * 1e3);
    std::printf("pre-control of 1,000,000 readings / single pass: %.2f (target <= 3)\n", pasI > 0 ? ai / pasI : 0);
}

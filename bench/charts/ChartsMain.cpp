// bench_charts: every figure of the chart drawing, the run rules, the
// variables chart, the collective and three-way charts,
// log-book notes and heading, and the chart window frame, each printed on
// a line of its own with its target. Google Benchmark flags apply
// (--benchmark_filter picks parts; a figure whose runs were left out
// prints 0).

#include "ChartsBench.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vt::bench::RegistraDibujo();
    vt::bench::RegistraReglas();
    vt::bench::RegistraNotas();
    vt::bench::RegistraVentana();
    vt::bench::RegistraCartaVariables();
    vt::bench::RegistraHistograma();
    vt::bench::RegistraPareto();
    vt::bench::RegistraPuntos();
    vt::bench::RegistraRegresion();
    vt::bench::RegistraColectiva();
    vt::bench::RegistraColectivos();
    vt::bench::RegistraEWMA();
    vt::bench::RegistraNormalidad();
    vt::bench::RegistraAtributos();
    benchmark::Initialize(&argc, argv);
    vt::bench::Recorder rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    benchmark::Shutdown();
    // The console reporter ends with a colour reset and no line end: the
    // figures start on lines of their own.
    std::printf("\n");
    vt::bench::InformaDibujo(rec);
    vt::bench::InformaReglas(rec);
    vt::bench::InformaNotas(rec);
    vt::bench::InformaVentana(rec);
    vt::bench::InformaCartaVariables(rec);
    vt::bench::InformaHistograma(rec);
    vt::bench::InformaPareto(rec);
    vt::bench::InformaPuntos(rec);
    vt::bench::InformaRegresion(rec);
    vt::bench::InformaColectiva(rec);
    vt::bench::InformaColectivos(rec);
    vt::bench::InformaEWMA(rec);
    vt::bench::InformaNormalidad(rec);
    vt::bench::InformaAtributos(rec);
    return 0;
}

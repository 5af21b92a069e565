// Speed of the chart drawing into a 1280 x 960 picture:
// - DibujaSerie, a line with markers, of 1,000,000 points against one of
//   10,000 points (a few alarm pictograms among them);
// - a shaded DibujaCaja against a flat one of the same size.
// Part of bench_charts.
#include "charts/Dibujo.h"
#include "charts/Series.h"
#include "core/config/Colores.h"
#include "core/config/ParamGrafica.h"
#include "platform/draw/Target.h"

#include "ChartsBench.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>

using namespace vt;

namespace {

// Builds point series of two sizes, draws them and plain boxes into an off-screen picture, and
// prints how the times compare. Registration sets the colours and fills this cache first, so the
// timed functions only look their series up. Each timed function points the shared drawing target
// at its own local picture and clears it before returning, since the picture dies there.
// References into the map stay valid when another size is added.
std::map<int, PuntosEtapa> gStages;

const PuntosEtapa& Stage(int n)
{
    auto it = gStages.find(n);
    if (it != gStages.end())
        return it->second;
    PuntosEtapa p;
    p.Dimensiona(n, 1);
    p.NumeraPosiciones();
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0, 4);
    for (int i = 1; i <= n; ++i) {
        p.ValoresPunto(i, 1) = 50 + 8 * std::sin(i * 6.0 / n) + noise(rng);
        // One alarm every n / 20 points gives 20 in either series: every 50,000 points of
        // 1,000,000, every 500 of 10,000. The pictogram work is thus equal and the ratio shows the
        // cost of the points. n must be at least 20, or the divisor is zero.
        p.AlarmasEtapa(i, 1) = i % (n / 20) == 0 ? 0x20 : 0;
    }
    return gStages.emplace(n, std::move(p)).first->second;
}

void BM_Series(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const PuntosEtapa& p = Stage(n);
    draw::ImageTarget picture(1280, 960);
    Graficas().DestinoGrafico = &picture;
    for (auto _ : state) {
        PreparePicture(picture);
        DibujaSerie(p, 1, 60, 40, 600, 440, n, 0, 80, 20, 12, 1, 0, 1);
    }
    Graficas().DestinoGrafico = nullptr;
}

void BM_Box(benchmark::State& state)
{
    // The argument is the shade setting itself, 0 for flat and -40 for shaded; it is global, so it
    // is put back to 0 at the end.
    Parametros().SombraColor = static_cast<qint32>(state.range(0));
    draw::ImageTarget picture(1280, 960);
    Graficas().DestinoGrafico = &picture;
    PreparePicture(picture);
    for (auto _ : state)
        DibujaCaja(20, 20, 620, 460, draw::Rgb(40, 120, 200), false);
    Graficas().DestinoGrafico = nullptr;
    Parametros().SombraColor = 0;
}

} // namespace

void vt::bench::RegistraDibujo()
{
    Parametros().ColoresGrafica = ColoresGraficaIniciales();
    Stage(1000000);
    Stage(10000);
    benchmark::RegisterBenchmark("DibujaSerie/1000000", BM_Series)->Arg(1000000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DibujaSerie/10000", BM_Series)->Arg(10000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DibujaCaja/flat", BM_Box)->Arg(0)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("DibujaCaja/shaded", BM_Box)->Arg(-40)->Unit(benchmark::kMicrosecond);
}

void vt::bench::InformaDibujo(const Recorder& rec)
{
    // Arg appends its value to the registered name, hence the size appears twice in the key.
    const double big = rec.at("DibujaSerie/1000000/1000000");
    const double small = rec.at("DibujaSerie/10000/10000");
    const double flat = rec.at("DibujaCaja/flat/0");
    const double shaded = rec.at("DibujaCaja/shaded/-40");
    std::printf("DibujaSerie 1000000 points / 10000 points: %.2f (target <= 2)\n", small > 0 ? big / small : 0);
    std::printf("shaded DibujaCaja / flat DibujaCaja: %.2f (target <= 2)\n", flat > 0 ? shaded / flat : 0);
}

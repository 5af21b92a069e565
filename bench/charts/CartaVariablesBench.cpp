// Speed of the variables chart over 1,000,000 values (200,000 subgroups of
// 5 for X-R and X-S; 1,000,000 individuals):
// - the chart's full computation from the cached column arrays (stages,
//   statistics, limits, capability, run rules 1 and 8 at 7 of 7 on in
//   every group) against a plain single pass that accumulates per subgroup
//   the sum, sum of squares, minimum and maximum (and the moving range);
// - one redraw of the computed chart into a 1280 x 960 picture on
//   1,000,000 values against one on 10,000 values;
// - without target, the computation with all twelve rules on, and the
//   computation on one thread (the chart's loops use the machine's cores).
// The computation / single pass figure times both sides in turn (Par/Var*)
// and is the median of the pairs.

#include "charts/CartaVariables.h"
#include "charts/Dibujo.h"
#include "charts/Reglas.h"
#include "core/config/Colores.h"
#include "core/config/ParamGrafica.h"
#include "core/Paralelo.h"
#include "platform/draw/Target.h"

#include "ChartsBench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

using namespace vt;

namespace {

const QString kCol = QStringLiteral("DIAM");

const FilasCarta& Filas(int valores)
{
    // The computations and the plain pass both take their rows through here, so the same seed
    // gives both sides identical values.
    return bench::FilasNormales(valores, 11);
}

ParametrosCarta Ajustes(TipoCarta tipo, const FilasCarta& f, bool todas)
{
    ParametrosCarta pc;
    pc.tipo = tipo;
    // With 5 values to a subgroup, 1,000,000 values make 200,000 groups; individuals make one
    // group for each value.
    pc.n = tipo == TipoCarta::IRm ? 1 : 5;
    pc.columna = kCol;
    pc.etapas = ModoEtapas{QStringLiteral("H"), false, {}};
    // Row numbers run from 1, so this is the number of values. The rows must not be empty, as
    // back() needs an element.
    pc.ultimoRenglon = f.N.back();
    pc.param.CCpk = QStringLiteral("CP");
    pc.param.Alrm = QStringLiteral("S");
    pc.param.Bita = QStringLiteral("S");
    pc.param.Limi = QStringLiteral("N");
    pc.param.AlarmaReinicia = 0;
    for (int g = 1; g <= 4; ++g)
        for (int regla = 1; regla <= 12; ++regla) {
            const int k = GrupoReglas::Indice(g, regla);
            // Without `todas`, two rules in each of the four groups are on, 8 of the 48 settings.
            // The lengths below are set for the disabled rules as well.
            const bool on = todas || regla == 1 || regla == 8;
            pc.param.ReglasActivas[k] = on ? 1 : 0;
            pc.param.ReglasN[k] = 7;
            pc.param.ReglasM[k] = 7;
        }
    // The limits lie four sigmas either side of the values' mean of 10 with sigma 1, for a
    // capability near (14 - 6) / 6 = 1.33.
    pc.lsl = 6;
    pc.usl = 14;
    pc.puntos.etiqueta = [](qsizetype, qint32 j) { return QString::number(j); };
    return pc;
}

const char* Nombre(TipoCarta t)
{
    return t == TipoCarta::XR ? "XR" : t == TipoCarta::XS ? "XS" : "IRm";
}

// One computation of the chart; as the window does, each reading computes
// into the previous drawing's result.
bench::Pasada PasadaCarta(TipoCarta tipo, bool todas)
{
    const FilasCarta& f = Filas(1000000);
    auto r = std::make_shared<ResultadoCarta>();
    // The settings are built once when the pass is made and kept inside it, so their cost stays
    // out of the timing. The result is shared by successive passes.
    return [&f, pc = Ajustes(tipo, f, todas), r] {
        CalculaCarta(f, pc, *r);
        benchmark::DoNotOptimize(r->CpkGrafica);
    };
}

void BM_Calculo(benchmark::State& state, TipoCarta tipo, bool todas, bool unHilo)
{
    if (unHilo)
        FijaHilosCalculo(1);
    // The argument is evaluated before the timed loop starts, so neither the rows nor the settings
    // count in the time.
    bench::Corre(state, PasadaCarta(tipo, todas));
    // The thread setting is global, so it goes back to 0 to keep the runs that follow off the
    // one-thread limit.
    FijaHilosCalculo(0);
}

void BM_Pasada(benchmark::State& state, TipoCarta tipo)
{
    bench::Corre(state, bench::PasadaVariables(tipo == TipoCarta::IRm ? 1 : 5));
}

void BM_Redibujo(benchmark::State& state, TipoCarta tipo, int valores)
{
    const FilasCarta& f = Filas(valores);
    const ParametrosCarta pc = Ajustes(tipo, f, false);
    // The computation happens once, outside the loop, so the redraws time only the picture and the
    // drawing of a finished result.
    ResultadoCarta r = CalculaCarta(f, pc);
    vt::Parametros().ColoresGrafica = ColoresGraficaIniciales();
    draw::ImageTarget img(1280, 960);
    Graficas().DestinoGrafico = &img;
    OpcionesDibujo od;
    od.tipo = tipo;
    // Subgroup size and parameters come from the settings used for the computation, so that the
    // drawing agrees with its result.
    od.n = pc.n;
    od.param = pc.param;
    od.texto = [](int item) { return QString::number(item); };
    od.etiqueta = pc.puntos.etiqueta;
    qint16 tics = 1;
    od.tics = &tics;
    for (auto _ : state) {
        PreparePicture(img);
        DibujaCarta(r, od);
    }
    // The image is local and the target pointer global, so the pointer is cleared before the image
    // is destroyed.
    Graficas().DestinoGrafico = nullptr;
}

// Registration and report both build their names here, which keeps them matched. A count of 0 adds
// no suffix: VarCalculoXR, but VarRedibujoXR/10000 for 10,000 values.
std::string Clave(const char* que, TipoCarta t, int v = 0)
{
    return std::string(que) + Nombre(t) + (v ? "/" + std::to_string(v) : std::string());
}

} // namespace

// The cache is keyed by count and seed together. References handed out stay valid when other sets
// are added, because a map does not move its entries.
const vt::FilasCarta& vt::bench::FilasNormales(int valores, unsigned semilla)
{
    static std::map<std::pair<int, unsigned>, FilasCarta> hechas;
    auto it = hechas.find({valores, semilla});
    if (it != hechas.end())
        return it->second;
    FilasCarta f;
    std::mt19937 gen(semilla);
    std::normal_distribution<double> normal(10, 1);
    for (int i = 1; i <= valores; ++i)
        f.agrega(i, 46023 + i / 1440.0, normal(gen));
    // The finished rows are moved into the cache, and the reference returned is to the stored
    // copy, not to the local one.
    return hechas.emplace(std::pair{valores, semilla}, std::move(f)).first->second;
}

// The plain pass the computations are compared with.
vt::bench::Pasada vt::bench::PasadaVariables(int n)
{
    const FilasCarta& f = Filas(1000000);
    // Whole-number division would leave out an incomplete last subgroup; 1,000,000 divides exactly
    // by both 5 and 1.
    const size_t grupos = f.valor.size() / size_t(n);
    struct Sumas {
        std::vector<double> suma, suma2, mn, mx, rm;
    };
    auto a = std::make_shared<Sumas>();
    // The arrays get their full size here, so the timed pass writes into them without allocating.
    a->suma.resize(grupos), a->suma2.resize(grupos), a->mn.resize(grupos), a->mx.resize(grupos);
    // Only individuals have a moving range; for subgroups the array stays empty, and the pass uses
    // that emptiness to skip the step.
    a->rm.resize(n == 1 ? grupos : 0);
    return [&f, n, grupos, a] {
        const double* v = f.valor.data();
        // Starting from the first value makes the first moving range 0, since there is no earlier
        // reading to compare with.
        double previo = v[0];
        for (size_t g = 0; g < grupos; ++g) {
            // The lowest and highest start far outside the generated values, so the first value of
            // the subgroup replaces both.
            double s = 0, s2 = 0, lo = 1e38, hi = -1e38;
            for (int j = 0; j < n; ++j) {
                // A subgroup's values are contiguous: with n = 5, group 2 reads positions 10 to
                // 14.
                const double x = v[g * size_t(n) + size_t(j)];
                s += x;
                s2 += x * x;
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
            a->suma[g] = s, a->suma2[g] = s2, a->mn[g] = lo, a->mx[g] = hi;
            if (!a->rm.empty()) {
                // Here n is 1, so the sum is the reading itself: 10.2 after 9.7 gives a range of
                // 0.5.
                a->rm[g] = std::abs(s - previo);
                previo = s;
            }
        }
        // Exposing the array and clobbering memory keeps the compiler from discarding writes that
        // nothing reads afterwards.
        benchmark::DoNotOptimize(a->suma.data());
        benchmark::ClobberMemory();
    };
}

void vt::bench::RegistraCartaVariables()
{
    for (TipoCarta t : {TipoCarta::XR, TipoCarta::XS, TipoCarta::IRm}) {
        // The two flags are all twelve rules and one thread, so this run has rules 1 and 8 on and
        // no thread limit.
        benchmark::RegisterBenchmark(Clave("VarCalculo", t).c_str(), BM_Calculo, t, false, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(Clave("VarUnHilo", t).c_str(), BM_Calculo, t, false, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(Clave("VarPasada", t).c_str(), BM_Pasada, t)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(Clave("VarDoceReglas", t).c_str(), BM_Calculo, t, true, false)
            ->Unit(benchmark::kMillisecond);
        for (int v : {1000000, 10000})
            benchmark::RegisterBenchmark(Clave("VarRedibujo", t, v).c_str(), BM_Redibujo, t, v)
                ->Unit(benchmark::kMillisecond);
        // The chart type is captured by value because the sides are made when the pair runs, after
        // this loop has ended.
        bench::RegistraPar(Clave("Var", t), [t] {
            return std::pair{PasadaCarta(t, false), bench::PasadaVariables(t == TipoCarta::IRm ? 1 : 5)};
        });
    }
}

void vt::bench::InformaCartaVariables(const Recorder& rec)
{
    for (TipoCarta t : {TipoCarta::XR, TipoCarta::XS, TipoCarta::IRm}) {
        const double calc = rec.at(Clave("VarCalculo", t));
        const double pas = rec.at(Clave("VarPasada", t));
        const double r1 = rec.at(Clave("VarRedibujo", t, 1000000));
        const double r2 = rec.at(Clave("VarRedibujo", t, 10000));
        std::printf("%s computation of 1,000,000 values: %.1f ms\n", Nombre(t), calc * 1e3);
        std::printf("%s redraw into 1280 x 960 on 1,000,000 values: %.1f ms\n", Nombre(t), r1 * 1e3);
        // The figure with a target comes from the paired run, not from dividing the two separate
        // times read above.
        std::printf("%s computation / single pass: %.2f (target <= 3)\n", Nombre(t), bench::MedianaPar(Clave("Var", t)));
        std::printf("%s redraw on 1,000,000 values / on 10,000 values: %.2f (target <= 2)\n", Nombre(t),
                    r2 > 0 ? r1 / r2 : 0);
        std::printf("%s computation with all twelve rules: %.1f ms\n", Nombre(t),
                    rec.at(Clave("VarDoceReglas", t)) * 1e3);
        const double uno = rec.at(Clave("VarUnHilo", t));
        // The single pass in this ratio comes from its own run, and 0 is printed if that run was
        // filtered out.
        std::printf("%s computation on one thread: %.1f ms (/ single pass %.2f)\n", Nombre(t), uno * 1e3,
                    pas > 0 ? uno / pas : 0);
    }
}

// Speed of the attribute and minimum-maximum charts:
// - the p chart of 1,000,000 rows (one a minute, a count and a sample size
//   each) grouped by hour and by row, and the minimum-maximum chart of the
//   same rows by day and by row, each against a plain loop that sums the
//   count and sample size (or the group's sum, lowest and highest value)
//   per hour or day key over the same arrays, both sides timed in turn
//   and the figure the median of the pairs;
// - one redraw of the computed chart into a 1280 x 960 picture on
//   1,000,000 rows against the same on 10,000 rows.

#include "charts/AtributosDibujo.h"
#include "charts/CartaAtributos.h"
#include "charts/CartaMinMax.h"
#include "charts/Dibujo.h"
#include "core/config/Colores.h"
#include "core/Paralelo.h"
#include "core/config/ParamGrafica.h"
#include "platform/draw/Target.h"

#include "ChartsBench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

using namespace vt;

namespace {

// The whole number is the serial of 1-1-2026 at midnight, so row i falls i minutes later: row 60
// is at 1:00 and row 1440 opens the second day.
constexpr double kInicio = 46023;

// Rows are made once for each count and kept for the program's run. The passes hold references to
// them, which stay valid because a map does not move its entries when others are added.
const FilasAtributos& Filas(int filas)
{
    static std::map<int, FilasAtributos> cache;
    auto it = cache.find(filas);
    if (it != cache.end())
        return it->second;
    // This creates the empty entry, which is then filled in place, so the rows are not copied into
    // the cache.
    FilasAtributos& r = cache[filas];
    // The fixed seed gives the same rows in every run, so figures can be compared between runs.
    std::mt19937 gen(5);
    std::uniform_int_distribution<int> tam(40, 60);
    std::poisson_distribution<int> def(2);
    r.tamano.reserve(size_t(filas));
    for (int i = 1; i <= filas; ++i) {
        const double n = tam(gen);
        // The divisor must be 1440.0, as a whole-number division would put the first 1439 rows at
        // the same instant. The count is capped at the sample size so that no row has more defects
        // than pieces.
        r.filas.agrega(i, kInicio + i / 1440.0, std::min<double>(def(gen), n));
        r.tamano.push_back(n);
    }
    return r;
}

// Only the period differs between the p charts, so the runs by hour and by row measure the same
// settings under different groupings.
OpcionesAtributos OpcionesP(Periodo p)
{
    OpcionesAtributos o;
    o.tipo = TipoAtributo::P;
    o.periodo = p;
    o.columna = QStringLiteral("DEF");
    o.param.Alrm = QStringLiteral("S");
    return o;
}

// Day and hour keys as a plain program takes them from the serial.
inline long long Clave(double fecha, bool hora)
{
    // A serial on the hour or at midnight may be stored slightly below its exact value, and floor
    // alone would put it in the previous group. The 1e-9 lifts it over: 46023 + 60/1440 gives hour
    // key 46023 * 24 + 1 = 1104553.
    return hora ? (long long)std::floor(fecha * 24 + 1e-9) : (long long)std::floor(fecha + 1e-9);
}

bench::Pasada AtributosCalculo(Periodo p)
{
    const FilasAtributos& f = Filas(1000000);
    // The chart is held by a shared pointer because the pass outlives this function, and because a
    // lambda that is not mutable can still write through the pointer. Every pass computes into
    // this same chart.
    auto c = std::make_shared<CartaAtributos>();
    return [&f, o = OpcionesP(p), c] {
        CalculaAtributos(f, o, *c);
        // Using one result keeps the compiler from dropping the computation as unused.
        benchmark::DoNotOptimize(c->fueraSup);
    };
}

// The computations use the machine's cores; `hilos` 1 measures them on one.
void BM_AtributosCalculo(benchmark::State& state, Periodo p, int hilos)
{
    // The pass is made before the timed loop, so generating the rows on first use does not count.
    const bench::Pasada calculo = AtributosCalculo(p);
    FijaHilosCalculo(hilos);
    bench::Corre(state, calculo);
    // The thread setting outlives this run. Without going back to 0, the value the multi-core runs
    // pass, the benchmarks after a one-thread run would keep its limit.
    FijaHilosCalculo(0);
}

// Groups are found by a change of key from one row to the next, which works because the rows are
// generated in date order. By hour, 1,000,000 rows give keys 0 to 16666 after the start, hence
// 16,667 groups; by row, each gives its own.
bench::Pasada AtributosBucle(bool porFila)
{
    const FilasAtributos& f = Filas(1000000);
    auto dn = std::make_shared<std::pair<std::vector<double>, std::vector<double>>>();
    return [&f, porFila, dn] {
        std::vector<double>& d = dn->first;
        std::vector<double>& n = dn->second;
        // Clearing keeps the capacity, so after the first pass the vectors grow without new
        // allocations and the loop's time is mostly the sums.
        d.clear();
        n.clear();
        long long actual = -1;
        const size_t filas = f.filas.valor.size();
        for (size_t i = 0; i < filas; ++i) {
            const long long k = porFila ? (long long)f.filas.N[i] : Clave(f.filas.FECHA[i], true);
            // The test for an empty vector opens the first group whatever its key is, so back()
            // below has an element to add to.
            if (d.empty() || k != actual) {
                actual = k;
                d.push_back(0);
                n.push_back(0);
            }
            d.back() += f.filas.valor[i];
            n.back() += f.tamano[i];
        }
        // Exposing the array's address and then clobbering memory obliges the compiler to carry
        // out the writes of the sums.
        benchmark::DoNotOptimize(d.data());
        benchmark::ClobberMemory();
    };
}

void BM_AtributosBucle(benchmark::State& state, bool porFila)
{
    bench::Corre(state, AtributosBucle(porFila));
}

OpcionesMinMax OpcionesMM(Periodo p)
{
    OpcionesMinMax o;
    o.periodo = p;
    o.columna = QStringLiteral("DEF");
    return o;
}

bench::Pasada MinMaxCalculo(Periodo p)
{
    // The minimum-maximum chart reads the same rows as the p chart but without their sample sizes.
    const FilasCarta& f = Filas(1000000).filas;
    auto c = std::make_shared<CartaMinMax>();
    return [&f, o = OpcionesMM(p), c] {
        CalculaMinMax(f, o, *c);
        benchmark::DoNotOptimize(c->fueraSup);
    };
}

void BM_MinMaxCalculo(benchmark::State& state, Periodo p, int hilos)
{
    const bench::Pasada calculo = MinMaxCalculo(p);
    FijaHilosCalculo(hilos);
    bench::Corre(state, calculo);
    FijaHilosCalculo(0);
}

bench::Pasada MinMaxBucle(bool porFila)
{
    const FilasCarta& f = Filas(1000000).filas;
    // The three vectors grow together, one element for each group, so an index means the same
    // group in all of them.
    struct Grupos {
        std::vector<double> s, lo, hi;
    };
    auto g = std::make_shared<Grupos>();
    return [&f, porFila, g] {
        std::vector<double>& s = g->s;
        std::vector<double>& lo = g->lo;
        std::vector<double>& hi = g->hi;
        s.clear();
        lo.clear();
        hi.clear();
        long long actual = -1;
        for (size_t i = 0; i < f.valor.size(); ++i) {
            // False selects the day key here, while the attribute loop asks for the hour. The
            // first group holds 1439 rows, since row 1 is already one minute past midnight, and
            // 1,000,000 rows make 695 days.
            const long long k = porFila ? (long long)f.N[i] : Clave(f.FECHA[i], false);
            const double v = f.valor[i];
            // A new group's sum starts at 0 because its first value is added below, while its
            // lowest and highest start at that value and need no sentinel.
            if (s.empty() || k != actual) {
                actual = k;
                s.push_back(0);
                lo.push_back(v);
                hi.push_back(v);
            }
            s.back() += v;
            lo.back() = std::min(lo.back(), v);
            hi.back() = std::max(hi.back(), v);
        }
        benchmark::DoNotOptimize(s.data());
        benchmark::ClobberMemory();
    };
}

void BM_MinMaxBucle(benchmark::State& state, bool porFila)
{
    bench::Corre(state, MinMaxBucle(porFila));
}

// The result keeps the pointer it is given, so the caller's variable must live as long as the
// drawing options are used.
DibujoPeriodos Dibujo(qint16* tics)
{
    DibujoPeriodos d;
    d.param.Grid = QStringLiteral("S");
    d.tics = tics;
    d.texto = [](int item) { return QString::number(item); };
    d.etiqueta = [](qint32 k) { return QString::number(k); };
    return d;
}

// The chart is computed once before the loop; the time covers preparing the picture and drawing,
// not the computation.
void BM_Redibujo(benchmark::State& state, bool minmax, Periodo p, int filas)
{
    const FilasAtributos& f = Filas(filas);
    CartaAtributos ca;
    CartaMinMax cm;
    if (minmax)
        CalculaMinMax(f.filas, OpcionesMM(p), cm);
    else
        CalculaAtributos(f, OpcionesP(p), ca);
    vt::Parametros().ColoresGrafica = ColoresGraficaIniciales();
    draw::ImageTarget img(1280, 960);
    // The drawing target is a global pointer to a local image. It must be cleared before this
    // function returns, or later drawing would find a dangling pointer.
    Graficas().DestinoGrafico = &img;
    qint16 tics = 1;
    DibujoPeriodos d = Dibujo(&tics);
    // The count comes from the chart that was computed; the other one is left as constructed.
    d.pxGr = -(minmax ? cm.grupos.size() : ca.grupos.size());
    for (auto _ : state) {
        PreparePicture(img);
        const GeometriaPeriodos g = minmax ? DibujaMinMax(cm, d) : DibujaAtributos(ca, d);
        benchmark::DoNotOptimize(g.derProp);
    }
    Graficas().DestinoGrafico = nullptr;
}

double Cociente(double a, double b)
{
    // A run left out by the benchmark filter reads as 0 from the recorder, and the ratio is then
    // printed as 0 instead of dividing by zero.
    return b > 0 ? a / b : 0;
}

} // namespace

// The names given here are the keys InformaAtributos looks up, so a renamed run must be changed
// there too, or its figure prints as 0.
void vt::bench::RegistraAtributos()
{
    const auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("AtrCalculoHora", BM_AtributosCalculo, Periodo::Hora, 0)->Unit(ms);
    benchmark::RegisterBenchmark("AtrCalculoFila", BM_AtributosCalculo, Periodo::Renglon, 0)->Unit(ms);
    benchmark::RegisterBenchmark("AtrBucleHora", BM_AtributosBucle, false)->Unit(ms);
    benchmark::RegisterBenchmark("AtrBucleFila", BM_AtributosBucle, true)->Unit(ms);
    benchmark::RegisterBenchmark("MinMaxCalculoDia", BM_MinMaxCalculo, Periodo::Dia, 0)->Unit(ms);
    benchmark::RegisterBenchmark("MinMaxCalculoFila", BM_MinMaxCalculo, Periodo::Renglon, 0)->Unit(ms);
    benchmark::RegisterBenchmark("MinMaxBucleDia", BM_MinMaxBucle, false)->Unit(ms);
    benchmark::RegisterBenchmark("MinMaxBucleFila", BM_MinMaxBucle, true)->Unit(ms);
    // The one-thread runs carry the multi-core run's name plus a final 1, which is how the report
    // finds them.
    benchmark::RegisterBenchmark("AtrCalculoHora1", BM_AtributosCalculo, Periodo::Hora, 1)->Unit(ms);
    benchmark::RegisterBenchmark("AtrCalculoFila1", BM_AtributosCalculo, Periodo::Renglon, 1)->Unit(ms);
    benchmark::RegisterBenchmark("MinMaxCalculoDia1", BM_MinMaxCalculo, Periodo::Dia, 1)->Unit(ms);
    benchmark::RegisterBenchmark("MinMaxCalculoFila1", BM_MinMaxCalculo, Periodo::Renglon, 1)->Unit(ms);
    // The figures against the plain loops, both sides in turn.
    bench::RegistraPar("AtrHora", [] { return std::pair{AtributosCalculo(Periodo::Hora), AtributosBucle(false)}; });
    // Both sides must group alike: Renglon goes with true, and the hour or day period with false.
    bench::RegistraPar("AtrFila", [] { return std::pair{AtributosCalculo(Periodo::Renglon), AtributosBucle(true)}; });
    bench::RegistraPar("MinMaxDia", [] { return std::pair{MinMaxCalculo(Periodo::Dia), MinMaxBucle(false)}; });
    bench::RegistraPar("MinMaxFila", [] { return std::pair{MinMaxCalculo(Periodo::Renglon), MinMaxBucle(true)}; });
    for (int filas : {1000000, 10000}) {
        const std::string s = "/" + std::to_string(filas);
        benchmark::RegisterBenchmark(("AtrRedibujoHora" + s).c_str(), BM_Redibujo, false, Periodo::Hora, filas)->Unit(ms);
        benchmark::RegisterBenchmark(("AtrRedibujoFila" + s).c_str(), BM_Redibujo, false, Periodo::Renglon, filas)
            ->Unit(ms);
        benchmark::RegisterBenchmark(("MinMaxRedibujoDia" + s).c_str(), BM_Redibujo, true, Periodo::Dia, filas)->Unit(ms);
        benchmark::RegisterBenchmark(("MinMaxRedibujoFila" + s).c_str(), BM_Redibujo, true, Periodo::Renglon, filas)
            ->Unit(ms);
    }
}

void vt::bench::InformaAtributos(const Recorder& rec)
{
    const struct {
        const char* que;
        const char* calculo;
        const char* bucle;
        // This is the name given to RegistraPar, without the prefix that the run itself carries.
        const char* par;
    } calculos[] = {
        {"p chart of 1,000,000 rows by hour", "AtrCalculoHora", "AtrBucleHora", "AtrHora"},
        {"p chart of 1,000,000 rows by row", "AtrCalculoFila", "AtrBucleFila", "AtrFila"},
        {"minimum-maximum chart of 1,000,000 rows by day", "MinMaxCalculoDia", "MinMaxBucleDia", "MinMaxDia"},
        {"minimum-maximum chart of 1,000,000 rows by row", "MinMaxCalculoFila", "MinMaxBucleFila", "MinMaxFila"},
    };
    for (const auto& c : calculos) {
        // The recorder holds seconds per iteration, so 0.0125 prints as 12.5 ms.
        std::printf("%s: %.1f ms\n", c.que, rec.at(c.calculo) * 1e3);
        std::printf("%s / plain loop: %.2f (target <= 3)\n", c.que, MedianaPar(c.par));
        // The same on one thread, for comparison (no target).
        const double uno = rec.at(std::string(c.calculo) + "1");
        std::printf("%s on one thread: %.1f ms\n", c.que, uno * 1e3);
        // This ratio divides two separate runs, so unlike the paired median above it also carries
        // any change in the machine's load between them.
        std::printf("%s on one thread / plain loop: %.2f\n", c.que, Cociente(uno, rec.at(c.bucle)));
    }
    const struct {
        const char* que;
        const char* clave;
    } redibujos[] = {
        {"p chart by hour", "AtrRedibujoHora"},
        {"p chart by row", "AtrRedibujoFila"},
        {"minimum-maximum chart by day", "MinMaxRedibujoDia"},
        {"minimum-maximum chart by row", "MinMaxRedibujoFila"},
    };
    for (const auto& r : redibujos) {
        const std::string clave = r.clave;
        // The suffixes repeat the row counts used at registration, as in AtrRedibujoHora/10000.
        const double a = rec.at(clave + "/1000000"), b = rec.at(clave + "/10000");
        std::printf("%s redraw into 1280 x 960 on 1,000,000 rows: %.1f ms\n", r.que, a * 1e3);
        std::printf("%s redraw on 1,000,000 rows / on 10,000 rows: %.2f (target <= 2)\n", r.que, Cociente(a, b));
    }
}

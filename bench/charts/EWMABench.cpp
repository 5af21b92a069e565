// Speed of the EWMA, group and pre-control computations over 1,000,000
// values (1,000,000 individuals, 200,000 subgroups of 5; 125,000 subgroups
// of 8 taken down the column and across eight columns; 500,000 pairs of
// readings), each against the variables chart's plain single pass over the
// same array (its runs VarPasadaIRm and VarPasadaXR); and the redraw of
// each computed chart into a 1280 x 960 picture on 1,000,000 values
// against the same on 10,000. Each figure against the single pass times
// both sides in turn and is the median of the pairs.

#include "charts/CartaArcoIris.h"
#include "charts/CartaEWMA.h"
#include "charts/CartaGrupo.h"
#include "charts/Dibujo.h"
#include "charts/Reglas.h"
#include "core/config/Colores.h"
#include "core/config/ParamGrafica.h"
#include "core/Paralelo.h"

#include "ChartsBench.h"

#include "platform/draw/Target.h"

#include <QHash>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace vt;

namespace {

const QString kCol = QStringLiteral("DIAM");

// The variables chart's rows: the EWMA and its plain pass read the same.
const FilasCarta& Filas()
{
    return bench::FilasNormales(1000000, 11);
}

// One EWMA computation with its run rules; as a window does, each reading
// computes into the previous drawing's result.
bench::Pasada PasadaEWMA(int n)
{
    OpcionesEWMA o;
    o.n = n;
    o.lambda = 0.2;
    o.columna = kCol;
    struct Estado {
        ParamGraficaT param;
        CartaEWMA c;
        Tabla<qint32> alarmas;
    };
    auto e = std::make_shared<Estado>();
    return [o, e] {
        CalculaEWMA(Filas(), o, e->c);
        ReglasEWMA(e->c, e->param, true, e->alarmas);
        benchmark::DoNotOptimize(e->alarmas.puntos());
        benchmark::DoNotOptimize(e->c.FueraSupX);
    };
}

// hilos 1: the same computation on one thread, for the note beside the figure.
void BM_EWMA(benchmark::State& state, int n, int hilos)
{
    FijaHilosCalculo(hilos);
    bench::Corre(state, PasadaEWMA(n));
    FijaHilosCalculo(0);
}

bench::Pasada PasadaArcoIris()
{
    auto c = std::make_shared<CartaArcoIris>();
    return [c] {
        CalculaArcoIris(Filas(), 7, 13, kCol, true, *c);
        benchmark::DoNotOptimize(c->pares);
    };
}

void BM_ArcoIris(benchmark::State& state)
{
    bench::Corre(state, PasadaArcoIris());
}

bench::Pasada PasadaGrupo(bool horizontal)
{
    const FilasCarta& f = Filas();
    OpcionesGrupo o;
    o.n = 8;
    o.columna = kCol;
    auto lecturas = std::make_shared<std::vector<LecturaGrupo>>();
    if (horizontal) {
        // The same values as eight columns of 125,000 rows.
        lecturas->reserve(f.valor.size());
        for (qsizetype i = 0; i < f.size(); ++i)
            lecturas->push_back({qint32(i / 8) + 1, int(i % 8) + 1, f.valor[size_t(i)], i});
    }
    // As the window does, each reading computes into the previous drawing's result.
    auto c = std::make_shared<CartaGrupo>();
    return [&f, o, horizontal, lecturas, c] {
        if (horizontal)
            CalculaGrupoHorizontal(*lecturas, f, o, *c);
        else
            CalculaGrupoVertical(f, o, *c);
        benchmark::DoNotOptimize(c->cambioMedio);
    };
}

void BM_Grupo(benchmark::State& state, bool horizontal, int hilos)
{
    const bench::Pasada p = PasadaGrupo(horizontal);
    FijaHilosCalculo(hilos);
    bench::Corre(state, p);
    FijaHilosCalculo(0);
}

// A screen picture of the size the redraw figures use.
struct Lienzo {
    draw::ImageTarget img{1280, 960};
    Lienzo()
    {
        Parametros().ColoresGrafica = ColoresGraficaIniciales();
        Graficas().DestinoGrafico = &img;
    }
    ~Lienzo() { Graficas().DestinoGrafico = nullptr; }
};

// The first `valores` values of the shared array.
FilasCarta Primeros(int valores)
{
    const FilasCarta& f = Filas();
    FilasCarta r;
    for (int i = 0; i < valores; ++i)
        r.agrega(f.N[size_t(i)], f.FECHA[size_t(i)], f.valor[size_t(i)]);
    return r;
}

const FilasCarta& FilasDe(int valores)
{
    static const FilasCarta pocas = Primeros(10000);
    return valores >= 1000000 ? Filas() : pocas;
}

QString Etiqueta(qsizetype, qint32 j) { return QString::number(j); }

// The loop of a redraw: the page cleared and `c` drawn through `dibuja`
// with the labels every layout takes.
template <typename Carta, typename Opciones, typename Dibuja>
void Redibuja(benchmark::State& state, const Carta& c, Opciones& od, Dibuja dibuja)
{
    Lienzo lz;
    od.etiqueta = Etiqueta;
    qint16 tics = 1;
    od.tics = &tics;
    QHash<qint32, QString> etiquetas;
    for (auto _ : state) {
        PreparePicture(lz.img);
        dibuja(c, od, etiquetas);
    }
}

// A redraw maps the computed chart to the page again: the computation is
// outside the loop, as a resize or a repaint does not repeat it.
void BM_EWMARedibujo(benchmark::State& state, int valores)
{
    const FilasCarta& f = FilasDe(valores);
    OpcionesEWMA o;
    o.lambda = 0.2;
    o.columna = kCol;
    const CartaEWMA c = CalculaEWMA(f, o);
    OpcionesDibujoEWMA od;
    od.pxGrLocal = c.N;
    od.texto = [](int item) { return QString::number(item); };
    Redibuja(state, c, od, DibujaEWMA);
}

void BM_GrupoRedibujo(benchmark::State& state, int valores)
{
    const FilasCarta& f = FilasDe(valores);
    OpcionesGrupo o;
    o.n = 8;
    o.columna = kCol;
    const CartaGrupo c = CalculaGrupoVertical(f, o);
    OpcionesDibujoGrupo od;
    od.pxGrLocal = c.iniciados;
    od.texto = [](int item, int) { return QString::number(item); };
    Redibuja(state, c, od, DibujaGrupo);
}

void BM_ArcoIrisRedibujo(benchmark::State& state, int valores)
{
    const FilasCarta& f = FilasDe(valores);
    const CartaArcoIris c = CalculaArcoIris(f, 7, 13, kCol, false);
    OpcionesDibujoArcoIris od;
    od.texto = [](int item) { return QString::number(item); };
    Redibuja(state, c, od, DibujaArcoIris);
}

} // namespace

void vt::bench::RegistraEWMA()
{
    // "1": on one thread.
    for (int hilos : {0, 1}) {
        const std::string u = hilos ? "1" : "";
        const auto ms = benchmark::kMillisecond;
        benchmark::RegisterBenchmark(("EWMACalculoIRm" + u).c_str(), BM_EWMA, 1, hilos)->Unit(ms);
        benchmark::RegisterBenchmark(("EWMACalculoXR" + u).c_str(), BM_EWMA, 5, hilos)->Unit(ms);
        benchmark::RegisterBenchmark(("GrupoVertical" + u).c_str(), BM_Grupo, false, hilos)->Unit(ms);
        benchmark::RegisterBenchmark(("GrupoHorizontal" + u).c_str(), BM_Grupo, true, hilos)->Unit(ms);
    }
    benchmark::RegisterBenchmark("ArcoIrisCalculo", BM_ArcoIris)->Unit(benchmark::kMillisecond);
    for (int v : {1000000, 10000}) {
        const std::string s = "/" + std::to_string(v);
        benchmark::RegisterBenchmark(("EWMARedibujo" + s).c_str(), BM_EWMARedibujo, v)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("GrupoRedibujo" + s).c_str(), BM_GrupoRedibujo, v)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ArcoIrisRedibujo" + s).c_str(), BM_ArcoIrisRedibujo, v)
            ->Unit(benchmark::kMillisecond);
    }
    // The figures against the single pass, both sides in turn.
    bench::RegistraPar("EWMAIRm", [] { return std::pair{PasadaEWMA(1), bench::PasadaVariables(1)}; });
    bench::RegistraPar("EWMAXR", [] { return std::pair{PasadaEWMA(5), bench::PasadaVariables(5)}; });
    bench::RegistraPar("GrupoVertical", [] { return std::pair{PasadaGrupo(false), bench::PasadaVariables(5)}; });
    bench::RegistraPar("GrupoHorizontal", [] { return std::pair{PasadaGrupo(true), bench::PasadaVariables(5)}; });
    bench::RegistraPar("ArcoIris", [] { return std::pair{PasadaArcoIris(), bench::PasadaVariables(1)}; });
}

void vt::bench::InformaEWMA(const Recorder& rec)
{
    const double pasI = rec.at("VarPasadaIRm"), pasXR = rec.at("VarPasadaXR");
    const double ei = rec.at("EWMACalculoIRm"), ex = rec.at("EWMACalculoXR"), ai = rec.at("ArcoIrisCalculo");
    const auto unHilo = [&rec](const char* que, const char* nombre, double pasada) {
        const double t = rec.at(nombre);
        std::printf("%s on one thread: %.1f ms, / single pass: %.2f\n", que, t * 1e3, pasada > 0 ? t / pasada : 0);
    };
    std::printf("EWMA of 1,000,000 individuals: %.1f ms\n", ei * 1e3);
    std::printf("EWMA of 1,000,000 individuals / single pass: %.2f (target <= 3)\n", bench::MedianaPar("EWMAIRm"));
    std::printf("EWMA of 200,000 subgroups of 5: %.1f ms\n", ex * 1e3);
    std::printf("EWMA of 200,000 subgroups of 5 / single pass: %.2f (target <= 3)\n", bench::MedianaPar("EWMAXR"));
    const double gv = rec.at("GrupoVertical"), gh = rec.at("GrupoHorizontal");
    std::printf("group chart of 125,000 subgroups of 8, vertical: %.1f ms\n", gv * 1e3);
    std::printf("group chart of 125,000 subgroups of 8, vertical / single pass: %.2f (target <= 3)\n",
                bench::MedianaPar("GrupoVertical"));
    std::printf("group chart of 125,000 subgroups of 8, horizontal: %.1f ms\n", gh * 1e3);
    std::printf("group chart of 125,000 subgroups of 8, horizontal / single pass: %.2f (target <= 3)\n",
                bench::MedianaPar("GrupoHorizontal"));
    unHilo("EWMA of 1,000,000 individuals", "EWMACalculoIRm1", pasI);
    unHilo("EWMA of 200,000 subgroups of 5", "EWMACalculoXR1", pasXR);
    unHilo("group chart of 125,000 subgroups of 8, vertical", "GrupoVertical1", pasXR);
    unHilo("group chart of 125,000 subgroups of 8, horizontal", "GrupoHorizontal1", pasXR);
    std::printf("pre-control of 1,000,000 readings: %.1f ms\n", ai * 1e3);
    std::printf("pre-control of 1,000,000 readings / single pass: %.2f (target <= 3)\n", bench::MedianaPar("ArcoIris"));
    const auto redibujo = [&rec](const char* que, const char* nombre) {
        const double m = rec.at(std::string(nombre) + "/1000000"), d = rec.at(std::string(nombre) + "/10000");
        std::printf("%s redraw into 1280 x 960 on 1,000,000 values: %.1f ms\n", que, m * 1e3);
        std::printf("%s redraw on 1,000,000 values / on 10,000 values: %.2f (target <= 2)\n", que, d > 0 ? m / d : 0);
    };
    redibujo("EWMA", "EWMARedibujo");
    redibujo("group chart", "GrupoRedibujo");
    redibujo("pre-control", "ArcoIrisRedibujo");
}

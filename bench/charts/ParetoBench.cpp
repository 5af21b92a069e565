// Speed of the Pareto diagrams from rows already read: the free diagram
// over 1,000,000 rows with 100,000 distinct keys against a plain pass that
// sums the same keys into a hash map, and the count diagram over 1,000,000
// rows x 20 characteristics with a 10-row limit history against a plain
// loop comparing the same values with fixed limits. Both sides of each are
// timed in turn, the figure the median of the pairs.

#include "analysis/Pareto.h"

#include "ChartsBench.h"

#include <benchmark/benchmark.h>

#include <QHash>

#include <cstdio>
#include <random>
#include <vector>

using namespace vt;

namespace {

constexpr int Filas = 1000000;
constexpr int Claves = 100000;
constexpr int Caracteristicas = 20;

struct DatosLibre {
    std::vector<QVariant> claves, valores;  // as the window keeps them
    std::vector<QString> textos;            // the same, plain
    std::vector<double> numeros;
};

const DatosLibre& Libre()
{
    static const DatosLibre d = [] {
        DatosLibre out;
        std::mt19937 gen(45);
        std::vector<QString> nombres;
        for (int k = 0; k < Claves; ++k)
            nombres.push_back(QStringLiteral("OP%1").arg(k, 6, 10, QLatin1Char('0')));
        for (int r = 0; r < Filas; ++r) {
            const QString& c = nombres[size_t(r < Claves ? r : int(gen() % Claves))];
            const double v = double(gen() % 1000) / 10;
            out.claves.emplace_back(c);
            out.valores.emplace_back(v);
            out.textos.push_back(c);
            out.numeros.push_back(v);
        }
        return out;
    }();
    return d;
}

bench::Pasada PasadaLibre()
{
    const DatosLibre& d = Libre();
    return [&d] {
        const ClavesPareto k = CuentaClaves(d.claves, d.valores, false, 1, 14, u'V');
        const std::vector<double> costos(k.montos.size(), 1.5);
        const DiagramaPareto n = AcumulaN(k.montos, 10);
        const DiagramaPareto c = AcumulaC(k.montos, costos, 10);
        benchmark::DoNotOptimize(n.montos.data());
        benchmark::DoNotOptimize(c.montos.data());
    };
}

void BM_ParetoLibre(benchmark::State& state)
{
    bench::Corre(state, PasadaLibre());
}
BENCHMARK(BM_ParetoLibre)->Unit(benchmark::kMillisecond);

bench::Pasada PasadaLibreSimple()
{
    const DatosLibre& d = Libre();
    return [&d] {
        QHash<QString, double> suma;
        for (size_t r = 0; r < d.textos.size(); ++r)
            suma[d.textos[r]] += d.numeros[r];
        benchmark::DoNotOptimize(suma.size());
    };
}

void BM_ParetoLibreSimple(benchmark::State& state)
{
    bench::Corre(state, PasadaLibreSimple());
}
BENCHMARK(BM_ParetoLibreSimple)->Unit(benchmark::kMillisecond);

struct DatosConteo {
    std::vector<double> fechas;
    std::vector<ColumnaPareto> columnas;
    HistEspecificacionesT hist;
};

const DatosConteo& Conteo()
{
    static const DatosConteo d = [] {
        DatosConteo out;
        std::mt19937 gen(26);
        std::normal_distribution<double> normal(10, 1);
        // A year of rows in date order; the limits change every five weeks.
        const double inicio = 46000;
        for (int r = 0; r < Filas; ++r)
            out.fechas.push_back(inicio + 365.0 * r / Filas);
        out.hist.reset(Caracteristicas);
        for (int i = 1; i <= Caracteristicas; ++i) {
            for (int h = 9; h >= 0; --h) {
                RegEspecificacion e;
                e.FechaVigor = inicio + 35.0 * h;
                e.InfE = 7.5 + 0.05 * h;
                e.SupE = 12.5 - 0.05 * h;
                out.hist.agrega(i, e);
            }
            ColumnaPareto c{i, u'V', u'B', {}};
            c.valores.reserve(Filas);
            for (int r = 0; r < Filas; ++r)
                c.valores.push_back(normal(gen));
            out.columnas.push_back(std::move(c));
        }
        return out;
    }();
    return d;
}

bench::Pasada PasadaConteo()
{
    const DatosConteo& d = Conteo();
    return [&d, costos = std::vector<double>(Caracteristicas + 1, 2.0)] {
        const std::vector<double> m = CuentaPareto(d.fechas, d.columnas, Caracteristicas, QStringLiteral("R"), d.hist);
        const DiagramaPareto n = AcumulaN(m, 10);
        const DiagramaPareto c = AcumulaC(m, costos, 10);
        benchmark::DoNotOptimize(n.montos.data());
        benchmark::DoNotOptimize(c.montos.data());
    };
}

void BM_ParetoConteo(benchmark::State& state)
{
    bench::Corre(state, PasadaConteo());
}
BENCHMARK(BM_ParetoConteo)->Unit(benchmark::kMillisecond);

bench::Pasada PasadaConteoSimple()
{
    const DatosConteo& d = Conteo();
    return [&d] {
        std::vector<double> m(Caracteristicas + 1, 0.0);
        for (const ColumnaPareto& c : d.columnas) {
            double n = 0;
            for (const double v : c.valores)
                if (v < 7.5 || v > 12.5)
                    n += 1;
            m[size_t(c.indice)] = n;
        }
        benchmark::DoNotOptimize(m.data());
    };
}

void BM_ParetoConteoSimple(benchmark::State& state)
{
    bench::Corre(state, PasadaConteoSimple());
}
BENCHMARK(BM_ParetoConteoSimple)->Unit(benchmark::kMillisecond);

} // namespace

void vt::bench::RegistraPareto()
{
    RegistraPar("ParetoLibre", [] { return std::pair{PasadaLibre(), PasadaLibreSimple()}; });
    RegistraPar("ParetoConteo", [] { return std::pair{PasadaConteo(), PasadaConteoSimple()}; });
}

void vt::bench::InformaPareto(const Recorder&)
{
    std::printf("free Pareto over 1,000,000 rows, 100,000 keys / plain hash-map sum: %.2f (target <= 3)\n",
                MedianaPar("ParetoLibre"));
    std::printf("Pareto over 1,000,000 rows x 20 characteristics, 10-row limit history / plain fixed-limit loop: "
                "%.2f (target <= 3)\n",
                MedianaPar("ParetoConteo"));
}

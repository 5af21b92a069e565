// The capability report over a sheet of 1,000,000 rows with 4 measured
// characteristics (the sample sheet's three numeric columns and a fourth
// added to its format), in each of its four kinds, against a plain C++ program that reads the same rows through the
// SQLite C API and accumulates the same sums in one pass. Each pair is
// timed alternately and the median of the pairs printed per kind.
//
//   bench_habilidad [rows]   (default 1000000)

#include "bench/common/PlanoInforme.h"
#include "reports/Habilidad.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

namespace {

QString gHoja;
std::map<int, std::vector<double>> gInforme, gPlano;
constexpr int kCaracteristicas = 4;

double PasoInforme(vt::rhabilid::Tipo tipo)
{
    return vt::bench::MideInforme([tipo] {
        vt::rhabilid::Opciones o;
        o.tipo = tipo;
        return vt::rhabilid::HabiliProc(vt::bench::ContextoInforme(QStringLiteral("Habilidad")), o);
    });
}

// The plain program: per characteristic the count, the sums about the
// first value, minimum, maximum, the subgroup ranges of 5 and the values
// outside one set of limits, in one pass over the rows.
double PasoPlano()
{
    struct Sumas {
        double n = 0, desde = 0, s = 0, s2 = 0, mn = 1e38, mx = -1e38, r = 0, gmn = 1e38, gmx = -1e38, fuera = 0;
        int abiertos = 0;
    };
    std::array<Sumas, kCaracteristicas> a;
    const auto fila = [&a](sqlite3_stmt* st) {
        for (int k = 0; k < kCaracteristicas; ++k) {
            if (sqlite3_column_type(st, 3 + k) == SQLITE_NULL)
                continue;
            const double x = sqlite3_column_double(st, 3 + k);
            Sumas& s = a[size_t(k)];
            if (s.n == 0)
                s.desde = x;
            ++s.n;
            s.s += x - s.desde;
            s.s2 += (x - s.desde) * (x - s.desde);
            s.mn = std::min(s.mn, x);
            s.mx = std::max(s.mx, x);
            s.gmn = std::min(s.gmn, x);
            s.gmx = std::max(s.gmx, x);
            if (++s.abiertos == 5) {
                s.r += s.gmx - s.gmn;
                s.abiertos = 0, s.gmn = 1e38, s.gmx = -1e38;
            }
            s.fuera += (x < 24.9) + (x > 25.1);
        }
    };
    const auto fin = [&a] {
        double total = 0;
        for (const Sumas& s : a)
            total += s.s + s.s2 + s.r + s.fuera + s.mn + s.mx;
        return total;
    };
    return vt::bench::MidePlano(gHoja, "N, Fecha, Bitacora, DIAM, LONG, RUGOS, RAYAS", fila, fin);
}

void BM_Tipo(benchmark::State& state)
{
    const int tipo = int(state.range(0));
    vt::bench::AlternaPares(state, [tipo] { return PasoInforme(vt::rhabilid::Tipo(tipo)); }, PasoPlano, gInforme[tipo],
                            gPlano[tipo]);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    qint64 filas = 0;
    if (!vt::bench::HojaDeArgumentos(argc, argv, 1000000, dir, &gHoja, &filas))
        return 1;
    vt::bench::CuartaCaracteristica(gHoja);
    benchmark::RegisterBenchmark("capability report alternated with the plain program", BM_Tipo)
        ->DenseRange(0, 3)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const char* const nombres[] = {"Cp's", "Cp's Tabla", "Cumple", "Semanal"};
    for (const auto& [tipo, informe] : gInforme) {
        std::printf("capability report %s over %lld rows: %.0f ms, plain program %.0f ms, ratio %.2f (target <= 2)\n",
                    nombres[tipo], static_cast<long long>(filas), vt::bench::MedianaInforme(informe),
                    vt::bench::MedianaInforme(gPlano[tipo]),
                    vt::bench::MedianaInforme(vt::bench::Razones(informe, gPlano[tipo])));
    }
    return 0;
}

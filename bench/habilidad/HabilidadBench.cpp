// The capability report over a sheet of 1,000,000 rows with 3 measured
// characteristics (the sample sheet's numeric columns), in each of its four
// kinds, against a plain C++ program that reads the same rows through the
// SQLite C API and accumulates the same sums in one pass. Each pair is
// timed alternately and the median of the pairs printed per kind.
//
//   bench_habilidad [rows]   (default 1000000)

#include "bench/common/HojaBench.h"
#include "bench/common/InformeMuestra.h"
#include "reports/Habilidad.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

QString gHoja;
std::map<int, std::vector<double>> gInforme, gPlano;

double PasoInforme(vt::rhabilid::Tipo tipo)
{
    QElapsedTimer t;
    t.start();
    vt::rhabilid::Opciones o;
    o.tipo = tipo;
    const vt::ResultadoReporte r = vt::rhabilid::HabiliProc(vt::bench::ContextoInforme(QStringLiteral("Habilidad")), o);
    if (!r.escrito)
        std::fprintf(stderr, "the report was not written: %s\n", qPrintable(r.error));
    return double(t.nsecsElapsed()) / 1e6;
}

// The plain program: per characteristic the count, the sums about the
// first value, minimum, maximum, the subgroup ranges of 5 and the values
// outside one set of limits, in one pass over the rows.
double PasoPlano()
{
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    sqlite3_stmt* st = vt::bench::FilasDelDia(gHoja, "N, Fecha, Bitacora, DIAM, LONG, RUGOS", &db);
    struct Sumas {
        double n = 0, desde = 0, s = 0, s2 = 0, mn = 1e38, mx = -1e38, r = 0, gmn = 1e38, gmx = -1e38, fuera = 0;
        int abiertos = 0;
    };
    std::array<Sumas, 3> a;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int k = 0; k < 3; ++k) {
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
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    double total = 0;
    for (const Sumas& s : a)
        total += s.s + s.s2 + s.r + s.fuera + s.mn + s.mx;
    benchmark::DoNotOptimize(total);
    return double(t.nsecsElapsed()) / 1e6;
}

void BM_Tipo(benchmark::State& state)
{
    const int tipo = int(state.range(0));
    for (auto _ : state) {
        const double a = PasoInforme(vt::rhabilid::Tipo(tipo));
        const double b = PasoPlano();
        gInforme[tipo].push_back(a);
        gPlano[tipo].push_back(b);
        state.SetIterationTime((a + b) / 1000);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const qint64 filas = vt::bench::TotalDeArgumentos(argc, argv, 1000000);
    QTemporaryDir dir;
    if (!vt::bench::PreparaInforme(dir, filas, &gHoja)) {
        std::fprintf(stderr, "the sample installation could not be made\n");
        return 1;
    }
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
        std::vector<double> r;
        for (size_t i = 0; i < informe.size(); ++i)
            r.push_back(informe[i] / gPlano[tipo][i]);
        std::printf("capability report %s over %lld rows: %.0f ms, plain program %.0f ms, ratio %.2f (target <= 2)\n",
                    nombres[tipo], static_cast<long long>(filas), vt::bench::MedianaInforme(informe),
                    vt::bench::MedianaInforme(gPlano[tipo]), vt::bench::MedianaInforme(r));
    }
    return 0;
}

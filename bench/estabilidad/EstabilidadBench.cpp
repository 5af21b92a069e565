// The stability report over a sheet of 1,000,000 rows with 4
// characteristics in subgroups of 5 (the sample sheet's three numeric
// columns and a fourth added to its format):
//  - with histories of 200 rows each, against a plain C++ program that
//    reads the same rows through the SQLite C API into arrays and runs the
//    two passes over them against one limit row;
//  - with histories of 200 rows against histories of one row.
// Each pair is timed alternately and the median of the pairs printed.
//
//   bench_estabilidad [rows]   (default 1000000)

#include "bench/common/PlanoInforme.h"
#include "core/stats/ConstantesCartas.h"
#include "reports/Estabilidad.h"

#include <QGuiApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

QString gHoja;
std::vector<double> gLargo, gPlano, gLargo2, gCorto;
// The sample sheet's numeric columns and the one added to it.
const char* const kCaracteristicas[] = {"DIAM", "LONG", "RUGOS", "RAYAS"};
constexpr int kCuantas = 4;

// The numeric characteristics of DIMEN in subgroups of 5 with both limits, and a
// history of `filas` rows for TORNO1 and EJE-100 from the day before the
// sheet's to the middle of its day, so that the row in force changes
// during the day when there are several.
void Historias(int filas)
{
    vt::db::Conexion& con = vt::Globales().ConConfig;
    con.Execute(QStringLiteral("UPDATE CXP SET CXPTSUBG=5, CXPANALI='V', CXPLIMIT='B', CXPETAPA='C' "
                               "WHERE CXPPRODU='EJE-100' AND CXPCARAC IN ('DIAM','LONG','RUGOS','RAYAS')"));
    con.Execute(QStringLiteral("DELETE FROM ESP WHERE ESPPRODU='EJE-100'"));
    for (const char* c : kCaracteristicas) {
        for (int i = 0; i < filas; ++i) {
            const double fecha = vt::bench::DiaInforme() - 1 + double(i) * 1.5 / double(std::max(1, filas - 1));
            con.Execute(QStringLiteral("INSERT INTO ESP (ESPMAQUI,ESPPRODU,ESPCARAC,ESPFECHA,ESPLINFE,ESPLMEDE,ESPLSUPE,"
                                       "ESPLINFN,ESPLMEDN,ESPLSUPN) VALUES ('TORNO1','EJE-100',?,?,0,50,200,10,50,150)"),
                        {QString::fromLatin1(c), vt::vb::FromDate(fecha)});
        }
    }
}

double PasoInforme()
{
    return vt::bench::MideInforme(
        [] { return vt::StableProc(vt::bench::ContextoInforme(QStringLiteral("Estabilidad")), QStringLiteral("2")); });
}

// The plain program's two passes per characteristic over its arrays,
// against one limit row.
double Pasadas(const std::vector<double> (&x)[kCuantas])
{
    const int n = 5;
    const double d2 = vt::Stat_d2f(n), d3 = vt::Stat_dd3(n), d4 = vt::Stat_dd4(n);
    const double lie = 0, lse = 200, lic = 10, lsc = 150;
    double control = 0;
    for (const auto& v : x) {
        double suma = 0, rangos = 0, mn = 1e38, mx = -1e38;
        for (size_t i = 0; i < v.size(); ++i) {
            suma += v[i];
            mn = std::min(mn, v[i]);
            mx = std::max(mx, v[i]);
            if ((i + 1) % n == 0) {
                rangos += mx - mn;
                mn = 1e38, mx = -1e38;
            }
        }
        const double k = double(v.size() / n);
        const double media = suma / double(v.size());
        const double sigma = rangos / k / d2;
        const double h = 3 / std::sqrt(double(n));
        double fuera = 0, sub = 0;
        mn = 1e38, mx = -1e38;
        for (size_t i = 0; i < v.size(); ++i) {
            fuera += (v[i] < lie) + (v[i] > lse);
            sub += v[i];
            mn = std::min(mn, v[i]);
            mx = std::max(mx, v[i]);
            if ((i + 1) % n == 0) {
                const double m = sub / n, r = mx - mn;
                sub = 0, mn = 1e38, mx = -1e38;
                const double rc = (lsc - lic) / 6 * std::sqrt(double(n)) * d2, rd = sigma * d2;
                fuera += (m < lic) + (m > lsc) + (m < media - h * sigma) + (m > media + h * sigma)
                         + (r < d3 * rc) + (r > d4 * rc) + (r < d3 * rd) + (r > d4 * rd);
            }
        }
        control += fuera;
    }
    return control;
}

// The plain program: the rows into arrays, then the two passes per
// characteristic against one limit row.
double PasoPlano()
{
    std::vector<double> x[kCuantas];
    const auto fila = [&x](sqlite3_stmt* st) {
        for (int k = 0; k < kCuantas; ++k)
            if (sqlite3_column_type(st, 3 + k) != SQLITE_NULL)
                x[k].push_back(sqlite3_column_double(st, 3 + k));
    };
    return vt::bench::MidePlano(gHoja, "N, Fecha, Bitacora, DIAM, LONG, RUGOS, RAYAS", fila, [&x] { return Pasadas(x); });
}

void BM_Plano(benchmark::State& state)
{
    Historias(200);
    vt::bench::AlternaPares(state, PasoInforme, PasoPlano, gLargo, gPlano);
}

void BM_Historias(benchmark::State& state)
{
    // The histories are rewritten outside the timed runs.
    const auto largas = [] {
        Historias(200);
        return PasoInforme();
    };
    const auto cortas = [] {
        Historias(1);
        return PasoInforme();
    };
    vt::bench::AlternaPares(state, largas, cortas, gLargo2, gCorto);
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
    benchmark::RegisterBenchmark("stability report alternated with the plain program", BM_Plano)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("histories of 200 rows alternated with histories of one", BM_Historias)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using vt::bench::MedianaInforme;
    using vt::bench::Razones;
    std::printf("stability report over %lld rows, 4 characteristics at n = 5: %.0f ms, plain program %.0f ms\n",
                static_cast<long long>(filas), MedianaInforme(gLargo), MedianaInforme(gPlano));
    std::printf("stability report (histories of 200 rows) vs plain SQLite program: %.2f (target <= 2)\n",
                MedianaInforme(Razones(gLargo, gPlano)));
    std::printf("stability report, histories of 200 rows vs of one row: %.2f (target <= 1.2)\n",
                MedianaInforme(Razones(gLargo2, gCorto)));
    return 0;
}

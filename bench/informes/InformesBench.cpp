// The log-book report over a sheet of 100,000 rows (every row listed)
// against a plain C++ loop that reads the same rows through the SQLite C
// API, flags them against one limit row and writes the same cells to a
// file. The two are timed alternately and the median of the pairs printed.
//
//   bench_informes [rows]   (default 100000)

#include "bench/common/HojaBench.h"
#include "bench/common/InformeMuestra.h"
#include "reports/ReporteBitacora.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

QString gHoja;
QString gSalida;
std::vector<double> gInforme, gPlano;
long gFilasPlano = 0;

void Celda(std::string& s, const char* texto, const char* clase = nullptr)
{
    s += clase ? "<td class=" : "<td";
    if (clase) {
        s += clase;
    }
    s += '>';
    for (const char* p = texto; *p; ++p) {
        switch (*p) {
        case '&': s += "&amp;"; break;
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        default: s += *p;
        }
    }
    s += "</td>";
}

// The plain loop: the rows of the day in order, each value flagged
// against fixed limits, every row's cells written.
double PasoPlano()
{
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    sqlite3_stmt* st = vt::bench::FilasDelDia(gHoja, "N, Fecha, Turno, Operador, Bitacora, Flags, DIAM, LONG, RUGOS, ACABADO", &db);
    const QByteArray ruta = QFile::encodeName(gSalida + QStringLiteral(".plano"));
    FILE* f = std::fopen(ruta.constData(), "wb");
    std::string s;
    char num[64];
    long listados = 0;
    const double inf[3] = {24.95, 99.8, -1e308}, sup[3] = {25.05, 100.2, 1.6};
    while (sqlite3_step(st) == SQLITE_ROW) {
        s.clear();
        s += ++listados % 2 ? "<tr class=alt>" : "<tr>";
        std::snprintf(num, sizeof num, "%lld", static_cast<long long>(sqlite3_column_int64(st, 0)));
        Celda(s, num);
        // d/mm/yyyy hh:nn:ss from the stored text
        const char* fe = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        std::snprintf(num, sizeof num, "%d/%.2s/%.4s %.8s", std::atoi(fe + 8), fe + 5, fe, fe + 11);
        Celda(s, num);
        Celda(s, reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        Celda(s, reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        for (int k = 0; k < 3; ++k) {
            if (sqlite3_column_type(st, 6 + k) == SQLITE_NULL) {
                s += "<td></td>";
                continue;
            }
            const double v = sqlite3_column_double(st, 6 + k);
            const bool fuera = v < inf[k] || v > sup[k];
            std::snprintf(num, sizeof num, k == 0 ? "%.3f%s" : "%.2f%s", v, fuera ? "!" : "");
            Celda(s, num, fuera ? "rojo" : nullptr);
        }
        const unsigned char* a = sqlite3_column_text(st, 9);
        Celda(s, a ? reinterpret_cast<const char*>(a) : "");
        const unsigned char* b = sqlite3_column_text(st, 4);
        if (b)
            Celda(s, reinterpret_cast<const char*>(b));
        else
            s += "<td></td>";
        s += "</tr>\r\n";
        std::fwrite(s.data(), 1, s.size(), f);
    }
    std::fclose(f);
    gFilasPlano = listados;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return double(t.nsecsElapsed()) / 1e6;
}

double PasoInforme()
{
    QElapsedTimer t;
    t.start();
    vt::ContextoReporte c = vt::bench::ContextoInforme(QStringLiteral("Bitacoras"));
    c.incluir = {true, true, true, false};
    const vt::ResultadoReporte r = vt::BitacoProc(c);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!r.escrito)
        std::fprintf(stderr, "the report was not written: %s\n", qPrintable(r.error));
    else
        gSalida = r.ruta;
    return ms;
}

void BM_Bitacora(benchmark::State& state)
{
    for (auto _ : state) {
        const double a = PasoInforme();
        const double b = PasoPlano();
        gInforme.push_back(a);
        gPlano.push_back(b);
        state.SetIterationTime((a + b) / 1000);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const qint64 filas = vt::bench::TotalDeArgumentos(argc, argv, 100000);
    QTemporaryDir dir;
    if (!vt::bench::PreparaInforme(dir, filas, &gHoja)) {
        std::fprintf(stderr, "the sample installation could not be made\n");
        return 1;
    }
    PasoInforme();  // the file's folder and the first reading of the catalog
    benchmark::RegisterBenchmark("log-book report alternated with the plain loop", BM_Bitacora)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::vector<double> r;
    for (size_t i = 0; i < gInforme.size(); ++i)
        r.push_back(gInforme[i] / gPlano[i]);
    std::printf("log-book report over %lld rows: %.0f ms, plain SQLite loop %.0f ms (%ld rows written)\n",
                static_cast<long long>(filas), vt::bench::MedianaInforme(gInforme), vt::bench::MedianaInforme(gPlano),
                gFilasPlano);
    std::printf("log-book report vs plain SQLite loop: %.2f (target <= 2)\n", vt::bench::MedianaInforme(r));
    return 0;
}

// Selecting the last 100 rows, and one day's rows, of a data sheet of
// 10,000 and of 1,000,000 rows (one a minute): the rows are located in the
// grid's clone and the analysis query reads them through the FECHA, N
// index, so the time on the large sheet should stay within a small factor
// of the time on the small one. Prints both times and their ratio.
// Usage: bench_seleccion [large rows] (default 1000000), plus Google
// Benchmark flags.

#include "core/kinds/ConexionBD.h"
#include "core/selection/EstadoSeleccion.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "core/selection/SeleccionDatos.h"
#include "platform/db/Conexion.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Vb.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// Fills a small and a large sheet, times the same two selections on both and prints how the times
// compare. makeSheet leaves each sheet open in gHojas; a benchmark finds its sheet there by row
// count, prepara hands the grid and a clone of it to the global selection state, the benchmark
// sets the range, and selecciona runs the timed loop. Selection and graph parameters are global,
// so each benchmark sets its own before the loop. Ratios keeps the times that main divides.
struct Hoja {
    QString cadena;
    vt::db::Conexion con;
    vt::db::Recordset grid;
    int rows = 0;
};

// std::map never moves its entries, so a Hoja& stays valid while the other sheet is added.
std::map<int, Hoja> gHojas;

QString jet(const QString& path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + QStringLiteral(";");
}

void makeSheet(Hoja& h, const QString& path, int rows)
{
    vt::db::Conexion::CreateJetDatabase(path);
    h.cadena = jet(path);
    h.rows = rows;
    h.con.Open(h.cadena);
    h.con.Execute(QStringLiteral("CREATE TABLE H (N INTEGER, FECHA DATETIME, TURNO SMALLINT, OPERADOR TEXT(20), "
                                 "BITACORA TEXT(50), FLAGS SMALLINT, DIAM DOUBLE)"));
    // Row i is dated i minutes after the start of 2020, so row 1440 falls on January 2 at 00:00.
    // The shift changes every 480 rows: rows 1 to 479 get 1, row 480 gets 2, row 960 gets 3 and
    // row 1440 gets 1 again.
    const std::string fill =
        "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " + std::to_string(rows) +
        ") INSERT INTO H (N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS, DIAM) SELECT i, "
        "datetime('2020-01-01 00:00:00', '+' || (i * 60) || ' seconds'), 1 + (i / 480) % 3, 'OP', NULL, 0, "
        "10 + (i % 7) * 0.1 FROM s";
    char* msg = nullptr;
    if (sqlite3_exec(h.con.sqliteHandle(), fill.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", msg ? msg : "fill failed");
        std::exit(1);
    }
    // Made after the fill, so the index is built in one go and not kept up row by row.
    h.con.Execute(QStringLiteral("CREATE INDEX FECHAN ON H (FECHA, N)"));
    h.grid = h.con.OpenRecordset(QStringLiteral("Select * from H order by FECHA,N"), vt::db::CursorType::Keyset);
}

void prepara(Hoja& h)
{
    // Both recordsets are replaced here, so nothing of the sheet used by the previous benchmark is
    // left in the shared state.
    auto& s = vt::Seleccion();
    s.HojaDatos = h.grid;
    s.HojaDatos.MoveLast();
    s.ClonHojaDatos = h.grid.Clone();
}

void selecciona(benchmark::State& state, Hoja& h)
{
    auto& s = vt::Seleccion();
    const QString cols = vt::Globales().Caracteristicas[0].ColumnasSelect;
    qint64 leidas = 0;
    for (auto _ : state) {
        // The located rows go into the shared state, and the query follows in the same pass, so
        // the time covers both steps.
        vt::UbicaRenglones(s.ClonHojaDatos, 1, s.RenglonIni, s.RenglonFin);
        vt::db::Recordset rs;
        if (!vt::IniDataProcOK(h.cadena, QStringLiteral("H"), QString(), rs, cols, QStringLiteral("*"), 0, 0)) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("no rows");
            break;
        }
        leidas = rs.RecordCount();
        benchmark::DoNotOptimize(leidas);
    }
    state.counters["rows"] = double(leidas);
}

void Last100(benchmark::State& state)
{
    Hoja& h = gHojas.at(int(state.range(0)));
    prepara(h);
    auto& p = vt::Parametros().ParamGrafica;
    // Twenty subgroups of five back from the last row with a value.
    p.ModoDesde = 5;
    p.ModoHasta = 2;
    p.SubgruposDesde = 20;
    selecciona(state, h);
}

void OneDay(benchmark::State& state)
{
    Hoja& h = gHojas.at(int(state.range(0)));
    prepara(h);
    auto& p = vt::Parametros().ParamGrafica;
    p.ModoDesde = 1;
    p.ModoHasta = 1;
    // The day before the last one, whole.
    const double fin = vt::vb::DateSerial(2020, 1, 1) + h.rows / 1440.0;
    // For 10,000 rows fin is January 7 at 22:40, so the range is January 6 from 00:00 to 23:59:59,
    // which holds 1,440 rows. The second taken off keeps out the row at the next midnight.
    p.FechaDesde = vt::vb::Int(fin) - 1;
    p.FechaHasta = vt::vb::Int(fin) - 1.0 / 86400;
    selecciona(state, h);
}

// Prints the usual table through the base class and keeps each time under its full name, such as
// Last100/10000, which main puts together again. The adjusted time is per iteration in the
// benchmark's own unit, here microseconds.
class Ratios : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int large = 1000000;
    // The row count is taken off before Initialize sees the arguments; it then stands in the
    // program name's place, which is not read as a flag.
    if (argc > 1 && argv[1][0] != '-') {
        large = std::atoi(argv[1]);
        --argc;
        ++argv;
    }
    const int small = 10000;
    QTemporaryDir dir;
    auto& g = vt::Globales();
    g.TipoBD = vt::tipobd::Jet;
    g.Caracteristicas.resize(2);
    g.Caracteristicas[0].ColumnasSelect = QStringLiteral("N,FECHA,TURNO,OPERADOR,BITACORA,FLAGS,DIAM");
    g.Caracteristicas[1].ClaveCar = QStringLiteral("DIAM");
    g.Caracteristicas[1].TipoAnalisis = QStringLiteral("V");
    g.Caracteristicas[1].TamSubgrupo = 5;
    for (int rows : {small, large})
        makeSheet(gHojas[rows], dir.filePath(QStringLiteral("F%1.mdb").arg(rows)), rows);   // Qt form: a file name

    for (int rows : {small, large}) {
        benchmark::RegisterBenchmark("Last100", Last100)->Arg(rows)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("OneDay", OneDay)->Arg(rows)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    Ratios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"Last100", "OneDay"}) {
        const std::string a = std::string(name) + "/" + std::to_string(small);
        const std::string b = std::string(name) + "/" + std::to_string(large);
        // A filter on the command line can leave a benchmark out; its ratio is then not printed.
        if (reporter.times.count(a) && reporter.times.count(b))
            std::printf("%s: %d rows %.1f us, %d rows %.1f us, ratio %.2f (target <= 3)\n", name, small,
                        reporter.times[a], large, reporter.times[b], reporter.times[b] / reporter.times[a]);
    }
    // The shared state lets go of its recordsets before the connections in gHojas are destroyed,
    // and both go before the temporary folder.
    vt::Seleccion().reset();
    gHojas.clear();
    return 0;
}

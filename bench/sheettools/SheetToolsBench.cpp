// The sheet tools on big sheets, each against a bare SQLite baseline on the
// same file: the search across a 1,000,000-row sheet (a text in every row,
// a text in none), the copy of 10,000 values into a 1,000,000-row and into
// a 10,000-row target, and the deletion of 100,000 rows with the audit copy
// and the log line.
//
//   bench_sheettools [rows]   (default 1000000)

#include "core/formats/Caracteristicas.h"
#include "core/kinds/ConexionBD.h"
#include "core/formats/Especificaciones.h"
#include "core/kinds/EstructuraHoja.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ScriptedUi.h"
#include "sheet/HerramientasHoja.h"
#include "tools/mksample/SamplePlant.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace vt;

// Builds a sample plant and three data sheets in a temporary folder, times each tool on them and
// prints ratios. main sets the global paths and loads the catalog before it makes the sheets, all
// with these columns. abreHoja points the global state at the sheet a tool is to work on, while
// bareMs runs plain SQL on a SQLite handle of its own. The benchmarks leave their milliseconds in
// gMs, which main divides once all have run.
const QList<ColumnaHoja> kCols = {{QStringLiteral("DIAM"), QStringLiteral("V"), 9},
                                  {QStringLiteral("LONG"), QStringLiteral("V"), 9},
                                  {QStringLiteral("RUGOS"), QStringLiteral("V"), 9},
                                  {QStringLiteral("ACABADO"), QStringLiteral("L"), 14}};

QString gDir;
// Slots 0 and 1 hold the tool and the bare query for the text in every row, 2 and 3 the same for
// the text in none, 4 and 5 the copy into the big and the small target, 6 and 7 the deletion by
// the tool and by bare SQL. A slot left at 0 means its benchmark did not run.
double gMs[8] = {};

// A sheet of `rows` rows a minute apart from `desde`, ACABADO "Liso" in
// every row, LONG empty.
bool haceHoja(const QString& ruta, qint64 rows, const QDateTime& desde)
{
    // The folder has to exist before the file is created in it.
    QDir().mkpath(QFileInfo(ruta).path());
    if (!CreaMDBBasica(ruta, QString()).isEmpty() || !VerifyStructOK(ruta, false, false, kCols))
        return false;
    db::Conexion c;
    c.Open(ConnStr(ruta));
    // The seed rows, at most 1000, go in one at a time within one transaction, with DIAM running
    // from 25.0 to 25.0999.
    c.BeginTrans();
    for (int i = 0; i < 1000 && i < rows; ++i)
        c.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, DIAM, RUGOS, ACABADO) "
                                 "VALUES (?, 1, 'OPER1', 0, ?, 0.8, 'Liso')"),
                  {desde.addSecs(qint64(i) * 60), 25.0 + i * 1e-4});
    c.CommitTrans();
    // Doubling keeps the dates apart: each copy lies after the rows it copies.
    for (qint64 n = 1000; n < rows; n *= 2)
        c.Execute(QStringLiteral("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, DIAM, RUGOS, ACABADO) "
                                 "SELECT DateAdd('n', ?, FECHA), TURNO, OPERADOR, FLAGS, DIAM, RUGOS, ACABADO FROM Datos"),
                  {double(n)});
    // Doubling overshoots unless the count is 1000 times a power of two: 1,000,000 rows are
    // reached as 1,024,000 and 10,000 as 16,000, and the surplus goes here. This counts on N
    // numbering the rows from 1 without gaps.
    c.Execute(QStringLiteral("DELETE FROM Datos WHERE N > ?"), {rows});
    return true;
}

// Runs the statements in order on a new handle and returns the milliseconds they took. The clock
// starts after the file is opened and is read before it is closed, so neither is in the figure,
// but preparing each statement is.
double bareMs(const QString& ruta, const QStringList& sql, const QString& param = QString())
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(ruta).constData(), &db);
    QElapsedTimer t;
    t.start();
    for (const QString& s : sql) {
        sqlite3_stmt* st = nullptr;
        const QByteArray u = s.toUtf8();
        // A statement that does not compile is printed and ends the list, so none after it runs.
        if (sqlite3_prepare_v2(db, u.constData(), -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", u.constData(), sqlite3_errmsg(db));
            break;
        }
        const QByteArray p = param.toUtf8();
        // The one text is bound to every parameter a statement has, counted from 1 as SQLite does.
        // The deletion's statements have none, and the loop does nothing for them.
        for (int k = 1; k <= sqlite3_bind_parameter_count(st); ++k)
            sqlite3_bind_text(st, k, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        // Each row's cells are read, as any client of the query reads them.
        std::size_t bytes = 0;
        // A NULL cell, such as an empty LONG, comes back as a null pointer and is passed over.
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int k = 0; k < sqlite3_column_count(st); ++k)
                if (const unsigned char* t = sqlite3_column_text(st, k))
                    bytes += std::strlen(reinterpret_cast<const char*>(t));
        benchmark::DoNotOptimize(bytes);
        sqlite3_finalize(st);
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return ms;
}

void abreHoja(const QString& ruta)
{
    EstadoGlobal& g = Globales();
    // The connection to the previous sheet is closed before the string changes, so that the two do
    // not name different files.
    g.ConDatos.Close();
    g.CadenaDatos = ConnStr(ruta);
    g.TablaDatos = QStringLiteral("Datos");
    g.TablaLog = QStringLiteral("Log");
    g.TablaAudit = QStringLiteral("Audit");
}

// The tool's condition in SQLite's own functions: the text in the text
// column, or any number when the text can be part of one.
QString busquedaDesnuda(const QString& texto)
{
    // "Liso" and "Qqz" both convert to 0, so their query tests ACABADO alone; a text such as "25"
    // would add the three number columns.
    const bool numero = texto.toDouble() != 0;  // Qt form: the bench's two texts only
    // The limit ends the query at 300 hits. With a text found in no row it is never reached, and
    // the whole sheet is gone through.
    return QStringLiteral("SELECT N, FECHA, TURNO, OPERADOR, BITACORA, DIAM, LONG, RUGOS, ACABADO FROM Datos WHERE ")
        + (numero ? QStringLiteral("DIAM IS NOT NULL OR LONG IS NOT NULL OR RUGOS IS NOT NULL OR ") : QString())
        + QStringLiteral("instr(ACABADO, ?1) > 0 ORDER BY FECHA, N LIMIT 300");
}

// Runs of each side kept: the best of them, since the machine is shared
// and a slow run says more of the other work on it than of the search.
constexpr int kRuns = 5;

void BM_BuscaEnHoja(benchmark::State& state, QString texto, int slot)
{
    const QString ruta = gDir + QStringLiteral("/Hojas/DIMEN/TORNO1/EJE-150.mdb");
    abreHoja(ruta);
    for (auto _ : state) {
        double tool = 0, bare = 0;
        // The tool searches on the open sheet's connection, which has read
        // the sheet's schema and serves every search of the session.
        db::Conexion c;
        c.Open(Globales().CadenaDatos);
        c.OpenRecordset(QStringLiteral("SELECT N FROM Datos WHERE N = 0"));
        // Tool and bare query take turns within each run, so other work on the machine tends to
        // slow both.
        for (int run = 0; run < kRuns; ++run) {
            QElapsedTimer t;
            t.start();
            const QList<Acierto> a = BuscaEnHoja(c, texto, false);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            state.counters["hits"] = double(a.size());
            if (run == 0)
                std::printf("first search %.2f ms\n", ms);
            // The first run sets the minimum; compared with the starting 0, no measured time would
            // ever be kept.
            tool = run == 0 ? ms : std::min(tool, ms);
            const double b = bareMs(ruta, {busquedaDesnuda(texto)}, texto);
            bare = run == 0 ? b : std::min(bare, b);
        }
        gMs[slot] = tool;
        gMs[slot + 1] = bare;
        std::printf("best of %d: search %.2f ms, bare query %.2f ms\n", kRuns, tool, bare);
    }
}

void BM_CopiaColumna(benchmark::State& state, QString maquina, QString producto, int slot)
{
    // Both registrations copy from this same sheet and differ in the target, so slot 4 over slot 5
    // shows what the size of the target costs.
    abreHoja(gDir + QStringLiteral("/Hojas/DIMEN/TORNO1/EJE-100.mdb"));
    for (auto _ : state) {
        int n = 0;
        QElapsedTimer t;
        t.start();
        // The tool puts the number of values written in n, and the counter shows it beside the
        // time.
        CopiaColumna({QStringLiteral("1"), QStringLiteral("10000"), QStringLiteral("DIMEN"), maquina, producto,
                      QStringLiteral("LONG"), 1},
                     &n);
        gMs[slot] = double(t.nsecsElapsed()) / 1e6;
        state.counters["written"] = n;
    }
}

void BM_BorraRenglones(benchmark::State& state)
{
    const QString origen = gDir + QStringLiteral("/Hojas/DIMEN/TORNO1/EJE-150.mdb");
    const QString a = gDir + QStringLiteral("/borra-a.mdb"), b = gDir + QStringLiteral("/borra-b.mdb");
    for (auto _ : state) {
        state.PauseTiming();
        // Each side deletes from its own fresh copy of the big sheet, so both start from the same
        // rows and the original keeps its own. QFile::copy does not overwrite, hence the removals
        // first.
        QFile::remove(a);
        QFile::remove(b);
        QFile::copy(origen, a);
        QFile::copy(origen, b);
        abreHoja(a);
        ui::ScriptedUi u;
        // The answer is lined up before the tool runs, so that a question from it does not wait
        // for a person.
        u.answer(ui::Answer::Ok);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const ResultadoBorrado r = BorraRenglones({QStringLiteral("200001"), QStringLiteral("300000"), QString()},
                                                  QStringLiteral("bench"));
        gMs[6] = double(t.nsecsElapsed()) / 1e6;
        state.counters["deleted"] = double(r.filas);
        // Closed after the tool's time is taken and before the bare side starts its clock, so the
        // closing is in neither figure.
        Globales().ConDatos.Close();
        // The audit copy has to come before the deletion, which would leave it nothing to copy.
        // SELECT * fits because Audit has the columns of Datos in the same order. The range takes
        // in both ends, 100,000 rows, and needs a sheet of at least 300,000.
        gMs[7] = bareMs(b, {QStringLiteral("BEGIN"),
                            QStringLiteral("INSERT INTO Audit SELECT * FROM Datos WHERE N BETWEEN 200001 AND 300000"),
                            QStringLiteral("DELETE FROM Datos WHERE N BETWEEN 200001 AND 300000"),
                            QStringLiteral("INSERT INTO Log (FECHA, USUARIO, ACCION) VALUES ('2026-01-01 00:00:00', 'B', '100000')"),
                            QStringLiteral("COMMIT")});
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qint64 total = 1000000;
    if (argc > 1 && argv[1][0] != '-') {
        total = std::atoll(argv[1]);
        --argc;
        ++argv;
    }
    QTemporaryDir dir;
    gDir = dir.path();
    EstadoGlobal& g = Globales();
    g.TipoBD = tipobd::Jet;
    g.RutaApp = gDir + u'/';
    g.CarpetaHojas = gDir + QStringLiteral("/Hojas/");
    g.PoliticaSeguridad.RMaBiCa = 1;
    g.PoliticaSeguridad.RMaCoEl = 1;
    g.PoliticaSeguridad.RSoMoCa = 0;
    const QString catalogo = gDir + QStringLiteral("/Veltrano.MDB");
    // Both calls return an empty text on success; the second is not made if the first fails.
    if (!sample::WriteSamplePlant(catalogo, QStringLiteral("bench")).isEmpty()
        || !CreaMDBVacia(g.RutaApp + QStringLiteral("MDBVACIA.MDB"), QString()).isEmpty())
        return 1;
    g.ConConfig.Open(ConnStr(catalogo));
    g.FormatoActual = QStringLiteral("DIMEN");
    g.MaquinaActual = QStringLiteral("TORNO1");
    g.ProductoActual = QStringLiteral("EJE-100");
    // The three calls work on the same g.Caracteristicas, beginning with the format's columns, and
    // take the format, machine and product set just above.
    LeeColumnasFormato(g.FormatoActual, g.Caracteristicas);
    LeeTablaSpecs(g.Caracteristicas, g.HistEspecificaciones, g.MaquinaActual, g.ProductoActual, false);
    CargaCaracteristicas(g.Caracteristicas, g.HistEspecificaciones, g.ProductoActual, g.MaquinaActual);
    const QDateTime t0(QDate(2020, 1, 1), QTime(0, 0));
    // The source sheet starts 30 days before the targets and spans 10,000 minutes, just under 7
    // days, so it ends before their first row and shares no date with them.
    if (!haceHoja(g.CarpetaHojas + QStringLiteral("DIMEN/TORNO1/EJE-150.mdb"), total, t0)
        || !haceHoja(g.CarpetaHojas + QStringLiteral("DIMEN/TORNO2/EJE-100.mdb"), 10000, t0)
        || !haceHoja(g.CarpetaHojas + QStringLiteral("DIMEN/TORNO1/EJE-100.mdb"), 10000, t0.addDays(-30)))
        return 1;
    std::printf("sheets of %lld and 10000 rows\n", static_cast<long long>(total));
    // One iteration is enough, as the function repeats the search itself; a further one would
    // overwrite its gMs slots.
    benchmark::RegisterBenchmark("BuscaEnHoja/every row", BM_BuscaEnHoja, QStringLiteral("Liso"), 0)
        ->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BuscaEnHoja/no row", BM_BuscaEnHoja, QStringLiteral("Qqz"), 2)
        ->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CopiaColumna/10000 into big", BM_CopiaColumna, QStringLiteral("TORNO1"),
                                 QStringLiteral("EJE-150"), 4)
        ->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CopiaColumna/10000 into small", BM_CopiaColumna, QStringLiteral("TORNO2"),
                                 QStringLiteral("EJE-100"), 5)
        ->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BorraRenglones/100000", BM_BorraRenglones)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Gives 0 when the divisor was never measured, as when a filter left that benchmark out.
    const auto razon = [](double a, double b) { return b > 0 ? a / b : 0; };
    std::printf("sheet search, text in every row / bare query: %.2f (target <= 1.5)\n", razon(gMs[0], gMs[1]));
    std::printf("sheet search, text in no row / bare query: %.2f (target <= 1.5)\n", razon(gMs[2], gMs[3]));
    std::printf("column copy of 10000 rows, 1000000-row / 10000-row target: %.2f (target <= 3)\n", razon(gMs[4], gMs[5]));
    std::printf("deletion of 100000 rows with audit and log / bare SQLite: %.2f (target <= 2)\n", razon(gMs[6], gMs[7]));
    // Both connections are closed while the temporary folder still exists; it is removed when main
    // returns.
    g.ConDatos.Close();
    g.ConConfig.Close();
    return 0;
}

// Copy, delete and log of 10,000 rows of a large sheet through the
// one-transaction helper, against the same INSERT ... SELECT and DELETE run
// bare through the SQLite C API on a copy of the same file.
//
//   bench_bitacora [rows]   (default 1000000)

#include "bench/common/HojaBench.h"
#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Recordset.h"
#include "sheet/GrabaLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Times the audited deletion of a range of rows, once through BorraFilasConAudit and once as plain
// SQL on SQLite. main builds and fills a base file a single time and points the global connection
// string at a working file. Each iteration of either benchmark replaces that working file with a
// fresh copy of the base, so both sides start from the same rows. The best time of each side stays
// in a global, and main prints their ratio once the benchmarks have run.
constexpr qint64 kBorradas = 10000;
QString gBase;
QString gTrabajo;
qint64 gTotal = 1000000;
// Starts at the largest double so that the first measured time replaces it in std::min.
double gMejorHelper = std::numeric_limits<double>::max();
double gMejorBase = std::numeric_limits<double>::max();
const QString kCampos = QStringLiteral("N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS, DIAM, LONG, LOTE");

// The rows in the middle of the sheet, as a deletion by range picks them.
QString condicion()
{
    // With 1000000 rows this gives N > 500000 AND N <= 510000: the lower bound is excluded and the
    // upper included, so the range spans exactly kBorradas values of N.
    const qint64 desde = gTotal / 2;
    return QStringLiteral("N > %1 AND N <= %2").arg(desde).arg(desde + kBorradas);
}

void copiaFresca()
{
    // QFile::copy does not overwrite an existing file, so without this removal the rows already
    // deleted would stay deleted in the next iteration.
    QFile::remove(gTrabajo);
    QFile::copy(gBase, gTrabajo);
}

void BM_Helper(benchmark::State& state)
{
    auto& g = vt::Globales();
    for (auto _ : state) {
        state.PauseTiming();
        // The connection must let go of the working file before it is replaced; closing, copying
        // and opening stay outside the measured time.
        g.ConDatos.Close();
        copiaFresca();
        g.ConDatos.Open(g.CadenaDatos);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const bool ok = vt::BorraFilasConAudit(QStringLiteral("Datos where ") + condicion(), QStringLiteral("bench"));
        gMejorHelper = std::min(gMejorHelper, t.nsecsElapsed() / 1e6);
        if (!ok)
            state.SkipWithError("the helper failed");
    }
    // Leaves the working file free for BM_Bare, which replaces the same file.
    g.ConDatos.Close();
}

void BM_Bare(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        copiaFresca();
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(gTrabajo).constData(), &db);
        // The INSERT has to come before the DELETE, since it reads the rows that the DELETE
        // removes. kCampos names the columns on both sides, so each value lands in the column of
        // the same name. The text is built while the timing is paused.
        const QByteArray sql = (QStringLiteral("BEGIN; INSERT INTO Audit (") + kCampos + QStringLiteral(") SELECT ") + kCampos
                                + QStringLiteral(" FROM Datos WHERE ") + condicion() + QStringLiteral("; DELETE FROM Datos WHERE ")
                                + condicion() + QStringLiteral("; COMMIT;"))
                                   .toUtf8();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        gMejorBase = std::min(gMejorBase, t.nsecsElapsed() / 1e6);
        if (rc != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(db));
        // Closing comes after sqlite3_errmsg, whose text belongs to the connection. It also rolls
        // back the transaction if a statement failed before COMMIT.
        sqlite3_close(db);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    gTotal = vt::bench::TotalDeArgumentos(argc, argv, gTotal);
    QTemporaryDir dir;
    auto& g = vt::bench::EstadoHojaBench(dir);
    g.UsuarioActual = QStringLiteral("OPER1");
    g.TablaLog = QStringLiteral("Log");
    g.PoliticaSeguridad.RMaBiCa = 1;
    g.PoliticaSeguridad.RMaCoEl = 1;
    g.PoliticaSeguridad.RSoMoCa = 0;
    gBase = dir.filePath(QStringLiteral("base.mdb"));
    gTrabajo = dir.filePath(QStringLiteral("P.mdb"));
    if (!vt::CreaMDBBasica(gBase, g.ClaveBD).isEmpty())
        return 1;
    {
        vt::db::Conexion c;
        c.Open(vt::ConnStr(gBase));
        // Both tables need these three columns, because kCampos names them in the INSERT and in
        // the SELECT.
        for (const char* t : {"Datos", "Audit"})
            for (const char* col : {"DIAM DOUBLE", "LONG DOUBLE", "LOTE TEXT(14)"})
                c.Execute(QStringLiteral("ALTER TABLE %1 ADD %2").arg(QLatin1String(t), QLatin1String(col)));
        vt::bench::LlenaHojaBench(c, gTotal, [](int i) { return qint64(i); });
        std::printf("sheet of %lld rows\n",
                    static_cast<long long>(vt::NuloACero(c.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Datos")).value(0))));
    }
    g.CadenaDatos = vt::ConnStr(gTrabajo);
    benchmark::RegisterBenchmark("BorraFilasConAudit/10000 rows", BM_Helper)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bare SQLite INSERT SELECT + DELETE/10000 rows", BM_Bare)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("copy, delete and log of 10000 rows, helper %.1f ms, bare %.1f ms\n", gMejorHelper, gMejorBase);
    // Bare time over helper time: 40 ms bare against 80 ms through the helper prints 0.50, just on
    // the target.
    std::printf("deletion through the helper, speed relative to bare SQLite: %.2f (target >= 0.5)\n", gMejorBase / gMejorHelper);
    return 0;
}

// Widening columns of CXP on a catalog of 100,000 rows: the table is
// rebuilt inside one transaction, every row kept.
#include "core/kinds/ConexionBD.h"
#include "core/kinds/EsquemaCatalogo.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "core/kinds/NuevosCampos.h"
#include "platform/db/Recordset.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Times the widening of a key column and of a plain text column in a large CXP table. A model
// catalog with narrower columns is written once for each benchmark, and every iteration works on a
// new copy of it, opened as the global configuration connection that the widening functions use.
// The row count is then checked outside the measured time, so a rebuild that drops rows is
// reported as an error.
constexpr int kRows = 100000;

// A catalog whose CXP has a product key of 10 and a formula of 60
// characters, filled with kRows rows.
QString makeCatalog(const QString& folder)
{
    const QString path = folder + QStringLiteral("/old.mdb");
    // The current catalog definition with only two widths reduced, so the other columns follow any
    // change made to it.
    QList<vt::TablaBD> tables = vt::TablasCatalogo();
    for (vt::TablaBD& t : tables)
        for (vt::ColumnaBD& c : t.columnas) {
            if (c.nombre == QLatin1String("CXPPRODU"))
                c.ancho = 10;
            if (c.nombre == QLatin1String("CXPFORMU"))
                c.ancho = 60;
        }
    vt::db::Conexion::CreateJetDatabase(path);
    vt::db::Conexion con;
    con.Open(vt::CadenaModelo(path));
    vt::CreaTablas(con, vt::tipobd::Jet, tables);
    con.BeginTrans();
    // Machine and product together are unique: i % 50 and i / 50 identify one i. For example i =
    // 12345 gives M45, P246 and C4. The longest product, P1999, fits in the narrowed 10
    // characters.
    for (int i = 0; i < kRows; ++i)
        con.Execute(QStringLiteral("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPLSUPE, CXPFORMU) VALUES (?, ?, ?, ?, ?)"),
                    {QStringLiteral("M%1").arg(i % 50), QStringLiteral("P%1").arg(i / 50), QStringLiteral("C%1").arg(i % 7),
                     double(i), QStringLiteral("[A]+[B]")});
    con.CommitTrans();
    // Closed before returning, because the caller copies the file.
    con.Close();
    return path;
}

void widen(benchmark::State& state, bool key)
{
    QTemporaryDir dir;
    const QString model = makeCatalog(dir.path());
    const QString path = dir.path() + QStringLiteral("/cat.mdb");
    vt::Globales().TipoBD = vt::tipobd::Jet;
    for (auto _ : state) {
        state.PauseTiming();
        // QFile::copy fails if the target exists, which would leave the already widened catalog in
        // place.
        QFile::remove(path);
        QFile::copy(model, path);
        vt::Globales().ConConfig = vt::db::Conexion();
        vt::Globales().ConConfig.Open(vt::CadenaModelo(path));
        state.ResumeTiming();
        if (key)
            vt::AmpliarLLave(QStringLiteral("CXP"), QStringLiteral("CXPPRODU"), 16, QStringLiteral("PK_CXP_MAQUI_PRODU_CARAC"),
                             QStringLiteral("CXPMAQUI, CXPPRODU, CXPCARAC"));
        else
            vt::AmpliarTexto(QStringLiteral("CXP"), QStringLiteral("CXPFORMU"), 120);
        state.PauseTiming();
        vt::db::Recordset rs = vt::Globales().ConConfig.OpenRecordset(QStringLiteral("Select count(*) from CXP"));
        if (rs.value(0).toLongLong() != kRows)
            state.SkipWithError("rows lost");
        vt::Globales().ConConfig.Close();
        // The timer must be running again when the iteration ends, since the next one begins by
        // pausing it.
        state.ResumeTiming();
    }
}

void BM_WidenCxpKey(benchmark::State& state) { widen(state, true); }
void BM_WidenCxpText(benchmark::State& state) { widen(state, false); }

} // namespace

BENCHMARK(BM_WidenCxpKey)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WidenCxpText)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

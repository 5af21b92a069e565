// Structure check of a large sheet that needs no change (it must not
// rebuild the table), and the renumbering of the same sheet.
//
//   bench_hojas [rows]   (default 1000000)

#include "bench/common/HojaBench.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/EstructuraHoja.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Recordset.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

QString gRuta;
const QList<vt::ColumnaHoja> kCols = {{QStringLiteral("DIAM"), QStringLiteral("V"), 9},
                                      {QStringLiteral("LONG"), QStringLiteral("V"), 9},
                                      {QStringLiteral("LOTE"), QStringLiteral("T"), 14},
                                      {QStringLiteral("NOTA"), QStringLiteral("T"), 30}};

qint64 filas()
{
    vt::db::Conexion c;
    c.Open(vt::ConnStr(gRuta));
    vt::db::Recordset rs = c.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Datos"));
    return static_cast<qint64>(vt::NuloACero(rs.value(0)));
}

void BM_VerifyStructOK_SinCambios(benchmark::State& state)
{
    const QDateTime antes = QFileInfo(gRuta).lastModified();
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::VerifyStructOK(gRuta, false, false, kCols));
    // A rebuild would have written the file.
    state.counters["rebuilt"] = QFileInfo(gRuta).lastModified() == antes ? 0 : 1;
}

void BM_RenumeraIndexa(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::RenumeraIndexa(vt::Globales().CadenaDatos, QStringLiteral("Datos")));
    state.counters["rows"] = double(filas());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 total = vt::bench::TotalDeArgumentos(argc, argv, 1000000);
    QTemporaryDir dir;
    auto& g = vt::bench::EstadoHojaBench(dir);
    gRuta = dir.filePath(QStringLiteral("P.mdb"));
    if (!vt::CreaMDBBasica(gRuta, g.ClaveBD).isEmpty() || !vt::CreaMDBVacia(g.RutaApp + QStringLiteral("MDBVACIA.MDB"), g.ClaveBD).isEmpty())
        return 1;
    g.CadenaDatos = vt::ConnStr(gRuta);
    if (!vt::VerifyStructOK(gRuta, false, false, kCols))
        return 1;
    {
        vt::db::Conexion c;
        c.Open(g.CadenaDatos);
        // The rows out of date order, as a sheet typed in late is.
        vt::bench::LlenaHojaBench(c, total, [](int i) { return qint64(997 * i % 1000); });
    }
    std::printf("sheet of %lld rows\n", static_cast<long long>(filas()));
    benchmark::RegisterBenchmark("VerifyStructOK/no change", BM_VerifyStructOK_SinCambios)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RenumeraIndexa", BM_RenumeraIndexa)->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

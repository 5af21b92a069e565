// Structure check of a large sheet that needs no change (it must not
// rebuild the table), and the renumbering of the same sheet. Then the
// opening of a 16 MB sheet whose Audit column could not take its new type
// against the opening of the same sheet whose alteration went through, both
// checked with the question the main window asks.
//
//   bench_hojas [rows]   (default 1000000)

#include "bench/common/HojaBench.h"
#include "core/kinds/ConexionBD.h"
#include "core/kinds/EstructuraHoja.h"
#include "core/Globales.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ScriptedUi.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

// The characteristic columns as a sheet had them before DIAM became a
// number: the opening sheets are made with these, then checked with kCols.
const QList<vt::ColumnaHoja> kColsAntes = {{QStringLiteral("DIAM"), QStringLiteral("T"), 14},
                                           {QStringLiteral("LONG"), QStringLiteral("V"), 9},
                                           {QStringLiteral("LOTE"), QStringLiteral("T"), 14},
                                           {QStringLiteral("NOTA"), QStringLiteral("T"), 30}};

// A sheet of `filas` rows with as many copies in Audit, DIAM still text;
// with `fallida` one copy holds a DIAM that is no number. Then the check
// that turns DIAM into a number: in both tables, or, with `fallida`, in
// Datos only (the Audit alteration fails and is remembered).
bool HojaApertura(const QString& ruta, qint64 filas, bool fallida)
{
    auto& g = vt::Globales();
    if (!vt::CreaMDBBasica(ruta, g.ClaveBD).isEmpty() || !vt::VerifyStructOK(ruta, false, false, kColsAntes))
        return false;
    {
        vt::db::Conexion c;
        c.Open(vt::ConnStr(ruta));
        vt::bench::LlenaHojaBench(c, filas, [](int i) { return qint64(i); });
        c.Execute(QStringLiteral("INSERT INTO Audit SELECT * FROM Datos"));
        if (fallida)
            c.Execute(QStringLiteral("UPDATE Audit SET DIAM = 'abc' WHERE N = 1"));
    }
    return vt::VerifyStructOK(ruta, false, false, kCols);
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double SegundosApertura(const QString& ruta)
{
    QElapsedTimer t;
    t.start();
    benchmark::DoNotOptimize(vt::VerifyStructOK(ruta, true, true, kCols));
    return t.nsecsElapsed() / 1e9;
}

// The two openings alternated, so that a loaded machine moves both alike;
// the median of the pairs' ratios. A question shown counts against the
// failed sheet's side: it answers Ok, as a user would, and is reported.
void RazonApertura(const QTemporaryDir& dir)
{
    const QString plana = dir.filePath(QStringLiteral("Plana.mdb"));
    const QString fallida = dir.filePath(QStringLiteral("Fallida.mdb"));
    constexpr qint64 kFilas = 115000;
    if (!HojaApertura(plana, kFilas, false) || !HojaApertura(fallida, kFilas, true)) {
        std::printf("opening sheets could not be made\n");
        return;
    }
    vt::ui::ScriptedUi u;
    std::vector<double> razones, planas, fallidas;
    for (int i = 0; i < 15; ++i) {
        if (u.pending() == 0)
            u.answer(vt::ui::Answer::Ok);
        const double f = SegundosApertura(fallida);
        const double p = SegundosApertura(plana);
        fallidas.push_back(f);
        planas.push_back(p);
        razones.push_back(f / p);
    }
    std::printf("opening sheets of %.1f MB (%lld rows and as many in Audit): plain %.2f ms, failed Audit alteration %.2f ms "
                "(medians); questions shown %d\n",
                QFileInfo(fallida).size() / 1048576.0, static_cast<long long>(kFilas), Mediana(planas) * 1e3,
                Mediana(fallidas) * 1e3, int(u.shown().size()));
    std::printf("opening a sheet whose Audit alteration failed / plain opening, median of %d alternated pairs: %.2f "
                "(target <= 1.5)\n",
                int(razones.size()), Mediana(razones));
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
    RazonApertura(dir);
    std::printf("sheet of %lld rows\n", static_cast<long long>(filas()));
    benchmark::RegisterBenchmark("VerifyStructOK/no change", BM_VerifyStructOK_SinCambios)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RenumeraIndexa", BM_RenumeraIndexa)->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

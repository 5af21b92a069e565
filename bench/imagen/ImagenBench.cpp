// Speed of the picture summary window's statistics: one walk over a
// selection of 100,000 rows for 20 characteristics (15 measured, 5
// defects) against IndicesCapacidad and CuentaAtributos over the same
// values already in arrays, one call per characteristic.
// The visual capture window's redraw is measured in VisualBench.cpp.
// Usage: bench_imagen [rows] (default 100000), plus Google Benchmark flags.

#include "bench/imagen/VisualBench.h"
#include "charts/ChartsBench.h"
#include "core/stats/Estadistica.h"
#include "core/Globales.h"
#include "mainwin/ImagenDatos.h"
#include "platform/db/Conexion.h"
#include "bench/common/TablaNormal.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

using namespace vt;

namespace {

constexpr int kMedidas = 15;
constexpr int kDefectos = 5;
int gRows = 100000;
std::vector<std::vector<std::optional<double>>> gMedidas(kMedidas);
std::vector<std::vector<std::optional<QString>>> gDefectos(kDefectos);
std::vector<mainwin::ColumnaImagen> gColumnas;
db::Conexion gCon;
// The fastest run of each side: the machine is shared, and a slow run says
// more of the other work on it than of the walk.
double gBestArrays = 0, gBestWalk = 0;

void keepBest(double* best, const QElapsedTimer& t)
{
    const double s = double(t.nsecsElapsed()) / 1e9;
    *best = *best > 0 ? std::min(*best, s) : s;
}

void BM_Arrays(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        for (const auto& v : gMedidas) {
            IndicesCap out;
            IndicesCapacidad(v, QStringLiteral("B"), 13, 10, 7, 5, out);
            benchmark::DoNotOptimize(out.Cpk);
        }
        for (const auto& v : gDefectos) {
            double n = 0, a = 0, r = 0;
            CuentaAtributos(v, n, a, r);
            benchmark::DoNotOptimize(r);
        }
        keepBest(&gBestArrays, t);
    }
}

void BM_Imagen(benchmark::State& state)
{
    db::Recordset rs = gCon.OpenRecordset(QStringLiteral("SELECT * FROM Datos ORDER BY N"), db::CursorType::Static);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const auto r = mainwin::EstadisticasImagen(rs, gColumnas);
        benchmark::DoNotOptimize(r.data());
        keepBest(&gBestWalk, t);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && argv[1][0] != '-') {
        gRows = std::atoi(argv[1]);
        for (int i = 1; i + 1 < argc; ++i)
            argv[i] = argv[i + 1];
        --argc;
    }
    // The visual capture window is measured offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::ConfiguracionConTablaNormal(dir))
        return 1;

    std::printf("making %d rows of %d characteristics...\n", gRows, kMedidas + kDefectos);
    std::mt19937_64 rng(7);
    std::normal_distribution<double> normal(10, 1);
    std::uniform_int_distribution<int> dado(0, 9);
    const QString path = dir.filePath(QStringLiteral("Datos.mdb"));
    db::Conexion::CreateJetDatabase(path);
    gCon.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + QStringLiteral(";"));
    QString crea = QStringLiteral("CREATE TABLE Datos (N INTEGER");
    QString inserta = QStringLiteral("INSERT INTO Datos VALUES (?");
    for (int c = 0; c < kMedidas; ++c) {
        crea += QStringLiteral(", M%1 DOUBLE").arg(c);
        inserta += QStringLiteral(", ?");
        gColumnas.push_back({1 + c, QStringLiteral("V"), QStringLiteral("B"), 13, 10, 7, 5});
    }
    for (int c = 0; c < kDefectos; ++c) {
        crea += QStringLiteral(", D%1 TEXT(10)").arg(c);
        inserta += QStringLiteral(", ?");
        gColumnas.push_back({1 + kMedidas + c, QStringLiteral("D"), QString(), 0, 0, 0, 1});
    }
    gCon.Execute(crea + u')');
    inserta += u')';
    gCon.BeginTrans();
    for (int i = 0; i < gRows; ++i) {
        QVariantList fila{i + 1};
        for (int c = 0; c < kMedidas; ++c) {
            const double v = normal(rng);
            gMedidas[c].push_back(v);
            fila.append(v);
        }
        for (int c = 0; c < kDefectos; ++c) {
            const QString v = dado(rng) == 0 ? QStringLiteral("R") : QStringLiteral("A");
            gDefectos[c].push_back(v);
            fila.append(v);
        }
        gCon.Execute(inserta, fila);
    }
    gCon.CommitTrans();

    benchmark::RegisterBenchmark("imagen/arrays", BM_Arrays)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("imagen/selection", BM_Imagen)->Unit(benchmark::kMillisecond)->Iterations(5);
    const bool visual = vt::bench::RegistraVisual();
    benchmark::Initialize(&argc, argv);
    vt::bench::Recorder rec;
    benchmark::RunSpecifiedBenchmarks(&rec);

    const double arr = gBestArrays, sel = gBestWalk;
    std::printf("\n");
    std::printf("imagen statistics, %d rows x %d characteristics, best of 5, one walk: %.1f ms, arrays: %.1f ms\n", gRows,
                kMedidas + kDefectos, sel * 1000, arr * 1000);
    std::printf("imagen statistics / arrays: %.2f (target <= 1.5)\n", arr > 0 ? sel / arr : 0.0);
    if (visual)
        vt::bench::InformaVisual(rec);
    else
        std::printf("visual redraw / picture alone: not measured (target <= 2)\n");
    return 0;
}

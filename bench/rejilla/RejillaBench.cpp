// Opening a sheet of 1,000,000 rows against one of 10,000 through
// AbrirHojaDatos, each in a fresh child process on the offscreen platform:
// the time from the format choice to the end of the grid's first paint, and
// the resident memory after the open.

#include "core/kinds/ConexionBD.h"
#include "core/Globales.h"
#include "core/selection/ListasSeleccion.h"
#include "mainwin/Caratula.h"
#include "mainwin/VLTRMain.h"
#include "platform/db/Conexion.h"
#include "platform/grid/TDBGrid.h"
#include "platform/vb/Strings.h"
#include "sheet/HojaDatos.h"
#include "tools/mksample/SampleInstallation.h"

#include "bench/common/PrincipalMuestra.h"
#include "common/RespondeContra.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {

double residentMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// The child: an installation with a sheet of `rows` rows, opened once.
int child(qint64 rows)
{
    using namespace vt;
    QTemporaryDir dir;
    int formato = -1, codigo = 0;
    VLTRMain* w = bench::AbreHojaDimen(dir, rows, formato, codigo);
    if (!w)
        return codigo;
    QElapsedTimer t;
    t.start();
    w->Elige(Nivel::Formato, formato);
    // The grid's first paint, done now rather than when the loop gets to it.
    w->Table2->grab();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const qint64 shown = w->Data2.Recordset().RecordCount();
    std::printf("%lld %.3f %.3f\n", static_cast<long long>(shown), ms, residentMB());
    bench::TerminaHijo(dir);
}

struct Figures {
    qint64 rows = 0;
    double ms = 0;
    double mb = 0;
};

Figures runChild(const QString& self, qint64 rows)
{
    Figures f;
    const QList<QByteArray> parts = vt::bench::SalidaHijo(self, {QStringLiteral("--child"), QString::number(rows)}, 600000, 3,
                                                      "child for " + QByteArray::number(rows) + " rows");
    if (!parts.isEmpty()) {
        f.rows = parts[0].toLongLong();
        f.ms = parts[1].toDouble();
        f.mb = parts[2].toDouble();
    }
    return f;
}

Figures gSmall, gLarge;

void BM_AbrirHojaDatos(benchmark::State& state, const QString& self, qint64 rows, Figures* out)
{
    for (auto _ : state)
        *out = runChild(self, rows);
    state.counters["open_ms"] = out->ms;
    state.counters["rss_MB"] = out->mb;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        QApplication app(argc, argv);
        return child(std::atoll(argv[2]));
    }
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    benchmark::RegisterBenchmark("AbrirHojaDatos/10000", BM_AbrirHojaDatos, self, qint64(10000), &gSmall)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("AbrirHojaDatos/1000000", BM_AbrirHojaDatos, self, qint64(1000000), &gLarge)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("open of %lld rows: %.1f ms, resident %.1f MB\n", static_cast<long long>(gSmall.rows), gSmall.ms, gSmall.mb);
    std::printf("open of %lld rows: %.1f ms, resident %.1f MB\n", static_cast<long long>(gLarge.rows), gLarge.ms, gLarge.mb);
    const double ratio = gSmall.ms > 0 ? gLarge.ms / gSmall.ms : 0;
    std::printf("open time 1000000 / 10000 rows: %.2f (target <= 3)\n", ratio);
    std::printf("resident memory 1000000 - 10000 rows: %.1f MB (target <= 64)\n", gLarge.mb - gSmall.mb);
    return 0;
}

// Values entered through EnterValue (validation, store, after-update with
// two computed columns, row flags) into a sheet of 1,000,000 rows and into
// one of 10,000, each sheet in a fresh child process on the offscreen
// platform: the time per value, which no step may make grow with the sheet.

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

#include "platform/ui/ScriptedUi.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kValores = 60;
constexpr int kLotes = 5;

// The child: an installation with a sheet of `rows` rows, opened once.
int child(qint64 rows)
{
    using namespace vt;
    QTemporaryDir dir;
    int formato = -1, codigo = 0;
    VLTRMain* w = bench::AbreHojaDimen(dir, rows, formato, codigo);
    if (!w)
        return codigo;
    w->Elige(Nivel::Formato, formato);
    if (w->Data2.Recordset().RecordCount() < rows)
        return 6;
    // Two computed columns follow every typed diameter.
    ArregloCaracteristicas& car = Globales().Caracteristicas;
    for (int i = 1; i <= 4; ++i) {
        car[i].CapturaMin = -1e6;
        car[i].CapturaMax = 1e6;
        car[i].Criticidad = 0;
    }
    car[1].ModoCaptura = QStringLiteral("M");
    for (int i : {3, 4}) {
        car[i].ModoCaptura = QStringLiteral("C");
        car[i].TipoAnalisis = QStringLiteral("V");
    }
    car[3].FormulaCompilada = QStringLiteral("@001+1");
    car[4].FormulaCompilada = QStringLiteral("@003*2");
    w->EsperaAlarma = 0;
    w->EsperaCorreo = 0;
    ui::ScriptedUi dialogs;
    int guardados = 0;
    // The machine is shared: the fastest of several batches is the figure,
    // the others having waited for the disk or the processor.
    double ms = 1e300;
    for (int lote = 0; lote < kLotes; ++lote) {
        QElapsedTimer t;
        t.start();
        for (int k = 0; k < kValores; ++k) {
            // A new row, then a change of the row just made.
            w->Table2->setCurrentCell(int(w->Table2->model()->dataRows()), 6);
            guardados += w->EnterValue(1, QString::number(24.9 + (k % 20) * 0.01, 'f', 2)) ? 1 : 0;
            w->Table2->setCurrentCell(int(w->Table2->model()->dataRows()) - 1, 6);
            guardados += w->EnterValue(1, QString::number(25.0 + (k % 7) * 0.01, 'f', 2)) ? 1 : 0;
        }
        ms = std::min(ms, double(t.nsecsElapsed()) / 1e6 / (2.0 * kValores));
    }
    const qint64 shown = w->Data2.Recordset().RecordCount();
    std::printf("%lld %.4f %d\n", static_cast<long long>(shown), ms, guardados);
    bench::TerminaHijo(dir);
}

struct Figures {
    qint64 rows = 0;
    double ms = 0;
    int stored = 0;
};

Figures runChild(const QString& self, qint64 rows)
{
    Figures f;
    const QList<QByteArray> parts = vt::bench::SalidaHijo(self, {QStringLiteral("--child"), QString::number(rows)}, 900000, 3,
                                                      "child for " + QByteArray::number(rows) + " rows");
    if (!parts.isEmpty()) {
        f.rows = parts[0].toLongLong();
        f.ms = parts[1].toDouble();
        f.stored = parts[2].toInt();
    }
    return f;
}

Figures gSmall, gLarge;

void BM_EnterValue(benchmark::State& state, const QString& self, qint64 rows, Figures* out)
{
    for (auto _ : state)
        *out = runChild(self, rows);
    out->rows = rows;
    state.counters["ms_per_value"] = out->ms;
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
    benchmark::RegisterBenchmark("EnterValue/10000", BM_EnterValue, self, qint64(10000), &gSmall)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EnterValue/1000000", BM_EnterValue, self, qint64(1000000), &gLarge)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const Figures* f : {&gSmall, &gLarge})
        std::printf("value entered into a sheet of %lld rows: %.3f ms (%d of %d stored)\n", static_cast<long long>(f->rows), f->ms,
                    f->stored, 2 * kValores * kLotes);
    const double ratio = gSmall.ms > 0 ? gLarge.ms / gSmall.ms : 0;
    std::printf("time per value 1000000 / 10000 rows: %.2f (target <= 1.5)\n", ratio);
    return 0;
}

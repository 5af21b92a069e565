// Frames from eight pseudo-terminal pairs through the ports, the framing,
// the frame grammar and EnterValue into the grid's eight acquisition
// columns, against the same values entered through EnterValue directly:
// the cost of the instrument path on top of the capture path. Each run in
// a child process on the offscreen platform, as the grid's own benchmarks.

#include "core/kinds/CamposHoja.h"
#include "core/Globales.h"
#include "core/selection/ListasSeleccion.h"
#include "mainwin/Caratula.h"
#include "mainwin/VLTRMain.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/TDBGrid.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "sheet/PuertosCaptura.h"
#include "tools/mksample/SampleInstallation.h"

#include "bench/common/PrincipalMuestra.h"
#include "common/RespondeContra.h"
#include "sheet/instrumentos/OchoColumnas.h"
#include "sheet/instrumentos/ParPty.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kPuertos = 8;
constexpr int kPorPuerto = 250;

// The child: both rates on one sheet, printed as "<direct> <ports> <stored>".
int child()
{
    using namespace vt;
    QTemporaryDir dir;
    int codigo = 0;
    VLTRMain* w = bench::AbrePrincipal(dir, codigo);
    if (!w)
        return codigo;
    w->EsperaAlarma = 0;
    w->EsperaCorreo = 0;
    std::vector<std::unique_ptr<test::ParPty>> pares;
    for (int p = 0; p < kPuertos; ++p) {
        pares.push_back(std::make_unique<test::ParPty>());
        if (!pares.back()->ok())
            return 5;
    }
    w->ConectaInstrumentos();
    PuertosInstrumento* puertos = w->PuertosReales();
    puertos->RutaDispositivo = [&](int p) { return pares[std::size_t(p - 1)]->a; };
    const int formato = bench::EligeDimen(w);
    test::DimenConOchoColumnas();
    ui::ScriptedUi dialogs;
    // The sheet gets the format's new columns when it opens.
    dialogs.answer(ui::Answer::Ok);
    w->show();
    QApplication::processEvents();
    w->Elige(Nivel::Formato, formato);
    if (!w->Table2->isVisible() || w->Table2->columnCount() <= CampoCaracteristica(kPuertos))
        return 6;
    w->items.value(QStringLiteral("MSerial"))->setChecked(true);
    test::OchoColumnasPorPuerto();
    db::Recordset& rs = w->Data2.Recordset();
    const qint64 inicio = rs.RecordCount();
    const int total = kPuertos * kPorPuerto;

    // The values of the frames, as the grammar hands them over, entered
    // directly in the same order of ports.
    w->Table2->setCurrentCell(int(w->Table2->model()->dataRows()), CampoCaracteristica(1));
    QElapsedTimer t;
    t.start();
    int guardados = 0;
    for (int k = 1; k <= kPorPuerto; ++k)
        for (int p = 1; p <= kPuertos; ++p) {
            w->ValorAdquirido = true;
            guardados += w->EnterValue(p, vb::Format(p * 10000 + k, Globales().Caracteristicas[p].FormatoValor));
            w->ValorAdquirido = false;
        }
    const double directos = total / (double(t.nsecsElapsed()) / 1e9);
    if (guardados != total)
        return 8;  // a direct value refused would make the comparison unfair

    // The same count of frames from eight instruments streaming at once.
    for (int p = 1; p <= kPuertos; ++p)
        if (!puertos->ComAbre(p, Globales().Caracteristicas[p]))
            return 7;
    std::vector<std::unique_ptr<QProcess>> escritores;
    for (int p = 1; p <= kPuertos; ++p) {
        QFile f(dir.filePath(QStringLiteral("tramas%1").arg(p)));
        f.open(QIODevice::WriteOnly);
        for (int k = 1; k <= kPorPuerto; ++k)
            f.write(test::TramaNumerada(p, 1000 + k));
        f.close();
        escritores.push_back(std::make_unique<QProcess>());
    }
    const qint64 antes = rs.RecordCount();
    t.restart();
    for (int p = 1; p <= kPuertos; ++p)
        escritores[std::size_t(p - 1)]->start(
            QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("cat \"$0\" > \"$1\""),
                                        dir.filePath(QStringLiteral("tramas%1").arg(p)), pares[std::size_t(p - 1)]->b});
    test::Espera([&] { return rs.RecordCount() >= antes + total; }, 600000);
    const double porPuertos = double(rs.RecordCount() - antes) / (double(t.nsecsElapsed()) / 1e9);
    for (auto& e : escritores)
        e->waitForFinished(5000);
    std::printf("%.1f %.1f %lld\n", directos, porPuertos, static_cast<long long>(rs.RecordCount() - inicio));
    bench::TerminaHijo(dir);
}

struct Figures {
    double directos = 0, puertos = 0;
    long long filas = 0;
};

Figures gFig;

void BM_Instrumentos(benchmark::State& state, const QString& self)
{
    for (auto _ : state) {
        const QList<QByteArray> parts = vt::bench::SalidaHijo(self, {QStringLiteral("--child")}, 900000, 3, "child");
        if (!parts.isEmpty())
            gFig = {parts[0].toDouble(), parts[1].toDouble(), parts[2].toLongLong()};
    }
    state.counters["frames_per_s"] = gFig.puertos;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--child") == 0) {
        QApplication app(argc, argv);
        return child();
    }
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    benchmark::RegisterBenchmark("Instrumentos/8x250", BM_Instrumentos, self)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("rows stored: %lld of %d\n", gFig.filas, 2 * kPuertos * kPorPuerto);
    std::printf("values per second through EnterValue directly: %.1f\n", gFig.directos);
    std::printf("frames per second from 8 ports into the grid: %.1f\n", gFig.puertos);
    std::printf("ports rate / direct EnterValue rate: %.2f (target >= 0.7)\n",
                gFig.directos > 0 ? gFig.puertos / gFig.directos : 0.0);
    return 0;
}

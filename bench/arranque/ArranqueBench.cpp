// Measures the start-up of the main program on a fresh sample installation:
// from the cover's load to the main window loaded (catalog open, schema
// upgraded, policy read), with the cover closed by a key instead of its
// 4000 ms timer. Prints each run and the median in milliseconds.
#include "core/config/Arranque.h"
#include "core/Globales.h"
#include "mainwin/Caratula.h"
#include "mainwin/VLTRMain.h"
#include "tools/mksample/SampleInstallation.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString shipped = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../OMx")).absolutePath();
    const QString error = vt::sample::WriteInstallation(dir.path(), shipped, QStringLiteral("Bench-1"));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "bench_arranque: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    qputenv("VELTRANO_HOME", dir.path().toUtf8());
    std::vector<double> ms;
    for (int run = 0; run < 7; ++run) {
        vt::Globales().reset();
        QElapsedTimer t;
        t.start();
        auto* cover = new vt::Caratula;
        int estado = 0;
        if (!cover->Form_Load({QStringLiteral("Veltrano")}, &estado)) {
            std::fprintf(stderr, "bench_arranque: the start-up ended with status %d\n", estado);
            return 1;
        }
        QTest::keyClick(cover, Qt::Key_Space);
        vt::VLTRMain* w = cover->principal();
        QCoreApplication::processEvents();
        if (!w || !vt::Globales().ConConfig.isOpen()) {
            std::fprintf(stderr, "bench_arranque: the main window did not load\n");
            return 1;
        }
        const double elapsed = double(t.nsecsElapsed()) / 1e6;
        ms.push_back(elapsed);
        std::printf("run %d: %.1f ms to the main window\n", run + 1, elapsed);
        delete w;
        delete cover;
        vt::LiberaCopiaActiva();
        vt::Globales().ConConfig.Close();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("median start-up to the main window: %.1f ms (cover timer excluded)\n", ms[ms.size() / 2]);
    return 0;
}

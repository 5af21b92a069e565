// The rename's folder moves killed at random moments: a child
// (hijo/MovedorCarpetas.cpp) moves fifty folders through the journal until
// it gets SIGKILL; undoing the journal then brings back every folder under
// its old name with its file, and leaves no journal. VT_MUERTES kills.

#include "catalogs/CascadaCambioClave.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(DiarioInterrumpido, EveryFolderComesBackAfterAKillAtAnyMoment)
{
    const int muertes = qEnvironmentVariableIsSet("VT_MUERTES") ? qEnvironmentVariableIntValue("VT_MUERTES") : 4;
    for (int m = 0; m < muertes; ++m) {
        QTemporaryDir dir;
        const QString r = dir.path() + u'/';
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(QDir().mkpath(r + QStringLiteral("M%1").arg(i)));
            QFile f(r + QStringLiteral("M%1/M%1.mdb").arg(i));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(VT_MOVEDOR_CARPETAS), {dir.path()});
        ASSERT_TRUE(p.waitForReadyRead(10000));
        QElapsedTimer t;
        t.start();
        const int us = int(QRandomGenerator::global()->bounded(4000));
        while (t.nsecsElapsed() < qint64(us) * 1000 && p.state() != QProcess::NotRunning) {
        }
        p.kill();
        p.waitForFinished(5000);
        vt::DiarioCambio diario(r + QStringLiteral("RenameJournal.txt"));
        diario.Deshace();
        EXPECT_FALSE(diario.Pendiente());
        for (int i = 0; i < 50; ++i) {
            EXPECT_TRUE(QFileInfo::exists(r + QStringLiteral("M%1/M%1.mdb").arg(i))) << "kill " << m << ", M" << i;
            EXPECT_FALSE(QFileInfo::exists(r + QStringLiteral("N%1").arg(i)));
        }
    }
}

} // namespace

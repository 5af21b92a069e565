// The text and HTML reports' files killed at random moments: a child
// (hijo/EscritorReporte.cpp) writes the report over and over until it gets
// SIGKILL; the file is then absent or a whole earlier report, never a
// partial one, and the next report leaves no temporary file beside it.
// VT_MUERTES kills.

#include "platform/files/Cp1252.h"
#include "reports/ReporteHTML.h"
#include "reports/SalidaTexto.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

int Muertes() { return qEnvironmentVariableIsSet("VT_MUERTES") ? qEnvironmentVariableIntValue("VT_MUERTES") : 6; }

// Starts the child on `argumentos` and kills it within 60 ms of its start.
void MataAlAzar(const QStringList& argumentos)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(VT_ESCRITOR_REPORTE), argumentos);
    ASSERT_TRUE(p.waitForReadyRead(10000));
    QElapsedTimer t;
    t.start();
    const int us = int(QRandomGenerator::global()->bounded(60000));
    while (t.nsecsElapsed() < qint64(us) * 1000 && p.state() != QProcess::NotRunning) {
    }
    p.kill();
    p.waitForFinished(5000);
}

TEST(ReporteInterrumpido, TheReportIsWholeOrAbsentAfterAKillAtAnyMoment)
{
    for (int m = 0; m < Muertes(); ++m) {
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("Reporte_250304_050607.htm"));
        MataAlAzar({ruta});
        QFile f(ruta);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray b = f.readAll();
            ASSERT_TRUE(b.endsWith("\r\n")) << "kill " << m;
            const QStringList l = vt::cp1252::decode(b.chopped(2)).split(QStringLiteral("\r\n"));
            ASSERT_EQ(l.size(), 3000) << "kill " << m;
            const QString corrida = l[0].section(u' ', 1, 1);
            EXPECT_EQ(l.last(), QStringLiteral("Corrida ") + corrida + QStringLiteral(" renglón 2999 ñ"));
        }
        vt::SalidaTexto s;
        ASSERT_TRUE(s.abre(ruta));
        s.escribe(QStringLiteral("siguiente"));
        ASSERT_TRUE(s.cierra());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(ruta).fileName()});
    }
}

// The HTML reports' file likewise: absent or a whole earlier report, and
// the next report leaves nothing beside it.
TEST(ReporteInterrumpido, AnHtmlReportIsWholeOrAbsentAfterAKillAtAnyMoment)
{
    for (int m = 0; m < Muertes(); ++m) {
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("Reporte_250304_050607.htm"));
        MataAlAzar({ruta, QStringLiteral("html")});
        QFile f(ruta);
        if (f.open(QIODevice::ReadOnly)) {
            const QStringList l = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
            ASSERT_EQ(l.size(), 3001) << "kill " << m;
            const QString corrida = l[0].section(u' ', 1, 1);
            EXPECT_EQ(l[2999], QStringLiteral("<p>Corrida ") + corrida + QStringLiteral(" renglón 2999 ñ</p>"));
        }
        vt::EscritorHTML s;
        ASSERT_TRUE(s.Abre(ruta));
        s.Parrafo(QStringLiteral("siguiente"));
        ASSERT_TRUE(s.Cierra());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(ruta).fileName()})
            << "kill " << m;
    }
}

} // namespace

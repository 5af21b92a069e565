// The rename killed at random moments: a child (hijo/RenombraCodigos.cpp)
// renames a machine (its folders move) or a characteristic (the sheets'
// columns change) on the rename installation until it gets SIGKILL; the
// journal it left is then taken back or completed as the configuration
// window does at opening. Every file, column, catalog and router row is as
// before or wholly renamed, each database passes its integrity check and
// no journal is left. VT_MUERTES kills.

#include "catalogs/CascadaCambioClave.h"

#include "InstalacionCambio.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace vt;

struct Renombre {
    const char* clase;
    const char* viejo;
    const char* nuevo;
    const char* fusion;
};

QStringList Argumentos(const QString& carpeta, const Renombre& r)
{
    return {carpeta, QLatin1String(r.clase), QString::fromUtf8(r.viejo), QString::fromUtf8(r.nuevo),
            QLatin1String(r.fusion)};
}

// Runs the child to its end on a fresh installation: the installation
// renamed, and how long the child took after it was ready.
QStringList Renombrada(const Renombre& r, qint64* ns)
{
    QTemporaryDir dir;
    const QString carpeta = dir.path() + u'/';
    test::CreaInstalacionCambio(carpeta);
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(VT_RENOMBRA_CODIGOS), Argumentos(carpeta, r));
    p.waitForReadyRead(20000);
    QElapsedTimer t;
    t.start();
    p.waitForFinished(60000);
    *ns = t.nsecsElapsed();
    EXPECT_EQ(p.exitCode(), 0);
    return test::Foto(carpeta);
}

TEST(RenombreInterrumpido, EveryRowAndFileIsAsBeforeOrWhollyRenamedAfterAKill)
{
    const int muertes = qEnvironmentVariableIsSet("VT_MUERTES") ? qEnvironmentVariableIntValue("VT_MUERTES") : 4;
    int comoAntes = 0, renombradas = 0, diarios = 0;
    const Renombre renombres[] = {{"0", "M1", "M9", "0"}, {"3", "DIAM", "LONG", "1"}, {"3", "1A:#", "D9", "0"}};
    for (const Renombre& r : renombres) {
        qint64 ns = 0;
        const QStringList despues = Renombrada(r, &ns);
        for (int m = 0; m < muertes; ++m) {
            SCOPED_TRACE(std::string(r.viejo) + " kill " + std::to_string(m));
            QTemporaryDir dir;
            const QString carpeta = dir.path() + u'/';
            test::CreaInstalacionCambio(carpeta);
            const QStringList antes = test::Foto(carpeta);
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(QStringLiteral(VT_RENOMBRA_CODIGOS), Argumentos(carpeta, r));
            ASSERT_TRUE(p.waitForReadyRead(20000));
            QElapsedTimer t;
            t.start();
            const qint64 hasta = qint64(QRandomGenerator::global()->bounded(double(ns) * 1.1));
            while (t.nsecsElapsed() < hasta && p.state() != QProcess::NotRunning) {
            }
            p.kill();
            p.waitForFinished(5000);
            // As the configuration window finds it when it opens next.
            test::UsaInstalacionCambio(carpeta);
            if (DiarioCambio(RutaDiarioCambio()).Pendiente()) {
                ++diarios;
                db::Conexion con;
                con.Open(Globales().CadenaConfig);
                const ResultadoCambio rc = RecuperaCambio(con);
                EXPECT_NE(rc.estado, EstadoCambio::Rechazado) << rc.mensaje.toStdString();
            }
            EXPECT_FALSE(QFileInfo::exists(RutaDiarioCambio()));
            // The picture holds each database's integrity check too.
            const QStringList foto = test::Foto(carpeta);
            EXPECT_TRUE(foto == antes || foto == despues) << foto.join(u'\n').toStdString();
            comoAntes += foto == antes;
            renombradas += foto == despues;
        }
    }
    std::printf("kills: %d as before, %d wholly renamed, %d journals taken back or completed\n", comoAntes, renombradas,
                diarios);
}

} // namespace

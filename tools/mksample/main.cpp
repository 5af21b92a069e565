// mksample [--morvel] <folder>: writes a sample installation that the
// programs start on (VELTRANO_HOME=<folder>); --morvel makes it the Morvel
// customer's. The configuration files come from the build's
// OMx folder beside this program's bin folder.
#include "tools/mksample/SampleInstallation.h"

#include <QGuiApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    // The pictures and the manual are drawn with fonts, which need a
    // platform; none is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool morvel = args.removeAll(QStringLiteral("--morvel")) > 0;
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: mksample [--morvel] <folder>\n");
        return 2;
    }
    const QString shipped = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../OMx")).absolutePath();
    // VELTRANO_SAMPLE_PASSWORD chooses the users' initial password; without
    // it a random one is drawn and shown once here.
    QString clave;
    QString error = vt::sample::WriteInstallation(args[1], shipped, qEnvironmentVariable("VELTRANO_SAMPLE_PASSWORD"), &clave);
    if (error.isEmpty() && morvel)
        error = vt::sample::WriteMorvel(args[1]);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "mksample: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("Sample installation written to %s\n", QDir(args[1]).absolutePath().toLocal8Bit().constData());
    std::printf("Users ADMIN and OPER1 log on with the initial password below and then choose their own.\n");
    std::printf("%s\n", clave.toLocal8Bit().constData());
    return 0;
}

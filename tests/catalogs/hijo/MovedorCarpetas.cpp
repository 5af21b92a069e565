// A child the rename journal's test kills at random moments: it moves the
// machine folders M0 to M49 of the folder given to N0 to N49 through the
// rename's journal, one by one, then ends with "hecho". Each folder holds
// a file named after it.
//
// Arguments: the data folder.

#include "catalogs/CascadaCambioClave.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString r = QString::fromLocal8Bit(argv[1]) + u'/';
    vt::DiarioCambio diario(r + QStringLiteral("RenameJournal.txt"));
    std::printf("listo\n");
    std::fflush(stdout);
    for (int i = 0; i < 50; ++i) {
        QString error;
        if (!diario.Mueve(r + QStringLiteral("M%1").arg(i), r + QStringLiteral("N%1").arg(i), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    std::printf("hecho\n");
    return 0;
}

// A child the rename's kill test stops at random moments: it renames one
// code of the rename installation in the folder given and ends with
// "hecho".
//
// Arguments: the installation's folder (ending in "/"), the kind (0 machine,
// 1 product, 2 format, 3 characteristic), the old and the new code, and "1"
// for a merge.

#include "catalogs/CascadaCambioClave.h"

#include "../InstalacionCambio.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 6)
        return 2;
    vt::test::UsaInstalacionCambio(QString::fromLocal8Bit(argv[1]));
    vt::PeticionCambio p;
    p.clase = vt::ClaseCambio(std::atoi(argv[2]));
    p.viejo = QString::fromLocal8Bit(argv[3]);
    p.nuevo = QString::fromLocal8Bit(argv[4]);
    p.fusion = argv[5][0] == '1';
    vt::db::Conexion con;
    con.Open(vt::Globales().CadenaConfig);
    std::printf("listo\n");
    std::fflush(stdout);
    const vt::ResultadoCambio r = vt::CascadaCambioClave(con, p);
    if (r.estado != vt::EstadoCambio::Hecho) {
        std::fprintf(stderr, "%s\n", qPrintable(r.mensaje));
        return 1;
    }
    std::printf("hecho\n");
    return 0;
}

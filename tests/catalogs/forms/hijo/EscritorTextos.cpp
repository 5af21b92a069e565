// A child the text-block test kills at random moments: it saves the blocks
// B0 to B4 of the catalog given again and again, each time a text of one
// character repeated (block k, pass p: the letter of p, 150 + 97 p mod 1200
// times), through the write the text blocks window makes. It prints
// "listo" once the catalog is open, then a line per block saved.
//
// Arguments: the catalog file.

#include "catalogs/BloquesTexto.h"
#include "core/kinds/ModelosMDB.h"
#include "platform/db/Conexion.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    vt::db::Conexion con;
    con.Open(vt::CadenaModelo(QString::fromLocal8Bit(argv[1])));
    std::printf("listo\n");
    std::fflush(stdout);
    for (int p = 0;; ++p)
        for (int k = 0; k < 5; ++k) {
            const QString texto(150 + (97 * p) % 1200, QChar(u'a' + p % 26));
            vt::GrabaBloque(con, QStringLiteral("B") + QChar(u'0' + k), texto);
            std::printf("%d %d\n", p, k);
            std::fflush(stdout);
        }
}

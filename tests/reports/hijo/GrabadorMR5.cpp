// The child of the interrupted MR5 test: replaces the rows of MR5 in the
// work database of its argument again and again, each time 2000 rows that
// name the run in Datos, until it is killed.
#include "core/Globales.h"
#include "core/kinds/ConexionBD.h"
#include "reports/CumplimientoCliente.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    vt::EstadoGlobal& g = vt::Globales();
    g.TipoBD = vt::tipobd::Jet;
    g.CadenaTrabajo = vt::ConnStr(QString::fromLocal8Bit(argv[1]));
    std::printf("ready\n");
    std::fflush(stdout);
    for (int r = 1;; ++r) {
        std::vector<vt::cumplimiento_cliente::FilaMR5> filas(2000);
        for (auto& f : filas) {
            f.Formato = QStringLiteral("CALIDAD Calidad Morvel");
            f.Datos = r;
            f.CPK = 1.5;
        }
        if (!vt::cumplimiento_cliente::Grabar(filas))
            return 1;
    }
}

// The child of the interrupted report test: writes the text report at the
// path of its argument again and again, each time 3000 lines that name the
// run, through the reports' writer, until it is killed.
#include "reports/SalidaTexto.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const QString ruta = QString::fromLocal8Bit(argv[1]);
    std::printf("ready\n");
    std::fflush(stdout);
    for (int r = 0;; ++r) {
        vt::SalidaTexto s;
        if (!s.abre(ruta))
            return 1;
        for (int i = 0; i < 3000; ++i)
            s.escribe(QStringLiteral("Corrida %1 renglón %2 ñ").arg(r).arg(i));
        if (!s.cierra())
            return 1;
    }
}

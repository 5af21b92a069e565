// The child of the interrupted report test: writes the report at the path
// of its first argument again and again, each time 3000 lines that name the
// run, until it is killed: the text report through its writer, or with a
// second argument "html" an HTML report through the HTML reports' writer.
#include "reports/ReporteHTML.h"
#include "reports/SalidaTexto.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
        return 2;
    const QString ruta = QString::fromLocal8Bit(argv[1]);
    const bool html = argc == 3 && std::strcmp(argv[2], "html") == 0;
    std::printf("ready\n");
    std::fflush(stdout);
    for (int r = 0;; ++r) {
        if (html) {
            vt::EscritorHTML s;
            if (!s.Abre(ruta))
                return 1;
            for (int i = 0; i < 3000; ++i)
                s.Parrafo(QStringLiteral("Corrida %1 renglón %2 ñ").arg(r).arg(i));
            if (!s.Cierra())
                return 1;
            continue;
        }
        vt::SalidaTexto s;
        if (!s.abre(ruta))
            return 1;
        for (int i = 0; i < 3000; ++i)
            s.escribe(QStringLiteral("Corrida %1 renglón %2 ñ").arg(r).arg(i));
        if (!s.cierra())
            return 1;
    }
}

// The page markup of the text reports: any file is cut into pages, every
// page drawn (pictures from a scratch images folder) and exported.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "platform/files/Cp1252.h"
#include "platform/files/Files.h"
#include "platform/vb/VbError.h"
#include "reports/MarcadoPreview.h"

#include <QImage>

#include <cstdlib>

namespace vt::fuzz {

// The first byte chooses the lines per page (25 to 88) and the second the
// characters per line (50 to 305); the rest is the file, as 8-bit text.
int MarcadoPreview(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 16384)
        return 0;
    static const QString imagenes = [] {
        const QString carpeta = Scratch() + QStringLiteral("imagenes/");
        QImage logo(8, 8, QImage::Format_RGB32);
        logo.fill(Qt::red);
        WriteScratch(QStringLiteral("imagenes/logo.png"), QByteArray());
        logo.save(carpeta + QStringLiteral("logo.png"));
        return carpeta;
    }();
    const int renglones = 25 + data[0] % 64;
    const int columnas = 50 + data[1];
    const QStringList lineas =
        files::splitLines(cp1252::decode(QByteArray(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2))));
    const IndiceMarcado ix = IndiceMarcado::DeLineas(lineas, renglones, columnas);
    if (ix.paginas() < 1)
        std::abort();
    int tomadas = 0;
    for (int v = 1; v <= ix.paginas(); ++v) {
        const PaginaMarcado& p = ix.pagina(v);
        // Pages follow each other and every one but an empty file's takes
        // a line.
        if (p.primera < tomadas || p.fin < p.primera || p.ultima < 1 || p.ultima > 26)
            std::abort();
        tomadas = p.fin;
    }
    draw::ImageTarget t(85, 110);
    t.setScale(0, 0, t.widthTwips(), t.heightTwips());
    SalidaMarcado s;
    s.destino = &t;
    s.carpetaImagenes = imagenes;
    DibujoMarcado dibujo(ix);
    const int ultima = ix.paginas();
    for (const int v : {1, (ultima + 1) / 2, ultima}) {
        for (int m = 1; m <= ix.pagina(v).ultima && m <= 3; ++m) {
            try {
                dibujo.DibujaPagina(s, v, m);
            } catch (const vb::VbError&) {
                // A picture that is not there or names another folder, a grid
                // without cells: the viewer's box.
            }
        }
    }
    const QStringList exportadas = LineasExportacion(lineas);
    if (exportadas.size() > lineas.size())
        std::abort();
    return 0;
}

} // namespace vt::fuzz

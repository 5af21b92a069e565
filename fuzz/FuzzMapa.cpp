// The plant map's typed and chosen texts: the mosaic boxes (and the layout
// they lead to), a chosen picture's name and a user code as a photo file.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "mainwin/MapaPlanta.h"

#include <cstdlib>

namespace vt::fuzz {

// The input up to the first line feed is the columns box, the rest the rows
// box; the whole input is also a chosen file and a user code.
int Mosaico(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = Text(data, size);
    const qsizetype nl = text.indexOf(u'\n');
    const QString x = nl < 0 ? text : text.left(nl), y = nl < 0 ? QString() : text.mid(nl + 1);
    const QRectF imagen(100, 50, 800, 600);
    if (const auto m = MosaicoValido(x, y)) {
        // Every label of the mosaic lies on the picture.
        for (const QPointF& p : LabelOrganiza(imagen, 45, m->first, m->second))
            if (p.x() < imagen.left() || p.x() >= imagen.right() || p.y() < imagen.top() || p.y() >= imagen.bottom())
                std::abort();
    }
    const QString nombre = NombreImagenNivel(QStringLiteral("CXP"), text);
    if (nombre.contains(u'/') || nombre.contains(u'\\'))
        std::abort();
    const QString foto = ArchivoFoto(QStringLiteral("/img"), text);
    if (!foto.isEmpty() && (!foto.startsWith(QStringLiteral("/img/")) || foto.mid(5).contains(u'/')))
        std::abort();
    return 0;
}

} // namespace vt::fuzz

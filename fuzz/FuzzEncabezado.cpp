// The chart heading's rich-text template, as any editor may have saved it.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "charts/Encabezado.h"
#include "platform/files/Cp1252.h"

#include <cstdlib>

namespace vt::fuzz {

// The input is the template file's bytes, read as the heading reads them;
// the fields are then replaced as a drawing does.
int PlantillaRtf(const std::uint8_t* data, std::size_t size)
{
    if (size > 16384)
        return 0;
    const QString rtf = cp1252::decode(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    vt::PlantillaRtf p = LeePlantillaRtf(rtf);
    if (p.colores.isEmpty() || p.colores.first() != 0)
        std::abort();
    ReemplazaCampos(p, {{QStringLiteral("@MAQUI"), QStringLiteral("Press 4")}, {QStringLiteral("@FEINI"), QString()}});
    (void)ReemplazaTodo(rtf, QStringLiteral(" De "), QStringLiteral(" de "));
    return 0;
}

} // namespace vt::fuzz

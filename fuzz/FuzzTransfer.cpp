// The readers of import texts: CSV files by RFC 4180 and the clipboard's
// tab and carriage-return text.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "platform/files/Cp1252.h"
#include "sheet/TextoImportacion.h"

#include <QByteArray>

#include <cstdlib>

namespace vt::fuzz {

// The bytes as a Windows-1252 file. A text the reader accepts becomes the
// import text, which must read back as one line per record with the
// record's number of cells.
int SeparaCsv(const std::uint8_t* data, std::size_t size)
{
    if (size > 65536)
        return 0;
    const QString texto = cp1252::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    ErrorCSV error;
    const auto registros = SeparaCSV(texto, &error);
    // The one-pass reading by blocks (small ones here, so that the input
    // is cut) gives the same text, or refuses it at the same place.
    ErrorCSV errorBloques;
    const auto enBloques = TextoImportacionDeCSV(texto, &errorBloques, 5);
    if (enBloques.has_value() != registros.has_value())
        std::abort();
    if (!registros) {
        if (error.linea < 1 || error.columna < 1 || errorBloques.linea != error.linea
            || errorBloques.columna != error.columna)
            std::abort();
        return 0;
    }
    if (*enBloques != TextoDesdeCSV(*registros))
        std::abort();
    const std::vector<LineaImportacion> lineas = LeeTextoImportacion(TextoDesdeCSV(*registros));
    if (lineas.size() != registros->size())
        std::abort();
    for (std::size_t i = 0; i < lineas.size(); ++i)
        if (lineas[i].size() != (*registros)[i].size())
            std::abort();
    return 0;
}

// The bytes as the clipboard's text: no cell keeps a separator or a
// control character other than the line feed.
int TextoImportacion(const std::uint8_t* data, std::size_t size)
{
    if (size > 65536)
        return 0;
    for (const LineaImportacion& l : LeeTextoImportacion(Text(data, size)))
        for (const QString& c : l)
            for (QChar ch : c)
                if (ch.unicode() < 32 && ch != u'\n')
                    std::abort();
    return 0;
}

} // namespace vt::fuzz

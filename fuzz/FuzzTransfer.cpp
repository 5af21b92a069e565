// The readers of import texts: CSV files by RFC 4180 and the clipboard's
// tab and carriage-return text.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "platform/files/Cp1252.h"
#include "platform/files/Files.h"
#include "sheet/TextoImportacion.h"

#include <QByteArray>

#include <cstdlib>

namespace vt::fuzz {

// The bytes as a CSV file, decoded as the import decodes it (a mark's
// encoding, UTF-8, or Windows-1252). A text the reader accepts becomes the
// import text, which must read back as one line per record with the
// record's number of cells.
int SeparaCsv(const std::uint8_t* data, std::size_t size)
{
    if (size > 65536)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString texto = files::decodeText(bytes);
    // Bytes of one code page only read as that code page.
    if (!bytes.startsWith("\xEF\xBB\xBF") && !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF")
        && texto != cp1252::decode(bytes) && texto.toUtf8() != bytes)
        std::abort();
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
// control character other than the line feed; once the clipboard's line
// ends are read as such, no cell keeps a line feed either, and every line
// end of the text gave its own line.
int TextoImportacion(const std::uint8_t* data, std::size_t size)
{
    if (size > 65536)
        return 0;
    const QString texto = Text(data, size);
    for (const LineaImportacion& l : LeeTextoImportacion(texto))
        for (const QString& c : l)
            for (QChar ch : c)
                if (ch.unicode() < 32 && ch != u'\n')
                    std::abort();
    const QString portapapeles = TextoImportacionDelPortapapeles(texto);
    if (portapapeles.contains(u'\n') || portapapeles.count(u'\r') != texto.count(u'\n') + texto.count(u'\r')
                                                                         - texto.count(QStringLiteral("\r\n")))
        std::abort();
    for (const LineaImportacion& l : LeeTextoImportacion(portapapeles))
        for (const QString& c : l)
            if (c.contains(u'\n'))
                std::abort();
    return 0;
}

} // namespace vt::fuzz

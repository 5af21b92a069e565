// The definition files of the catalog listings and the compliance report,
// as a plant may have edited them.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "reports/DefinicionReporte.h"
#include "platform/files/Cp1252.h"
#include "platform/vb/VbError.h"

#include <cstdlib>

namespace vt::fuzz {

// The input is the file's bytes, read as the listing reads them; each
// column is then taken apart as the engine takes it. The runtime's errors
// (a definition that ends early, a number beyond the whole numbers) are
// the reader's documented answer.
int DefinicionReporte(const std::uint8_t* data, std::size_t size)
{
    if (size > 16384)
        return 0;
    const QString texto = cp1252::decode(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    try {
        const vt::DefinicionReporte d = LeeDefinicionReporteTexto(texto);
        int maximo = 0;
        for (const ColumnaDefinicion& c : d.columnas) {
            (void)c.tipo();
            (void)c.campo();
            if (c.cuenta() < 0)
                std::abort();
            maximo = std::max(maximo, c.renglon);
        }
        if (d.renglones() != maximo)
            std::abort();
    } catch (const vb::VbError&) {
    }
    return 0;
}

} // namespace vt::fuzz

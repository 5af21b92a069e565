// The customer's legacy totals file (a format's key + "ENEJUN06.TXT"): any
// file, asked for a few product keys, gives finite counts of the product's
// first record before "FIN", or nothing.

#include "fuzz/FuzzEntries.h"

#include "fuzz/FuzzSupport.h"
#include "reports/Indices.h"

#include <cmath>
#include <cstdlib>

namespace vt::fuzz {

int TotalesCliente(const std::uint8_t* data, std::size_t size)
{
    if (size > 16384)
        return 0;
    const QString ruta = WriteScratch(QStringLiteral("CALIDADENEJUN06.TXT"),
                                      QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const char* producto : {"PAN-A", " pan-b ", "FIN", "", "\"A\""}) {
        const TotalesLegado t = LeeTotalesCliente(ruta, QLatin1String(producto));
        if (!std::isfinite(t.conformes) || !std::isfinite(t.pruebas))
            std::abort();
    }
    // The key that ends the data is never a product's.
    const TotalesLegado fin = LeeTotalesCliente(ruta, QStringLiteral("FIN"));
    if (fin.conformes != 0 || fin.pruebas != 0)
        std::abort();
    return 0;
}

} // namespace vt::fuzz

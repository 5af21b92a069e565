// The log-book grammar over any stored BITACORA text, and the downtime
// the compliance report reads in it.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "charts/NotasBitacora.h"
#include "core/TextoBitacora.h"
#include "reports/Cumplimiento.h"

#include <cstdlib>

namespace vt::fuzz {

// The input is a row's stored log book; every reader and writer of the
// grammar runs over it for a real column, a one-letter one and none.
int Bitacora(const std::uint8_t* data, std::size_t size)
{
    if (size > 8192)
        return 0;
    const QString texto = Text(data, size);
    for (const QString& col : {QStringLiteral("DIAM"), QStringLiteral("D"), QString()}) {
        (void)TextoBitacoraColumna(texto, col);
        (void)FirmadoPor(texto, col);
        (void)TieneNotaColumna(texto, col);
        (void)cumplimiento::HorasParo(texto, col);
        (void)NotaBitacoraColumna(texto, col);
        (void)NotaBitacoraCampo(texto, col);
        const QString nuevo = ReemplazaNotaColumna(texto, col, texto.left(40));
        (void)AgregaFirma(nuevo, col, QStringLiteral("U1"), QStringLiteral("01-ene-2026  00:00:00"));
        (void)AgregaMarcaEtapa(nuevo, col);
        (void)AgregaEtiquetaNota(texto, col);
        (void)TextoBitacoraEditado(texto, nuevo);
    }
    for (qsizetype p : {qsizetype(0), texto.size() / 2, texto.size()})
        (void)PalabraDocumento(texto, p);
    // Text stored as it was read back loses nothing, signatures included.
    if (TextoBitacoraEditado(texto, texto) != texto)
        std::abort();
    return 0;
}

} // namespace vt::fuzz

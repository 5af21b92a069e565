// The instrument ports: the settings strings of the instrument catalog and
// the bytes a device sends, as the receive events hand them over.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "platform/files/Cp1252.h"
#include "sheet/PuertosCaptura.h"

#include <cstdlib>

namespace vt::fuzz {

// The first part is a settings string; the next ones arrive on a port one
// receive event each. Every frame handed over is whole: it holds no
// terminator, and what waits in the buffer stays within the bound.
int Puertos(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const QList<QByteArray> parts = Parts(data, size, 16);
    const QString ajustes = cp1252::decode(parts.first());
    AjustesSerie a;
    LeeAjustesSerie(ajustes, a);
    QString host;
    quint16 puerto = 0;
    LeeAjustesTcp(ajustes, host, puerto);

    PuertosInstrumento p;
    PuertoCaptura& e = p.Estado(1);
    e.Terminador = parts.first().isEmpty() ? 13 : std::uint8_t(parts.first().front()) % 32;
    e.TipoCom = QStringLiteral("RS-232");
    p.Trama = [&](int, const QString& f) {
        if (f.contains(QChar(e.Terminador)))
            std::abort();
        return true;
    };
    for (qsizetype k = 1; k < parts.size(); ++k) {
        p.Recibe(1, parts.at(k));
        if (e.Buffer.size() > PuertosInstrumento::kLimiteBuffer)
            std::abort();
    }
    return 0;
}

} // namespace vt::fuzz

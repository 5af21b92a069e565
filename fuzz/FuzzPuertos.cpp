// The instrument ports: the settings strings of the instrument catalog and
// the bytes a device sends, as the receive events hand them over.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "platform/files/Cp1252.h"
#include "sheet/PuertosCaptura.h"
#include "sheet/SerieInstrumento.h"

#include <cmath>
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

// The series windows' instruments: the first byte picks the multiplexer
// kind and channel, the rest arrives one character at a time. The count
// only grows, the statistics stay ordered once used, and the collected text
// stays within its bound; the tablet tester's lines give at most one value
// per ten characters of a line.
int Series(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 8192)
        return 0;
    static const char* const kinds[] = {"MX8C", "MUX10C", "DXDC", "DXDC2", "YP200C"};
    SerieIndicador s;
    s.Mux = QString::fromLatin1(kinds[data[0] % 5]);
    s.Canal = data[0] / 5 % 12;
    s.Inicia();
    const QString texto = cp1252::decode(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    qint32 antes = 0;
    LineaPreCaptura linea;
    qsizetype largo = 0;
    for (const QChar c : texto) {
        s.Recibe(c);
        if (s.n < antes || s.Recibido.size() > kLimiteSerie || (s.ConEstadisticas() && !(s.Min <= s.Max)
                                                                && !std::isnan(s.Min + s.Max)))
            std::abort();
        antes = s.n;
        ++largo;
        const std::vector<ValorTableta> v = linea.Recibe(c);
        if (c == QLatin1Char('\n')) {
            if (qsizetype(v.size()) * 10 > largo)
                std::abort();
            largo = 0;
        }
        for (const ValorTableta& x : v)
            if (x.columna < 1 || x.columna > 3)
                std::abort();
    }
    return 0;
}

} // namespace vt::fuzz

#include "reports/SalidaTexto.h"

#include "platform/files/Cp1252.h"

namespace vt {

bool SalidaTexto::abre(const QString& ruta)
{
    descarta();
    ruta_ = ruta;
    // Not synced: a text report can be made again from its sheet, and a
    // certificate run writes one after another.
    return f_.open(ruta, false);
}

void SalidaTexto::escribe(const QString& linea)
{
    // Plain ASCII, the most of a report, goes in byte by byte; a line beyond
    // it is encoded whole.
    const qsizetype base = bloque_.size();
    bloque_.resize(base + linea.size());
    char* o = bloque_.data() + base;
    const QChar* t = linea.constData();
    for (qsizetype i = 0; i < linea.size(); ++i) {
        const char16_t u = t[i].unicode();
        if (u >= 0x80) {
            bloque_.truncate(base);
            bloque_ += cp1252::encode(linea);
            break;
        }
        o[i] = char(u);
    }
    bloque_ += "\r\n";
    if (bloque_.size() > (1 << 16))
        vacia();
}

bool SalidaTexto::cierra()
{
    if (!f_.isOpen())
        return false;
    vacia();
    return f_.commit();
}

void SalidaTexto::descarta()
{
    bloque_.clear();
    f_.discard();
}

SalidaTexto::~SalidaTexto() { descarta(); }

void SalidaTexto::vacia()
{
    // A failed write is kept by the file and told at cierra.
    f_.write(bloque_);
    bloque_.clear();
}

} // namespace vt

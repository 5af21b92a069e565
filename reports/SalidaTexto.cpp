#include "reports/SalidaTexto.h"

#include "platform/files/Cp1252.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace vt {

bool SalidaTexto::abre(const QString& ruta)
{
    descarta();
    ruta_ = ruta;
    ok_ = true;
    const QFileInfo fi(ruta);
    const QDir dir = fi.absoluteDir();
    for (const QString& r : dir.entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(r));
    f_.setFileName(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".part"));
    return f_.open(QIODevice::WriteOnly | QIODevice::Truncate);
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
    const bool bien = ok_ && f_.flush();
    f_.close();
    if (!bien
        || std::rename(QFile::encodeName(f_.fileName()).constData(), QFile::encodeName(ruta_).constData()) != 0) {
        QFile::remove(f_.fileName());
        return false;
    }
    return true;
}

void SalidaTexto::descarta()
{
    bloque_.clear();
    if (f_.isOpen()) {
        f_.close();
        QFile::remove(f_.fileName());
    }
}

SalidaTexto::~SalidaTexto() { descarta(); }

void SalidaTexto::vacia()
{
    if (f_.write(bloque_) != bloque_.size())
        ok_ = false;
    bloque_.clear();
}

} // namespace vt

#include "platform/xlsx/Paquete.h"

#include "platform/xlsx/XlsxError.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>

namespace vt::xlsx {

namespace {

// No real workbook part comes near this; a larger entry is a zip bomb or
// not a workbook.
constexpr qint64 MaxPartSize = 256ll * 1024 * 1024;

[[noreturn]] void refuse(const QString& text)
{
    throw LayerError(err::Refused, errSource(), text);
}

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Up to `declared` + 1 bytes of an entry, a block at a time: QIODevice's
// read(max) and readAll() reserve the whole size asked for up front (the
// cap of every part, gigabytes over a workbook), and an entry may say
// more than it holds. One byte past `declared` tells that it holds more.
QByteArray readBounded(QIODevice& d, qint64 declared)
{
    constexpr qint64 kBlock = 64 * 1024;
    QByteArray out;
    out.reserve(qsizetype(std::min<qint64>(declared + 1, 16 * kBlock)));
    char block[kBlock];
    while (qint64(out.size()) <= declared) {
        const qint64 n = d.read(block, std::min<qint64>(kBlock, declared + 1 - out.size()));
        if (n <= 0)
            break;
        out.append(block, qsizetype(n));
    }
    return out;
}

} // namespace

Paquete Paquete::read(const QString& path)
{
    // No exception of the standard library leaves the layer: its callers
    // catch the layer's error, and a workbook too big for the memory at
    // hand is one more workbook that cannot be read.
    try {
        return readFile(path);
    } catch (const LayerError&) {
        throw;
    } catch (const std::bad_alloc&) {
        refuse(QStringLiteral("The workbook %1 is too large to be read.").arg(shown(path)));
    } catch (const std::exception& e) {
        refuse(QStringLiteral("The workbook %1 cannot be read: %2.").arg(shown(path), QString::fromLocal8Bit(e.what())));
    }
}

Paquete Paquete::readFile(const QString& path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile())
        throw LayerError(err::FileNotFound, errSource(),
                         QStringLiteral("The workbook %1 was not found.").arg(shown(path)));
    if (!f.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("The workbook %1 cannot be read: %2.").arg(shown(path), f.errorString()));
    const QByteArray head = f.read(8);
    f.close();
    if (head == QByteArray::fromHex("d0cf11e0a1b11ae1"))
        refuse(QStringLiteral("%1 is a legacy binary Excel 97-2003 workbook (or an encrypted one). "
                              "Only .xlsx workbooks can be filled: open it in a spreadsheet program "
                              "and save it as an Excel workbook (.xlsx) without a password.")
                   .arg(shown(path)));
    if (!head.startsWith("PK"))
        refuse(QStringLiteral("%1 is not an Excel workbook (.xlsx).").arg(shown(path)));

    Paquete p;
    p.origin = path;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        refuse(QStringLiteral("%1 is damaged: its zip directory cannot be read (error %2).")
                   .arg(shown(path))
                   .arg(zip.getZipError()));
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            refuse(QStringLiteral("%1 is damaged: an entry of its zip directory cannot be read.").arg(shown(path)));
        if (info.name.endsWith(u'/'))
            continue;
        if (qint64(info.uncompressedSize) > MaxPartSize || qint64(info.compressedSize) > MaxPartSize)
            refuse(QStringLiteral("%1 is not a workbook: its part %2 is too large.").arg(shown(path), info.name));
        if (p.parts_.count(info.name))
            refuse(QStringLiteral("%1 is damaged: the part %2 is stored twice.").arg(shown(path), info.name));
        Part part;
        part.crc = info.crc;
        part.externalAttr = info.externalAttr;
        part.time = info.dateTime;
        {
            QuaZipFile raw(&zip);
            int method = 0, level = 0;
            if (!raw.open(QIODevice::ReadOnly, &method, &level, true))
                refuse(QStringLiteral("%1 is damaged: the part %2 cannot be read.").arg(shown(path), info.name));
            part.method = method;
            part.level = level;
            part.raw = readBounded(raw, qint64(info.compressedSize));
            raw.close();
        }
        if (part.method != 0 && part.method != 8)
            refuse(QStringLiteral("%1 is not a workbook: the part %2 uses an unknown compression.")
                       .arg(shown(path), info.name));
        {
            QuaZipFile plain(&zip);
            if (!plain.open(QIODevice::ReadOnly))
                refuse(QStringLiteral("%1 is damaged: the part %2 cannot be read.").arg(shown(path), info.name));
            part.data = readBounded(plain, qint64(info.uncompressedSize));
            const bool whole = plain.atEnd();
            plain.close();
            if (!whole || plain.getZipError() != UNZ_OK || quint64(part.data.size()) != info.uncompressedSize)
                refuse(QStringLiteral("%1 is damaged: the part %2 does not match its checksum or size.")
                           .arg(shown(path), info.name));
        }
        part.original = true;
        p.order_.append(info.name);
        p.parts_.emplace(info.name, std::move(part));
    }
    if (zip.getZipError() != UNZ_OK)
        refuse(QStringLiteral("%1 is damaged: its zip directory cannot be read (error %2).")
                   .arg(shown(path))
                   .arg(zip.getZipError()));
    zip.close();
    return p;
}

bool Paquete::has(const QString& name) const { return parts_.count(name) != 0; }

const QByteArray& Paquete::data(const QString& name) const
{
    auto it = parts_.find(name);
    if (it == parts_.end())
        refuse(QStringLiteral("%1 is damaged: the part %2 is missing.").arg(shown(origin), name));
    return it->second.data;
}

void Paquete::put(const QString& name, const QByteArray& data)
{
    auto it = parts_.find(name);
    if (it == parts_.end()) {
        order_.append(name);
        Part part;
        part.data = data;
        part.time = QDateTime::currentDateTime();
        parts_.emplace(name, std::move(part));
        return;
    }
    it->second.data = data;
    it->second.raw.clear();
    it->second.original = false;
    it->second.method = 8;
    it->second.level = -1;
}

void Paquete::remove(const QString& name)
{
    parts_.erase(name);
    order_.removeAll(name);
}

void Paquete::write(const QString& path) const
{
    const QFileInfo target(path);
    // What a save stopped half way left beside the target goes first: it
    // was never the workbook.
    const QString prefijo = QStringLiteral(".") + target.fileName() + u'.';
    QDir carpeta = target.absoluteDir();
    for (const QString& resto : carpeta.entryList({prefijo + QStringLiteral("??????")}, QDir::Files | QDir::Hidden))
        carpeta.remove(resto);
    QString tempName;
    {
        QTemporaryFile t(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
        t.setAutoRemove(false);
        if (!t.open())
            refuse(QStringLiteral("The workbook %1 cannot be written: %2.").arg(shown(path), t.errorString()));
        tempName = t.fileName();
    }
    auto fail = [&](const QString& why) {
        QFile::remove(tempName);
        refuse(QStringLiteral("The workbook %1 cannot be written: %2.").arg(shown(path), why));
    };
    {
        QuaZip zip(tempName);
        if (!zip.open(QuaZip::mdCreate))
            fail(QStringLiteral("zip error %1").arg(zip.getZipError()));
        for (const QString& name : order_) {
            const Part& part = parts_.at(name);
            QuaZipNewInfo info(name);
            info.dateTime = part.time.isValid() ? part.time : QDateTime::currentDateTime();
            info.externalAttr = part.externalAttr;
            QuaZipFile out(&zip);
            bool ok;
            if (part.original) {
                info.uncompressedSize = ulong(part.data.size());
                ok = out.open(QIODevice::WriteOnly, info, nullptr, part.crc, part.method, part.level, true) &&
                     out.write(part.raw) == part.raw.size();
            } else {
                ok = out.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION) &&
                     out.write(part.data) == part.data.size();
            }
            out.close();
            if (!ok || out.getZipError() != ZIP_OK)
                fail(QStringLiteral("zip error %1 on %2").arg(out.getZipError()).arg(name));
        }
        zip.close();
        if (zip.getZipError() != ZIP_OK)
            fail(QStringLiteral("zip error %1").arg(zip.getZipError()));
    }
    QFile::setPermissions(tempName, target.exists() ? QFile::permissions(path)
                                                    : (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                       QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther));
    // rename(2) replaces the target in one step: a reader sees the old
    // workbook or the new one, never a part of either.
    if (std::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(path).constData()) != 0)
        fail(QStringLiteral("it cannot replace the file"));
}

} // namespace vt::xlsx

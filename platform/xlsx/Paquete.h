#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>

namespace vt::xlsx {

// The zip package of a workbook, every part in memory. A part read from a
// file keeps its compressed bytes, so that saving copies a part nobody
// changed exactly as it was.
class Paquete {
public:
    struct Part {
        QByteArray data;        // uncompressed
        QByteArray raw;         // as stored in the original zip
        bool original = false;  // unchanged since read: written from `raw`
        int method = 8;
        int level = -1;
        quint32 crc = 0;
        quint32 externalAttr = 0;
        QDateTime time;
    };

    // Throws LayerError, and nothing else: missing file, legacy binary
    // workbook, not a zip, damaged entry (bad checksum, truncated, more
    // bytes than it declares), an entry too large to be a workbook part, a
    // workbook the memory cannot hold. Each part is read by its declared
    // size, a block at a time.
    static Paquete read(const QString& path);

    bool has(const QString& name) const;
    // Throws LayerError naming the missing part.
    const QByteArray& data(const QString& name) const;
    void put(const QString& name, const QByteArray& data);
    void remove(const QString& name);
    QStringList names() const { return order_; }

    // Writes a temporary file beside `path` and renames it over `path`;
    // the temporary files a stopped save of `path` left are removed first.
    void write(const QString& path) const;

    QString origin;     // the file it was read from, for messages

private:
    static Paquete readFile(const QString& path);
    std::map<QString, Part> parts_;
    QStringList order_;
};

} // namespace vt::xlsx

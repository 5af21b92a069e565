#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace vt::test {

struct ZipEntry {
    QString name;
    QByteArray data;
    bool stored = false;    // no compression, so a test can damage a byte
};

// Writes a zip of the entries, in order, with QuaZip.
void writeZip(const QString& path, const std::vector<ZipEntry>& entries);

// Every part of a zip: name -> (uncompressed bytes, crc and compressed size).
struct ZipPart {
    QByteArray data;
    quint32 crc = 0;
    quint64 compressedSize = 0;
};
std::map<QString, ZipPart> readZip(const QString& path);

// The parts of a minimal workbook around one worksheet's XML (sheet "Hoja1",
// a shared-string table with the given items).
std::vector<ZipEntry> minimalWorkbook(const QByteArray& sheetXml, const QByteArray& sharedStrings = {},
                                      const QByteArray& definedNames = {});

} // namespace vt::test

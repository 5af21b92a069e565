#pragma once

// Helpers shared by the fuzz entries.

#include "platform/db/Conexion.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace vt::fuzz {

// The input as typed text (UTF-8; bytes that are no UTF-8 become U+FFFD).
QString Text(const std::uint8_t* data, std::size_t size);

// The input cut at each unit separator (0x1F) into at most `max` parts;
// the last part keeps any further separators.
QList<QByteArray> Parts(const std::uint8_t* data, std::size_t size, int max);

// A folder of this process for the files the entries write, ending in "/".
QString Scratch();

// A new, empty JET database Scratch() + name, opened.
db::Conexion NewScratchDatabase(const QString& name);

// Writes `bytes` to Scratch() + name (creating its folders) and returns the path.
QString WriteScratch(const QString& name, const QByteArray& bytes);

} // namespace vt::fuzz

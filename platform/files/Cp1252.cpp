#include "platform/files/Cp1252.h"

#include <array>

namespace vt::cp1252 {
namespace {

// 0x80..0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QChar toUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHigh[byte - 0x80]);
    return QChar(char16_t(byte));
}

bool fromUnicode(QChar ch, unsigned char* byte)
{
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        *byte = static_cast<unsigned char>(u);
        return true;
    }
    for (size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == u) {
            *byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

QString decode(const QByteArray& bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = toUnicode(static_cast<unsigned char>(bytes[i]));
    return out;
}

QByteArray encode(const QString& text)
{
    QByteArray out;
    out.resize(text.size());
    // Written through the buffer itself: an indexed write checks for
    // sharing on every character, which long reports feel.
    char* o = out.data();
    const QChar* t = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = t[i].unicode();
        unsigned char b;
        o[i] = u < 0x80 ? static_cast<char>(u) : fromUnicode(t[i], &b) ? static_cast<char>(b) : '?';
    }
    return out;
}

} // namespace vt::cp1252

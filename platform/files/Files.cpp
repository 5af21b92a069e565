#include "platform/files/Files.h"

#include "platform/files/Cp1252.h"
#include "platform/files/WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace vt::files {

QString normalizeSeparators(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QString joinPath(const QString& base, const QString& name)
{
    QString b = normalizeSeparators(base);
    QString n = normalizeSeparators(name);
    if (b.isEmpty())
        return n;
    if (n.isEmpty())
        return b;
    while (b.endsWith(QLatin1Char('/')) && b.size() > 1)
        b.chop(1);
    while (n.startsWith(QLatin1Char('/')))
        n.remove(0, 1);
    return b == QLatin1String("/") ? b + n : b + QLatin1Char('/') + n;
}

QString resolve(const QString& path)
{
    const QString p = normalizeSeparators(path);
    if (p.isEmpty() || QFileInfo::exists(p))
        return p;
    const bool absolute = p.startsWith(QLatin1Char('/'));
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const QString exact = current.isEmpty() ? part : joinPath(current, part);
        if (part == QLatin1String(".") || part == QLatin1String("..") || QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        const QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
        QString found;
        const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& e : entries) {
            if (e.compare(part, Qt::CaseInsensitive) == 0) {
                found = e;
                break;
            }
        }
        if (found.isEmpty())
            return p;
        current = current.isEmpty() ? found : joinPath(current, found);
    }
    return current;
}

QString decodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    const auto utf16 = [&](QStringDecoder::Encoding e) {
        QStringDecoder d(e, QStringDecoder::Flag::Stateless);
        return QString(d(QByteArrayView(bytes).sliced(2)));
    };
    if (bytes.startsWith("\xFF\xFE"))
        return utf16(QStringDecoder::Utf16LE);
    if (bytes.startsWith("\xFE\xFF"))
        return utf16(QStringDecoder::Utf16BE);
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
    if (!ascii) {
        QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString t = d(bytes);
        if (!d.hasError())
            return t;
    }
    return cp1252::decode(bytes);
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n')) {
            qsizetype end = i;
            if (end > start && text[end - 1] == QLatin1Char('\r'))
                --end;
            lines.append(text.mid(start, end - start));
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

TextResult readLines1252(const QString& path, QStringList* lines)
{
    TextResult r;
    QFile f(resolve(path));
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = f.fileName() + QStringLiteral(": ") + f.errorString();
        return r;
    }
    *lines = splitLines(cp1252::decode(f.readAll()));
    r.ok = true;
    return r;
}

TextResult writeLines1252(const QString& path, const QStringList& lines)
{
    TextResult r;
    QByteArray bytes;
    for (const QString& l : lines) {
        bytes += cp1252::encode(l);
        bytes += "\r\n";
    }
    WholeFileWriter f;
    if (!f.open(resolve(path)) || !f.write(bytes) || !f.commit()) {
        r.error = f.error();
        return r;
    }
    r.ok = true;
    return r;
}

TextResult copyFile(const QString& from, const QString& to)
{
    TextResult r;
    const QString src = resolve(from);
    const QString dst = resolve(to);
    if (QFileInfo(src).canonicalFilePath() == QFileInfo(dst).canonicalFilePath() && QFileInfo::exists(dst)) {
        r.ok = true;  // copying a file onto itself leaves it as it is
        return r;
    }
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly)) {
        r.error = src + QStringLiteral(": ") + in.errorString();
        return r;
    }
    WholeFileWriter out;
    const QByteArray bytes = in.readAll();
    if (!out.open(dst) || !out.write(bytes) || !out.commit()) {
        r.error = out.error();
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace vt::files

#include "common/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <stdexcept>

namespace vt::test {

QString fixturePath(const QString& name)
{
    return QStringLiteral(VT_SOURCE_DIR "/tests/fixtures/") + name;
}

QString buildPath(const QString& name)
{
    return QStringLiteral(VT_BINARY_DIR "/") + name;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

int PdfPages(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(30000))
        return -1;
    for (const QString& l : QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("Pages:")))
            return l.mid(6).trimmed().toInt();
    return -1;
}

} // namespace vt::test

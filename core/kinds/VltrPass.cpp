#include "core/kinds/VltrPass.h"

#include "platform/files/Files.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

namespace {

constexpr int kFirst = 33;
constexpr int kSpan = 94;  // 33 to 126

// A shift that changes with the position, so that repeated characters do
// not show as repeated ones.
int shiftAt(qsizetype i)
{
    return int((17 + 31 * i) % kSpan);
}

bool admitido(QChar c)
{
    return c.unicode() >= kFirst && c.unicode() < kFirst + kSpan;
}

} // namespace

bool ClaveAdmitida(const QString& clave)
{
    for (QChar c : clave)
        if (!admitido(c))
            return false;
    return true;
}

QString CifraClave(const QString& clave)
{
    QString out;
    out.reserve(clave.size());
    for (qsizetype i = 0; i < clave.size(); ++i) {
        const int c = clave[i].unicode();
        out += admitido(clave[i]) ? QChar(kFirst + (c - kFirst + shiftAt(i)) % kSpan) : clave[i];
    }
    return out;
}

QString DescifraClave(const QString& cifrada, const CaracterNoAdmitido& noAdmitido)
{
    // Positions count admitted characters only, so that a stray one costs
    // itself and not the rest of the password.
    QString out;
    for (const QChar c : cifrada) {
        if (!admitido(c)) {
            if (noAdmitido)
                noAdmitido(c);
            continue;
        }
        out += QChar(kFirst + (c.unicode() - kFirst - shiftAt(out.size()) + 2 * kSpan) % kSpan);
    }
    return out;
}

QString LeeVltrPass(const QString& path, const CaracterNoAdmitido& noAdmitido)
{
    const QString file = vt::files::resolve(path);
    if (!QFileInfo(file).isFile())
        return {};
    QStringList lines;
    if (!vt::files::readLines1252(file, &lines).ok || lines.isEmpty())
        return {};
    const QString& line = lines.first();
    if (line.size() < 2)
        return {};
    return DescifraClave(line.mid(1, line.size() - 2), noAdmitido);
}

bool EscribeVltrPass(const QString& path, const QString& clave, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!ClaveAdmitida(clave))
        return fail(QStringLiteral("The password may only hold printable characters without blanks (codes 33 to 126)."));
    const QString target = vt::files::resolve(path);
    const QByteArray bytes = (u'"' + CifraClave(clave) + QStringLiteral("\"\r\n")).toLatin1();
    // A temporary made 0600 from the start, so that the password is never
    // readable by others, not even for a moment.
    const QByteArray tmp = QFile::encodeName(target + QStringLiteral(".tmp"));
    ::unlink(tmp.constData());
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(target + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    bool ok = ::fchmod(fd, 0600) == 0;
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(tmp.constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    const QString why = QString::fromLocal8Bit(std::strerror(ok ? errno : savedErrno));
    ::unlink(tmp.constData());
    return fail(target + QStringLiteral(": ") + why);
}

} // namespace vt

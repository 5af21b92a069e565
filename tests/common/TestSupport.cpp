#include "common/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <stdexcept>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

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

qint64 RunKilledAfter(const std::function<void()>& work, qint64 afterUs)
{
    QElapsedTimer clock;
    clock.start();
    const pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0); // no destructors: the parent's test owns the fixtures
    }
    if (child < 0)
        throw std::runtime_error("fork failed");
    // Polled in short steps, so that work ending early is seen at once.
    int status = 0;
    while (clock.nsecsElapsed() / 1000 < afterUs) {
        if (waitpid(child, &status, WNOHANG) == child)
            return clock.nsecsElapsed() / 1000;
        usleep(200);
    }
    if (waitpid(child, &status, WNOHANG) == child)
        return clock.nsecsElapsed() / 1000;
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

} // namespace vt::test

#pragma once

// A pseudo-terminal pair from socat for the instrument tests: the suite
// opens one end as its serial port, the test plays the instrument on the
// other.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

namespace vt::test {

// Runs the event loop until `done` or `ms` pass.
inline bool Espera(const std::function<bool()>& done, int ms = 5000)
{
    QDeadlineTimer limite(ms);
    while (!done() && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class ParPty {
public:
    ParPty()
    {
        socat_.setProcessChannelMode(QProcess::SeparateChannels);
        socat_.start(QStringLiteral("socat"), {QStringLiteral("-d"), QStringLiteral("-d"),
                                               QStringLiteral("pty,raw,echo=0"), QStringLiteral("pty,raw,echo=0")});
        QString salida;
        static const QRegularExpression re(QStringLiteral("PTY is (\\S+)"));
        QDeadlineTimer limite(5000);
        QStringList rutas;
        while (rutas.size() < 2 && !limite.hasExpired()) {
            socat_.waitForReadyRead(100);
            salida += QString::fromLocal8Bit(socat_.readAllStandardError());
            rutas.clear();
            for (auto it = re.globalMatch(salida); it.hasNext();)
                rutas << it.next().captured(1);
        }
        if (rutas.size() == 2) {
            a = rutas[0];
            b = rutas[1];
            fd_ = ::open(b.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        }
    }
    ~ParPty()
    {
        if (fd_ >= 0)
            ::close(fd_);
        socat_.kill();
        socat_.waitForFinished(2000);
    }
    bool ok() const { return fd_ >= 0; }
    void envia(const QByteArray& bytes)
    {
        qsizetype hecho = 0;
        while (hecho < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.constData() + hecho, size_t(bytes.size() - hecho));
            if (n > 0)
                hecho += n;
            else  // the line is full until the suite reads
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    // What the suite wrote to the port, waiting up to `ms` for `n` bytes.
    QByteArray recibe(qsizetype n, int ms = 3000)
    {
        QByteArray r;
        Espera([&] {
            char buf[256];
            const ssize_t k = ::read(fd_, buf, sizeof buf);
            if (k > 0)
                r.append(buf, k);
            return r.size() >= n;
        }, ms);
        return r;
    }
    QString a, b;

private:
    QProcess socat_;
    int fd_ = -1;
};

} // namespace vt::test

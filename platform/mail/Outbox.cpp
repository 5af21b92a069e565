#include "platform/mail/Outbox.h"

#include "platform/files/WholeFileWriter.h"
#include "platform/mail/Message.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLockFile>
#include <QTimer>

namespace vt::mail {

namespace {

const QString kSuffix = QStringLiteral(".eml");
// While a process sends from the folder it holds this lock; a lock left by
// a process that died is taken over.
const QString kLockName = QStringLiteral(".lock");
// How soon a folder another process was sending from is tried again.
constexpr int kBusyRetryMs = 2000;

} // namespace

Outbox::Outbox(QObject* parent) : QObject(parent) {}

Outbox::~Outbox()
{
    delete session_;
    if (lock_)
        lock_->unlock();
}

void Outbox::setFolder(const QString& folder)
{
    folder_ = QDir::cleanPath(folder);
}

QString Outbox::path(const QString& id) const
{
    return runFolder_ + QLatin1Char('/') + id;
}

QString Outbox::enqueue(const QString& sender, const QStringList& recipients, const QByteArray& data, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    if (folder_.isEmpty())
        return fail(QStringLiteral("No outbox folder"));
    if (!QDir().mkpath(folder_))
        return fail(folder_ + QStringLiteral(": cannot create the folder"));
    // Names sort oldest first: the time to the millisecond, then the
    // process and its own count for mails of the same millisecond.
    const QString hora = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));  // Qt form: a file name
    const QString id = hora + QLatin1Char('-')
                     + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')  // Qt form: part of a file name
                     + QStringLiteral("%1").arg(++counter_, 6, 10, QLatin1Char('0')) + kSuffix;
    // Written beside its name and renamed over it once on disk, so that a
    // mail is either whole in the folder or not there at all; the part's
    // name never ends in the suffix, so no flush takes it for a mail.
    files::WholeFileWriter f;
    if (!f.open(folder_ + QLatin1Char('/') + id) || !f.write(envelopeFile(sender, recipients, data)) || !f.commit())
        return fail(f.error());
    return id;
}

QStringList Outbox::pending() const
{
    return QDir(folder_).entryList({QLatin1Char('*') + kSuffix}, QDir::Files, QDir::Name);
}

bool Outbox::discard(const QString& id)
{
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || !id.endsWith(kSuffix))
        return false;
    return QFile::remove(folder_ + QLatin1Char('/') + id);
}

void Outbox::flush(std::function<void()> then)
{
    if (then)
        then_ << std::move(then);
    // The running flush looks for new mails before it ends.
    if (running_ || scheduled_)
        return;
    // The flush runs from the event loop, never inside its caller: a
    // capture or a log-on that queued a mail goes on at once.
    scheduled_ = true;
    QTimer::singleShot(0, this, &Outbox::run);
}

void Outbox::run()
{
    scheduled_ = false;
    if (running_)
        return;
    runFolder_ = folder_;
    report_ = Report();
    tried_.clear();
    queue_.clear();
    if (runFolder_.isEmpty() || !QDir(runFolder_).exists() || pending().isEmpty()) {
        const auto calls = std::exchange(then_, {});
        for (const auto& c : calls)
            c();
        return;
    }
    lock_ = std::make_unique<QLockFile>(runFolder_ + QLatin1Char('/') + kLockName);
    lock_->setStaleLockTime(0);   // stale only when its process is gone
    if (!lock_->tryLock(0)) {
        lock_.reset();
        QTimer::singleShot(kBusyRetryMs, this, [this] { flush(); });
        const auto calls = std::exchange(then_, {});
        for (const auto& c : calls)
            c();
        return;
    }
    running_ = true;
    QString why;
    server_ = source_ ? source_(&why) : std::nullopt;
    if (!server_) {
        report_.stopped = why.isEmpty() ? QStringLiteral("No mail server") : why;
        SmtpResult r;
        r.failure = SmtpResult::Failure::Settings;
        r.error = report_.stopped;
        for (const QString& id : pending())
            report_.failed << Outcome{id, r};
        end();
        return;
    }
    scan();
    next();
}

void Outbox::scan()
{
    queue_.clear();
    for (const QString& id : QDir(runFolder_).entryList({QLatin1Char('*') + kSuffix}, QDir::Files, QDir::Name))
        if (!tried_.contains(id))
            queue_ << id;
}

void Outbox::next()
{
    if (queue_.isEmpty()) {
        // Mails queued while this flush ran (by this process or another)
        // are taken before it ends.
        scan();
        if (queue_.isEmpty()) {
            end();
            return;
        }
    }
    current_ = queue_.takeFirst();
    tried_ << current_;
    QFile f(path(current_));
    if (!f.open(QIODevice::ReadOnly)) {
        // Sent and removed by another process between the scan and now.
        next();
        return;
    }
    const QByteArray file = f.readAll();
    f.close();
    QString sender;
    QStringList recipients;
    QByteArray data;
    if (!readEnvelopeFile(file, &sender, &recipients, &data)) {
        SmtpResult r;
        r.failure = SmtpResult::Failure::Settings;
        r.error = path(current_) + QStringLiteral(": not a mail of the outbox");
        report_.failed << Outcome{current_, r};
        next();
        return;
    }
    if (!session_) {
        // One connection serves the whole flush.
        session_ = new SmtpSession(*server_, this);
        connect(session_, &SmtpSession::progress, this, [this](int p) { emit progress(current_, p); });
        connect(session_, &SmtpSession::finished, this, &Outbox::sent);
    }
    session_->send(sender, recipients, data);
}

void Outbox::sent(const SmtpResult& r)
{
    const QString id = current_;
    if (r.accepted()) {
        report_.sent << Outcome{id, r};
        // The next mail's first command goes out before this file is
        // removed, so that the removal's wait on the disk overlaps the
        // server's answer instead of adding to it.
        sentFile_ = path(id);
        next();
        removeSent();
        return;
    } else {
        report_.failed << Outcome{id, r};
        if (r.serverWide()) {
            // Every other mail would meet the same server: they wait.
            scan();
            for (const QString& other : std::as_const(queue_))
                report_.failed << Outcome{other, r};
            queue_.clear();
            end();
            return;
        }
    }
    next();
}

void Outbox::removeSent()
{
    if (!sentFile_.isEmpty())
        QFile::remove(std::exchange(sentFile_, QString()));
}

void Outbox::end()
{
    removeSent();
    if (session_) {
        session_->close();
        session_->deleteLater();
        session_ = nullptr;
    }
    if (lock_) {
        lock_->unlock();
        lock_.reset();
    }
    running_ = false;
    current_.clear();
    const Report report = std::exchange(report_, Report());
    emit flushed(report);
    const auto calls = std::exchange(then_, {});
    for (const auto& c : calls)
        c();
}

bool Outbox::waitIdle(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    while (busy() && timer.isActive()) {
        QEventLoop loop;
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &Outbox::flushed, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        QTimer::singleShot(0, &loop, [&loop, this] {
            if (!busy())
                loop.quit();
        });
        loop.exec();
    }
    return !busy();
}

} // namespace vt::mail

#pragma once

#include "platform/mail/Smtp.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLockFile;

// Mails that must not be lost: each is a file of its own in the outbox
// folder (envelope and message, written whole or not at all) and is removed
// only once the server took it. flush() sends what waits, oldest first, from
// the event loop. One process at a time sends from a folder (a lock file),
// so two programs sharing the folder never send a mail twice.
namespace vt::mail {

class Outbox : public QObject {
    Q_OBJECT
public:
    explicit Outbox(QObject* parent = nullptr);
    ~Outbox() override;

    // The folder; created by enqueue() when missing. Changing it while a
    // flush runs takes effect at the next flush.
    void setFolder(const QString& folder);
    QString folder() const { return folder_; }

    // The server, looked up at each flush so that corrected settings serve
    // the mails already waiting; nothing (with the reason) stops the flush.
    using ServerSource = std::function<std::optional<SmtpServer>(QString* why)>;
    void setServerSource(ServerSource source) { source_ = std::move(source); }

    // Writes one mail's file; its name (the mail's id) or, on failure,
    // nothing and the reason in `error`.
    QString enqueue(const QString& sender, const QStringList& recipients, const QByteArray& data,
                    QString* error = nullptr);

    // The ids waiting, oldest first.
    QStringList pending() const;
    // Removes a waiting mail; false when it is not there.
    bool discard(const QString& id);

    // Sends what waits and returns at once. A flush already running takes
    // the mails queued meanwhile; a folder another process is sending from
    // is tried again a little later. `then` runs once this flush has ended
    // (at once when none could start).
    void flush(std::function<void()> then = {});
    bool busy() const { return running_ || scheduled_; }
    // Runs the event loop until no flush runs or `ms` have passed; true
    // when none runs.
    bool waitIdle(int ms);

    struct Outcome {
        QString id;
        SmtpResult result;
    };
    // One flush's account: every mail sent, and every one still waiting
    // with the failure that kept it (a server-wide failure is given to each
    // mail not tried after it).
    struct Report {
        QList<Outcome> sent;
        QList<Outcome> failed;
        QString stopped;   // why the flush could not run at all (no server)
    };

signals:
    void progress(const QString& id, int percent);
    void flushed(const vt::mail::Outbox::Report& report);

private:
    void run();
    void scan();
    void next();
    void sent(const vt::mail::SmtpResult& result);
    void removeSent();
    void end();
    QString path(const QString& id) const;

    QString folder_;
    QString runFolder_;
    ServerSource source_;
    std::unique_ptr<QLockFile> lock_;
    bool running_ = false;
    bool scheduled_ = false;
    QStringList queue_;
    QStringList tried_;
    Report report_;
    std::optional<SmtpServer> server_;
    SmtpSession* session_ = nullptr;
    QString current_;
    QString sentFile_;   // taken by the server, removed once the next mail is on its way
    QList<std::function<void()>> then_;
    int counter_ = 0;
};

} // namespace vt::mail

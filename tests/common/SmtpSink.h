#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A real SMTP server on 127.0.0.1 for the mail tests (tests/common/
// smtp_sink.py on aiosmtpd): it keeps what it takes in a folder that the
// test reads back.
namespace vt::test {

// A certificate for "localhost" and 127.0.0.1, made with openssl once per
// test program; the file is its own authority.
struct SinkCertificate {
    QString cert;
    QString key;
};
const SinkCertificate& TestCertificate();

struct SinkOptions {
    enum class Tls { None, StartTls, Implicit };
    Tls tls = Tls::None;
    QString auth;              // "user:password": a log-in is required
    bool authInClear = false;  // AUTH offered without TLS
    int reject = 0;            // the reply code to the message's data
    double delaySeconds = 0;   // before the data's reply
    int port = 0;              // 0: a free one
    QStringList refuseRcpt;    // answered 550
    QStringList deferRcpt;     // answered 451
};

struct ReceivedMail {
    QString from;
    QStringList rcpt;
    QString login;             // the user that logged in; empty: none
    bool tls = false;
    QByteArray data;           // the message as it arrived
};

// A message as Python's own mail parser reads it (an independent reader of
// what the mail layer writes).
struct ParsedMail {
    bool ok = false;
    QString from, to, cc, subject, date, messageId, contentType;
    QString body;              // the plain-text part, decoded
    QString attachmentName;    // empty: none
    QByteArray attachment;
    int defects = 0;           // what the parser found wrong with the message
};
ParsedMail ParseMail(const QByteArray& data);

class SmtpSink {
public:
    // The messages go to `folder` (a folder of its own when empty), so
    // that a sink started again on the same port adds to the same list.
    explicit SmtpSink(const SinkOptions& options = {}, const QString& folder = QString());
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    // Starts the server and waits until it listens; false (with a test
    // failure) when it does not.
    bool start();
    void stop();
    int port() const { return port_; }
    QString folder() const { return folder_; }

    QList<ReceivedMail> received() const;
    // Runs the event loop until `count` messages arrived or `ms` passed.
    bool waitFor(int count, int ms = 15000) const;
    // One line per log-in attempt: mechanism, tls=True/False, ok=True/False.
    QString authLog() const;

private:
    SinkOptions options_;
    std::unique_ptr<QTemporaryDir> own_;
    QString folder_;
    QProcess process_;
    int port_ = 0;
};

} // namespace vt::test

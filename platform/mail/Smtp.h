#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// Sending messages to an SMTP server from the Qt event loop: send() returns
// at once and the session goes on while the program runs its events; no
// thread of ours is involved.
//
// libcurl's multi interface opens the connection: TCP, TLS (implicit or
// STARTTLS), EHLO and the log-in. The mail transaction itself (MAIL, RCPT,
// DATA and the end of data) is spoken here over that connection with
// curl_easy_send/curl_easy_recv, because libcurl 7.x waits for the server's
// reply to the end of data inside its own call, which would stop the event
// loop for as long as the server takes.
namespace vt::mail {

struct SmtpServer {
    QString host;
    int port = 25;
    // TLS from the first byte (smtps, port 465 by custom); otherwise STARTTLS,
    // required when the session logs in and taken when offered otherwise.
    bool implicitTls = false;
    // The log-in mechanism ("LOGIN", "PLAIN", "CRAM-MD5", ...); empty lets
    // the library choose among those the server offers; "NONE" never logs in.
    QString authMethod;
    QString user;
    QString password;
    // Certificates that vouch for the server; empty: setDefaultCaFile(),
    // else the system's store.
    QString caFile;
    int connectTimeoutSeconds = 30;
    // The longest wait for any one reply of the server.
    int replyTimeoutSeconds = 300;

    // A session logs in when a user is named and the mechanism is not
    // "NONE"; it then never sends the password before TLS is up.
    bool logsIn() const;
};

// The certificates a session trusts when its server names none. Empty (the
// default): the system's store. Tests set the certificate they made.
void setDefaultCaFile(const QString& path);

struct SmtpResult {
    enum class Failure {
        None,       // the server took the message (250 after the data)
        Settings,   // the host, port or options cannot make a connection
        Connect,    // no connection, or the server broke it off or is closing
        NoTls,      // a log-in was due and the server offers no STARTTLS
        Tls,        // the TLS handshake or the server's certificate failed
        Login,      // the server refused the user name or password
        Timeout,    // the server did not answer in time
        Refused,    // the server refused this message: its sender, its recipients or its data
    };
    Failure failure = Failure::None;
    int code = 0;          // the server's last reply code; 0 when it sent none
    QString reply;         // the server's last reply, its lines joined by "\n"
    QString error;         // what failed, in the library's words or ours
    // Recipients the server refused for good while it took the message for
    // the others, each with its reply.
    QStringList refusedRecipients;

    bool accepted() const { return failure == Failure::None; }
    // True when the failure would stop every message to this server, not
    // this one only (nothing is gained by trying the next one now).
    bool serverWide() const;
};

// One connection to one server, for one message or many in a row.
class SmtpSession : public QObject {
    Q_OBJECT
public:
    explicit SmtpSession(const SmtpServer& server, QObject* parent = nullptr);
    // A message still on its way is abandoned (the server keeps nothing
    // it has not acknowledged) and the connection closed.
    ~SmtpSession() override;

    // Sends one message; finished() follows from the event loop, once. The
    // first send opens the connection; later ones reuse it (a connection
    // the server dropped meanwhile is opened again). One message at a time:
    // a send while busy() fails at once with Settings.
    void send(const QString& sender, const QStringList& recipients, const QByteArray& data);
    bool busy() const;
    // Says goodbye to the server (QUIT) and closes the connection.
    void close();

signals:
    // The share of the message's data handed to the server, 0 to 100.
    void progress(int percent);
    void finished(const vt::mail::SmtpResult& result);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace vt::mail

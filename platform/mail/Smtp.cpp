#include "platform/mail/Smtp.h"

#include <QCoreApplication>
#include <QHash>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>

#include <cstring>

namespace vt::mail {

namespace {

QString& defaultCaFile()
{
    static QString path;
    return path;
}

bool curlReady()
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// A host name, an IPv4 address or an IPv6 literal: nothing that could add a
// user, a path or another scheme to the URL the host goes into.
bool goodHost(const QString& host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    for (QChar c : host)
        if (!(c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-')
                                      || c == QLatin1Char('_') || c == QLatin1Char(':') || c == QLatin1Char('[')
                                      || c == QLatin1Char(']'))))
            return false;
    return true;
}

QString urlOf(const SmtpServer& s)
{
    QString host = s.host;
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return (s.implicitTls ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) + host + QLatin1Char(':')
         + QString::number(s.port);  // Qt form: a URL's port
}

// A failure of the connection phase (everything libcurl does).
SmtpResult::Failure classifyConnect(CURLcode code)
{
    switch (code) {
    case CURLE_USE_SSL_FAILED: return SmtpResult::Failure::NoTls;
    case CURLE_LOGIN_DENIED: return SmtpResult::Failure::Login;
    case CURLE_OPERATION_TIMEDOUT: return SmtpResult::Failure::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED: return SmtpResult::Failure::Tls;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_NOT_BUILT_IN: return SmtpResult::Failure::Settings;
    default: return SmtpResult::Failure::Connect;
    }
}

// Lines of the data that start with "." get another one (RFC 5321 4.5.2),
// and the data ends with CR LF before the final ".".
QByteArray dotStuffed(const QByteArray& data)
{
    QByteArray out;
    out.reserve(data.size() + data.size() / 64 + 8);
    bool lineStart = true;
    for (char c : data) {
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = c == '\n';
    }
    if (!out.endsWith("\r\n"))
        out += "\r\n";
    return out + ".\r\n";
}

} // namespace

bool SmtpServer::logsIn() const
{
    return !user.isEmpty() && authMethod.trimmed().compare(QLatin1String("NONE"), Qt::CaseInsensitive) != 0;  // Qt form: a keyword
}

void setDefaultCaFile(const QString& path)
{
    defaultCaFile() = path;
}

bool SmtpResult::serverWide() const
{
    return failure != Failure::None && failure != Failure::Refused;
}

struct SmtpSession::Private {
    enum class State { Idle, Connecting, Mail, Rcpt, Data, Body, Rset };

    struct Watch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    SmtpSession* q;
    SmtpServer server;
    State state = State::Idle;

    // The connection: libcurl's handles while it opens, then our notifiers.
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    QHash<curl_socket_t, Watch> curlWatches;
    QTimer curlTimer;
    bool connected = false;
    bool reused = false;         // the message went out on a connection opened for an earlier one
    QSocketNotifier* readable = nullptr;
    QSocketNotifier* writable = nullptr;
    QByteArray out;
    QByteArray in;
    QTimer replyTimer;
    QByteArray url, userText, passwordText, options, caText;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    QStringList connectLines;    // the reply being read during the connection phase
    QString connectReply;

    // The message on its way.
    QString sender;
    QStringList recipients;
    QByteArray data;
    int rcptIndex = 0;
    QStringList acceptedRcpt;
    QStringList refusedRcpt;
    QString temporaryRcpt;       // a recipient's 4xx reply: the whole message waits
    qsizetype bodyLeft = 0;
    qsizetype bodyTotal = 0;
    int lastPercent = -1;
    SmtpResult afterReset;
    QStringList replyLines;
    int lastCode = 0;
    QString lastReply;

    explicit Private(SmtpSession* owner) : q(owner)
    {
        curlTimer.setSingleShot(true);
        replyTimer.setSingleShot(true);
    }

    // --- results ---

    void finish(SmtpResult r)
    {
        state = State::Idle;
        replyTimer.stop();
        // The result leaves from the event loop, so that its receiver may
        // delete the session or send the next message.
        QTimer::singleShot(0, q, [q = q, r] { emit q->finished(r); });
    }

    void fail(SmtpResult::Failure f, const QString& why)
    {
        SmtpResult r;
        r.failure = f;
        r.code = lastCode;
        r.reply = lastReply;
        r.error = why;
        if (r.serverWide())
            closeConnection();
        finish(r);
    }

    // --- the connection phase, on libcurl's multi interface ---

    static int onSocket(CURL*, curl_socket_t s, int what, void* userp, void*)
    {
        static_cast<Private*>(userp)->watch(s, what);
        return 0;
    }

    static int onTimer(CURLM*, long ms, void* userp)
    {
        // libcurl must not be called from its own callback: the timer does.
        Private* p = static_cast<Private*>(userp);
        if (ms < 0)
            p->curlTimer.stop();
        else
            p->curlTimer.start(int(std::min<long>(ms, 24L * 3600 * 1000)));
        return 0;
    }

    // The server's replies while libcurl talks come as "header in" lines of
    // its protocol trace.
    static int onTrace(CURL*, curl_infotype type, char* text, size_t size, void* userp)
    {
        if (type != CURLINFO_HEADER_IN)
            return 0;
        Private* p = static_cast<Private*>(userp);
        for (QByteArray line : QByteArray(text, qsizetype(size)).split('\n')) {
            line = line.trimmed();  // Qt form: a protocol line
            if (line.isEmpty())
                continue;
            p->connectLines << QString::fromUtf8(line);
            if (line.size() < 4 || line[3] != '-') {
                p->connectReply = p->connectLines.join(QLatin1Char('\n'));
                p->lastCode = line.left(3).toInt();
                p->connectLines.clear();
            }
        }
        return 0;
    }

    // A notifier is never deleted while its own signal may be running.
    static void drop(QSocketNotifier*& n)
    {
        if (!n)
            return;
        n->setEnabled(false);
        n->deleteLater();
        n = nullptr;
    }

    void watch(curl_socket_t s, int what)
    {
        if (connected)
            return;   // the connection is ours now; libcurl keeps it idle
        Watch& w = curlWatches[s];
        if (what == CURL_POLL_REMOVE) {
            drop(w.read);
            drop(w.write);
            curlWatches.remove(s);
            return;
        }
        const bool wantRead = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
        const bool wantWrite = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
        if (wantRead && !w.read) {
            w.read = new QSocketNotifier(qintptr(s), QSocketNotifier::Read, q);
            QObject::connect(w.read, &QSocketNotifier::activated, q, [this, s] { act(s, CURL_CSELECT_IN); });
        } else if (!wantRead) {
            drop(w.read);
        }
        if (wantWrite && !w.write) {
            w.write = new QSocketNotifier(qintptr(s), QSocketNotifier::Write, q);
            QObject::connect(w.write, &QSocketNotifier::activated, q, [this, s] { act(s, CURL_CSELECT_OUT); });
        } else if (!wantWrite) {
            drop(w.write);
        }
    }

    void dropCurlWatches()
    {
        for (Watch& w : curlWatches) {
            drop(w.read);
            drop(w.write);
        }
        curlWatches.clear();
    }

    void act(curl_socket_t s, int mask)
    {
        if (!multi || connected)
            return;
        int running = 0;
        curl_multi_socket_action(multi, s, mask, &running);
        int left = 0;
        while (CURLMsg* m = multi ? curl_multi_info_read(multi, &left) : nullptr)
            if (m->msg == CURLMSG_DONE && m->easy_handle == easy) {
                connectionDone(m->data.result);
                return;
            }
    }

    void openConnection()
    {
        closeConnection();
        if (!curlReady())
            return fail(SmtpResult::Failure::Settings, QStringLiteral("libcurl could not be initialised"));
        state = State::Connecting;
        connectReply.clear();
        connectLines.clear();
        lastCode = 0;
        lastReply.clear();
        errorBuffer[0] = 0;
        multi = curl_multi_init();
        easy = curl_easy_init();
        curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Private::onSocket);
        curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Private::onTimer);
        curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
        url = urlOf(server).toUtf8();
        CURL* e = easy;
        curl_easy_setopt(e, CURLOPT_URL, url.constData());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        // libcurl connects, secures and logs in; the transaction is ours.
        curl_easy_setopt(e, CURLOPT_CONNECT_ONLY, 1L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, long(server.connectTimeoutSeconds));
        curl_easy_setopt(e, CURLOPT_TIMEOUT, long(server.connectTimeoutSeconds + server.replyTimeoutSeconds));
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &Private::onTrace);
        curl_easy_setopt(e, CURLOPT_DEBUGDATA, this);
        if (!server.implicitTls)
            curl_easy_setopt(e, CURLOPT_USE_SSL, long(server.logsIn() ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        const QString ca = server.caFile.isEmpty() ? defaultCaFile() : server.caFile;
        if (!ca.isEmpty()) {
            caText = ca.toLocal8Bit();
            curl_easy_setopt(e, CURLOPT_CAINFO, caText.constData());
        }
        if (server.logsIn()) {
            userText = server.user.toUtf8();
            passwordText = server.password.toUtf8();
            curl_easy_setopt(e, CURLOPT_USERNAME, userText.constData());
            curl_easy_setopt(e, CURLOPT_PASSWORD, passwordText.constData());
            if (!server.authMethod.trimmed().isEmpty()) {  // Qt form: a keyword
                options = "AUTH=" + server.authMethod.trimmed().toUpper().toUtf8();  // Qt form: a keyword
                curl_easy_setopt(e, CURLOPT_LOGIN_OPTIONS, options.constData());
            }
        }
        QObject::disconnect(&curlTimer, nullptr, q, nullptr);
        QObject::connect(&curlTimer, &QTimer::timeout, q, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
        if (curl_multi_add_handle(multi, easy) != CURLM_OK)
            fail(SmtpResult::Failure::Settings, QStringLiteral("The connection could not be started"));
    }

    void connectionDone(CURLcode code)
    {
        curlTimer.stop();
        dropCurlWatches();
        lastReply = connectReply;
        if (code != CURLE_OK) {
            const QString why = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
            closeConnection();
            return fail(classifyConnect(code), why);
        }
        curl_socket_t s = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &s) != CURLE_OK || s == CURL_SOCKET_BAD) {
            closeConnection();
            return fail(SmtpResult::Failure::Connect, QStringLiteral("No connection to the server"));
        }
        curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L);
        connected = true;
        readable = new QSocketNotifier(qintptr(s), QSocketNotifier::Read, q);
        QObject::connect(readable, &QSocketNotifier::activated, q, [this] { onReadable(); });
        writable = new QSocketNotifier(qintptr(s), QSocketNotifier::Write, q);
        writable->setEnabled(false);
        QObject::connect(writable, &QSocketNotifier::activated, q, [this] { flushOut(); });
        startMail();
    }

    void closeConnection()
    {
        curlTimer.stop();
        replyTimer.stop();
        dropCurlWatches();
        drop(readable);
        drop(writable);
        if (easy) {
            if (multi)
                curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        if (multi) {
            curl_multi_cleanup(multi);
            multi = nullptr;
        }
        connected = false;
        out.clear();
        in.clear();
        replyLines.clear();
    }

    // --- the transaction, spoken here ---

    void command(const QByteArray& line)
    {
        out += line + "\r\n";
        replyTimer.start(server.replyTimeoutSeconds * 1000);
        flushOut();
    }

    void flushOut()
    {
        while (connected && !out.isEmpty()) {
            size_t n = 0;
            const CURLcode c = curl_easy_send(easy, out.constData(), size_t(out.size()), &n);
            if (c == CURLE_AGAIN) {
                writable->setEnabled(true);
                return;
            }
            if (c != CURLE_OK)
                return lost(QString::fromUtf8(curl_easy_strerror(c)));
            out.remove(0, qsizetype(n));
            if (bodyLeft > 0) {
                bodyLeft = std::max<qsizetype>(0, bodyLeft - qsizetype(n));
                reportProgress();
            }
        }
        if (writable)
            writable->setEnabled(false);
    }

    void reportProgress()
    {
        const int percent = bodyTotal > 0 ? int((bodyTotal - bodyLeft) * 100 / bodyTotal) : 100;
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        QMetaObject::invokeMethod(q, [q = q, percent] { emit q->progress(percent); }, Qt::QueuedConnection);
    }

    void onReadable()
    {
        char buffer[16384];
        while (connected) {
            size_t n = 0;
            const CURLcode c = curl_easy_recv(easy, buffer, sizeof buffer, &n);
            if (c == CURLE_AGAIN)
                break;
            if (c != CURLE_OK)
                return lost(QString::fromUtf8(curl_easy_strerror(c)));
            if (n == 0)
                return lost(QStringLiteral("The server closed the connection"));
            in.append(buffer, qsizetype(n));
        }
        qsizetype end;
        while (connected && (end = in.indexOf('\n')) >= 0) {
            const QByteArray line = in.left(end).trimmed();  // Qt form: a protocol line
            in.remove(0, end + 1);
            replyLines << QString::fromUtf8(line);
            // "250-" continues a reply; "250 " (or a short line) ends it.
            if (line.size() >= 4 && line[3] == '-')
                continue;
            lastCode = line.left(3).toInt();
            lastReply = replyLines.join(QLatin1Char('\n'));
            replyLines.clear();
            replyTimer.stop();
            onReply(lastCode);
        }
    }

    // The connection broke. A message that had not reached the server on a
    // connection kept from an earlier one goes again on a new connection.
    void lost(const QString& why)
    {
        const bool retry = reused && state == State::Mail;
        closeConnection();
        if (retry) {
            reused = false;
            openConnection();
            return;
        }
        if (state == State::Idle)
            return;   // dropped between messages: the next send reconnects
        fail(SmtpResult::Failure::Connect, why);
    }

    void startMail()
    {
        state = State::Mail;
        rcptIndex = 0;
        acceptedRcpt.clear();
        refusedRcpt.clear();
        temporaryRcpt.clear();
        lastPercent = -1;
        bodyLeft = bodyTotal = 0;
        command("MAIL FROM:<" + sender.toUtf8() + ">");
    }

    void refuse()
    {
        SmtpResult r;
        r.failure = SmtpResult::Failure::Refused;
        r.code = lastCode;
        r.reply = lastReply;
        r.error = QStringLiteral("The server refused the message");
        resetThen(r);
    }

    // Ends the transaction the server refused, so that the connection
    // serves the next message, and then gives `r`.
    void resetThen(const SmtpResult& r)
    {
        afterReset = r;
        state = State::Rset;
        command("RSET");
    }

    void onReply(int code)
    {
        if (code == 421) {
            // The server is closing the connection: nothing goes now.
            const State was = state;
            closeConnection();
            if (was != State::Idle)
                fail(SmtpResult::Failure::Connect, QStringLiteral("The server is closing the connection"));
            return;
        }
        const bool ok = code >= 200 && code < 300;
        switch (state) {
        case State::Idle:
        case State::Connecting: return;
        case State::Mail:
            if (!ok)
                return refuse();
            state = State::Rcpt;
            command("RCPT TO:<" + recipients[0].toUtf8() + ">");
            return;
        case State::Rcpt:
            if (ok)
                acceptedRcpt << recipients[rcptIndex];
            else if (code >= 400 && code < 500)
                temporaryRcpt = lastReply;
            else
                refusedRcpt << recipients[rcptIndex] + QStringLiteral(": ") + lastReply;
            if (++rcptIndex < recipients.size()) {
                command("RCPT TO:<" + recipients[rcptIndex].toUtf8() + ">");
                return;
            }
            // A recipient to try again later keeps the whole message back,
            // so that it is never delivered to some twice.
            if (!temporaryRcpt.isEmpty() || acceptedRcpt.isEmpty()) {
                SmtpResult r;
                r.failure = SmtpResult::Failure::Refused;
                r.code = lastCode;
                r.reply = temporaryRcpt.isEmpty() ? lastReply : temporaryRcpt;
                r.error = QStringLiteral("The server refused the recipients");
                r.refusedRecipients = refusedRcpt;
                return resetThen(r);
            }
            state = State::Data;
            command("DATA");
            return;
        case State::Data:
            if (code != 354)
                return refuse();
            state = State::Body;
            {
                const QByteArray body = dotStuffed(data);
                bodyTotal = bodyLeft = body.size();
                reportProgress();
                out += body;
                replyTimer.start(server.replyTimeoutSeconds * 1000);
                flushOut();
            }
            return;
        case State::Body: {
            SmtpResult r;
            r.code = code;
            r.reply = lastReply;
            r.refusedRecipients = refusedRcpt;
            if (!ok) {
                r.failure = SmtpResult::Failure::Refused;
                r.error = QStringLiteral("The server refused the message");
            }
            finish(r);
            return;
        }
        case State::Rset:
            if (!ok)
                closeConnection();
            finish(afterReset);
            return;
        }
    }
};

SmtpSession::SmtpSession(const SmtpServer& server, QObject* parent) : QObject(parent), d(std::make_unique<Private>(this))
{
    d->server = server;
    connect(&d->replyTimer, &QTimer::timeout, this, [this] {
        d->closeConnection();
        d->fail(SmtpResult::Failure::Timeout, QStringLiteral("The server did not answer in time"));
    });
}

SmtpSession::~SmtpSession()
{
    d->closeConnection();
}

bool SmtpSession::busy() const
{
    return d->state != Private::State::Idle;
}

void SmtpSession::send(const QString& sender, const QStringList& recipients, const QByteArray& data)
{
    SmtpResult refused;
    refused.failure = SmtpResult::Failure::Settings;
    const auto failNow = [this, &refused](const QString& why) {
        refused.error = why;
        QTimer::singleShot(0, this, [this, refused] { emit finished(refused); });
    };
    if (busy())
        return failNow(QStringLiteral("A message is still on its way"));
    const SmtpServer& s = d->server;
    if (!goodHost(s.host))
        return failNow(QStringLiteral("Not a host name: ") + s.host);
    if (s.port < 1 || s.port > 65535)
        return failNow(QStringLiteral("Not a port: ") + QString::number(s.port));  // Qt form: a technical message
    if (recipients.isEmpty())
        return failNow(QStringLiteral("No recipient"));
    if (!QCoreApplication::instance())
        return failNow(QStringLiteral("No event loop to send from"));
    d->sender = sender;
    d->recipients = recipients;
    d->data = data;
    d->lastCode = 0;
    d->lastReply.clear();
    if (d->connected) {
        d->reused = true;
        d->startMail();
    } else {
        d->reused = false;
        d->openConnection();
    }
}

void SmtpSession::close()
{
    if (d->connected && d->state == Private::State::Idle) {
        // Best effort: the server may log a goodbye; nothing waits for it.
        size_t n = 0;
        curl_easy_send(d->easy, "QUIT\r\n", 6, &n);
    }
    d->closeConnection();
    d->state = Private::State::Idle;
}

} // namespace vt::mail

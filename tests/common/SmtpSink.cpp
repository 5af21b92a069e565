#include "common/SmtpSink.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

namespace vt::test {

const SinkCertificate& TestCertificate()
{
    static QTemporaryDir dir;
    static const SinkCertificate made = [] {
        SinkCertificate c{dir.filePath(QStringLiteral("cert.pem")), dir.filePath(QStringLiteral("key.pem"))};
        QProcess p;
        p.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                 QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                 QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"),
                 QStringLiteral("-keyout"), c.key, QStringLiteral("-out"), c.cert});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            ADD_FAILURE() << "openssl made no certificate: " << p.readAllStandardError().toStdString();
        return c;
    }();
    return made;
}

ParsedMail ParseMail(const QByteArray& data)
{
    static const char script[] = R"(
import base64, email, email.policy, json, sys
m = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
out = {k: str(m[h] or '') for k, h in [('from', 'From'), ('to', 'To'), ('cc', 'Cc'), ('subject', 'Subject'),
                                         ('date', 'Date'), ('messageId', 'Message-ID'), ('contentType', 'Content-Type')]}
body = m.get_body(('plain',))
out['body'] = body.get_content() if body is not None else ''
out['attachmentName'] = ''
out['attachment'] = ''
defects = len(m.defects)
for part in m.walk():
    defects += len(part.defects)
    if part.get_content_disposition() == 'attachment':
        out['attachmentName'] = part.get_filename()
        out['attachment'] = base64.b64encode(part.get_payload(decode=True)).decode()
out['defects'] = defects
print(json.dumps(out))
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script)});
    p.write(data);
    p.closeWriteChannel();
    ParsedMail m;
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "python's mail parser failed: " << p.readAllStandardError().toStdString();
        return m;
    }
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const auto text = [&o](const char* k) { return o.value(QLatin1String(k)).toString(); };
    m.ok = true;
    m.from = text("from");
    m.to = text("to");
    m.cc = text("cc");
    m.subject = text("subject");
    m.date = text("date");
    m.messageId = text("messageId");
    m.contentType = text("contentType");
    m.body = text("body");
    m.attachmentName = text("attachmentName");
    m.attachment = QByteArray::fromBase64(text("attachment").toLatin1());
    m.defects = o.value(QStringLiteral("defects")).toInt();
    return m;
}

SmtpSink::SmtpSink(const SinkOptions& options, const QString& folder) : options_(options), folder_(folder)
{
    if (folder_.isEmpty()) {
        own_ = std::make_unique<QTemporaryDir>();
        folder_ = own_->path();
    }
    port_ = options.port;
}

SmtpSink::~SmtpSink()
{
    stop();
}

bool SmtpSink::start()
{
    QStringList args = {QStringLiteral(VT_SOURCE_DIR "/tests/common/smtp_sink.py"), folder_,
                        QStringLiteral("--port"), QString::number(port_)};
    if (options_.tls != SinkOptions::Tls::None) {
        const SinkCertificate& c = TestCertificate();
        args << (options_.tls == SinkOptions::Tls::StartTls ? QStringLiteral("--starttls") : QStringLiteral("--tls"))
             << c.cert << c.key;
    }
    if (!options_.auth.isEmpty())
        args << QStringLiteral("--auth") << options_.auth;
    if (options_.authInClear)
        args << QStringLiteral("--auth-in-clear");
    if (options_.reject)
        args << QStringLiteral("--reject") << QString::number(options_.reject);
    if (options_.delaySeconds > 0)
        args << QStringLiteral("--delay") << QString::number(options_.delaySeconds);
    for (const QString& r : options_.refuseRcpt)
        args << QStringLiteral("--refuse-rcpt") << r;
    for (const QString& r : options_.deferRcpt)
        args << QStringLiteral("--defer-rcpt") << r;
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // The system's Python, which has aiosmtpd (a user's own Python may not).
    process_.start(QStringLiteral("/usr/bin/python3"), args);
    QDeadlineTimer deadline(15000);
    QByteArray out;
    while (!deadline.hasExpired() && !out.contains('\n')) {
        if (!process_.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        out += process_.readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (!line.startsWith("PORT ")) {
        ADD_FAILURE() << "the SMTP sink did not start: " << process_.readAllStandardError().toStdString();
        return false;
    }
    port_ = line.mid(5).toInt();
    return true;
}

void SmtpSink::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished(5000);
}

QList<ReceivedMail> SmtpSink::received() const
{
    QList<ReceivedMail> out;
    const QDir dir(folder_);
    for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        ReceivedMail m;
        QFile data(dir.filePath(name));
        QFile meta(dir.filePath(name.chopped(4) + QStringLiteral(".json")));
        if (!data.open(QIODevice::ReadOnly) || !meta.open(QIODevice::ReadOnly))
            continue;
        m.data = data.readAll();
        const QJsonObject o = QJsonDocument::fromJson(meta.readAll()).object();
        m.from = o.value(QStringLiteral("from")).toString();
        for (const QJsonValue& v : o.value(QStringLiteral("rcpt")).toArray())
            m.rcpt << v.toString();
        m.login = o.value(QStringLiteral("login")).toString();
        m.tls = o.value(QStringLiteral("tls")).toBool();
        out << m;
    }
    return out;
}

bool SmtpSink::waitFor(int count, int ms) const
{
    QDeadlineTimer deadline(ms);
    while (received().size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return received().size() >= count;
}

QString SmtpSink::authLog() const
{
    QFile f(QDir(folder_).filePath(QStringLiteral("auth.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace vt::test

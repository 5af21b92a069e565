#include "common/SmtpSink.h"
#include "platform/mail/Message.h"
#include "platform/mail/Smtp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace vt::mail;
using vt::test::SinkOptions;
using vt::test::SmtpSink;

namespace {

QByteArray message(const QString& subject)
{
    Message m;
    m.from = QStringLiteral("veltrano@planta.example");
    m.to = {QStringLiteral("supervisor@planta.example")};
    m.subject = subject;
    m.body = QStringLiteral("Valor rechazado: 12.7 mm");
    return compose(m).data;
}

// Sends and runs the event loop until the result is in.
SmtpResult send(const SmtpServer& server, const QByteArray& data, QList<int>* progress = nullptr)
{
    SmtpSession s(server);
    std::optional<SmtpResult> result;
    QEventLoop loop;
    QObject::connect(&s, &SmtpSession::finished, &loop, [&](const SmtpResult& r) {
        result = r;
        loop.quit();
    });
    if (progress)
        QObject::connect(&s, &SmtpSession::progress, &loop, [progress](int p) { *progress << p; });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    s.send(QStringLiteral("veltrano@planta.example"), {QStringLiteral("supervisor@planta.example")}, data);
    loop.exec();
    EXPECT_TRUE(result.has_value()) << "no result within 30 s";
    return result.value_or(SmtpResult{});
}

SmtpServer serverOf(const SmtpSink& sink, const QString& user = QString(), const QString& password = QString())
{
    SmtpServer s;
    s.host = QStringLiteral("localhost");
    s.port = sink.port();
    s.user = user;
    s.password = password;
    s.caFile = vt::test::TestCertificate().cert;
    return s;
}

} // namespace

TEST(Smtp, TheMessageArrivesWithAndWithoutTlsAndLogIn)
{
    struct Case {
        const char* what;
        SinkOptions::Tls tls;
        bool implicit;
        QString auth;
        QString method;
        bool tlsExpected;
    };
    const QList<Case> cases = {
        {"plain, no log-in", SinkOptions::Tls::None, false, QString(), QString(), false},
        {"STARTTLS taken when offered", SinkOptions::Tls::StartTls, false, QString(), QString(), true},
        {"STARTTLS with AUTH LOGIN", SinkOptions::Tls::StartTls, false, QStringLiteral("jefe:señal"), QStringLiteral("LOGIN"), true},
        {"implicit TLS with AUTH PLAIN", SinkOptions::Tls::Implicit, true, QStringLiteral("jefe:señal"), QStringLiteral("plain"), true},
        {"the library's choice of mechanism", SinkOptions::Tls::StartTls, false, QStringLiteral("jefe:señal"), QString(), true},
    };
    for (const Case& k : cases) {
        SinkOptions o;
        o.tls = k.tls;
        o.auth = k.auth;
        SmtpSink sink(o);
        ASSERT_TRUE(sink.start()) << k.what;
        SmtpServer server = serverOf(sink, k.auth.section(':', 0, 0), k.auth.section(':', 1));
        server.implicitTls = k.implicit;
        server.authMethod = k.method;
        QList<int> progress;
        const SmtpResult r = send(server, message(QString::fromUtf8(k.what)), &progress);
        EXPECT_TRUE(r.accepted()) << k.what << ": " << r.error.toStdString() << " / " << r.reply.toStdString();
        EXPECT_EQ(r.code, 250) << k.what;
        EXPECT_TRUE(r.reply.startsWith("250 2.0.0 Kept by the test sink")) << r.reply.toStdString();
        ASSERT_TRUE(sink.waitFor(1)) << k.what;
        const vt::test::ReceivedMail got = sink.received().first();
        EXPECT_EQ(got.tls, k.tlsExpected) << k.what;
        EXPECT_EQ(got.login, k.auth.section(':', 0, 0)) << k.what;
        EXPECT_EQ(got.rcpt, QStringList{"supervisor@planta.example"});
        EXPECT_EQ(vt::test::ParseMail(got.data).subject, QString::fromUtf8(k.what));
        ASSERT_FALSE(progress.isEmpty()) << k.what;
        EXPECT_EQ(progress.last(), 100) << k.what;
    }
}

TEST(Smtp, APasswordIsNeverSentBeforeTls)
{
    // A server that offers AUTH without STARTTLS.
    SinkOptions o;
    o.auth = QStringLiteral("jefe:secreto");
    o.authInClear = true;
    SmtpSink sink(o);
    ASSERT_TRUE(sink.start());
    const SmtpResult r = send(serverOf(sink, QStringLiteral("jefe"), QStringLiteral("secreto")), message(QStringLiteral("x")));
    EXPECT_EQ(r.failure, SmtpResult::Failure::NoTls) << r.error.toStdString();
    EXPECT_TRUE(r.serverWide());
    EXPECT_EQ(sink.authLog(), "") << "no log-in was tried";
    EXPECT_TRUE(sink.received().isEmpty());
    // "NONE" sends no password, so it needs no TLS.
    SmtpServer none = serverOf(sink, QStringLiteral("jefe"), QStringLiteral("secreto"));
    none.authMethod = QStringLiteral("NONE");
    EXPECT_FALSE(none.logsIn());
    EXPECT_EQ(send(none, message(QStringLiteral("x"))).failure, SmtpResult::Failure::Refused)
        << "the server wants a log-in before MAIL";
    EXPECT_EQ(sink.authLog(), "");
}

TEST(Smtp, FailuresSayWhatWentWrongWithTheServersReply)
{
    SinkOptions tlsAuth;
    tlsAuth.tls = SinkOptions::Tls::StartTls;
    tlsAuth.auth = QStringLiteral("jefe:secreto");
    SmtpSink login(tlsAuth);
    ASSERT_TRUE(login.start());
    const SmtpResult wrong = send(serverOf(login, QStringLiteral("jefe"), QStringLiteral("otra")), message(QStringLiteral("x")));
    EXPECT_EQ(wrong.failure, SmtpResult::Failure::Login) << wrong.error.toStdString();
    EXPECT_EQ(wrong.code, 535);

    SmtpServer untrusted = serverOf(login, QStringLiteral("jefe"), QStringLiteral("secreto"));
    untrusted.caFile = QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
    EXPECT_EQ(send(untrusted, message(QStringLiteral("x"))).failure, SmtpResult::Failure::Tls)
        << "a certificate nobody vouches for is refused";

    SinkOptions refusing;
    refusing.reject = 554;
    SmtpSink refuses(refusing);
    ASSERT_TRUE(refuses.start());
    const SmtpResult refused = send(serverOf(refuses), message(QStringLiteral("x")));
    EXPECT_EQ(refused.failure, SmtpResult::Failure::Refused);
    EXPECT_FALSE(refused.serverWide());
    EXPECT_EQ(refused.code, 554);
    EXPECT_EQ(refused.reply, "554 5.7.1 Refused by the test sink");

    const int port = refuses.port();
    refuses.stop();
    SmtpServer down;
    down.host = QStringLiteral("127.0.0.1");
    down.port = port;
    const SmtpResult none = send(down, message(QStringLiteral("x")));
    EXPECT_EQ(none.failure, SmtpResult::Failure::Connect);
    EXPECT_EQ(none.code, 0);
    EXPECT_FALSE(none.error.isEmpty());

    for (const QString& host : {QStringLiteral(""), QStringLiteral("user@host"), QStringLiteral("host/path"), QStringLiteral("a b")}) {
        down.host = host;
        EXPECT_EQ(send(down, message(QStringLiteral("x"))).failure, SmtpResult::Failure::Settings) << host.toStdString();
    }
}

TEST(Smtp, ARecipientRefusedForGoodIsReportedAndOneToRetryKeepsTheWholeMessageBack)
{
    SinkOptions o;
    o.refuseRcpt = {QStringLiteral("nadie@planta.example")};
    o.deferRcpt = {QStringLiteral("luego@planta.example")};
    SmtpSink sink(o);
    ASSERT_TRUE(sink.start());
    SmtpSession s(serverOf(sink));
    const auto sendTo = [&s](const QStringList& to) {
        std::optional<SmtpResult> result;
        QEventLoop loop;
        QObject::connect(&s, &SmtpSession::finished, &loop, [&](const SmtpResult& r) {
            result = r;
            loop.quit();
        });
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        s.send(QStringLiteral("a@x"), to, message(QStringLiteral("varios")));
        loop.exec();
        QObject::disconnect(&s, &SmtpSession::finished, &loop, nullptr);
        return result.value_or(SmtpResult{});
    };
    const SmtpResult partly = sendTo({QStringLiteral("ana@planta.example"), QStringLiteral("nadie@planta.example")});
    EXPECT_TRUE(partly.accepted());
    EXPECT_EQ(partly.refusedRecipients, QStringList{"nadie@planta.example: 550 5.1.1 No such user here"});
    const SmtpResult later = sendTo({QStringLiteral("ana@planta.example"), QStringLiteral("luego@planta.example")});
    EXPECT_EQ(later.failure, SmtpResult::Failure::Refused);
    EXPECT_EQ(later.reply, "451 4.3.0 Try again later");
    const SmtpResult nobody = sendTo({QStringLiteral("nadie@planta.example")});
    EXPECT_EQ(nobody.failure, SmtpResult::Failure::Refused);
    EXPECT_EQ(nobody.code, 550) << "the refusal, not the reset that followed it";
    EXPECT_TRUE(sendTo({QStringLiteral("ana@planta.example")}).accepted()) << "the connection still serves";
    ASSERT_TRUE(sink.waitFor(2));
    EXPECT_EQ(sink.received()[0].rcpt, QStringList{"ana@planta.example"});
}

TEST(Smtp, TheEventLoopRunsOnWhileTheServerTakesItsTimeAndOneConnectionServesMany)
{
    SinkOptions slow;
    slow.delaySeconds = 2;
    SmtpSink sink(slow);
    ASSERT_TRUE(sink.start());
    QElapsedTimer t;
    t.start();
    SmtpSession s(serverOf(sink));
    std::optional<SmtpResult> result;
    QObject::connect(&s, &SmtpSession::finished, [&result](const SmtpResult& r) { result = r; });
    s.send(QStringLiteral("a@x"), {QStringLiteral("b@y")}, message(QStringLiteral("lento")));
    EXPECT_LT(t.elapsed(), 500);
    EXPECT_TRUE(s.busy());
    // A timer of the program keeps its pace while the server waits to
    // answer the end of the data.
    int ticks = 0;
    qint64 longestGap = 0, last = t.elapsed();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        longestGap = std::max(longestGap, t.elapsed() - last);
        last = t.elapsed();
    });
    tick.start(50);
    QEventLoop loop;
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    QObject::connect(&s, &SmtpSession::finished, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->accepted()) << result->error.toStdString();
    EXPECT_GE(t.elapsed(), 2000);
    EXPECT_LT(longestGap, 500) << "the loop stood still";
    EXPECT_GE(ticks, 20);
    // The next message goes on the same connection.
    result.reset();
    s.send(QStringLiteral("a@x"), {QStringLiteral("c@z"), QStringLiteral("d@w")}, message(QStringLiteral("segundo")));
    loop.exec();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->accepted()) << result->error.toStdString();
    ASSERT_TRUE(sink.waitFor(2));
    EXPECT_EQ(sink.received()[1].rcpt, QStringList({"c@z", "d@w"}));
    // Abandoning a send on the way leaves nothing behind.
    s.send(QStringLiteral("a@x"), {QStringLiteral("b@y")}, message(QStringLiteral("abandonado")));
}

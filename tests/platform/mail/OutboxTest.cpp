#include "common/SmtpSink.h"
#include "platform/mail/Message.h"
#include "platform/mail/Outbox.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace vt::mail;
using vt::test::SinkOptions;
using vt::test::SmtpSink;

namespace {

QByteArray message(int n)
{
    Message m;
    m.from = QStringLiteral("veltrano@planta.example");
    m.to = {QStringLiteral("supervisor@planta.example")};
    m.subject = QStringLiteral("Aviso %1").arg(n);
    m.body = QStringLiteral("Cuerpo del aviso %1").arg(n);
    return compose(m).data;
}

class OutboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        box.setFolder(dir.filePath(QStringLiteral("Correo")));
        box.setServerSource([this](QString*) {
            SmtpServer s;
            s.host = QStringLiteral("127.0.0.1");
            s.port = port;
            return std::optional<SmtpServer>(s);
        });
        QObject::connect(&box, &Outbox::flushed, [this](const Outbox::Report& r) { reports << r; });
    }

    QString enqueue(int n)
    {
        QString error;
        const QString id = box.enqueue(QStringLiteral("veltrano@planta.example"), {QStringLiteral("supervisor@planta.example")},
                                       message(n), &error);
        EXPECT_FALSE(id.isEmpty()) << error.toStdString();
        return id;
    }

    void flushAndWait()
    {
        box.flush();
        EXPECT_TRUE(box.waitIdle(30000));
    }

    QStringList subjects(const SmtpSink& sink) const
    {
        QStringList out;
        for (const vt::test::ReceivedMail& m : sink.received())
            out << vt::test::ParseMail(m.data).subject;
        return out;
    }

    QTemporaryDir dir;
    Outbox box;
    int port = 0;
    QList<Outbox::Report> reports;
};

} // namespace

TEST_F(OutboxTest, MailsGoOldestFirstAndLeaveTheFolderOnlyOnceTaken)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.start());
    port = sink.port();
    const QStringList ids = {enqueue(1), enqueue(2), enqueue(3)};
    EXPECT_EQ(box.pending(), ids) << "oldest first by name";
    flushAndWait();
    EXPECT_EQ(subjects(sink), QStringList({"Aviso 1", "Aviso 2", "Aviso 3"}));
    EXPECT_TRUE(box.pending().isEmpty());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].sent.size(), 3);
    EXPECT_TRUE(reports[0].failed.isEmpty());
    EXPECT_EQ(QDir(box.folder()).entryList(QDir::Files | QDir::Hidden).size(), 0) << "no lock or temporary file stays";
}

TEST_F(OutboxTest, AMailWaitsWhileTheServerIsDownOrRefusesAndArrivesOnceAfterwards)
{
    SinkOptions refusing;
    refusing.reject = 554;
    const QString received = dir.filePath(QStringLiteral("sink"));
    {
        SmtpSink refuses(refusing, received);
        ASSERT_TRUE(refuses.start());
        port = refuses.port();
        enqueue(1);
        enqueue(2);
        flushAndWait();
        ASSERT_EQ(reports.size(), 1);
        ASSERT_EQ(reports[0].failed.size(), 2) << "a refusal of one mail does not stop the next";
        EXPECT_EQ(reports[0].failed[0].result.code, 554);
        EXPECT_EQ(box.pending().size(), 2);
    }
    // Down: the first failure stops the flush and the rest wait with it.
    enqueue(3);
    flushAndWait();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[1].failed.size(), 3);
    EXPECT_EQ(reports[1].failed[2].result.failure, SmtpResult::Failure::Connect);
    EXPECT_EQ(box.pending().size(), 3);

    SinkOptions same;
    same.port = port;
    SmtpSink sink(same, received);
    ASSERT_TRUE(sink.start());
    flushAndWait();
    flushAndWait();
    EXPECT_EQ(subjects(sink), QStringList({"Aviso 1", "Aviso 2", "Aviso 3"})) << "each once";
    EXPECT_TRUE(box.pending().isEmpty());
}

TEST_F(OutboxTest, MailsQueuedDuringAFlushGoInItAndAFolderInUseIsTriedLater)
{
    SinkOptions slow;
    slow.delaySeconds = 0.3;
    SmtpSink sink(slow);
    ASSERT_TRUE(sink.start());
    port = sink.port();
    enqueue(1);
    int thenCalls = 0;
    box.flush([&thenCalls] { ++thenCalls; });
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(box.busy());
    enqueue(2);
    box.flush([&thenCalls] { ++thenCalls; });
    EXPECT_TRUE(box.waitIdle(30000));
    EXPECT_EQ(subjects(sink), QStringList({"Aviso 1", "Aviso 2"}));
    EXPECT_EQ(reports.size(), 1) << "one flush took both";
    EXPECT_EQ(thenCalls, 2);

    // A second outbox on the same folder (another program) waits for the
    // first to finish instead of sending the same mail again.
    Outbox other;
    other.setFolder(box.folder());
    other.setServerSource([this](QString*) {
        SmtpServer s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port;
        return std::optional<SmtpServer>(s);
    });
    enqueue(3);
    box.flush();
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    other.flush();
    EXPECT_TRUE(box.waitIdle(30000));
    EXPECT_TRUE(other.waitIdle(30000));
    QTimer::singleShot(2500, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(other.waitIdle(30000));
    EXPECT_EQ(subjects(sink), QStringList({"Aviso 1", "Aviso 2", "Aviso 3"}));
}

TEST_F(OutboxTest, WithoutServerSettingsEveryMailWaitsAndADamagedFileIsPassedOver)
{
    box.setServerSource([](QString* why) {
        *why = QStringLiteral("VTMail.xml Not Found");
        return std::optional<SmtpServer>();
    });
    enqueue(1);
    flushAndWait();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].stopped, "VTMail.xml Not Found");
    ASSERT_EQ(reports[0].failed.size(), 1);
    EXPECT_EQ(box.pending().size(), 1);

    SmtpSink sink;
    ASSERT_TRUE(sink.start());
    port = sink.port();
    SetUp();
    QFile bad(box.folder() + QStringLiteral("/00000000000000000-1-000001.eml"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a mail");
    bad.close();
    flushAndWait();
    EXPECT_EQ(subjects(sink), QStringList{"Aviso 1"});
    EXPECT_EQ(box.pending(), QStringList{"00000000000000000-1-000001.eml"}) << "kept, not lost, not sent";
    EXPECT_TRUE(box.discard(box.pending().first()));
    EXPECT_FALSE(box.discard(QStringLiteral("../x.eml")));
}

TEST_F(OutboxTest, AWriterKilledAtAnyMomentLeavesEachMailWholeOrAbsent)
{
    QDir().mkpath(box.folder());
    for (int round = 0; round < 8; ++round) {
        const pid_t child = fork();
        if (child == 0) {
            Outbox writer;
            writer.setFolder(box.folder());
            for (int n = 0;; ++n)
                writer.enqueue(QStringLiteral("a@x"), {QStringLiteral("b@y")}, message(n) + QByteArray(20000, 'z'));
        }
        usleep(useconds_t(QRandomGenerator::global()->bounded(2000, 40000)));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    // At most the part the last killed writer was filling lies beside the
    // mails, never taken for one; the next mail queued removes it.
    const auto all = [&] { return QDir(box.folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); };
    const QStringList parts = all().filter(QStringLiteral(".part"));
    EXPECT_LE(parts.size(), 1);
    EXPECT_EQ(box.pending().size() + parts.size(), all().size());
    QString error;
    ASSERT_FALSE(box.enqueue(QStringLiteral("a@x"), {QStringLiteral("b@y")}, message(0) + QByteArray(20000, 'z'), &error).isEmpty())
        << error.toStdString();
    ASSERT_FALSE(all().isEmpty());
    for (const QString& name : all()) {
        ASSERT_TRUE(name.endsWith(".eml")) << "left behind: " << name.toStdString();
        QFile f(box.folder() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString from;
        QStringList to;
        QByteArray data;
        ASSERT_TRUE(readEnvelopeFile(f.readAll(), &from, &to, &data)) << name.toStdString();
        EXPECT_TRUE(data.endsWith(QByteArray(20000, 'z'))) << name.toStdString();
    }
}

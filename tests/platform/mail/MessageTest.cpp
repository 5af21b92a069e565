#include "common/SmtpSink.h"
#include "common/TestSupport.h"
#include "platform/mail/Message.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>

#include <gtest/gtest.h>

using namespace vt::mail;
using vt::test::ParseMail;

namespace {

Message sample()
{
    Message m;
    m.from = QStringLiteral("calidad@planta.example");
    m.to = {QStringLiteral("ana@planta.example"), QStringLiteral("Jefe de Línea <jefe@planta.example>")};
    m.cc = {QStringLiteral("auditor@planta.example")};
    m.subject = QStringLiteral("Informe de señal, \"turno 2\"");
    m.body = QStringLiteral("Año 2024: diámetro fuera de tolerancia.\r\n中文的报告\r\n= igual al final \r\n");
    m.date = QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0), QTimeZone(3600));
    return m;
}

} // namespace

TEST(MailMessage, AnIndependentParserReadsEveryFieldBack)
{
    QTemporaryDir dir;
    QByteArray report;
    for (int i = 0; i < 2000; ++i)
        report += char(i * 7);
    const QString path = dir.filePath(QStringLiteral("Reporte_señal 240305.htm"));
    vt::test::writeAll(path, report);
    Message m = sample();
    m.attachment = path;
    m.body += QString(200, QLatin1Char('x')) + QStringLiteral("\r\n");
    const Composed c = compose(m);
    ASSERT_TRUE(c.ok()) << c.detail.toStdString();
    EXPECT_EQ(c.sender, "calidad@planta.example");
    EXPECT_EQ(c.recipients,
              QStringList({"ana@planta.example", "jefe@planta.example", "auditor@planta.example"}));
    for (const QByteArray& line : c.data.split('\n'))
        EXPECT_LE(line.size(), 79) << line.toStdString();
    EXPECT_EQ(c.data.count("\n"), c.data.count("\r\n")) << "CR LF line ends only";
    const vt::test::ParsedMail p = ParseMail(c.data);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.defects, 0);
    EXPECT_EQ(p.from, "calidad@planta.example");
    EXPECT_EQ(p.to, "ana@planta.example, Jefe de Línea <jefe@planta.example>");
    EXPECT_EQ(p.cc, "auditor@planta.example");
    EXPECT_EQ(p.subject, m.subject);
    EXPECT_EQ(p.date, "Tue, 05 Mar 2024 14:30:00 +0100");
    EXPECT_TRUE(p.messageId.endsWith("@planta.example>")) << p.messageId.toStdString();
    EXPECT_EQ(p.body.toStdString(), m.body.toStdString());
    EXPECT_EQ(p.attachmentName, "Reporte_señal 240305.htm");
    EXPECT_EQ(p.attachment, report);
}

TEST(MailMessage, APlainMessageIsOnePartAndALongSubjectIsFoldedWhole)
{
    Message m = sample();
    m.subject = QStringLiteral("Informe ") + QString(30, QLatin1Char('a')) + QStringLiteral(" del turno ")
              + QString(40, QLatin1Char('b')) + QStringLiteral(" fin");
    const Composed c = compose(m);
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE(c.data.contains("Content-Type: text/plain; charset=UTF-8\r\n"));
    EXPECT_FALSE(c.data.contains("multipart"));
    const vt::test::ParsedMail p = ParseMail(c.data);
    EXPECT_EQ(p.subject, m.subject);
    EXPECT_EQ(p.defects, 0);
    // An empty body and an empty subject are a message still.
    m.body.clear();
    m.subject.clear();
    const vt::test::ParsedMail e = ParseMail(compose(m).data);
    EXPECT_EQ(e.subject, "");
    EXPECT_EQ(e.body, "\r\n");
}

TEST(MailMessage, QuotedPrintableKeepsLinesShortAndBlanksAtTheEndVisible)
{
    EXPECT_EQ(quotedPrintable(QStringLiteral("a=b \r\nñ\tx\t")), "a=3Db=20\r\n=C3=B1\tx=09");
    const QByteArray longLine = quotedPrintable(QString(80, QLatin1Char('=')));
    for (const QByteArray& l : longLine.split('\n'))
        EXPECT_LE(l.trimmed().size(), 76);
    EXPECT_FALSE(longLine.contains("=\r\n3D")) << "an escape is never split";
    EXPECT_EQ(encodeHeaderText(QStringLiteral("Informe diario")), "Informe diario");
    EXPECT_EQ(encodeHeaderText(QStringLiteral("=?not a word?=")).left(10), "=?UTF-8?B?");
}

TEST(MailMessage, ALineBreakInAHeaderFieldOrAnUnreadableAttachmentSendsNothing)
{
    struct Case {
        const char* what;
        std::function<void(Message&)> change;
        Composed::Error error;
    };
    const QList<Case> cases = {
        {"subject", [](Message& m) { m.subject += QStringLiteral("\r\nBcc: otro@example.com"); }, Composed::Error::LineBreak},
        {"to", [](Message& m) { m.to << QStringLiteral("x@example.com\nRCPT TO:<y@example.com>"); }, Composed::Error::LineBreak},
        {"cc", [](Message& m) { m.cc = {QStringLiteral("x@example.com\r")}; }, Composed::Error::LineBreak},
        {"from", [](Message& m) { m.from += QStringLiteral("\n"); }, Composed::Error::LineBreak},
        {"attachment", [](Message& m) { m.attachment = QStringLiteral("/tmp/a\nb.htm"); }, Composed::Error::LineBreak},
        {"missing file", [](Message& m) { m.attachment = QStringLiteral("/nonexistent/Reporte.htm"); }, Composed::Error::Attachment},
        {"no sender", [](Message& m) { m.from = QStringLiteral("  "); }, Composed::Error::NoSender},
        {"no recipient", [](Message& m) { m.to = {QStringLiteral(" ")}; m.cc.clear(); }, Composed::Error::NoRecipient},
    };
    for (const Case& k : cases) {
        Message m = sample();
        k.change(m);
        const Composed c = compose(m);
        EXPECT_EQ(c.error, k.error) << k.what;
        EXPECT_TRUE(c.data.isEmpty()) << k.what;
    }
}

TEST(MailMessage, TheOutboxFileHoldsEnvelopeAndMessageAndRefusesAnythingElse)
{
    const QByteArray data = "Subject: x\r\n\r\nbody\r\n\r\nmore\r\n";
    const QByteArray file = envelopeFile(QStringLiteral("a@x"), {QStringLiteral("b@y"), QStringLiteral("c@z")}, data);
    EXPECT_TRUE(file.startsWith("MAIL FROM:<a@x>\r\nRCPT TO:<b@y>\r\nRCPT TO:<c@z>\r\n\r\nSubject"));
    QString from;
    QStringList to;
    QByteArray back;
    ASSERT_TRUE(readEnvelopeFile(file, &from, &to, &back));
    EXPECT_EQ(from, "a@x");
    EXPECT_EQ(to, QStringList({"b@y", "c@z"}));
    EXPECT_EQ(back, data);
    for (const QByteArray& bad : {QByteArray(), QByteArray("MAIL FROM:<a@x>\r\n\r\nx"), file.left(20),
                                  QByteArray("RCPT TO:<b@y>\r\n\r\nx"), QByteArray("MAIL FROM:<a@x>\nRCPT TO:<b@y>\r\n\r\n")})
        EXPECT_FALSE(readEnvelopeFile(bad, &from, &to, &back)) << bad.toStdString();
}

#include "CorreoFixture.h"

#include "platform/vb/Dates.h"

#include <QDateTime>

using namespace vt;
using test::SinkOptions;
using test::SmtpSink;

namespace {

class CorreoAuto_ : public test::CorreoFixture {
protected:
    static mail::CorreoAuto critico()
    {
        mail::CorreoAuto m;
        m.Modo = QStringLiteral("AUTO");
        m.Para = QStringLiteral("sup1@planta.example; sup4@planta.example");
        m.Content = QStringLiteral("<Content3>");
        m.Param1 = QStringLiteral("Torno 1");
        m.Param2 = QStringLiteral("Eje 100");
        m.Param3 = QStringLiteral("直径 25.100 mm");
        return m;
    }
};

} // namespace

TEST_F(CorreoAuto_, TheLockOutAndCriticalValueMailsArriveWithTheirPlaceholdersFilled)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.start());
    escribeVTMail(plantillas(sink.port()));
    mail::CorreoAuto bloqueo;
    bloqueo.Modo = QStringLiteral("AUTO");
    bloqueo.Para = QStringLiteral("admin@planta.example");
    bloqueo.Content = QStringLiteral("<Content2>");
    bloqueo.Param1 = QStringLiteral("El usuario OPER1 quedó bloqueado tras 3 intentos.");
    const QDateTime antes = QDateTime::currentDateTime();
    EnviaCorreoAuto(bloqueo);
    EnviaCorreoAuto(critico());
    espera();
    ASSERT_TRUE(sink.waitFor(2));
    const QList<test::ReceivedMail> r = sink.received();
    const test::ParsedMail a = test::ParseMail(r[0].data);
    EXPECT_EQ(r[0].rcpt, QStringList{"admin@planta.example"});
    EXPECT_EQ(a.from, "veltrano@planta.example");
    bool fechado = false;
    for (int s = 0; s <= 3; ++s)
        fechado = fechado || a.subject == vb::GeneralDate(vb::ToDate(antes.addSecs(s))) + QStringLiteral(" Usuario bloqueado");
    EXPECT_TRUE(fechado) << "the date and time, then the template's subject: " << a.subject.toStdString();
    EXPECT_EQ(a.body, "Aviso: El usuario OPER1 quedó bloqueado tras 3 intentos.\r\n");
    const test::ParsedMail c = test::ParseMail(r[1].data);
    EXPECT_EQ(r[1].rcpt, QStringList({"sup1@planta.example", "sup4@planta.example"}));
    EXPECT_EQ(c.to, "sup1@planta.example, sup4@planta.example");
    EXPECT_TRUE(c.subject.endsWith(QStringLiteral(" Valor crítico")));
    EXPECT_EQ(c.body, "Máquina: Torno 1\r\nProceso: Eje 100\r\nDato: 直径 25.100 mm\r\n");
    EXPECT_TRUE(buzon().isEmpty());
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join('\n').toStdString();
}

TEST_F(CorreoAuto_, AMailWaitsInTheOutboxWhileTheServerIsDownOrRefusesAndArrivesOnce)
{
    const QString recibidos = dir.filePath(QStringLiteral("sink"));
    int puerto = 0;
    {
        SmtpSink reserva(SinkOptions{}, recibidos);
        ASSERT_TRUE(reserva.start());
        puerto = reserva.port();
    }
    escribeVTMail(plantillas(puerto));
    EnviaCorreoAuto(critico());
    espera();
    ASSERT_EQ(buzon().size(), 1) << "nothing is lost while the server is down";
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("SMTP\n") + LangText(textos_correo::NoEnviado, SeccionCorreo)));
    EXPECT_TRUE(avisos[0].endsWith(LangText(textos_correo::EnBandeja, SeccionCorreo))) << avisos[0].toStdString();

    SinkOptions rechaza;
    rechaza.port = puerto;
    rechaza.reject = 554;
    {
        SmtpSink sink(rechaza, recibidos);
        ASSERT_TRUE(sink.start());
        VaciaBuzonCorreo();
        espera();
        EXPECT_EQ(buzon().size(), 1);
        ASSERT_EQ(avisos.size(), 2);
        EXPECT_TRUE(avisos[1].contains(QStringLiteral("554 5.7.1 Refused by the test sink"))) << avisos[1].toStdString();
    }
    SinkOptions acepta;
    acepta.port = puerto;
    SmtpSink sink(acepta, recibidos);
    ASSERT_TRUE(sink.start());
    VaciaBuzonCorreo();
    espera();
    VaciaBuzonCorreo();
    espera();
    ASSERT_TRUE(sink.waitFor(1));
    EXPECT_EQ(sink.received().size(), 1) << "once, not twice";
    EXPECT_EQ(test::ParseMail(sink.received()[0].data).body, "Máquina: Torno 1\r\nProceso: Eje 100\r\nDato: 直径 25.100 mm\r\n");
    EXPECT_TRUE(buzon().isEmpty());
    EXPECT_EQ(avisos.size(), 2);
}

TEST_F(CorreoAuto_, AMailThatCannotBeMadeIsSaidAndNeitherSentNorQueued)
{
    SmtpSink sink;
    ASSERT_TRUE(sink.start());
    escribeVTMail(plantillas(sink.port()));
    const auto texto = [](int item) { return LangText(item, SeccionCorreo); };
    struct Caso {
        const char* que;
        std::function<void(mail::CorreoAuto&)> cambia;
        QString aviso;
    };
    const QList<Caso> casos = {
        {"empty To", [](mail::CorreoAuto& m) { m.Para = QStringLiteral("  "); }, texto(textos_correo::SinPara)},
        {"a line break in To", [](mail::CorreoAuto& m) { m.Para += QStringLiteral("\r\nBcc: x@example.com"); },
         texto(textos_correo::SaltoLinea)},
        {"a line break in CC", [](mail::CorreoAuto& m) { m.Copia = QStringLiteral("a@x\nb@y"); }, texto(textos_correo::SaltoLinea)},
        {"an attachment that is not there", [](mail::CorreoAuto& m) {
             m.Content = QStringLiteral("<Content1>");
             m.Adjuntar = QStringLiteral("/nonexistent/Reporte.htm");
         },
         texto(textos_correo::SinAdjunto)},
    };
    for (const Caso& k : casos) {
        avisos.clear();
        mail::CorreoAuto m = critico();
        k.cambia(m);
        EnviaCorreoAuto(m);
        espera();
        ASSERT_EQ(avisos.size(), 1) << k.que;
        EXPECT_TRUE(avisos[0].contains(k.aviso)) << k.que << ": " << avisos[0].toStdString();
        EXPECT_TRUE(buzon().isEmpty()) << k.que;
    }
    // A file that names no method: text 9.
    avisos.clear();
    DatosVTMail d = plantillas(sink.port());
    d.SMTP = false;
    escribeVTMail(d);
    EnviaCorreoAuto(critico());
    EXPECT_EQ(avisos, QStringList{texto(textos_correo::SinMetodo)});
    QFile::remove(conf + ArchivoVTMail);
    avisos.clear();
    EnviaCorreoAuto(critico());
    EXPECT_EQ(avisos, QStringList{conf + ArchivoVTMail + QStringLiteral(" Not Found")});
    espera();
    EXPECT_TRUE(sink.received().isEmpty());
}

TEST_F(CorreoAuto_, APasswordGoesOnlyOverTlsAndAServerWithoutItKeepsTheMailWaiting)
{
    SinkOptions tls;
    tls.tls = SinkOptions::Tls::StartTls;
    tls.auth = QStringLiteral("jefe:señal secreta");
    SmtpSink seguro(tls);
    ASSERT_TRUE(seguro.start());
    DatosVTMail d = plantillas(seguro.port());
    d.UserName = QStringLiteral("jefe");
    d.AuthMethod = QStringLiteral("LOGIN");
    d.Password = *ProtegeClaveCorreo(conf, QStringLiteral("señal secreta"));
    escribeVTMail(d);
    EnviaCorreoAuto(critico());
    espera();
    ASSERT_TRUE(seguro.waitFor(1));
    EXPECT_EQ(seguro.received()[0].login, "jefe");
    EXPECT_TRUE(seguro.received()[0].tls);

    SinkOptions claro;
    claro.auth = QStringLiteral("jefe:señal secreta");
    claro.authInClear = true;
    SmtpSink inseguro(claro);
    ASSERT_TRUE(inseguro.start());
    d.Port = QString::number(inseguro.port());
    escribeVTMail(d);
    EnviaCorreoAuto(critico());
    espera();
    EXPECT_EQ(inseguro.authLog(), "") << "no password offered in the clear";
    EXPECT_TRUE(inseguro.received().isEmpty());
    EXPECT_EQ(buzon().size(), 1);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains(LangText(textos_correo::SinTls, SeccionCorreo))) << avisos[0].toStdString();
}

#include "CorreoFixture.h"

#include "core/config/Etiquetas.h"
#include "platform/files/Cp1252.h"
#include "platform/files/Files.h"

#include <QFileInfo>

using namespace vt;
using vt::test::readAll;

namespace {

class VTMail : public test::CorreoFixture {};

QByteArray bytes1252(const QString& s)
{
    return cp1252::encode(s);
}

} // namespace

TEST_F(VTMail, TheEditorWritesTheTwentyOneLineLayoutByteForByteAndReadsItBack)
{
    DatosVTMail d;
    d.Subject = {QStringLiteral("  Reporte, \"diario\"  "), QString(), QStringLiteral("Valor")};
    d.Mensaje = {QStringLiteral("Línea 1\r\nLínea 2\r\n"), QString(), QStringLiteral("x")};
    d.Host = QStringLiteral(" mail.planta.example ");
    d.Port = QStringLiteral("587");
    d.AuthMethod = QStringLiteral("LOGIN");
    d.UserName = QStringLiteral("jefe");
    d.Password = QStringLiteral("{AES256GCM}abc");
    d.From = QStringLiteral("veltrano@planta.example");
    const QString ruta = conf + QStringLiteral("VTMail.xml");
    ASSERT_EQ(Guardar(ruta, d).number, 0);
    const QByteArray esperado = bytes1252(QStringLiteral(
        "<Correo>\r\n"
        "  <Content1>\r\n"
        "    <Subject>Reporte, \"diario\"</Subject>\r\n"
        "    <Body>Línea 1</Body>\r\n"
        "    <Body>Línea 2</Body>\r\n"
        "  </Content1>\r\n"
        "  <Content2>\r\n"
        "    <Subject></Subject>\r\n"
        "    <Body></Body>\r\n"
        "  </Content2>\r\n"
        "  <Content3>\r\n"
        "    <Subject>Valor</Subject>\r\n"
        "    <Body>x</Body>\r\n"
        "  </Content3>\r\n"
        "<!-- <Method>Outlook</Method> -->\r\n"
        "  <Method>SMTP</Method>\r\n"
        "  <SMTP>\r\n"
        "    <MailMan>\r\n"
        "      <SmtpHost>mail.planta.example</SmtpHost>\r\n"
        "      <SmtpPort>587</SmtpPort>\r\n"
        "      <SmtpAuthMethod>LOGIN</SmtpAuthMethod>\r\n"
        "      <SmtpUserName>jefe</SmtpUserName>\r\n"
        "      <SmtpPassword>{AES256GCM}abc</SmtpPassword>\r\n"
        "    </MailMan>\r\n"
        "    <eMail>\r\n"
        "      <From>veltrano@planta.example</From>\r\n"
        "    </eMail>\r\n"
        "  </SMTP>\r\n"
        "</Correo>\r\n"));
    EXPECT_EQ(readAll(ruta), esperado);

    ConfCorreo c;
    ASSERT_TRUE(LeeArchivoVTMail(ruta, &c));
    EXPECT_EQ(c.Plantillas[0].Subject, "Reporte, \"diario\"") << "commas and quotes read back whole";
    EXPECT_EQ(c.Plantillas[0].Body, "Línea 1\r\nLínea 2\r\n");
    EXPECT_EQ(c.Plantillas[1].Body, "\r\n");
    EXPECT_EQ(c.SmtpHost, "mail.planta.example");
    EXPECT_EQ(c.SmtpPassword, "{AES256GCM}abc");
    EXPECT_EQ(MetodoPlantilla(c, 1), "SMTP") << "the commented method is none";
    // Without a method option no method line is written.
    d.SMTP = false;
    EXPECT_FALSE(LineasVTMail(d).join(QLatin1Char('\n')).contains(QStringLiteral("<Method>")));
}

TEST_F(VTMail, Text2XMLMakesOneElementPerLine)
{
    const struct {
        const char* texto;
        const char* lineas;
    } casos[] = {
        {"", "  <B></B>"},
        {"uno", "  <B>uno</B>"},
        {"uno\r\n", "  <B>uno</B>"},
        {"uno\r\ndos", "  <B>uno</B>\r\n  <B>dos</B>"},
        {"uno\r\n\r\ndos\r\n", "  <B>uno</B>\r\n  <B></B>\r\n  <B>dos</B>"},
        // A lone CR or LF ends a line too, and no character after it is lost.
        {"uno\rdos\nabc", "  <B>uno</B>\r\n  <B>dos</B>\r\n  <B>abc</B>"},
        {"\r\n", "  <B></B>"},
    };
    for (const auto& k : casos)
        EXPECT_EQ(Text2XML(QStringLiteral("  "), QString::fromUtf8(k.texto), QStringLiteral("B")), QString::fromUtf8(k.lineas))
            << k.texto;
}

TEST_F(VTMail, TheReadersTakeTheFirstSectionAMethodAfterItAndLeaveMissingElementsEmpty)
{
    const QStringList lineas = {
        QStringLiteral("<Correo>"),
        QStringLiteral("  <Content1>"),
        QStringLiteral("    <Subject>A, \"b\", c</Subject>"),
        QStringLiteral("    <Body>uno</Body>"),
        QStringLiteral("    <Body>dos</Body> y tres</Body>"),
        QStringLiteral("    <Method>SMTP</Method>"),
        QStringLiteral("  </Content1>"),
        QStringLiteral("  <Content1>"),
        QStringLiteral("    <Subject>otra</Subject>"),
        QStringLiteral("  </Content1>"),
        QStringLiteral("  <Content3>"),
        QStringLiteral("    <Body>sin cierre"),
        QStringLiteral("<!-- <Method>SMTP</Method> -->"),
        QStringLiteral("  <Method>Gmail</Method>"),
        QStringLiteral("  <Method>Outlook</Method>"),
        QStringLiteral("  <Content3>"),
    };
    const ConfCorreo c = LeeVTMail(lineas);
    EXPECT_EQ(c.Plantillas[0].Subject, "A, \"b\", c");
    EXPECT_EQ(c.Plantillas[0].Body, "uno\r\ndos\r\n") << "a body holding </Body> is cut there";
    EXPECT_FALSE(c.Plantillas[1].Existe);
    EXPECT_TRUE(c.Plantillas[2].Existe);
    EXPECT_FALSE(c.Plantillas[2].TieneSubject);
    EXPECT_EQ(c.Plantillas[2].Body, "sin cierre\r\n") << "no closing tag: the rest of the line";
    EXPECT_EQ(MetodoPlantilla(c, 1), "Outlook") << "the last known method after the section";
    EXPECT_EQ(MetodoPlantilla(c, 2), "") << "a missing section reads no method";
    EXPECT_EQ(MetodoPlantilla(c, 3), "") << "an open section reads to the end";
    EXPECT_EQ(c.SmtpHost, "");
    EXPECT_EQ(c.From, "");
    EXPECT_EQ(LeeEtiqueta(QStringLiteral("sin etiqueta")), "Err No hay <");
    EXPECT_EQ(LeeEtiqueta(QStringLiteral("  <Body sin fin")), "Err No hay >");
    EXPECT_EQ(LeeValorEtiqueta(QStringLiteral("<Subject>x</Subject>"), QStringLiteral("<Body>")), "Err No <Body>");
}

TEST_F(VTMail, TheMailWindowsLoadFillsTheFirstPlaceholderAndChoosesSmtp)
{
    DatosVTMail d = plantillas(2525);
    escribeVTMail(d);
    CorreoAuto m;
    m.Content = QStringLiteral("<Content1>");
    const struct {
        const char* adjunto;
        const char* nombre;
    } adjuntos[] = {{"C:\\Reportes\\Bitacora_240305.htm", "Bitacora_240305.htm"},
                    {"/srv/veltrano/_Reports/Defectos.htm", "Defectos.htm"},
                    {"sin carpeta.htm", "sin carpeta.htm"}};
    for (const auto& a : adjuntos) {
        m.Adjuntar = QString::fromUtf8(a.adjunto);
        const CorreoCargado c = CargaCorreo(m);
        ASSERT_TRUE(c.Existe);
        EXPECT_EQ(c.Asunto, "Reporte diario");
        EXPECT_EQ(c.Mensaje, QStringLiteral("Se adjunta %1 (copia de %Attach).\r\nAño de señal.\r\n").arg(QString::fromUtf8(a.nombre)));
        EXPECT_EQ(c.Metodo, "SMTP");
    }
    m.Content = QStringLiteral("<Content3>");
    m.Param1 = QStringLiteral("Torno 1");
    m.Param2 = QStringLiteral("Eje 100");
    m.Param3 = QStringLiteral("直径 25.100 mm");
    EXPECT_EQ(CargaCorreo(m).Mensaje, "Máquina: Torno 1\r\nProceso: Eje 100\r\nDato: 直径 25.100 mm\r\n");

    // Another method of the list serves through SMTP when a host is set.
    QStringList lineas = LineasVTMail(d);
    lineas.replace(lineas.indexOf(QStringLiteral("  <Method>SMTP</Method>")), QStringLiteral("  <Method>Outlook</Method>"));
    ASSERT_TRUE(files::writeLines1252(conf + ArchivoVTMail, lineas).ok);
    EXPECT_EQ(CargaCorreo(m).Metodo, "SMTP");
    lineas.replace(lineas.indexOf(QStringLiteral("      <SmtpHost>localhost</SmtpHost>")), QStringLiteral("      <SmtpHost></SmtpHost>"));
    ASSERT_TRUE(files::writeLines1252(conf + ArchivoVTMail, lineas).ok);
    EXPECT_EQ(CargaCorreo(m).Metodo, "") << "none: text 9 on Send";

    QFile::remove(conf + ArchivoVTMail);
    const CorreoCargado falta = CargaCorreo(m);
    EXPECT_FALSE(falta.Existe);
    EXPECT_EQ(falta.Asunto, "Veltrano");
    EXPECT_EQ(Destinatarios(QStringLiteral("sup1@planta.example; sup4@planta.example;")),
              QStringList({"sup1@planta.example", "sup4@planta.example"}));
    EXPECT_EQ(Destinatarios(QStringLiteral(" ; ")), QStringList());
}

TEST_F(VTMail, APasswordIsStoredSealedUnderTheOwnersKeyAndAClearOneIsReadAsItIs)
{
    EXPECT_EQ(DesprotegeClaveCorreo(conf, QStringLiteral("clara vieja")), "clara vieja");
    EXPECT_EQ(ProtegeClaveCorreo(conf, QString()), QString());
    const std::optional<QString> sellada = ProtegeClaveCorreo(conf, QStringLiteral("señal<>;\"x"));
    ASSERT_TRUE(sellada.has_value());
    EXPECT_TRUE(sellada->startsWith(MarcaClaveCorreo));
    EXPECT_FALSE(sellada->contains(QStringLiteral("señal")));
    EXPECT_NE(ProtegeClaveCorreo(conf, QStringLiteral("señal<>;\"x")), sellada) << "a fresh nonce each time";
    EXPECT_EQ(DesprotegeClaveCorreo(conf, *sellada), "señal<>;\"x");
    const QFileInfo clave(conf + ArchivoClaveCorreo);
    ASSERT_TRUE(clave.exists()) << "the first protection makes the key";
    EXPECT_EQ(clave.permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner)
        << "readable by the owner only";

    // Another installation's key, a damaged value and a missing key open nothing.
    QTemporaryDir otra;
    EXPECT_EQ(EscribeClaveCorreo(otra.path()), QString());
    QString error;
    EXPECT_FALSE(DesprotegeClaveCorreo(otra.path(), *sellada, &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("does not open"))) << error.toStdString();
    EXPECT_FALSE(DesprotegeClaveCorreo(conf, sellada->chopped(4)).has_value());
    QFile::remove(conf + ArchivoClaveCorreo);
    EXPECT_FALSE(DesprotegeClaveCorreo(conf, *sellada, &error).has_value());

    // The server of the settings: the password opened, port 465 as smtps.
    DatosVTMail d = plantillas(465);
    d.UserName = QStringLiteral("jefe");
    d.Password = *ProtegeClaveCorreo(conf, QStringLiteral("secreto"));
    escribeVTMail(d);
    std::optional<mail::SmtpServer> s = ServidorCorreo(conf + ArchivoVTMail, &error);
    ASSERT_TRUE(s.has_value()) << error.toStdString();
    EXPECT_EQ(s->password, "secreto");
    EXPECT_TRUE(s->implicitTls);
    d.Port.clear();
    d.Host.clear();
    escribeVTMail(d);
    EXPECT_FALSE(ServidorCorreo(conf + ArchivoVTMail, &error).has_value());
    EXPECT_EQ(error, LangText(textos_correo::SinServidor, SeccionCorreo));
}

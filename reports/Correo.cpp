#include "reports/Correo.h"

#include "core/Globales.h"
#include "core/config/RutaConf.h"
#include "core/Utilidades.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"
#include "reports/ClaveCorreo.h"
#include "reports/VTMail.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QTimer>

namespace vt {

const QString ArchivoVTMail = QStringLiteral("VTMail.xml");
const QString CarpetaBuzon = QStringLiteral("Correo");

namespace {

const QString kSmtp = QStringLiteral("SMTP");
// The port on which a server speaks TLS from the first byte.
constexpr int kPuertoSmtps = 465;
constexpr double kSegundosAviso = 10;

QString texto(int item)
{
    return LangText(item, SeccionCorreo);
}

int numeroPlantilla(const QString& content)
{
    for (int n = 1; n <= 3; ++n)
        if (content == EtiquetaPlantilla(n))
            return n;
    return 0;
}

// A notice of the unattended mail: the timed box, which closes by itself;
// standard error where the program shows no window.
void aviso(const QString& mensaje, ui::Icon icono = ui::Icon::Exclamation)
{
    if (Globales().MensaBox)
        Globales().MensaBox(mensaje, icono, kSegundosAviso);
    else
        qWarning().noquote() << mensaje;
}

// The subjects of the mails this run queued, for the failure notices.
QHash<QString, QString>& asuntos()
{
    static QHash<QString, QString> h;
    return h;
}

void informaEnvio(const mail::Outbox::Report& r)
{
    for (const mail::Outbox::Outcome& o : r.sent) {
        if (!o.result.refusedRecipients.isEmpty())
            aviso(texto(textos_correo::Rechazados) + QLatin1Char(' ') + asuntos().value(o.id) + QLatin1Char('\n')
                  + o.result.refusedRecipients.join(QLatin1Char('\n')));
        asuntos().remove(o.id);
    }
    if (r.failed.isEmpty())
        return;
    // One notice for the flush: the first failure, and how many wait.
    const mail::Outbox::Outcome& primero = r.failed.first();
    QString m = r.stopped.isEmpty() ? TextoFalloEnvio(asuntos().value(primero.id), primero.result)
                                    : kSmtp + QLatin1Char('\n') + texto(textos_correo::NoEnviado) + QLatin1Char('\n') + r.stopped;
    m += QStringLiteral("\n\n") + texto(textos_correo::EnBandeja);
    if (r.failed.size() > 1)
        m += QStringLiteral(" (") + NumberText(r.failed.size()) + QLatin1Char(')');
    // Shown from the event loop, after the flush has ended.
    QTimer::singleShot(0, [m] { aviso(m); });
}

} // namespace

QString LlenaPlantilla(const CorreoAuto& m, const QString& cuerpo)
{
    switch (numeroPlantilla(m.Content)) {
    case 1: return ReemplazaPrimero(cuerpo, QStringLiteral("%Attach"), NombreArchivo(m.Adjuntar));
    case 2: return ReemplazaPrimero(cuerpo, QStringLiteral("%User"), m.Param1);
    case 3:
        return ReemplazaPrimero(
            ReemplazaPrimero(ReemplazaPrimero(cuerpo, QStringLiteral("%Machine"), m.Param1), QStringLiteral("%Process"), m.Param2),
            QStringLiteral("%Data"), m.Param3);
    default: return cuerpo;
    }
}

CorreoCargado CargaCorreo(const CorreoAuto& m)
{
    CorreoCargado c;
    c.Ruta = RutaConfLee(ArchivoVTMail);
    ConfCorreo conf;
    if (!QFileInfo(c.Ruta).isFile() || !LeeArchivoVTMail(c.Ruta, &conf))
        return c;
    c.Existe = true;
    const int n = numeroPlantilla(m.Content);
    if (n == 0)
        return c;
    const PlantillaCorreo& p = conf.Plantillas[size_t(n - 1)];
    if (p.TieneSubject)
        c.Asunto = p.Subject;
    c.Mensaje = LlenaPlantilla(m, p.Body);
    const QString metodo = MetodoPlantilla(conf, n);
    // SMTP is the one transport: a file that names another serves through
    // SMTP when it sets a server.
    if (metodo == kSmtp || (!metodo.isEmpty() && !vb::Trim(conf.SmtpHost).isEmpty()))
        c.Metodo = kSmtp;
    return c;
}

QStringList Destinatarios(const QString& texto)
{
    QStringList out;
    for (const QString& pieza : texto.split(QLatin1Char(';'))) {
        const QString p = vb::Trim(pieza);
        if (!p.isEmpty())
            out << p;
    }
    return out;
}

namespace {

std::optional<mail::SmtpServer> servidorDe(const ConfCorreo& conf, QString* porque)
{
    const auto falla = [porque](const QString& m) {
        if (porque)
            *porque = m;
        return std::optional<mail::SmtpServer>();
    };
    mail::SmtpServer s;
    s.host = vb::Trim(conf.SmtpHost);
    if (s.host.isEmpty())
        return falla(texto(textos_correo::SinServidor));
    const QString puerto = vb::Trim(conf.SmtpPort);
    s.port = puerto.isEmpty() ? 25 : int(vb::Val(puerto));
    s.implicitTls = s.port == kPuertoSmtps;
    s.authMethod = vb::Trim(conf.SmtpAuthMethod);
    s.user = vb::Trim(conf.SmtpUserName);
    QString error;
    const std::optional<QString> clave = DesprotegeClaveCorreo(Globales().RutaConf, conf.SmtpPassword, &error);
    if (!clave)
        return falla(texto(textos_correo::SinClave) + QLatin1Char('\n') + error);
    s.password = *clave;
    return s;
}

} // namespace

std::optional<mail::SmtpServer> ServidorCorreo(const QString& rutaVTMail, QString* porque)
{
    ConfCorreo conf;
    if (!QFileInfo(rutaVTMail).isFile() || !LeeArchivoVTMail(rutaVTMail, &conf)) {
        if (porque)
            *porque = rutaVTMail + QStringLiteral(" Not Found");
        return std::nullopt;
    }
    return servidorDe(conf, porque);
}

EnvioCorreo PreparaEnvio(const QString& rutaVTMail, const QString& asunto, const QString& adjunto, const QString& para,
                         const QString& copia, const QString& cuerpo, const QDateTime& ahora)
{
    EnvioCorreo e;
    e.asunto = vb::GeneralDate(vb::ToDate(ahora)) + QLatin1Char(' ') + asunto;
    ConfCorreo conf;
    if (!QFileInfo(rutaVTMail).isFile() || !LeeArchivoVTMail(rutaVTMail, &conf)) {
        e.error = rutaVTMail + QStringLiteral(" Not Found");
        return e;
    }
    for (const ConfCorreo::LineaMetodo& m : conf.Metodos)
        if (m.valor != kSmtp)
            e.avisos << rutaVTMail + QLatin1Char('\n') + m.texto + QLatin1Char('\n') + QStringLiteral("El método no es SMTP");
    mail::Message msg;
    msg.from = vb::Trim(conf.From);
    msg.to = Destinatarios(para);
    msg.cc = Destinatarios(copia);
    msg.subject = e.asunto;
    msg.body = cuerpo;
    msg.attachment = vb::Trim(adjunto);
    msg.date = ahora;
    e.mensaje = mail::compose(msg);
    switch (e.mensaje.error) {
    case mail::Composed::Error::None: break;
    case mail::Composed::Error::LineBreak: e.error = texto(textos_correo::SaltoLinea); break;
    case mail::Composed::Error::NoSender: e.error = texto(textos_correo::SinRemitente); break;
    case mail::Composed::Error::NoRecipient: e.error = texto(textos_correo::SinPara); break;
    case mail::Composed::Error::Attachment:
        e.error = texto(textos_correo::SinAdjunto) + QLatin1Char('\n') + e.mensaje.detail;
        break;
    }
    if (const std::optional<mail::SmtpServer> s = servidorDe(conf, &e.errorServidor)) {
        e.servidor = *s;
        e.errorServidor.clear();
    }
    return e;
}

QString TextoFalloEnvio(const QString& asunto, const mail::SmtpResult& r)
{
    QString porque = r.failure == mail::SmtpResult::Failure::NoTls ? texto(textos_correo::SinTls)
                   : !r.reply.isEmpty()                            ? r.reply
                                                                   : r.error;
    if (!r.reply.isEmpty() && !r.error.isEmpty() && r.failure != mail::SmtpResult::Failure::Refused
        && r.failure != mail::SmtpResult::Failure::NoTls)
        porque = r.error + QLatin1Char('\n') + r.reply;
    return kSmtp + QLatin1Char('\n') + texto(textos_correo::NoEnviado) + QLatin1Char(' ') + asunto + QLatin1Char('\n') + porque;
}

mail::Outbox& BuzonCorreo()
{
    static QPointer<mail::Outbox> buzon;
    if (!buzon) {
        buzon = new mail::Outbox(QCoreApplication::instance());
        buzon->setServerSource([](QString* porque) { return ServidorCorreo(RutaConfLee(ArchivoVTMail), porque); });
        QObject::connect(buzon, &mail::Outbox::flushed, buzon, &informaEnvio);
    }
    buzon->setFolder(Globales().RutaConf + CarpetaBuzon);
    return *buzon;
}

QString EncolaCorreoAuto(const CorreoAuto& m)
{
    const auto falla = [](const QString& porque) {
        aviso(porque);
        return QString();
    };
    const CorreoCargado c = CargaCorreo(m);
    if (!c.Existe)
        return falla(c.Ruta + QStringLiteral(" Not Found"));
    if (vb::Trim(m.Para).isEmpty())
        return falla(texto(textos_correo::SinPara));
    if (c.Metodo.isEmpty())
        return falla(texto(textos_correo::SinMetodo));
    const EnvioCorreo e = PreparaEnvio(c.Ruta, c.Asunto, m.Adjuntar, m.Para, m.Copia, c.Mensaje, vb::ClockNow());
    for (const QString& a : e.avisos)
        aviso(a, ui::Icon::Critical);
    const QString cabeza = kSmtp + QLatin1Char('\n') + texto(textos_correo::NoEnviado) + QLatin1Char(' ') + e.asunto + QLatin1Char('\n');
    if (!e.error.isEmpty())
        return falla(cabeza + e.error);
    // A server that cannot serve now is no reason to lose the mail: it
    // waits in the outbox, and the flush says why it waits.
    QString porque;
    const QString id = BuzonCorreo().enqueue(e.mensaje.sender, e.mensaje.recipients, e.mensaje.data, &porque);
    if (id.isEmpty())
        return falla(cabeza + porque);
    asuntos().insert(id, e.asunto);
    return id;
}

void EnviaCorreoAuto(const CorreoAuto& m)
{
    if (!EncolaCorreoAuto(m).isEmpty())
        BuzonCorreo().flush();
}

void VaciaBuzonCorreo()
{
    BuzonCorreo().flush();
}

bool EsperaBuzonCorreo(int ms)
{
    return BuzonCorreo().waitIdle(ms);
}

} // namespace vt

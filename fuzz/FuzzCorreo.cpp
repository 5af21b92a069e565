// The mail settings file, the element lines its editor writes, and the
// files of the outbox.

#include "fuzz/FuzzEntries.h"
#include "fuzz/FuzzSupport.h"

#include "platform/files/Cp1252.h"
#include "platform/files/Files.h"
#include "platform/mail/Message.h"
#include "reports/VTMail.h"

#include <cstdlib>

namespace vt::fuzz {

// The input as a VTMail.xml in the system code page: read, each template's
// method chosen, written back in the editor's layout and read again.
int VTMail(const std::uint8_t* data, std::size_t size)
{
    if (size > 65536)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ConfCorreo c = LeeVTMail(files::splitLines(cp1252::decode(bytes)));
    DatosVTMail d;
    for (int n = 1; n <= 3; ++n) {
        (void)MetodoPlantilla(c, n);
        d.Subject[size_t(n - 1)] = c.Plantillas[size_t(n - 1)].Subject;
        d.Mensaje[size_t(n - 1)] = c.Plantillas[size_t(n - 1)].Body;
    }
    d.Host = c.SmtpHost;
    d.Port = c.SmtpPort;
    d.AuthMethod = c.SmtpAuthMethod;
    d.UserName = c.SmtpUserName;
    d.Password = c.SmtpPassword;
    d.From = c.From;
    // Every line of the layout is one line: no value adds one.
    const QStringList lineas = LineasVTMail(d);
    for (const QString& l : lineas)
        if (l.contains(QLatin1Char('\r')) || l.contains(QLatin1Char('\n')))
            std::abort();
    (void)LeeVTMail(lineas);
    return 0;
}

// Indentation, text and element name, cut at 0x1F: one element per line of
// the text, each opened and closed.
int Text2Xml(const std::uint8_t* data, std::size_t size)
{
    if (size > 16384)
        return 0;
    const QList<QByteArray> parts = Parts(data, size, 3);
    if (parts.size() < 3)
        return 0;
    const auto linea = [](const QByteArray& b) {
        QString s = QString::fromUtf8(b);
        s.remove(QLatin1Char('\r'));
        s.remove(QLatin1Char('\n'));
        return s;
    };
    const QString sangria = linea(parts[0]);
    const QString nombre = linea(parts[2]);
    const QString texto = QString::fromUtf8(parts[1]);
    const QString out = Text2XML(sangria, texto, nombre);
    const QString abre = sangria + QLatin1Char('<') + nombre + QLatin1Char('>');
    const QString cierra = QStringLiteral("</") + nombre + QLatin1Char('>');
    // CR LF, a lone CR and a lone LF each end a line; a final one adds none.
    qsizetype lineasTexto = 1;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] != QLatin1Char('\r') && texto[i] != QLatin1Char('\n'))
            continue;
        if (texto[i] == QLatin1Char('\r') && i + 1 < texto.size() && texto[i + 1] == QLatin1Char('\n'))
            ++i;
        if (i + 1 < texto.size())
            ++lineasTexto;
    }
    const QStringList lineas = out.split(QStringLiteral("\r\n"));
    if (lineas.size() != lineasTexto)
        std::abort();
    for (const QString& l : lineas)
        if (!l.startsWith(abre) || !l.endsWith(cierra) || l.contains(QLatin1Char('\r')) || l.contains(QLatin1Char('\n')))
            std::abort();
    return 0;
}

// A file of the outbox folder: the envelope and the message, or refused.
int BuzonCorreo(const std::uint8_t* data, std::size_t size)
{
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    QString sender;
    QStringList recipients;
    QByteArray message;
    if (!mail::readEnvelopeFile(file, &sender, &recipients, &message))
        return 0;
    // What was read writes back to the same file.
    if (mail::envelopeFile(sender, recipients, message) != file)
        std::abort();
    return 0;
}

} // namespace vt::fuzz

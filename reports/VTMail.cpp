#include "reports/VTMail.h"

#include "core/config/Etiquetas.h"
#include "core/Globales.h"
#include "platform/files/Files.h"
#include "platform/vb/Strings.h"

#include <QRegularExpression>

namespace vt {

namespace {

// Path/File access error, as the original's file statements raised it.
constexpr qint64 PathAccessError = 75;

const QStringList& metodosConocidos()
{
    static const QStringList m = {QStringLiteral("Lotus Notes"), QStringLiteral("Outlook"),
                                  QStringLiteral("Outlook Express"), QStringLiteral("SMTP")};
    return m;
}

// A value of one line: the file has no way to hold a line break in a value.
QString unaLinea(const QString& v)
{
    QString s = v;
    s.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    return vb::Trim(s);
}

} // namespace

QString EtiquetaPlantilla(int n)
{
    return QStringLiteral("<Content%1>").arg(n);
}

ConfCorreo LeeVTMail(const QStringList& lineas)
{
    ConfCorreo c;
    const int total = int(lineas.size());
    for (int n = 1; n <= 3; ++n) {
        PlantillaCorreo& p = c.Plantillas[size_t(n - 1)];
        const QString abre = EtiquetaPlantilla(n);
        // The closing tag: "</" and the opening tag without its "<".
        const QString cierra = QStringLiteral("</") + abre.mid(1);
        int i = 0;
        while (i < total && LeeEtiqueta(lineas[i]) != abre)
            ++i;
        if (i < total) {
            p.Existe = true;
            for (++i; i < total; ++i) {
                const QString& linea = lineas[i];
                const QString tag = LeeEtiqueta(linea);
                if (tag == cierra)
                    break;
                if (tag == QLatin1String("<Subject>")) {
                    p.Subject = LeeValorEtiqueta(linea, tag);
                    p.TieneSubject = true;
                }
                else if (tag == QLatin1String("<Body>"))
                    p.Body += LeeValorEtiqueta(linea, tag) + QStringLiteral("\r\n");
            }
        }
        c.TrasPlantilla[size_t(n - 1)] = i + 1;
    }
    for (int i = 0; i < total; ++i) {
        const QString& linea = lineas[i];
        const QString tag = LeeEtiqueta(linea);
        const QString valor = LeeValorEtiqueta(linea, tag);
        if (tag == QLatin1String("<Method>"))
            c.Metodos << ConfCorreo::LineaMetodo{i, valor, linea};
        else if (tag == QLatin1String("<SmtpHost>"))
            c.SmtpHost = valor;
        else if (tag == QLatin1String("<SmtpPort>"))
            c.SmtpPort = valor;
        else if (tag == QLatin1String("<SmtpAuthMethod>"))
            c.SmtpAuthMethod = valor;
        else if (tag == QLatin1String("<SmtpUserName>"))
            c.SmtpUserName = valor;
        else if (tag == QLatin1String("<SmtpPassword>"))
            c.SmtpPassword = valor;
        else if (tag == QLatin1String("<From>"))
            c.From = valor;
    }
    return c;
}

bool LeeArchivoVTMail(const QString& ruta, ConfCorreo* conf, QString* error)
{
    QStringList lineas;
    const files::TextResult r = files::readLines1252(ruta, &lineas);
    if (!r.ok) {
        if (error)
            *error = r.error;
        return false;
    }
    *conf = LeeVTMail(lineas);
    return true;
}

QString MetodoPlantilla(const ConfCorreo& conf, int n)
{
    QString elegido;
    for (const ConfCorreo::LineaMetodo& m : conf.Metodos)
        if (m.linea >= conf.TrasPlantilla[size_t(n - 1)] && metodosConocidos().contains(m.valor))
            elegido = m.valor;
    return elegido;
}

QString Text2XML(const QString& sangria, const QString& texto, const QString& nombre)
{
    const QString abre = sangria + QLatin1Char('<') + nombre + QLatin1Char('>');
    const QString cierra = QStringLiteral("</") + nombre + QLatin1Char('>');
    QString out = abre;
    bool abierto = true;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            if (!abierto) {
                out += QStringLiteral("\r\n") + abre;
                abierto = true;
            }
            out += c;
            continue;
        }
        // A line ends; a CR LF pair ends one line, not two. The next
        // element opens only when more characters follow.
        if (c == QLatin1Char('\r') && i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('\n'))
            ++i;
        if (!abierto)
            out += QStringLiteral("\r\n") + abre;
        out += cierra;
        abierto = false;
    }
    if (abierto)
        out += cierra;
    return out;
}

QStringList LineasVTMail(const DatosVTMail& d)
{
    QStringList l;
    l << QStringLiteral("<Correo>");
    for (int n = 1; n <= 3; ++n) {
        const size_t k = size_t(n - 1);
        l << QStringLiteral("  <Content%1>").arg(n);
        l << QStringLiteral("    <Subject>") + unaLinea(d.Subject[k]) + QStringLiteral("</Subject>");
        l << Text2XML(QStringLiteral("    "), d.Mensaje[k], QStringLiteral("Body")).split(QStringLiteral("\r\n"));
        l << QStringLiteral("  </Content%1>").arg(n);
    }
    if (d.SMTP)
        l << QStringLiteral("<!-- <Method>Outlook</Method> -->") << QStringLiteral("  <Method>SMTP</Method>");
    l << QStringLiteral("  <SMTP>") << QStringLiteral("    <MailMan>")
      << QStringLiteral("      <SmtpHost>") + unaLinea(d.Host) + QStringLiteral("</SmtpHost>")
      << QStringLiteral("      <SmtpPort>") + unaLinea(d.Port) + QStringLiteral("</SmtpPort>")
      << QStringLiteral("      <SmtpAuthMethod>") + unaLinea(d.AuthMethod) + QStringLiteral("</SmtpAuthMethod>")
      << QStringLiteral("      <SmtpUserName>") + unaLinea(d.UserName) + QStringLiteral("</SmtpUserName>")
      << QStringLiteral("      <SmtpPassword>") + unaLinea(d.Password) + QStringLiteral("</SmtpPassword>")
      << QStringLiteral("    </MailMan>") << QStringLiteral("    <eMail>")
      << QStringLiteral("      <From>") + unaLinea(d.From) + QStringLiteral("</From>")
      << QStringLiteral("    </eMail>") << QStringLiteral("  </SMTP>") << QStringLiteral("</Correo>");
    return l;
}

ErrorInfo Guardar(const QString& ruta, const DatosVTMail& d)
{
    const files::TextResult r = files::writeLines1252(ruta, LineasVTMail(d));
    return r.ok ? ErrorInfo() : ErrorInfo{PathAccessError, Globales().NombreSistema, r.error};
}

} // namespace vt

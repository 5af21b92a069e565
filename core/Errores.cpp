#include "core/Errores.h"

#include "core/Globales.h"

#include <string>

namespace vt {

ErrorInfo ToErrorInfo(const LayerError& error)
{
    return {error.number(), error.source(), error.description()};
}

QString NumberText(qint64 n)
{
    return QString::fromStdString(std::to_string(n));
}

qsizetype FinValorCadena(const QString& text, qsizetype from)
{
    if (from < text.size()) {
        const QChar open = text[from];
        const QChar close = open == u'{' ? QChar(u'}') : open;
        if (open == u'"' || open == u'\'' || open == u'{') {
            for (qsizetype i = from + 1; i < text.size(); ++i) {
                if (text[i] != close)
                    continue;
                if (i + 1 < text.size() && text[i + 1] == close) {
                    ++i;
                    continue;
                }
                return i + 1;
            }
            return text.size();
        }
    }
    const qsizetype semi = text.indexOf(u';', from);
    return semi < 0 ? text.size() : semi;
}

QString ValorCadena(const QString& valor)
{
    if (!valor.contains(u';') && !valor.startsWith(u'"') && !valor.startsWith(u'\'') && !valor.startsWith(u'{')
        && !valor.startsWith(u' ') && !valor.endsWith(u' '))
        return valor;
    return u'"' + QString(valor).replace(u'"', QLatin1String("\"\"")) + u'"';
}

namespace {

QString maskKey(const QString& text, const QString& key)
{
    const QString masked = key + QStringLiteral("***;");
    QString out = text;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = out.indexOf(key, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        qsizetype end = FinValorCadena(out, at + key.size());
        if (end < out.size() && out[end] != u';')
            end = out.indexOf(u';', end);
        const qsizetype len = (end < 0 ? out.size() : end + 1) - at;
        out.replace(at, len, masked);
        from = at + masked.size();
    }
    return out;
}

} // namespace

QString MaskPasswords(const QString& text)
{
    // PWD= is the same value in the ODBC strings the server kinds open with.
    return maskKey(maskKey(text, QStringLiteral("Password=")), QStringLiteral("PWD="));
}

QString ErrorText(const QString& where, const ErrorInfo& error, const QString& tail)
{
    return MaskPasswords(where + QStringLiteral("\n\n") + error.source + QLatin1Char('\n')
                         + NumberText(error.number) + QStringLiteral(".- ") + error.description + tail);
}

void MensajeTemporal(const QString& texto, ui::Icon icono, double segundos)
{
    const MensaBoxHook& hook = Globales().MensaBox;
    if (hook)
        hook(texto, icono, segundos);
    else
        ui::MsgBox(texto, ui::Buttons::Ok, icono);
}

void ReportError(const QString& where, const ErrorInfo& error, const QString& tail, ui::Icon icon)
{
    ui::MsgBox(ErrorText(where, error, tail), ui::Buttons::Ok, icon);
}

} // namespace vt

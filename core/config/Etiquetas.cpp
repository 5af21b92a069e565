#include "core/config/Etiquetas.h"

#include "platform/files/Cp1252.h"

namespace vt {

QString LeeEtiqueta(const QString& linea)
{
    const qsizetype open = linea.indexOf(QLatin1Char('<'));
    if (open < 0)
        return QStringLiteral("Err No hay <");
    const qsizetype close = linea.indexOf(QLatin1Char('>'), open + 1);
    if (close < 0)
        return QStringLiteral("Err No hay >");
    return linea.mid(open, close - open + 1);
}

QString LeeValorEtiqueta(const QString& linea, const QString& etiqueta)
{
    const qsizetype at = linea.indexOf(etiqueta);
    if (at < 0)
        return QStringLiteral("Err No ") + etiqueta;
    const qsizetype from = at + etiqueta.size();
    const qsizetype end = linea.indexOf(QStringLiteral("</") + etiqueta.mid(1), from);
    return end < 0 ? linea.mid(from) : linea.mid(from, end - from);
}

QString EntreComillas(const QString& texto)
{
    return QLatin1Char('"') + texto + QLatin1Char('"');
}

QString QuitaControles(const QString& texto)
{
    QString out;
    out.reserve(texto.size());
    for (QChar ch : texto) {
        if (ch == QLatin1Char('\n')) {
            out.append(QLatin1Char(' '));
            continue;
        }
        unsigned char code = 0;
        if (!cp1252::fromUnicode(ch, &code) || (code >= 32 && code <= 254))
            out.append(ch);
    }
    return out;
}

QString AjustaRenglones(const QString& texto, int ancho)
{
    if (ancho <= 0 || texto.size() <= ancho)
        return texto;
    QString s = texto;
    // p is the last position of a slice (0-based); a blank at the slice's
    // first position does not count, as that would move the word nowhere.
    for (qsizetype p = ancho - 1; p < s.size(); p += ancho) {
        if (s.at(p) == QLatin1Char(' '))
            continue;
        const qsizetype primero = p - ancho + 1;
        qsizetype q = p - 1;
        while (q > primero && s.at(q) != QLatin1Char(' '))
            --q;
        if (q > primero)
            s.insert(q + 1, QString(p - q, QLatin1Char(' ')));
    }
    return s;
}

} // namespace vt

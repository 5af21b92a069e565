/*
 * Reads one column's part of a row's log book in two forms: the text inside its parentheses, or
 * the whole part wrapped into tabbed message lines. The first scans views of the text itself, the
 * second passes it through the shared text helpers.
 */
#include "charts/NotasBitacora.h"

#include "core/config/Etiquetas.h"
#include "platform/vb/Strings.h"

namespace vt {

namespace {

constexpr qsizetype kLargoParte = 1000;
constexpr int kAnchoCampo = 40;

// The text without the blanks at its ends, as a view.
QStringView sinBlancos(QStringView t)
{
    while (!t.isEmpty() && t.front() == QLatin1Char(' '))
        t = t.mid(1);
    while (!t.isEmpty() && t.back() == QLatin1Char(' '))
        t.chop(1);
    return t;
}

} // namespace

QString NotaBitacoraColumna(const QString& texto, const QString& columna)
{
    // Most log books carry no signature or mark: they are read in place.
    const bool conFirmas = texto.contains(QLatin1Char('$')) || texto.contains(QLatin1Char('*'));
    // Kept in a variable of its own because `limpio` is only a view into it.
    const QString sinFirmas = conFirmas ? QuitaFirmas(texto) : QString();
    const QStringView limpio = sinBlancos(conFirmas ? QStringView(sinFirmas) : QStringView(texto));
    const qsizetype p = BuscaEtiquetaColumna(limpio, QLatin1Char('@'), columna);
    // Starting one past the tag's "@" makes the next "@" the end of this part. Without a tag the
    // reading starts at 0 and covers the text before the first "@".
    const qsizetype inicio = p < 0 ? 0 : p + 1;
    const qsizetype finParte = limpio.indexOf(QLatin1Char('@'), inicio);
    // In a part with no "@" after it, the first "(" must lie within 1000 characters, but the note
    // may run on to the end of the text.
    const qsizetype limite = finParte < 0 ? std::min(limpio.size(), kLargoParte) : finParte;
    const qsizetype abre = limpio.indexOf(QLatin1Char('('), inicio);
    if (abre < 0 || abre >= limite)
        return QString();
    const qsizetype fin = finParte < 0 ? limpio.size() : finParte;
    QString nota;
    nota.reserve(fin - abre);
    // "(a)b(c)" gives "ac". A "(" met while inside is kept as text and the first ")" closes, so
    // "(a(b)c)" gives "a(b".
    bool dentro = true;
    for (qsizetype i = abre + 1; i < fin; ++i) {
        const QChar c = limpio.at(i);
        if (c == QLatin1Char(')'))
            dentro = false;
        else if (c == QLatin1Char('(') && !dentro)
            dentro = true;
        else if (dentro)
            nota.append(c);
    }
    return nota;
}

QString NotaBitacoraCampo(const QString& texto, const QString& columna)
{
    const QString parte = AjustaRenglones(vb::Trim(QuitaControles(TextoBitacoraColumna(texto, columna))), kAnchoCampo);
    if (parte.isEmpty())
        return QString();
    QString campo;
    for (qsizetype i = 0; i < parte.size(); i += kAnchoCampo) {
        const QString trozo = vb::Trim(parte.mid(i, kAnchoCampo));
        if (i == 0 || !trozo.isEmpty())
            campo += QLatin1Char('\t') + trozo + QStringLiteral("\r\n");
    }
    return campo;
}

} // namespace vt

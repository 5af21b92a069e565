#include "core/TextoBitacora.h"

#include "platform/vb/Strings.h"

#include <algorithm>

namespace vt {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// A last part (no "@" after it) that would start this far in is not read.
constexpr qsizetype kLargoParte = 1000;

// The parts of a log book are separated by blanks or line breaks, so its
// edges lose both.
QString recorta(const QString& t)
{
    return t.trimmed();  // Qt form: blanks and line breaks alike, which the runtime's Trim keeps
}

bool esCaracterNombre(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool esInicioParte(QChar c)
{
    return c == QLatin1Char('@') || c == QLatin1Char('$') || c == QLatin1Char('*');
}

qsizetype buscaEtiqueta(const QString& texto, QChar marca, const QString& columna, qsizetype desde = 0)
{
    return BuscaEtiquetaColumna(texto, marca, columna, desde);
}

qsizetype siguienteParte(const QString& texto, qsizetype desde)
{
    for (qsizetype i = desde; i < texto.size(); ++i)
        if (esInicioParte(texto.at(i)))
            return i;
    return -1;
}

// The end of the signature that starts at `i`: its four words (column,
// user, date, time), cut short by the start of another part.
qsizetype finFirma(const QString& texto, qsizetype i)
{
    qsizetype p = i + 1;
    for (int palabra = 0; palabra < 4; ++palabra) {
        qsizetype q = p;
        while (palabra > 0 && q < texto.size() && texto.at(q).isSpace())
            ++q;
        if (q >= texto.size() || esInicioParte(texto.at(q)))
            return p;
        while (q < texto.size() && !texto.at(q).isSpace() && !esInicioParte(texto.at(q)))
            ++q;
        p = q;
    }
    return p;
}

// A signature segment: "$" directly followed by a name and its words.
struct Segmento {
    qsizetype inicio = 0;
    qsizetype fin = 0;
};

QList<Segmento> segmentosFirma(const QString& texto)
{
    QList<Segmento> lista;
    qsizetype i = 0;
    while ((i = texto.indexOf(QLatin1Char('$'), i)) >= 0) {
        if (i + 1 < texto.size() && esCaracterNombre(texto.at(i + 1))) {
            const qsizetype fin = finFirma(texto, i);
            lista.append({i, fin});
            i = fin;
        } else {
            ++i;
        }
    }
    return lista;
}

QString columnaDeFirma(const QString& segmento)
{
    qsizetype i = 1;
    while (i < segmento.size() && !segmento.at(i).isSpace())
        ++i;
    return segmento.mid(1, i - 1);
}

// Removes [inicio, fin) and one of the blanks that then meet.
QString quitaTramo(QString texto, qsizetype inicio, qsizetype fin)
{
    texto.remove(inicio, fin - inicio);
    if (inicio > 0 && inicio < texto.size() && texto.at(inicio - 1).isSpace() && texto.at(inicio).isSpace())
        texto.remove(inicio, 1);
    while (inicio > 0 && inicio == texto.size() && texto.at(inicio - 1) == QLatin1Char(' '))
        texto.chop(1), --inicio;
    return texto;
}

QString quitaFirmasColumna(QString texto, const QString& columna)
{
    qsizetype p = 0;
    while ((p = buscaEtiqueta(texto, QLatin1Char('$'), columna, p)) >= 0)
        texto = quitaTramo(texto, p, finFirma(texto, p));
    return recorta(texto);
}

// A typed note cannot carry a signature: a "$" that would start one loses
// its meaning.
QString desarmaFirmas(QString nota)
{
    for (qsizetype i = nota.size() - 2; i >= 0; --i)
        if (nota.at(i) == QLatin1Char('$') && esCaracterNombre(nota.at(i + 1)))
            nota.remove(i, 1);
    return nota;
}

QString agrega(const QString& texto, const QString& parte)
{
    return recorta(texto).isEmpty() ? parte : texto + QLatin1Char(' ') + parte;
}

} // namespace

qsizetype BuscaEtiquetaColumna(QStringView texto, QChar marca, const QString& columna, qsizetype desde)
{
    // The name is looked for on its own (no tag string is built), then the
    // character before it must be the mark: this runs once per note of
    // every drawn point.
    const QStringView nombre = QStringView(columna).trimmed();  // Qt form: a view, no copy of the name per search
    if (nombre.isEmpty())
        return -1;
    qsizetype p = std::max<qsizetype>(desde, 0) + 1;
    while ((p = texto.indexOf(nombre, p, Qt::CaseInsensitive)) >= 0) {
        const qsizetype fin = p + nombre.size();
        if (texto.at(p - 1) == marca && (fin >= texto.size() || !esCaracterNombre(texto.at(fin))))
            return p - 1;
        p = p + 1;
    }
    return -1;
}

bool ValorReanalizado(const QString& texto, const QString& columna)
{
    const QString nombre = vb::Trim(columna);
    return !nombre.isEmpty()
           && texto.contains(u'@' + nombre + QStringLiteral(" <RA>"), Qt::CaseInsensitive);
}

bool TieneMarcaEtapa(const QString& texto, const QString& columna)
{
    return BuscaEtiquetaColumna(texto, QLatin1Char('*'), columna) >= 0;
}

QString SinFirmasNiMarcas(const QString& texto)
{
    QString t = texto;
    qsizetype i = 0;
    while (i < t.size()) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('$') || c == QLatin1Char('*')) {
            const qsizetype f = t.indexOf(QLatin1Char('@'), i);
            t.remove(i, (f < 0 ? t.size() : f) - i);
        } else {
            ++i;
        }
    }
    return t;
}

QString TextoBitacoraColumna(const QString& texto, const QString& columna)
{
    const QString limpio = recorta(SinFirmasNiMarcas(texto));
    const qsizetype p = buscaEtiqueta(limpio, QLatin1Char('@'), columna);
    if (p < 0) {
        const qsizetype a = limpio.indexOf(QLatin1Char('@'));
        return recorta(a < 0 ? limpio : limpio.left(a));
    }
    const qsizetype inicio = p + 1 + vb::Trim(columna).size() + 1;
    if (inicio >= limpio.size())
        return QString();
    const qsizetype fin = limpio.indexOf(QLatin1Char('@'), inicio);
    if (fin < 0 && inicio >= kLargoParte)
        return QString();
    return recorta(limpio.mid(inicio, fin < 0 ? -1 : fin - inicio));
}

bool TieneNotaColumna(const QString& texto, const QString& columna)
{
    return buscaEtiqueta(texto, QLatin1Char('@'), columna) >= 0;
}

QString FirmadoPor(const QString& texto, const QString& columna)
{
    const qsizetype p = buscaEtiqueta(texto, QLatin1Char('$'), columna);
    if (p < 0)
        return QString();
    qsizetype i = p + 1 + vb::Trim(columna).size() + 1;
    const qsizetype inicio = i;
    while (i < texto.size() && !texto.at(i).isSpace())
        ++i;
    return inicio >= texto.size() ? QString() : texto.mid(inicio, i - inicio);
}

QString ReemplazaNotaColumna(const QString& texto, const QString& columna, const QString& nota)
{
    const QString col = vb::Trim(columna);
    const QString nueva = recorta(desarmaFirmas(nota));
    const qsizetype p = buscaEtiqueta(texto, QLatin1Char('@'), col);
    QString resultado;
    bool cambia = true;
    if (p >= 0) {
        const qsizetype sep = std::min(p + 1 + col.size() + 1, texto.size());
        const qsizetype resto = siguienteParte(texto, sep);
        const QString anterior = recorta(texto.mid(sep, resto < 0 ? -1 : resto - sep));
        cambia = anterior != nueva;
        resultado = recorta(texto.left(sep));
        if (!nueva.isEmpty())
            resultado += QLatin1Char(' ') + nueva;
        if (resto >= 0)
            resultado += QLatin1Char(' ') + recorta(texto.mid(resto));
    } else {
        resultado = agrega(texto, QLatin1Char('@') + col + QLatin1Char(' ') + nueva);
    }
    return cambia ? quitaFirmasColumna(resultado, col) : resultado;
}

QString AgregaFirma(const QString& texto, const QString& columna, const QString& usuario, const QString& fecha)
{
    return agrega(texto, QLatin1Char('$') + vb::Trim(columna) + QLatin1Char(' ') + vb::Trim(usuario) + QLatin1Char(' ')
                             + fecha);
}

QString AgregaMarcaEtapa(const QString& texto, const QString& columna)
{
    return agrega(texto, QLatin1Char('*') + vb::Trim(columna));
}

QString AgregaEtiquetaNota(const QString& texto, const QString& columna)
{
    if (buscaEtiqueta(texto, QLatin1Char('@'), columna) >= 0)
        return texto;
    QString t = texto;
    if (!t.isEmpty() && !t.endsWith(QLatin1Char('\n')))
        t += kCrLf;
    return t + QLatin1Char('@') + vb::Trim(columna) + QStringLiteral(" ()") + kCrLf;
}

QString TextoBitacoraEditado(const QString& guardado, const QString& editado)
{
    QStringList validas;
    for (const Segmento& s : segmentosFirma(guardado))
        validas.append(recorta(guardado.mid(s.inicio, s.fin - s.inicio)));
    QString t = editado;
    const QList<Segmento> segs = segmentosFirma(editado);
    // From the end, so that earlier positions stay valid.
    for (auto it = segs.crbegin(); it != segs.crend(); ++it) {
        const QString seg = recorta(editado.mid(it->inicio, it->fin - it->inicio));
        const QString col = columnaDeFirma(seg);
        const bool intacta = validas.contains(seg)
                             && TextoBitacoraColumna(guardado, col) == TextoBitacoraColumna(editado, col);
        if (!intacta)
            t = quitaTramo(t, it->inicio, it->fin);
    }
    return t;
}

QString PalabraDocumento(const QString& texto, qsizetype pos)
{
    static const QString validos = QStringLiteral("0123456789ABCDEFGHIJKLMNÑOPQRSTUVWXYZ()+-_.");
    const auto valido = [](QChar c) { return validos.contains(vb::UCase(QString(c))); };
    qsizetype a = std::clamp<qsizetype>(pos, 0, texto.size());
    qsizetype b = a;
    while (a > 0 && valido(texto.at(a - 1)))
        --a;
    while (b < texto.size() && valido(texto.at(b)))
        ++b;
    return texto.mid(a, b - a);
}

QVariant ValorBitacora(const QString& texto)
{
    const QString t = recorta(texto);
    return t.isEmpty() ? QVariant() : QVariant(t);
}

QString TextoDeBitacora(const QVariant& valor)
{
    return valor.isNull() ? QString() : valor.toString();
}

} // namespace vt

#include "core/Utilidades.h"

#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Timer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QStringList>

namespace vt {

QString TextoValor(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
        return vb::CStr(v.toDouble());  // Qt form: unwrapping a variant that already holds a double
    case QMetaType::Float:
        return vb::CStrSingle(v.toFloat());
    case QMetaType::QDateTime:
        return vb::GeneralDate(vb::ToDate(v.toDateTime()));
    case QMetaType::QDate:
        return vb::GeneralDate(vb::ToDate(v.toDate()));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
        return vb::CStr(v.toLongLong());  // Qt form: unwrapping a variant that already holds an integer
    case QMetaType::Bool:
        return vb::CStr(v.toBool());
    default:
        return v.toString();
    }
}

QString AjustaIzquierda(const QVariant& valor, int n)
{
    if (n <= 0)
        return QString();
    // Cut or padded in place: listings call this for a column of every row.
    QString t = TextoValor(valor);
    if (t.size() > n)
        t.truncate(n);
    else
        t.resize(n, u' ');
    return t;
}

QString AjustaDerecha(const QVariant& valor, int n)
{
    if (n <= 0)
        return QString();
    return (vb::Space(n) + TextoValor(valor)).right(n);
}

QString AjustaCentro(const QVariant& valor, int n)
{
    if (n <= 0)
        return QString();
    if (valor.isNull() || !valor.isValid())
        return vb::Space(n);
    const QString t = TextoValor(valor);
    const double k = vb::Int((n - t.size()) / 2.0);
    if (k < 1)
        return AjustaIzquierda(valor, n);
    return (vb::Space(static_cast<qsizetype>(k)) + t + vb::Space(n)).left(n);
}

QString QuitaCaracter(const QString& texto, int codigo)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        if (vb::Asc(QString(c)) != codigo)
            r += c;
    }
    return r;
}

QString ExpandeSeparador(const QString& texto, int codigo)
{
    QString r;
    for (QChar c : texto) {
        if (vb::Asc(QString(c)) == codigo) {
            const qsizetype falta = 15 - r.size() % 15;
            r += vb::Space(falta);
        } else {
            r += c;
        }
    }
    return r;
}

QString ReemplazaPrimero(const QString& texto, const QString& busca, const QString& reemplazo)
{
    if (busca.isEmpty())
        return texto;
    const qsizetype p = texto.indexOf(busca);
    if (p < 0)
        return texto;
    return texto.left(p) + reemplazo + texto.mid(p + busca.size());
}

namespace {

bool selectAll(QObject* o)
{
    if (o->metaObject()->indexOfMethod("selectAll()") < 0)
        return false;
    return QMetaObject::invokeMethod(o, "selectAll");
}

} // namespace

// Through the focus object and the text controls' selectAll slot, so that the
// core needs no widget classes; an editable list box selects in its edit part.
void SeleccionaTexto()
{
    QObject* o = QGuiApplication::focusObject();
    if (o == nullptr || selectAll(o))
        return;
    for (QObject* child : o->children()) {
        if (selectAll(child))
            return;
    }
}

void EsperaSegundos(double segundos) { vb::WaitSeconds(segundos, false); }

QString VersionPrograma()
{
    return QStringLiteral("1.0");
}

void EsperaConEventos(double segundos) { vb::WaitSeconds(segundos, true); }

QString ArgumentoComando(const QString& lineaComando, int n)
{
    if (n < 1)
        return QString();
    // Positions of the commas before and after the n-th argument; with
    // fewer commas the argument does not exist.
    qsizetype anterior = 0;
    for (int i = 1; i < n; ++i) {
        if (anterior + 1 > lineaComando.size())
            return QString();
        const qsizetype p = vb::InStr(anterior + 1, lineaComando, QStringLiteral(","));
        if (p == 0)
            return QString();
        anterior = p;
    }
    qsizetype siguiente = anterior + 1 > lineaComando.size()
        ? 0
        : vb::InStr(anterior + 1, lineaComando, QStringLiteral(","));
    if (siguiente == 0)
        siguiente = lineaComando.size() + 1;
    return vb::Trim(lineaComando.mid(anterior, siguiente - anterior - 1));
}

QString ArgumentoComando(int n)
{
    const QStringList args = QCoreApplication::arguments();
    return ArgumentoComando(args.mid(1).join(QLatin1Char(' ')), n);
}

QString CapitalizaTitulo(const QString& texto)
{
    if (texto.isEmpty())
        return texto;
    QString r = texto.left(1);
    for (qsizetype i = 1; i < texto.size(); ++i) {
        const QString c = texto.mid(i, 1);
        r += texto.at(i - 1) == QLatin1Char(' ') ? c : vb::LCase(c);
    }
    r.replace(QLatin1String(" De "), QLatin1String(" de "));
    r.replace(QLatin1String(" Del "), QLatin1String(" del "));
    r.replace(QLatin1String(" La "), QLatin1String(" la "));
    const qsizetype ph = texto.indexOf(QLatin1String("pH"));
    if (ph >= 0)
        r.replace(ph, 2, QStringLiteral("pH"));
    return r;
}

} // namespace vt

#include "analysis/TablaArchivo.h"

#include "platform/files/Files.h"
#include "platform/vb/Convert.h"
#include "platform/vb/VbError.h"

#include <QFile>

#include <charconv>

namespace vt {

TablaArchivo::TablaArchivo(const QString& nombre, QByteArray datos, int largo)
    : nombre_(nombre), datos_(std::move(datos)), largo_(largo)
{
}

namespace {
qint64 lecturas = 0;
}

qint64 TablaArchivo::Lecturas()
{
    return lecturas;
}

TablaArchivo TablaArchivo::Lee(const QString& carpeta, const QString& nombre, int largo)
{
    ++lecturas;
    QFile f(files::resolve(files::joinPath(carpeta, nombre)));
    if (!f.open(QIODevice::ReadOnly))
        vb::Raise(vb::err::FileNotFound, nombre + QStringLiteral(": file not found"));
    return TablaArchivo(nombre, f.readAll(), largo);
}

QByteArray TablaArchivo::Registro(int registro) const
{
    // The line end of the last record may be missing; its text may not.
    const qint64 texto = qint64(largo_) - 2;
    const qint64 inicio = (qint64(registro) - 1) * largo_;
    if (largo_ <= 2 || registro < 1 || inicio + texto > datos_.size())
        vb::Raise(vb::err::InputPastEnd, nombre_ + QStringLiteral(": record ") + vb::CStr(registro)
                                             + QStringLiteral(" lies outside the file"));
    return datos_.mid(inicio, texto);
}

QByteArray TablaArchivo::Campo(int registro, int columna, int ancho) const
{
    const QByteArray r = Registro(registro);
    if (columna < 1 || ancho < 1)
        return QByteArray();
    return r.mid(columna - 1, ancho);
}

double TablaArchivo::Numero(int registro, int columna, int ancho) const
{
    return NumeroDe(Campo(registro, columna, ancho));
}

double TablaArchivo::NumeroDe(const QByteArray& c)
{
    // Only the characters a decimal number (with an exponent) is made of
    // are given to the runtime's reading, so that a stray "&H" or an inner
    // blank of a damaged field is no number.
    qsizetype i = 0;
    while (i < c.size() && c[i] == ' ')
        ++i;
    qsizetype j = i;
    while (j < c.size() && ((c[j] >= '0' && c[j] <= '9') || c[j] == '.' || c[j] == '-' || c[j] == '+' || c[j] == 'E'
                            || c[j] == 'e' || c[j] == 'D' || c[j] == 'd'))
        ++j;
    // A plain decimal (the tables' own form) is read directly, as the
    // runtime would read it; anything else (an exponent, a stray sign) by
    // the runtime's reading.
    qsizetype k = i;
    const bool negativo = k < j && c[k] == '-';
    if (k < j && (c[k] == '-' || c[k] == '+'))
        ++k;
    bool simple = k < j;
    int puntos = 0;
    for (qsizetype m = k; m < j && simple; ++m) {
        if (c[m] == '.')
            simple = ++puntos == 1;
        else
            simple = c[m] >= '0' && c[m] <= '9';
    }
    if (simple && !(j - k == 1 && c[k] == '.')) {
        double v = 0;
        const auto r = std::from_chars(c.constData() + k, c.constData() + j, v);
        if (r.ec == std::errc() && r.ptr == c.constData() + j)
            return negativo ? -v : v;
    }
    return vb::Val(QString::fromLatin1(c.mid(i, j - i))); // Qt form: table bytes are single-byte text
}

} // namespace vt

/*
 * Writes the numbers along a plot's edges and the texts beside its points onto the target that
 * Destino() returns, and works out how many labels have room there. Widths are measured in the
 * target's current font, so the chart's font must be set before measuring or drawing. Escala and
 * PasosLegiblesH take their decimals and mask from the same helpers, so what is measured is what
 * gets drawn. Labels are built as plain strings by EtiquetaEjeX; EtiquetasPuntos splits such
 * strings at "&" and places the pieces with the same helper as the log book notes. The drawing
 * functions set ForeColor and leave it changed.
 */
#include "charts/Escalas.h"

#include "charts/Dibujo.h"
#include "charts/NotasBitacora.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

constexpr double kFinEtiqueta = 622;

// Adds decimals when the range holds too few units of the last decimal to tell the steps apart.
// From 0 to 1 in 5 steps with 0 decimals there is 1 unit, so floor(1.6 - log10(0.2)) gives 2; from
// 0 to 10 there are 10 units and 0 stays. A minimum above the maximum would reach log10 as a
// negative number, so callers swap the two first.
int decimalesEscala(double minimo, double maximo, int pasos, int decimales)
{
    int d = decimales;
    if (minimo == 0 && maximo == 0)
        d = 0;
    else if (minimo != maximo) {
        const double f = std::pow(10.0, decimales);
        const double unidades = std::floor(maximo * f + 0.5) - std::floor(minimo * f + 0.5);
        if (unidades <= pasos)
            d = static_cast<int>(std::floor(1.6 - std::log10((maximo - minimo) / pasos)));
    }
    // Never fewer than the caller asked for, and never more than the 6 that mascaraEscala has
    // zeros for.
    return std::clamp(std::max(d, decimales), 0, 6);
}

QString mascaraEscala(int decimales)
{
    if (decimales <= 0)
        return QStringLiteral("######0");
    // An eight-character window slides along the string, trading a leading "#" for a decimal: 1
    // gives "#####0.0", 2 gives "####0.00" and 6 gives "0.000000".
    return QStringLiteral("#####0.000000").mid(decimales - 1, 8);
}

int entero(double v)
{
    return static_cast<int>(RedondeaPar(v));
}

// Width of one point's cell when the plot is shared by n points and `extra` further cells; 0 when
// there are no cells, which avoids a division by zero.
double anchoCelda(int izq, int der, qint32 n, int extra)
{
    const double celdas = static_cast<double>(n) + extra;
    return celdas == 0 ? 0 : (der - izq) / celdas;
}

// Where the k-th text of point i goes.
QPointF lugarTexto(const PuntosEtapa& p, int i, int columna, int izq, int arr, int aba, double celda, double maximo,
                   double minimo, int k)
{
    // A range of 0 puts the text at the bottom edge instead of dividing by zero.
    const double rango = maximo - minimo;
    const double v = rango == 0 ? 0 : (p.ValoresPunto(i, columna) - minimo) / rango;
    // Position 1 is the middle of the first cell, hence the 0.5; the text starts 4 units to its
    // right and 6 above the value, and each further text goes 11 lower. With izq 40, cells of 10
    // and position 3, x is 40 + 25 + 4 = 69.
    return {izq + celda * (p.PosicionesPunto(i, columna) - 0.5) + 4, arr + (aba - arr) * (1 - v) - 6 + 11.0 * k};
}

QDateTime fecha(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    return v.toDateTime();
}

} // namespace

void Escala(const QString& orientacion, double minimo, double maximo, int izq, int arr, int der, int aba,
            int pasos, int decimales)
{
    try {
        // Equal limits are opened by 2 % so that the labels differ. For a negative value this
        // lands below the minimum (-100 gives -102), which the swap below puts right; two zeros
        // stay equal and every label reads zero.
        if (minimo == maximo)
            maximo = minimo * 1.02;
        if (minimo > maximo)
            std::swap(minimo, maximo);
        const QString mascara = mascaraEscala(decimalesEscala(minimo, maximo, pasos, decimales));
        draw::Target& t = Destino();
        t.ForeColor = ColorGrafica(15);
        if (pasos <= 0)
            return;
        QStringList textos;
        for (int i = 0; i <= pasos; ++i)
            textos << vb::Format(minimo + static_cast<double>(i) / pasos * (maximo - minimo), mascara);
        // A label wider than the room between the page's left edge and the
        // plot (a value of many digits beside the leftmost panel) would
        // lose its leading digits off the page: the scale is drawn smaller.
        const double puntos = t.fontSize();
        // Only "V" labels grow to the left of izq, so only they can run off that edge.
        if (orientacion == QLatin1String("V") && izq > 0) {
            const auto ancho = [&] {
                double w = 0;
                for (const QString& x : textos)
                    w = std::max(w, t.TextWidth(x));
                return w;
            };
            // Twelve cuts of 10 % are the limit, so the font never falls below about 28 % of its
            // size, even if a label is still too wide.
            for (int i = 0; i < 12 && ancho() > izq; ++i)
                t.setFontSize(t.fontSize() * 0.9);
        }
        for (int i = 0; i <= pasos; ++i) {
            const double f = static_cast<double>(i) / pasos;
            // Step 0, the minimum, sits at aba and the last step at arr, since y grows downwards.
            if (orientacion == QLatin1String("V"))
                ImprimeDer(izq, entero(aba - f * (aba - arr)), textos[i]);
            else if (orientacion == QLatin1String("H"))
                ImprimeCentro(entero(izq + f * (der - izq)), arr, textos[i]);
        }
        if (t.fontSize() != puntos)
            t.setFontSize(puntos);
    } catch (const vb::VbError& e) {
        // Only a vb::VbError is reported here; other exceptions go on to the caller.
        ReportError(QStringLiteral("Salida. Escala.\n"), ErrorInfo{e.number(), e.source(), e.description()},
                    QStringLiteral("\n\n") + LangText(78, 0), ui::Icon::Exclamation);
    }
}

int PasosLegiblesH(double minimo, double maximo, int izq, int der, int pasos, int decimales)
{
    if (pasos <= 1)
        return pasos;
    // The same adjustment of the limits as in Escala; the two must stay alike or the widths
    // measured here would belong to other labels.
    if (minimo == maximo)
        maximo = minimo * 1.02;
    if (minimo > maximo)
        std::swap(minimo, maximo);
    const draw::Target& t = Destino();
    const double blanco = t.TextWidth(QStringLiteral(" "));
    // Only divisors are tried, so the labels kept fall on steps of the full scale: 10 steps are
    // tried as 10, 5 and 2. With 500 units of width and labels needing 60 with their blank, 10
    // steps give 50 each and fail, while 5 give 100 and are taken.
    for (int d = pasos; d > 1; --d) {
        if (pasos % d != 0)
            continue;
        // The mask is made anew for each count, as fewer steps may need fewer decimals: 0 to 1
        // takes 2 decimals in 5 steps but 1 in 2 steps.
        const QString mascara = mascaraEscala(decimalesEscala(minimo, maximo, d, decimales));
        double ancho = 0;
        for (int i = 0; i <= d; ++i)
            ancho = std::max(ancho, t.TextWidth(vb::Format(minimo + static_cast<double>(i) / d * (maximo - minimo), mascara)));
        if (ancho + blanco <= static_cast<double>(der - izq) / d)
            return d;
    }
    return 1;
}

void ElevaPasoEtiquetas(qint16* tics, const QString& etiqueta, double celda)
{
    // Written as !(celda > 0) so that a NaN width is turned away too.
    if (!tics || !(celda > 0) || etiqueta.isEmpty())
        return;
    const draw::Target& t = Destino();
    const double ancho = t.TextWidth(etiqueta);
    const double sitio = std::max(ancho * 1.33, ancho + t.TextWidth(QStringLiteral(" ")));
    // A label 30 wide with a blank of 3 needs 39.9 units, which in cells of 10 makes a step of 4.
    // The 1e-9 keeps a rounding error just above a whole number from costing one more cell, and
    // the cap comes before the cast because a larger value does not fit a qint16.
    const double paso = std::min(std::ceil(sitio / celda - 1e-9), 32767.0);
    const qint16 v = static_cast<qint16>(std::max(1.0, paso));
    if (*tics < v)
        *tics = v;
}

void EscalaEntera(const QString& orientacion, double minimo, double maximo, int izq, int arr, int der, int aba,
                  int etiquetas)
{
    const QString mascara = QStringLiteral("#######0");
    const auto texto = [&](double v) { return vb::Format(v, mascara); };
    const bool vertical = orientacion == QLatin1String("V");
    const bool horizontal = orientacion == QLatin1String("H");
    Destino().ForeColor = ColorGrafica(15);
    const double rango = maximo - minimo;
    // With no range there is nothing to divide by, so the same number is written at both ends.
    if (rango == 0) {
        if (horizontal) {
            ImprimeCentro(izq, arr, texto(minimo));
            ImprimeCentro(der, arr, texto(maximo));
        } else if (vertical) {
            ImprimeDer(izq, arr, texto(maximo));
            ImprimeDer(izq, aba, texto(minimo));
        }
        return;
    }
    // Rounds the step up to a whole number: a range of 25 for 10 labels gives 3, so 25, 22 ... 1.
    // The test for etiquetas <= 0 also keeps the division from being reached with 0.
    const qint64 paso = rango < etiquetas || etiquetas <= 0
                            ? 1
                            : static_cast<qint64>(std::floor(rango / etiquetas + 0.999999));
    const qint64 desde = vb::CLng(maximo);
    const qint64 hasta = vb::CLng(minimo);
    for (qint64 v = desde; v >= hasta; v -= std::max<qint64>(paso, 1)) {
        // Placed by the unrounded limits, so a whole number stands at its true height even when
        // the limits have fractions.
        const double f = (static_cast<double>(v) - minimo) / rango;
        if (horizontal)
            ImprimeCentro(entero(izq + f * (der - izq)), arr, texto(static_cast<double>(v)));
        else if (vertical)
            ImprimeDer(izq, entero(aba - f * (aba - arr)), texto(static_cast<double>(v)));
    }
}

// In the date pattern case matters: "M" is the month and "m" the minutes, "S" the shift and "s"
// the seconds. Other characters are copied, "&" included, so "D/M H:m&" on 5 March at 14:07 gives
// "5/3 14:07&".
QString EtiquetaEjeX(const QString& tipo, const QString& patron, const FilaEtiqueta& fila, qint32 punto)
{
    const auto valor = [](const QVariant& v) { return v.isNull() || !v.isValid() ? QString() : v.toString(); };
    if (tipo == QLatin1String("A"))
        return valor(fila.N);
    if (tipo == QLatin1String("R"))
        return vb::CStr(punto);
    if (tipo == QLatin1String("C"))
        return valor(fila.Columna);
    if (tipo != QLatin1String("F"))
        return QString();
    const QDateTime f = fecha(fila.Fecha);
    const double d = f.isValid() ? vb::ToDate(f) : 0;
    QString etiqueta;
    for (const QChar c : vb::Trim(patron)) {
        const char16_t u = c.unicode();
        const bool conFecha = QStringLiteral("AYMWDHms").contains(c);
        // Without a date only its letters drop out; the shift and the separators are still
        // written.
        if (conFecha && !f.isValid())
            continue;
        switch (u) {
        case u'A':
        case u'Y':
            etiqueta += QStringLiteral("%1").arg(vb::Year(d) % 100, 2, 10, QLatin1Char('0'));
            break;
        case u'M':
            etiqueta += vb::CStr(vb::Month(d));
            break;
        case u'W':
            etiqueta += vb::CStr(vb::WeekOfYear(d));
            break;
        case u'D':
            etiqueta += vb::CStr(vb::Day(d));
            break;
        case u'T':
        case u'S':
            etiqueta += valor(fila.Turno);
            break;
        case u'H':
            etiqueta += vb::CStr(vb::Hour(d));
            break;
        case u'm':
            etiqueta += QStringLiteral("%1").arg(vb::Minute(d), 2, 10, QLatin1Char('0'));
            break;
        case u's':
            etiqueta += QStringLiteral("%1").arg(vb::Second(d), 2, 10, QLatin1Char('0'));
            break;
        default:
            etiqueta += c;
        }
    }
    return etiqueta;
}

void EtiquetaEjeX(QStringList& etiquetas, const QString& tipo, const QString& patron, const FilaEtiqueta& fila,
                  qint32 punto)
{
    if (punto < 0)
        return;
    while (etiquetas.size() <= punto)
        etiquetas.append(QString());
    etiquetas[punto] = EtiquetaEjeX(tipo, patron, fila, punto);
}

void EtiquetasPuntos(const PuntosEtapa& p, int columna, int izq, int arr, int der, int aba, qint32 n, int extra,
                     double maximo, double minimo, const QStringList& etiquetas)
{
    draw::Target& t = Destino();
    t.ForeColor = ColorGrafica(16);
    const double celda = anchoCelda(izq, der, n, extra);
    // Stops at the shorter of n and the list, so points beyond the stored labels get none.
    for (qint32 i = 1; i <= n && i < etiquetas.size(); ++i) {
        // Most points of a long chart have no label: nothing to split.
        if (etiquetas.at(i).isEmpty())
            continue;
        // "12&A&" splits into "12", "A" and an empty rest, so two lines are written; a label
        // without any "&" writes nothing.
        const QStringList trozos = etiquetas.at(i).split(QLatin1Char('&'));
        int k = 0;
        // The text after the last "&" is not written.
        for (qsizetype j = 0; j + 1 < trozos.size(); ++j) {
            QString trozo = trozos.at(j);
            if (trozo.isEmpty())
                continue;
            const QPointF at = lugarTexto(p, i, columna, izq, arr, aba, celda, maximo, minimo, k);
            const double ancho = t.TextWidth(trozo);
            if (ancho > 0) {
                // Estimates by average character width how many characters fit before the limit:
                // 10 characters 80 wide starting at x = 582 have 40 units, so 5 remain. Past the
                // limit the count is negative and must be raised to 0, because left() returns the
                // whole text for a negative length.
                const double cabe = trozo.size() * (kFinEtiqueta - at.x()) / ancho;
                trozo = trozo.left(std::max<qsizetype>(0, static_cast<qsizetype>(std::floor(cabe))));
            }
            ImprimeIzq(entero(at.x()), entero(at.y()), trozo);
            ++k;
        }
    }
}

void NotasBitacoraPuntos(const PuntosEtapa& p, int columna, int izq, int arr, int der, int aba, qint32 n,
                         int extra, double maximo, double minimo, const BitacorasPorFila& bitacoras,
                         const QString& nombreColumna, const QList<qint64>& filas, int porPunto)
{
    draw::Target& t = Destino();
    t.ForeColor = ColorGrafica(16);
    const double celda = anchoCelda(izq, der, n, extra);
    for (qint32 i = 1; i <= n; ++i) {
        int k = 0;
        for (int j = 1; j <= porPunto; ++j) {
            // Point i owns porPunto consecutive entries starting at 1: with 5 per point, point 3
            // reads 11 to 15. The cast makes the product 64-bit on 64-bit builds, where many
            // points could overflow an int.
            const qsizetype indice = j + static_cast<qsizetype>(i - 1) * porPunto;
            if (indice >= filas.size())
                continue;
            const qint64 fila = filas.at(indice);
            if (fila <= 0)
                continue;
            const auto it = bitacoras.constFind(fila);
            // The error is not caught here, so notes of earlier points are already on the target
            // when it leaves.
            if (it == bitacoras.cend())
                vb::Raise(3021);
            const QString nota = NotaBitacoraColumna(it.value(), nombreColumna);
            if (nota.isEmpty())
                continue;
            // k advances only for a note that is written, so rows without one leave no gap. Unlike
            // the labels, notes are not cut at the right limit.
            const QPointF at = lugarTexto(p, i, columna, izq, arr, aba, celda, maximo, minimo, k++);
            ImprimeIzq(entero(at.x()), entero(at.y()), nota);
        }
    }
}

} // namespace vt

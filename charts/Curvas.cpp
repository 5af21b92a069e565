#include "charts/Curvas.h"

#include "charts/Dibujo.h"
#include "charts/Series.h"
#include "core/Errores.h"
#include "core/stats/Estadistica.h"
#include "core/Globales.h"
#include "core/config/ParamGrafica.h"
#include "platform/vb/Convert.h"
#include "platform/vb/VbError.h"

#include <cmath>
#include <initializer_list>

namespace vt {

double AlturaNormal(double v, double media, double sd)
{
    return std::exp(-(v - media) * (v - media) / (2 * sd * sd));
}

double BrechaNoNormal(double v, double m, double lp, double up)
{
    const double sL = (m - lp) / 3;
    const double sU = (up - m) / 3;
    const double sA = (sL + sU) / 2;
    double s;
    if (v <= m)
        s = sL + DivSegura(v - lp, m - lp) * (sA - sL);
    else
        s = sU - DivSegura(up - v, up - m) * (sU - sA);
    if (s < 1e-8)
        return 1;
    return 1 - std::exp(-(v - m) * (v - m) / (2 * s * s));
}

namespace {

// Half-sizes of the sigma crosses by box width: none (points) up to 149.
void TamanoCruces(int ancho, double& vertical, double& horizontal)
{
    if (ancho <= 149) {
        vertical = horizontal = 0;
    } else if (ancho > 299) {
        vertical = 4;
        horizontal = 3;
    } else {
        vertical = 3;
        horizontal = 2;
    }
}

void Cruz(double x, double y, double v, double h)
{
    draw::Target& t = Destino();
    const qint32 c16 = ColorGrafica(16);
    t.Line(x, y - v, x, y + v, c16);
    t.Line(x - h, y, x + h, y, c16);
}

// A vertical line in colour 14 and its label centred above the box.
void LineaEtiquetada(double x, int arr, int desde, int hasta, const QString& etiqueta)
{
    draw::Target& t = Destino();
    t.Line(x, desde, x, hasta, ColorGrafica(14));
    t.ForeColor = ColorGrafica(16);
    ImprimeCentro(static_cast<int>(RedondeaPar(x)), arr - 1, etiqueta);
}

QString Argumentos(std::initializer_list<double> valores)
{
    QStringList out;
    for (double v : valores)
        out << vb::CStr(v);
    return out.join(QStringLiteral(", "));
}

void Salida(const QString& rutina, std::initializer_list<double> args, const vb::VbError& e)
{
    ReportError(QStringLiteral("Salida. %1(%2).\n").arg(rutina, Argumentos(args)),
                ErrorInfo{e.number(), e.source(), e.description()}, QStringLiteral("\n\n") + LangText(78, 0),
                ui::Icon::Exclamation);
}

bool Dentro(double x, int izq, int der)
{
    return x >= izq && x <= der;
}

void NormalCuerpo(int izq, int arr, int der, int aba, double vIzq, double vDer, double media, double sd)
{
    draw::Target& t = Destino();
    const double a = DivSegura(vDer - vIzq, der - izq);
    auto xDe = [&](double v) { return izq + DivSegura(v - vIzq, a); };
    auto yDe = [&](double v) { return arr + (aba - arr) * (1 - AlturaNormal(v, media, sd)); };

    // The labels over the box take these spans of the line they share: a
    // capability label that would run into one already written is left out
    // (its line still shows where it stands).
    QList<QPair<double, double>> tramos;
    const auto libre = [&tramos, &t](double centro, const QString& texto) {
        const double medio = t.TextWidth(texto) / 2 + t.TextWidth(QStringLiteral(" ")) / 2;
        for (const auto& [a, b] : tramos)
            if (centro - medio < b && centro + medio > a)
                return false;
        tramos.append({centro - medio, centro + medio});
        return true;
    };
    const double xm = xDe(media);
    if (Dentro(xm, izq, der)) {
        t.Line(xm, arr + 12, xm, aba, ColorGrafica(14));
        t.ForeColor = ColorGrafica(16);
        ImprimeCentro(static_cast<int>(RedondeaPar(xm)), arr - 1, QStringLiteral("X"));
        libre(RedondeaPar(xm), QStringLiteral("X"));
    }
    if (sd < 1e-8)
        return;

    const qint32 c12 = ColorGrafica(12);
    t.CurrentX = izq;
    t.CurrentY = yDe(vIzq);
    double v = vIzq;
    for (int x = izq; x <= der; ++x) {
        t.LineTo(x, yDe(v), c12);
        v += a;
    }

    double hv = 0;
    double hh = 0;
    TamanoCruces(der - izq, hv, hh);
    for (int k = -6; k <= 6; ++k) {
        if (k == 0)
            continue;
        const double vk = media + k * sd;
        const double x = xDe(vk);
        if (Dentro(x, izq, der))
            Cruz(x, yDe(vk), hv, hh);
    }

    const ParamGraficaT& pg = Parametros().ParamGrafica;
    const QString kind = pg.CCpk.toUpper();
    const bool sigma = kind == QLatin1String("CP") || kind == QLatin1String("1/CP") || kind == QLatin1String("CPM");
    const bool ese = kind == QLatin1String("PP") || kind == QLatin1String("1/PP") || kind == QLatin1String("CM");
    for (int lado : {-1, 1}) {
        const double x = xDe(media + lado * pg.Sigm * sd);
        if (!Dentro(x, izq, der))
            continue;
        t.Line(x, arr + 12, x, aba + 2, ColorGrafica(14));
        t.ForeColor = ColorGrafica(16);
        const QString antes = QString(lado < 0 ? QStringLiteral("-") : QStringLiteral("+")) + vb::CStr(pg.Sigm);
        const int xi = static_cast<int>(RedondeaPar(x));
        if ((sigma || ese) && !libre(xi, antes + QLatin1Char('s')))
            continue;
        if (sigma)
            ImprimeSimboloCentro(xi, arr - 1, antes, QStringLiteral("s"), QString());
        else if (ese)
            ImprimeCentro(xi, arr - 1, antes + QLatin1Char('s'));
    }
}

// A coordinate of the curve loops, a whole number as the original's
// Integer loop counters are; beyond their range it overflows.
int Entero(double v)
{
    return vb::CInt(v);
}

void NormalHCuerpo(int izq, int arr, int der, int aba, double menor, double mayor, double media,
                   double sd, double vAba, double vArr)
{
    if (sd < 1e-8)
        return;
    draw::Target& t = Destino();
    auto yDe = [&](double v) { return arr + (aba - arr) * (1 - DivSegura(v - vAba, vArr - vAba)); };
    const int y0 = Entero(yDe(mayor));
    const int y1 = Entero(yDe(menor));
    const double paso = DivSegura(mayor - menor, y1 - y0);
    const qint32 c12 = ColorGrafica(12);
    double v = mayor;
    for (int y = y0; y <= y1; ++y) {
        const double x = der - (der - izq) * (1 - AlturaNormal(v, media, sd));
        if (y == y0)
            t.PSet(x, y, c12);
        else
            t.LineTo(x, y, c12);
        v -= paso;
    }
}

void NoNormalHCuerpo(int izq, int arr, int der, int aba, double menor, double mayor, double m,
                     double lp, double up, double vAba, double vArr)
{
    draw::Target& t = Destino();
    auto yDe = [&](double v) { return arr + (aba - arr) * (1 - DivSegura(v - vAba, vArr - vAba)); };
    const int yAlto = Entero(yDe(mayor));
    const int yM = Entero(yDe(m));
    const int yBajo = Entero(yDe(menor));
    const double paso = DivSegura(mayor - menor, yBajo - yAlto);
    const qint32 c12 = ColorGrafica(12);
    double v = mayor;
    for (int y = yAlto; y <= yM; ++y) {
        const double x = der - (der - izq) * BrechaNoNormal(v, m, lp, up);
        if (y == yAlto)
            t.PSet(x, y, c12);
        else
            t.LineTo(x, y, c12);
        v -= paso;
    }
    t.CurrentX = der;
    t.CurrentY = yM;
    v = m;
    for (int y = yM; y <= yBajo; ++y) {
        t.LineTo(der - (der - izq) * BrechaNoNormal(std::min(v, m), m, lp, up), y, c12);
        v -= paso;
    }
}

} // namespace

void Normal(int izq, int arr, int der, int aba, double vIzq, double vDer, double media, double sd)
{
    try {
        NormalCuerpo(izq, arr, der, aba, vIzq, vDer, media, sd);
    } catch (const vb::VbError& e) {
        Salida(QStringLiteral("Normal"), {double(izq), double(arr), double(der), double(aba), vIzq, vDer, media, sd}, e);
    }
}

void NoNormal(int izq, int arr, int der, int aba, double vIzq, double vDer, double m, double lp, double up)
{
    draw::Target& t = Destino();
    const double a = DivSegura(vDer - vIzq, der - izq);
    auto xDe = [&](double v) { return izq + DivSegura(v - vIzq, a); };
    auto yDe = [&](double v) { return arr + (aba - arr) * BrechaNoNormal(v, m, lp, up); };
    const qint32 c12 = ColorGrafica(12);
    double hv = 0;
    double hh = 0;
    TamanoCruces(der - izq, hv, hh);
    const double sL = (m - lp) / 3;
    const double sU = (up - m) / 3;
    const int xm = Entero(xDe(m));

    t.CurrentX = izq;
    t.CurrentY = yDe(vIzq);
    double v = vIzq;
    for (int x = izq; x <= xm; ++x) {
        t.LineTo(x, yDe(std::min(v, m)), c12);
        v += a;
    }
    for (int k = -6; k <= -1; ++k) {
        const double vk = m + k * sL;
        const double x = xDe(vk);
        if (Dentro(x, izq, der))
            Cruz(x, yDe(vk), hv, hh);
    }
    const double xl = xDe(lp);
    if (Dentro(xl, izq, der))
        LineaEtiquetada(xl, arr, arr + 13, aba, QStringLiteral("Lp"));

    t.CurrentX = xDe(m);
    t.CurrentY = arr;
    v = m;
    for (int x = xm; x <= der; ++x) {
        t.LineTo(x, v <= m ? arr : yDe(v), c12);
        v += a;
    }
    for (int k = 1; k <= 6; ++k) {
        const double vk = m + k * sU;
        const double x = xDe(vk);
        if (Dentro(x, izq, der))
            Cruz(x, yDe(vk), hv, hh);
    }
    const double xu = xDe(up);
    if (Dentro(xu, izq, der))
        LineaEtiquetada(xu, arr, arr + 13, aba, QStringLiteral("Up"));
    const double xmm = xDe(m);
    if (Dentro(xmm, izq, der))
        LineaEtiquetada(xmm, arr, arr + 13, aba, QStringLiteral("M"));
}

void NormalH(int izq, int arr, int der, int aba, double menor, double mayor, double media, double sd,
             double vAba, double vArr)
{
    try {
        NormalHCuerpo(izq, arr, der, aba, menor, mayor, media, sd, vAba, vArr);
    } catch (const vb::VbError& e) {
        Salida(QStringLiteral("NormalH"),
               {double(izq), double(arr), double(der), double(aba), menor, mayor, media, sd, vAba, vArr}, e);
    }
}

void NoNormalH(int izq, int arr, int der, int aba, double menor, double mayor, double m, double lp,
               double up, double vAba, double vArr)
{
    try {
        NoNormalHCuerpo(izq, arr, der, aba, menor, mayor, m, lp, up, vAba, vArr);
    } catch (const vb::VbError& e) {
        Salida(QStringLiteral("NoNormalH"),
               {double(izq), double(arr), double(der), double(aba), menor, mayor, m, lp, up, vAba, vArr}, e);
    }
}

} // namespace vt

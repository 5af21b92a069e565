#include "mainwin/VisualCalculo.h"

#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <algorithm>

namespace vt::mainwin {

QRectF RectanguloImagen(double W, double H, double SW, double SH, double w, double h, double y0)
{
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return QRectF(0, y0 + 2, 0, 0);
    const double r = std::min(W / w, H * (SH - y0) / SH / h);
    const double dw = SW * w * r / W;
    const double dh = SH * h * r / H;
    return QRectF((SW - dw) / 2, y0 + 2 + ((SH - y0) - dh) / 2, dw, dh);
}

QPointF PosicionEnImagen(const QRectF& imagen, double coordX, double coordY)
{
    return {imagen.left() + imagen.width() * coordX / 100, imagen.top() + imagen.height() * coordY / 100};
}

int ParteEspecificacion(const QString& lado, double v, double superior, double inferior)
{
    if (lado == u"B")
        return v > superior ? 2 : (v < inferior ? 1 : 0);
    if (lado == u"I")
        return v < inferior ? 1 : 0;
    if (lado == u"S")
        return v > superior ? 2 : 0;
    return 0;
}

int EstadoValor(const QString& lado, double v, double lse, double lie, bool etapaC, double lsc, double lic)
{
    int s = ParteEspecificacion(lado, v, lse, lie);
    if (etapaC && (v > lsc || v < lic))
        s += 4;
    return s;
}

QPair<int, int> EntradasColorVisual(int s, bool etapaC, bool vacio)
{
    if (vacio)
        return {11, 1};
    int texto = 11;
    switch (s) {
    case 0: case 4: texto = 12; break;
    case 1: case 5: texto = 14; break;
    case 2: case 6: texto = 15; break;
    default: break;
    }
    int fondo = 1;
    if (etapaC)
        fondo = (s == 4 || s == 5 || s == 6) ? 3 : 2;
    return {texto, fondo};
}

QString LeyendaMedida(const QString& media, const QString& unidad)
{
    return QLatin1Char(' ') + media + QLatin1Char(' ') + unidad + QLatin1Char(' ');
}

namespace {
// A share of the present values; none present gives 0 rather than a
// division fault.
double Fraccion(double parte, double presentes)
{
    return presentes > 0 ? parte / presentes : 0;
}
} // namespace

QString LeyendaDefectos(double presentes, double rechazados)
{
    return QLatin1Char(' ') + vb::Format(Fraccion(rechazados, presentes) * 100, QStringLiteral("0.00"))
         + QStringLiteral(" % ");
}

QString LeyendaLargaMedida(const DatosLeyenda& d)
{
    const QString u = QLatin1Char(' ') + d.unidad + QLatin1Char(' ');
    QString t = QStringLiteral(" n = ") + d.n + u'\n';
    if (d.lado == u"B" || d.lado == u"S")
        t += QStringLiteral(" Max = ") + d.maximo + u + u'\n';
    t += QStringLiteral(" X = ") + d.media + u + u'\n';
    if (d.lado == u"B" || d.lado == u"I")
        t += QStringLiteral(" Min = ") + d.minimo + u + u'\n';
    const bool ambos = d.lado == u"B";
    auto indices = [&](const QString& sigma, const QString& nombreSigma, const QString& n1, const QString& v1,
                       const QString& n2, const QString& v2) {
        t += nombreSigma + sigma + QLatin1Char(' ') + u'\n';
        if (ambos)
            t += n1 + v1 + u'\n';
        t += n2 + v2;
    };
    const QString c = d.ccpk;
    if (c == u"CP" || c == u"1/CP")
        indices(d.sigmaR, QStringLiteral(" sigma = "), QStringLiteral(" Cp = "), d.Cp, QStringLiteral(" Cpk = "), d.Cpk);
    else if (c == u"CPM")
        indices(d.sigmaT, QStringLiteral(" sigma = "), QStringLiteral(" Cpm = "), d.Cpm, QStringLiteral(" Cpmk = "),
                d.Cpmk);
    else if (c == u"PP" || c == u"1/PP")
        indices(d.s, QStringLiteral(" s = "), QStringLiteral(" Pp = "), d.Pp, QStringLiteral(" Ppk = "), d.Ppk);
    else if (c == u"CM")
        indices(d.s, QStringLiteral(" s = "), QStringLiteral(" Cm = "), d.Pp, QStringLiteral(" Cmk = "), d.Ppk);
    return t;
}

QString LeyendaLargaDefectos(double presentes, double aceptados, double rechazados)
{
    const QString f = QStringLiteral("0.00 % ");
    return QStringLiteral(" n = ") + vb::Format(presentes, QStringLiteral("0")) + u'\n' + QStringLiteral(" A = ")
         + vb::Format(Fraccion(aceptados, presentes), f) + u'\n' + QStringLiteral(" R = ")
         + vb::Format(Fraccion(rechazados, presentes), f);
}

bool EsLeyendaLarga(const QString& caption, bool defectos)
{
    return caption.size() > (defectos ? 11 : 29);
}

QPointF DentroDeImagen(const QRectF& e, const QRectF& imagen)
{
    QPointF p = e.topLeft();
    if (p.y() + e.height() > imagen.bottom())
        p.setY(imagen.bottom() - e.height() - 2);
    if (p.x() + e.width() > imagen.right())
        p.setX(imagen.right() - e.width());
    if (p.x() < imagen.left())
        p.setX(imagen.left());
    return p;
}

QString ValorDeLeyenda(const QString& caption)
{
    const QString t = vb::Trim(caption);
    const qsizetype b = t.indexOf(u' ');
    return b < 0 ? t : t.left(b);
}

VeredictoCaptura ValidaCajaVisual(const RegCaracteristica& car, const QString& texto, const LimitesEnFecha& lim)
{
    int largo = -1;
    switch (car.TipoAncho) {
    case 1: largo = 9; break;
    case 2: largo = 14; break;
    case 3: largo = 30; break;
    default: break;
    }
    const QString t = largo < 0 ? texto : texto.left(largo);
    return ValidaCaptura(car, vb::Trim(t), lim);
}

} // namespace vt::mainwin

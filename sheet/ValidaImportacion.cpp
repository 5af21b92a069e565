#include "sheet/ValidaImportacion.h"

#include "core/ListasSeleccion.h"
#include "platform/db/DbTypes.h"
#include "sheet/BanderasFila.h"
#include "platform/vb/Locale.h"
#include "platform/vb/Strings.h"

#include <algorithm>

namespace vt {

LimitesEnFecha LimitesDe(const HistEspecificacionesT& hist, int indice, double fecha)
{
    LimitesEnFecha l;
    l.infEsp = LInfEspEnFecha(hist, indice, fecha);
    l.supEsp = LSupEspEnFecha(hist, indice, fecha);
    l.infCtl = LInfCtlEnFecha(hist, indice, fecha);
    l.supCtl = LSupCtlEnFecha(hist, indice, fecha);
    return l;
}

namespace {

bool esCampoNumerico(int tipoCampo)
{
    switch (tipoCampo) {
    case db::adtype::SmallInt:
    case db::adtype::Integer:
    case db::adtype::Single:
    case db::adtype::Double:
    case db::adtype::Currency:
    case db::adtype::BigInt:
    case db::adtype::Numeric:
        return true;
    default:
        return false;
    }
}

// The decimals a mask of digit places alone shows ("0.000", "####0.00",
// "0"); -1 for any other mask (groups, percent, exponent, literal text,
// sections), which only the formatting itself can answer for.
int decimalesMascaraSimple(const QString& mascara)
{
    int decimales = -1;   // until the point
    bool digito = false;
    for (const QChar ch : mascara) {
        if (ch == u'#' || ch == u'0') {
            digito = true;
            if (decimales >= 0)
                ++decimales;
        } else if (ch == u'.' && decimales < 0) {
            decimales = 0;
        } else {
            return -1;
        }
    }
    return digito ? std::max(decimales, 0) : -1;
}

// Whether the trimmed text is a plain number (sign, digits, the decimal
// sign) of at most 15 digits with at most `decimales` of them after the
// sign: the nearest double to it, written with `decimales` decimals, is
// the same digits again and reads back as itself.
bool cabeEnMascara(const QString& t, int decimales)
{
    const QChar decimal = vb::CurrentLocale().decimal;
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    int digitos = 0, tras = -1;
    for (; i < n; ++i) {
        const QChar ch = t[i];
        if (ch >= u'0' && ch <= u'9') {
            ++digitos;
            if (tras >= 0)
                ++tras;
        } else if (ch == decimal && tras < 0) {
            tras = 0;
        } else {
            return false;
        }
    }
    return digitos > 0 && digitos <= 15 && std::max(tras, 0) <= decimales;
}

} // namespace

CeldaImportada ValidaCeldaImportada(const RegCaracteristica& car, const QString& texto, const LimitesEnFecha& lim,
                                    int tipoCampo)
{
    CeldaImportada c;
    const QString& kind = car.TipoAnalisis;
    if (esCampoNumerico(tipoCampo) && (kind == QLatin1String("V") || kind == QLatin1String("A"))) {
        // A measured number already within its column's digits is stored as
        // read: formatting it and reading the text back gives the same
        // number (zero aside, whose sign the formatting may drop).
        const int decimales = decimalesMascaraSimple(car.FormatoValor);
        const QString t = vb::Trim(texto);
        if (decimales >= 0 && cabeEnMascara(t, decimales)) {
            const std::optional<double> x = NumeroCapturado(t);
            if (x && *x != 0) {
                if (*x < car.CapturaMin || *x > car.CapturaMax)
                    c.rechazada = true;
                else
                    c.valor = *x;
                return c;
            }
        }
    }
    const VeredictoCaptura v = ValidaCaptura(car, texto, lim);
    switch (v.accion) {
    case VeredictoCaptura::Accion::Rechazar:
        c.rechazada = true;
        return c;
    case VeredictoCaptura::Accion::Nulo:
        return c;
    case VeredictoCaptura::Accion::Guardar:
        break;
    }
    if (esCampoNumerico(tipoCampo)) {
        // The verdict's text is the number in the column's format; a kind
        // the capture path leaves unchecked must still be a number here.
        std::optional<double> x = NumeroCapturado(v.texto);
        if (!x)
            x = NumeroCapturado(texto);
        if (!x) {
            c.rechazada = true;
            return c;
        }
        c.valor = *x;
        return c;
    }
    c.valor = v.texto;
    return c;
}

int BanderaFilaImportada(const ArregloCaracteristicas& car, const HistEspecificacionesT& hist,
                         const QList<QVariant>& valores, double fechaFila, const std::optional<int>& flags)
{
    int bits = 0;
    for (int i = 1; i < car.size() && i < valores.size(); ++i)
        bits |= BitsValor(car[i], valores[i], LimitesDe(hist, i, fechaFila));
    return NuevaBanderaFila(flags, bits);
}

void BajaFechasCambio(double fecha)
{
    EstadoPrincipal& p = Principal();
    p.FechaCambioRangos = std::min(p.FechaCambioRangos, fecha);
    p.FechaCambioEstado = std::min(p.FechaCambioEstado, fecha);
}

} // namespace vt

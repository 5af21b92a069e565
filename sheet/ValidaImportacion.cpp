#include "sheet/ValidaImportacion.h"

#include "core/selection/ListasSeleccion.h"
#include "platform/db/DbTypes.h"
#include "sheet/BanderasFila.h"
#include "platform/vb/Locale.h"
#include "platform/vb/Strings.h"

#include <algorithm>
#include <charconv>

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

} // namespace

LecturaRapida LecturaRapidaDe(const RegCaracteristica& car, int tipoCampo)
{
    LecturaRapida l;
    const QString& kind = car.TipoAnalisis;
    if (!esCampoNumerico(tipoCampo) || (kind != QLatin1String("V") && kind != QLatin1String("A")))
        return l;
    l.decimales = decimalesMascaraSimple(car.FormatoValor);
    l.apta = l.decimales >= 0;
    l.minimo = car.CapturaMin;
    l.maximo = car.CapturaMax;
    l.decimal = vb::CurrentLocale().decimal.unicode();
    return l;
}

int LeeRapido(const LecturaRapida& l, const char16_t* t, qsizetype n, double* x)
{
    if (!l.apta)
        return 0;
    qsizetype i = 0;
    while (i < n && t[i] == u' ')
        ++i;
    while (n > i && t[n - 1] == u' ')
        --n;
    // The nearest double to a number of at most 15 digits with no more
    // decimals than the mask shows, written with those decimals, is the
    // same digits again and reads back as itself: stored as read.
    char plano[20];
    int largo = 0, digitos = 0, tras = -1;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) {
        if (t[i] == u'-')
            plano[largo++] = '-';
        ++i;
    }
    for (; i < n; ++i) {
        const char16_t ch = t[i];
        if (ch >= u'0' && ch <= u'9') {
            if (++digitos > 15)
                return 0;
            if (tras >= 0)
                ++tras;
            plano[largo++] = char(ch);
        } else if (ch == l.decimal && tras < 0) {
            tras = 0;
            plano[largo++] = '.';
        } else {
            return 0;
        }
    }
    if (digitos == 0 || std::max(tras, 0) > l.decimales)
        return 0;
    double v = 0;
    const std::from_chars_result r = std::from_chars(plano, plano + largo, v);
    // Zero goes to the full check, whose formatting may drop its sign.
    if (r.ec != std::errc() || r.ptr != plano + largo || v == 0)
        return 0;
    *x = v;
    return v < l.minimo || v > l.maximo ? 2 : 1;
}

CeldaImportada ValidaCeldaImportada(const RegCaracteristica& car, const QString& texto, const LimitesEnFecha& lim,
                                    int tipoCampo)
{
    CeldaImportada c;
    double x = 0;
    switch (LeeRapido(LecturaRapidaDe(car, tipoCampo), reinterpret_cast<const char16_t*>(texto.utf16()), texto.size(), &x)) {
    case 1:
        c.valor = x;
        return c;
    case 2:
        c.rechazada = true;
        c.motivo = x < car.CapturaMin ? MotivoRechazo::BajoMinimo : MotivoRechazo::SobreMaximo;
        return c;
    default:
        break;
    }
    const VeredictoCaptura v = ValidaCaptura(car, texto, lim);
    switch (v.accion) {
    case VeredictoCaptura::Accion::Rechazar:
        c.rechazada = true;
        c.motivo = v.motivo;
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
            c.motivo = MotivoRechazo::NoNumero;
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

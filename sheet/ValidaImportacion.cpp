#include "sheet/ValidaImportacion.h"

#include "core/ListasSeleccion.h"
#include "platform/db/DbTypes.h"
#include "sheet/BanderasFila.h"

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

CeldaImportada ValidaCeldaImportada(const RegCaracteristica& car, const QString& texto, const LimitesEnFecha& lim,
                                    int tipoCampo)
{
    CeldaImportada c;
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
    switch (tipoCampo) {
    case db::adtype::SmallInt:
    case db::adtype::Integer:
    case db::adtype::Single:
    case db::adtype::Double:
    case db::adtype::Currency:
    case db::adtype::BigInt:
    case db::adtype::Numeric: {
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
    default:
        c.valor = v.texto;
        return c;
    }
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

#include "sheet/BanderasFila.h"

#include "core/Utilidades.h"
#include "platform/db/DbError.h"
#include "platform/db/DbTypes.h"

#include <QElapsedTimer>

#include "core/stats/Estadistica.h"
#include "platform/vb/Strings.h"

#include <cmath>

namespace vt {

namespace {

bool Es(const QString& s, const char* letter) { return s == QLatin1String(letter); }

double NumeroDe(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString) return TextoANumero(v.toString());
    return v.toDouble();  // Qt form: a number the sheet stored as a number, no text involved
}

} // namespace

int BitsValor(const RegCaracteristica& car, const QVariant& valor, const LimitesEnFecha& lim)
{
    if (valor.isNull()) return 0;
    const QString& kind = car.TipoAnalisis;
    if (Es(kind, "D")) return vb::UCase(valor.toString().left(1)) == QLatin1String("R") ? bandera::FueraEspec : 0;
    if (!Es(kind, "V") && !Es(kind, "A")) return 0;
    const double x = NumeroDe(valor);
    int bits = 0;
    if (Es(car.Etapa, "C") && (x < lim.infCtl || x > lim.supCtl)) bits |= bandera::FueraControl;
    const QString& lados = car.LadosLimite;
    if ((Es(lados, "B") && (x < lim.infEsp || x > lim.supEsp)) || (Es(lados, "I") && x < lim.infEsp) ||
        (Es(lados, "S") && x > lim.supEsp))
        bits |= bandera::FueraEspec;
    return bits;
}

int NuevaBanderaFila(const std::optional<int>& flags, int bits)
{
    bits &= bandera::FueraControl | bandera::FueraEspec;
    if (!flags) return bits;
    return (*flags & bandera::MascaraFila) | bits;
}

std::vector<bool> RangosFuera(const std::vector<std::optional<double>>& valores, int n, double limInf,
                              double limSup)
{
    std::vector<bool> out(valores.size(), false);
    auto outside = [&](double r) { return r < limInf || r > limSup; };
    long j = 0;
    double previous = 0;
    double hi = -1E38, lo = 1E38;
    for (std::size_t row = 0; row < valores.size(); ++row) {
        if (!valores[row]) continue;
        const double x = *valores[row];
        ++j;
        if (n <= 1) {
            if (j > 1) out[row] = outside(std::fabs(previous - x));
            previous = x;
            continue;
        }
        hi = std::max(hi, x);
        lo = std::min(lo, x);
        if (j % n == 0) {
            out[row] = outside(hi - lo);
            hi = -1E38;
            lo = 1E38;
        }
    }
    return out;
}

ClicRevision RevisaFila(int flags, int bitRevisor)
{
    ClicRevision r{flags, false, false};
    if (bitRevisor < 1) return r;
    if ((flags & bitRevisor) == 0) {
        if ((flags & bandera::Alarmas) > 0) {
            r.flags = flags | bitRevisor;
            r.cambia = true;
        }
        return r;
    }
    r.flags = flags & (255 - bitRevisor);
    r.cambia = true;
    r.limpiado = true;
    return r;
}

EstiloColor EstiloBanderas(int flags)
{
    const int f = flags & bandera::Alarmas;
    EstiloColor e;
    e.texto = (f & bandera::FueraEspec) ? 13 : 12;
    const bool control = f & bandera::FueraControl;
    const bool rango = f & bandera::FueraRango;
    e.fondo = control && rango ? 5 : control ? 3 : rango ? 4 : 1;
    return e;
}

std::optional<EstiloColor> EstiloCeldaCaracteristica(const RegCaracteristica& car, const QString& texto,
                                                     const LimitesEnFecha& lim, std::optional<double> tstv)
{
    if (texto.isEmpty()) return std::nullopt;
    const QString& kind = car.TipoAnalisis;
    const bool control = Es(car.Etapa, "C");
    if (Es(kind, "D"))
        return EstiloColor{texto.startsWith(QLatin1Char('R')) ? 13 : 12, control ? 2 : 1};
    if (!Es(kind, "V") && !Es(kind, "A")) return std::nullopt;
    const double v = TextoANumero(texto);
    const QString& lados = car.LadosLimite;
    EstiloColor e{12, 1};
    if ((Es(lados, "B") || Es(lados, "I")) && v < lim.infEsp) e.texto = 15;
    else if ((Es(lados, "B") || Es(lados, "S")) && v > lim.supEsp) e.texto = 14;
    if (control) e.fondo = (v > lim.supCtl || v < lim.infCtl) ? 3 : 2;
    if (tstv) e.fondo = v > *tstv ? 3 : 2;
    return e;
}

std::optional<EstiloColor> EstiloFila(int flags, int bitRevisor)
{
    if (bitRevisor < 1 || (flags & bitRevisor) != 0) return std::nullopt;
    if ((flags & bandera::Alarmas) == 0) return EstiloColor{11, 1};
    return EstiloBanderas(flags);
}

bool ValorBuenoMX8(const RegCaracteristica& car, const QString& texto)
{
    if (Es(car.TipoAnalisis, "D")) return vb::UCase(texto.left(1)) == QLatin1String("A");
    const double v = TextoANumero(texto);
    const QString& lados = car.LadosLimite;
    if (Es(lados, "S")) return v <= car.EspSup;
    if (Es(lados, "I")) return v >= car.EspInf;
    if (Es(lados, "B")) return car.EspInf <= v && v <= car.EspSup;
    return false;
}

bool PulsoFueraEspec(const RegCaracteristica& car, double v)
{
    const QString& lados = car.LadosLimite;
    if (Es(lados, "S")) return v > car.EspSup;
    if (Es(lados, "I")) return v < car.EspInf;
    if (Es(lados, "B")) return v < car.EspInf || v > car.EspSup;
    return true;
}

void ReintentaOcupado(const std::function<void()>& paso, double segundos)
{
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        try {
            paso();
            return;
        } catch (const db::DbException& e) {
            if (e.number() != db::err::Reentrancy || reloj.elapsed() >= qint64(segundos * 1000))
                throw;
            EsperaSegundos(0.05);
        }
    }
}

} // namespace vt

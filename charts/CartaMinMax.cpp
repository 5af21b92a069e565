#include "charts/CartaMinMax.h"

#include "charts/CartaAtributos.h"
#include "charts/NotasBitacora.h"
#include "core/ConstantesCartas.h"
#include "core/Estadistica.h"
#include "platform/vb/Strings.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {


} // namespace

double SigmaAgrupada(const CartaMinMax& c)
{
    const qint32 g = c.grupos.size();
    double suma = 0;
    qint32 grupos = 0;
    for (qint32 k = 1; k <= g; ++k) {
        const qint32 n = c.cuenta[size_t(k)];
        if (n < 2)
            continue;
        suma += DivSegura(c.alto[size_t(k)] - c.bajo[size_t(k)], Stat_d2f(qint16(std::min<qint32>(n, 32767))));
        ++grupos;
    }
    if (grupos > 0)
        return suma / grupos;
    if (g < 2)
        return 0;
    double rangos = 0;
    for (qint32 k = 2; k <= g; ++k)
        rangos += std::abs(DivSegura(c.suma[size_t(k)], c.cuenta[size_t(k)])
                           - DivSegura(c.suma[size_t(k - 1)], c.cuenta[size_t(k - 1)]));
    return rangos / (g - 1) / 1.128;
}

namespace {

bool Nominal(const OpcionesMinMax& o)
{
    return vb::UCase(vb::Trim(o.modo)) == QLatin1String("C");
}

void Limites(CartaMinMax& c, const OpcionesMinMax& o, qint32 k, double fecha, bool nominal, bool ladoSup, bool ladoInf)
{
    const qint32 n = c.cuenta[size_t(k)];
    const double media = DivSegura(c.suma[size_t(k)], n);
    Tabla<double>& v = c.p.ValoresPunto;
    v(k, 1) = media;
    v(k, 4) = c.alto[size_t(k)];
    v(k, 5) = c.bajo[size_t(k)];
    if (o.especEn) {
        const std::array<double, 2> e = o.especEn(fecha);
        v(k, 6) = e[0];
        v(k, 7) = e[1];
    }
    double sup = 0, inf = 0;
    if (nominal) {
        const LimitesControl l = o.limites ? o.limites(fecha) : LimitesControl{};
        inf = l[0];
        sup = l[2];
    } else {
        const double h = 3 * DivSegura(c.sigma, std::sqrt(double(n)));
        sup = c.mediaGeneral + h;
        inf = c.mediaGeneral - h;
    }
    if (o.claseA && inf < 0)
        inf = 0;
    v(k, 2) = sup;
    v(k, 3) = inf;
    c.mediaLimSup += sup;
    c.mediaLimInf += inf;
    if (media > sup)
        ++c.fueraSup;
    else if (media < inf)
        ++c.fueraInf;
    for (int col = 1; col <= 5; ++col)
        Abarcar(v(k, col), c.minimo, c.maximo);
    if (ladoSup)
        Abarcar(v(k, 6), c.minimo, c.maximo);
    if (ladoInf)
        Abarcar(v(k, 7), c.minimo, c.maximo);
}

} // namespace

void LimitesMinMax(CartaMinMax& c, const OpcionesMinMax& o, qint32 k, double fecha)
{
    Limites(c, o, k, fecha, Nominal(o), LadoSuperior(o.lados), LadoInferior(o.lados));
}

void CalculaMinMax(const FilasCarta& f, const OpcionesMinMax& o, CartaMinMax& c)
{
    c.mediaGeneral = c.mediaMaximos = c.mediaMinimos = 0;
    c.mediaMin = c.maximoMin = c.minimoMin = 1E38;
    c.mediaMax = c.maximoMax = c.minimoMax = -1E38;
    c.sigma = c.centro = c.mediaLimSup = c.mediaLimInf = 0;
    c.fueraSup = c.fueraInf = 0;
    c.maximo = 1E-38, c.minimo = 1E38;
    c.Holgura = 0;
    c.p.Dimensiona(0, 7);
    ClavesPeriodo(f, o.periodo, c.claves);
    FormaGrupos(f, c.claves, c.grupos);
    const qint32 g = c.grupos.size();
    if (g == 0)
        return;

    c.cuenta.assign(size_t(g) + 1, 0);
    c.suma.assign(size_t(g) + 1, 0);
    c.alto.assign(size_t(g) + 1, 0);
    c.bajo.assign(size_t(g) + 1, 0);
    const bool sinNulos = f.nulos == 0;
    double sumaMedias = 0, sumaAltos = 0, sumaBajos = 0;
    for (qint32 k = 1; k <= g; ++k) {
        qint32 n = 0;
        double s = 0, alto = -1E300, bajo = 1E300;
        const size_t desde = size_t(c.grupos.primera[size_t(k - 1)]), hasta = size_t(c.grupos.ultima[size_t(k - 1)]);
        for (size_t i = desde; i <= hasta; ++i) {
            if (!sinNulos && f.nulo[i])
                continue;
            const double v = f.valor[i];
            ++n;
            s += v;
            alto = std::max(alto, v);
            bajo = std::min(bajo, v);
        }
        c.cuenta[size_t(k)] = n;
        c.suma[size_t(k)] = s;
        c.alto[size_t(k)] = alto;
        c.bajo[size_t(k)] = bajo;
        const double media = DivSegura(s, n);
        sumaMedias += media;
        sumaAltos += alto;
        sumaBajos += bajo;
        Abarcar(media, c.mediaMin, c.mediaMax);
        Abarcar(alto, c.maximoMin, c.maximoMax);
        Abarcar(bajo, c.minimoMin, c.minimoMax);
    }
    c.mediaGeneral = sumaMedias / g;
    c.mediaMaximos = sumaAltos / g;
    c.mediaMinimos = sumaBajos / g;
    const bool nominal = vb::UCase(vb::Trim(o.modo)) == QLatin1String("C");
    c.centro = nominal ? o.centroNominal : c.mediaGeneral;
    if (!nominal)
        c.sigma = SigmaAgrupada(c);

    c.p.Dimensiona(g, 7);
    c.p.NumeraPosiciones();
    const bool sup = LadoSuperior(o.lados), inf = LadoInferior(o.lados);
    for (qint32 k = 1; k <= g; ++k)
        Limites(c, o, k, f.FECHA[size_t(c.grupos.ultima[size_t(k - 1)])], nominal, sup, inf);

    c.notas.assign(size_t(g) + 1, QString());
    if (o.notas) {
        qint32 k = 1;
        for (qsizetype i : f.conBitacora) {
            if (f.nulo[size_t(i)] || i < c.grupos.primera[0])
                continue;
            while (k < g && i > c.grupos.ultima[size_t(k - 1)])
                ++k;
            if (i > c.grupos.ultima[size_t(k - 1)])
                break;
            const QString nota = NotaBitacoraColumna(f.BITACORA[size_t(i)], o.columna);
            if (!nota.isEmpty())
                c.notas[size_t(k)] += nota + QLatin1Char('&');
        }
    }
    c.Holgura = HolguraGrupos(c.notas, g);

    c.mediaLimSup /= g;
    c.mediaLimInf /= g;
    if (o.bandas) {
        if (LadoSuperior(o.lados))
            Abarcar(o.especSupPeriodo, c.minimo, c.maximo);
        if (LadoInferior(o.lados))
            Abarcar(o.especInfPeriodo, c.minimo, c.maximo);
    }
}

CartaMinMax CalculaMinMax(const FilasCarta& f, const OpcionesMinMax& o)
{
    CartaMinMax c;
    CalculaMinMax(f, o, c);
    return c;
}

} // namespace vt

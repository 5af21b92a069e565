#include "charts/CartaEWMA.h"

#include "charts/NotasBitacora.h"
#include "charts/Reglas.h"
#include "core/ConstantesCartas.h"
#include "core/Estadistica.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

constexpr double kD2Individuos = 1.128;
constexpr double kD4Individuos = 3.267;

bool EsCap(const QString& nota) { return vb::UCase(vb::Trim(nota)) == QLatin1String("CAP"); }

} // namespace

double CartaEWMA::escalaMinX() const
{
    double m = std::min(ZMin, ewma[0]);
    for (qint32 t = 1; t <= np && size_t(t) < lciPunto.size(); ++t)
        m = std::min(m, lciPunto[size_t(t)]);
    return m;
}

double CartaEWMA::escalaMaxX() const
{
    double m = std::max(ZMax, ewma[2]);
    for (qint32 t = 1; t <= np && size_t(t) < lcsPunto.size(); ++t)
        m = std::max(m, lcsPunto[size_t(t)]);
    return m;
}

double FactorAnchoEWMA(double lambda, qint32 t)
{
    const double a = DivSegura(lambda, 2 - lambda);
    if (t <= 0)
        return std::sqrt(std::max(0.0, a));
    return std::sqrt(std::max(0.0, a * (1 - std::pow(1 - lambda, 2.0 * t))));
}

CartaEWMA CalculaEWMA(const FilasCarta& f, const OpcionesEWMA& o)
{
    CartaEWMA c;
    CalculaEWMA(f, o, c);
    return c;
}

void CalculaEWMA(const FilasCarta& f, const OpcionesEWMA& o, CartaEWMA& c)
{
    // The arrays of the previous drawing keep their memory.
    PuntosEtapa p = std::move(c.p);
    std::vector<double> lci = std::move(c.lciPunto), lcs = std::move(c.lcsPunto);
    std::vector<qint32> notas = std::move(c.RenglonesNota);
    std::vector<qsizetype> filas = std::move(c.filaPunto);
    c = CartaEWMA{};
    c.p = std::move(p);
    c.lciPunto = std::move(lci);
    c.lcsPunto = std::move(lcs);
    c.RenglonesNota = std::move(notas);
    c.filaPunto = std::move(filas);
    c.lciPunto.clear();
    c.lcsPunto.clear();
    c.RenglonesNota.clear();
    c.filaPunto.clear();
    c.p.Dimensiona(-1, -1);
    c.n = std::max(1, o.n);
    c.tipo = c.n == 1 ? TipoCarta::IRm : TipoCarta::XR;
    c.lambda = o.lambda;
    c.L = FactorLEWMA(o.lambda);
    c.w = FactorAnchoEWMA(o.lambda, 0);
    const bool indi = c.tipo == TipoCarta::IRm;
    const int n = c.n;

    // Slots over every row: values, or the starts of subgroups.
    const qint64 valores = f.size() - f.nulos;
    c.N = qint32(indi ? valores : (valores + n - 1) / n);

    TramoEtapa tramo{0, f.size() - 1};
    if (const qsizetype fin = f.posicion(o.ultimoRenglon); fin >= 0)
        tramo.hasta = fin;
    const EstadEtapa est = CalcEstadisticas(f, tramo, c.tipo, n, o.ccpk, o.nominalEsp);
    c.np = est.m;
    c.media = est.MediaEtapa;
    c.dispMedia = est.RangoMedio;
    c.sigmaCapacidad = est.SigmaCapacidad;
    c.incompleto = !indi && qint64(est.cuenta) % n != 0;
    if (c.np < 1 || (indi && c.np < 2)) {
        // Too few points: nothing to chart, no capability.
        c.sigmaCapacidad = 0;
        return;
    }

    const bool nominal = vb::UCase(vb::Trim(o.modo)) == QLatin1String("C");
    const double raizN = std::sqrt(double(n));
    double centro = 0;
    if (nominal) {
        const double s = (o.nominal[2] - o.nominal[0]) / 6;  // sigma of a value
        centro = o.nominal[1];
        c.sigma = s;  // of a subgroup mean: (s x sqrt(n)) / sqrt(n)
        if (indi) {
            c.rango = {0, kD2Individuos * s, kD4Individuos * kD2Individuos * s};
        } else {
            const double sx = s * raizN;
            const double cr = Stat_d2f(qint16(n)) * sx;
            c.rango = {std::max(0.0, Stat_dd3(qint16(n)) * cr), cr, Stat_dd4(qint16(n)) * cr};
        }
    } else {
        centro = c.media;
        if (indi) {
            c.sigma = c.dispMedia / kD2Individuos;
            c.rango = {0, c.dispMedia, kD4Individuos * c.dispMedia};
        } else {
            c.sigma = DivSegura(c.dispMedia, Stat_d2f(qint16(n)) * raizN);
            c.rango = {std::max(0.0, Stat_dd3(qint16(n)) * c.dispMedia), c.dispMedia,
                       Stat_dd4(qint16(n)) * c.dispMedia};
        }
    }
    const double ancho = c.L * c.sigma;
    c.ewma = {centro - ancho * c.w, centro, centro + ancho * c.w};

    // Every item the points use is written below (and every alarm word by
    // ReglasEWMA): the previous drawing's arrays are not cleared first.
    c.p.ValoresPunto.DimensionaSinBorrar(c.np, 2);
    c.p.PosicionesPunto.Dimensiona(c.np, 2);
    c.p.AlarmasEtapa.DimensionaSinBorrar(c.np, 2);
    c.lciPunto.resize(size_t(c.np) + 1);
    c.lcsPunto.resize(size_t(c.np) + 1);
    c.filaPunto.resize(size_t(c.np) + 1);
    c.lciPunto[0] = c.lcsPunto[0] = 0;
    c.filaPunto[0] = -1;
    double* puntos = c.p.ValoresPunto.fila(1);  // (t, c) at [3 (t - 1) + c]
    qint32* palabras = c.p.AlarmasEtapa.fila(1);
    c.RenglonesNota.assign(indi ? size_t(c.np) + 1 : size_t(c.np + 1) * size_t(n) + 1, 0);

    double z = centro, previo = 0, sg = 0, gmin = 1E38, gmax = -1E38;
    qint32 t = 0, j = 0;
    int enGrupo = 0;
    QString nota;
    // (1 - lambda)^(2t) by running product; once it is below the last digit
    // the limits are the asymptotic ones.
    const double paso = (1 - c.lambda) * (1 - c.lambda);
    const double a = DivSegura(c.lambda, 2 - c.lambda);
    double q = 1;
    // Only the few rows with a log book are looked at for notes.
    auto conNota = f.conBitacora.begin();
    const qsizetype hasta = std::min(tramo.hasta, f.size() - 1);
    for (qsizetype i = tramo.desde; i <= hasta && t < c.np; ++i) {
        if (f.nulos > 0 && f.nulo[size_t(i)])
            continue;
        const double x = f.valor[size_t(i)];
        ++j;
        nota.clear();
        while (conNota != f.conBitacora.end() && *conNota < i)
            ++conNota;
        if (o.notas && conNota != f.conBitacora.end() && *conNota == i) {
            nota = NotaBitacoraColumna(f.BITACORA[size_t(i)], o.columna);
            if (!nota.isEmpty() && size_t(j) < c.RenglonesNota.size())
                c.RenglonesNota[size_t(j)] = f.N[size_t(i)];
        }
        double media = x, r = 0;
        if (indi) {
            r = j == 1 ? c.rango[1] : std::abs(x - previo);
            previo = x;
        } else {
            sg += x;
            gmin = std::min(gmin, x);
            gmax = std::max(gmax, x);
            if (++enGrupo < n)
                continue;
            media = sg / n;
            r = gmax - gmin;
            enGrupo = 0;
            sg = 0;
            gmin = 1E38;
            gmax = -1E38;
        }
        ++t;
        z = c.lambda * media + (1 - c.lambda) * z;
        double h = ancho * c.w;
        if (q > 1E-17) {
            q *= paso;
            h = ancho * std::sqrt(std::max(0.0, a * (1 - q)));
        }
        c.lciPunto[size_t(t)] = centro - h;
        c.lcsPunto[size_t(t)] = centro + h;
        puntos[3 * size_t(t - 1) + 1] = z;
        puntos[3 * size_t(t - 1) + 2] = r;
        c.filaPunto[size_t(t)] = i;
        c.ZMin = std::min(c.ZMin, z);
        c.ZMax = std::max(c.ZMax, z);
        if (!(indi && t == 1)) {
            c.RMin = std::min(c.RMin, r);
            c.RMax = std::max(c.RMax, r);
        }
        if (nota.isEmpty() || !EsCap(nota)) {
            if (z > c.lcsPunto[size_t(t)])
                ++c.FueraSupX;
            if (z < c.lciPunto[size_t(t)])
                ++c.FueraInfX;
            // The first moving range is only the centre line.
            if (!(indi && t == 1)) {
                if (r > c.rango[2])
                    ++c.FueraSupR;
                if (r < c.rango[0])
                    ++c.FueraInfR;
            }
        }
        // Rule 1 of both panels, the only one the chart judges (kept or
        // cleared by ReglasEWMA as the options ask): each EWMA point against
        // its own limits; the first moving range lies on its centre line.
        const size_t k = 3 * size_t(t - 1);
        palabras[k] = 0;
        palabras[k + 1] = z > c.lcsPunto[size_t(t)]   ? BanderasAlarma::SobreLimite
                          : z < c.lciPunto[size_t(t)] ? BanderasAlarma::BajoLimite
                                                      : 0;
        palabras[k + 2] = r > c.rango[2] ? BanderasAlarma::SobreLimite : r < c.rango[0] ? BanderasAlarma::BajoLimite : 0;
    }
    if (c.RMin > c.RMax)
        c.RMin = c.RMax = c.rango[1];

    if (indi) {
        c.Holgura = HolguraIndividuales(c.RenglonesNota, c.np);
    } else if (c.np > 4) {
        for (qint32 k = std::max<qint32>(1, j - 5 * n + 1); k <= j; ++k)
            if (size_t(k) < c.RenglonesNota.size() && c.RenglonesNota[size_t(k)] != 0) {
                c.Holgura = vb::CInt(0.1 * c.np);
                break;
            }
    }
}

void ReglasEWMA(CartaEWMA& c, const ParamGraficaT&, bool alrm, Tabla<qint32>& alarmas)
{
    // Every word is written below: the previous drawing's table is not cleared first.
    alarmas.DimensionaSinBorrar(c.N, 2);
    if (c.N < 0)
        return;
    qint32* grafica = alarmas.fila(0);
    const qint32 np = std::min<qint32>(c.p.AlarmasEtapa.puntos(), c.N);
    // Row 0 and an incomplete last subgroup's row hold no alarm.
    std::fill(grafica, grafica + 3, 0);
    std::fill(grafica + 3 * (size_t(std::max<qint32>(np, 0)) + 1), grafica + 3 * (size_t(c.N) + 1), 0);
    if (np < 1)
        return;
    qint32* etapa = c.p.AlarmasEtapa.fila(1);
    if (!alrm)
        std::fill(etapa, etapa + 3 * size_t(np), 0);
    std::copy(etapa, etapa + 3 * size_t(np), grafica + 3);
}

AlarmaUltimoPunto MarcaUltimoPuntoEWMA(const CartaEWMA& c, Tabla<qint32>& alarmas, double cpk, double cpMinimo,
                                       bool alarmaUltimoPunto)
{
    AlarmaUltimoPunto a;
    const int r = alarmas.puntos();
    if (r < 1 || !c.dibujable())
        return a;
    a.punto = r;
    if (cpk < cpMinimo)
        alarmas(r, 1) += BanderasAlarma::CapacidadBaja;
    a.pedir = alarmaUltimoPunto && (alarmas(r, 1) > 0 || alarmas(r, 2) > 0);
    return a;
}

} // namespace vt

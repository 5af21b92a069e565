#include "charts/CartaEWMA.h"

#include "charts/FilasConNota.h"
#include "charts/NotasBitacora.h"
#include "charts/Reglas.h"
#include "core/stats/ConstantesCartas.h"
#include "core/stats/Estadistica.h"
#include "core/Paralelo.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Strings.h"

#include <algorithm>
#include <bit>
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

namespace {

// The values of a stage in row order, Nulls skipped; without Nulls in the
// rows the test is left out of the loop altogether.
template <bool ConNulos>
struct LectorValores {
    const double* valor;
    const std::vector<bool>& nulo;
    qsizetype i;
    double siguiente()
    {
        if constexpr (ConNulos)
            while (nulo[size_t(i)])
                ++i;
        return valor[i++];
    }
};

// What the points pass needs besides the chart it fills.
struct PasoEWMA {
    double centro = 0, ancho = 0;
    double paso = 1, a = 0;  // (1 - lambda)^2 and lambda / (2 - lambda)
};

// The points' own limits, while they differ from the asymptotic ones:
// (1 - lambda)^(2t) is a running product, and once it is below 1E-17,
// 1 - q is 1 to double precision and every later point takes the
// asymptotic limits.
void LimitesPropios(const PasoEWMA& e, CartaEWMA& c)
{
    c.lciPunto.assign(1, 0);
    c.lcsPunto.assign(1, 0);
    double q = 1;
    for (qint32 t = 1; t <= c.np && q > 1E-17; ++t) {
        q *= e.paso;
        const double h = e.ancho * std::sqrt(std::max(0.0, e.a * (1 - q)));
        c.lciPunto.push_back(e.centro - h);
        c.lcsPunto.push_back(e.centro + h);
    }
}

// Points per block of the points pass: fewer cost a thread more than they
// save.
constexpr size_t kPuntosPorBloque = 16384;

// Point t's first row: without Nulls n rows a point from the stage's first,
// with Nulls the row after point t - 1's closing one.
template <bool ConNulos>
qsizetype PrimeraFilaDe(const CartaEWMA& c, qint32 t)
{
    if constexpr (ConNulos)
        return t == 1 ? c.primeraFila : c.filaPunto[size_t(t) - 1] + 1;
    else
        return c.primeraFila + qsizetype(t - 1) * c.n;
}

// What a block of points found. Blocks combine in their order, and the
// lowest and highest keep the first of equal values, as one pass does.
struct ParteEWMA {
    qint32 desde = 1, hasta = 0;   // points
    double zAntes = 0, zFin = 0;   // z the block started from, z at its last point
    double zmin = 1E38, zmax = -1E38, rmin = 1E38, rmax = -1E38;
    qint32 sup = 0, inf = 0, supR = 0, infR = 0;
};

// Points p.desde to p.hasta from z = p.zAntes: z, the (moving) range,
// rule 1 of both panels against each point's limits and the counts. SoloZ
// works z out again over ranges already written.
// `puntos` and `palabras` are the tables' row 0, asked for once outside
// the blocks (asking a table for a row marks it written).
template <bool ConNulos, bool Indi, bool SoloZ>
void BloqueEWMA(const FilasCarta& f, const CartaEWMA& c, double* puntos, qint32* palabras, ParteEWMA& p)
{
    const int n = c.n;
    const double lambda = c.lambda, resto = 1 - c.lambda;
    const double rlo = c.rango[0], rhi = c.rango[2], r1 = c.rango[1];
    // (t, c) at [3 t + c]
    LectorValores<ConNulos> lee{f.valor.data(), f.nulo, PrimeraFilaDe<ConNulos>(c, p.desde)};
    double previo = Indi && p.desde > 1 ? f.valor[size_t(ConNulos ? c.filaPunto[size_t(p.desde) - 1] : lee.i - 1)] : 0;
    double z = p.zAntes;
    double zmin = 1E38, zmax = -1E38, rmin = 1E38, rmax = -1E38;
    qint32 sup = 0, inf = 0, supR = 0, infR = 0;
    const auto punto = [&](qint32 t, double li, double ls) __attribute__((always_inline)) {
        double media = 0, r = 0;
        if constexpr (Indi) {
            const double x = lee.siguiente();
            media = x;
            r = t == 1 ? r1 : std::abs(x - previo);
            previo = x;
        } else {
            double sg = 0, gmin = 1E38, gmax = -1E38;
            for (int k = 0; k < n; ++k) {
                const double x = lee.siguiente();
                sg += x;
                if constexpr (!SoloZ) {
                    gmin = std::min(gmin, x);
                    gmax = std::max(gmax, x);
                }
            }
            media = sg / n;
            r = gmax - gmin;
        }
        z = lambda * media + resto * z;
        double* pt = puntos + 3 * size_t(t);
        qint32* w = palabras + 3 * size_t(t);
        pt[1] = z;
        zmin = std::min(zmin, z);
        zmax = std::max(zmax, z);
        sup += z > ls;
        inf += z < li;
        w[1] = z > ls ? BanderasAlarma::SobreLimite : z < li ? BanderasAlarma::BajoLimite : 0;
        if constexpr (!SoloZ) {
            pt[0] = 0;
            pt[2] = r;
            // The first moving range is only the centre line: neither
            // scaled, counted nor judged.
            const bool juzgaR = !(Indi && t == 1);
            if (juzgaR) {
                rmin = std::min(rmin, r);
                rmax = std::max(rmax, r);
            }
            supR += juzgaR && r > rhi;
            infR += juzgaR && r < rlo;
            w[0] = 0;
            w[2] = r > rhi ? BanderasAlarma::SobreLimite : r < rlo ? BanderasAlarma::BajoLimite : 0;
        }
    };
    const qint32 propios = std::min<qint32>(p.hasta, qint32(c.lciPunto.size()) - 1);
    qint32 t = p.desde;
    for (; t <= propios; ++t)
        punto(t, c.lciPunto[size_t(t)], c.lcsPunto[size_t(t)]);
    for (const double lo = c.ewma[0], hi = c.ewma[2]; t <= p.hasta; ++t)
        punto(t, lo, hi);
    p.zFin = z;
    p.zmin = zmin;
    p.zmax = zmax;
    p.sup = sup;
    p.inf = inf;
    if constexpr (!SoloZ) {
        p.rmin = rmin;
        p.rmax = rmax;
        p.supR = supR;
        p.infR = infR;
    }
}

// z at point `hasta` worked out from the centre line at point `desde` - 1.
template <bool ConNulos, bool Indi>
double CalientaZ(const FilasCarta& f, const CartaEWMA& c, double centro, qint32 desde, qint32 hasta)
{
    const double lambda = c.lambda, resto = 1 - c.lambda;
    LectorValores<ConNulos> lee{f.valor.data(), f.nulo, PrimeraFilaDe<ConNulos>(c, desde)};
    double z = centro;
    for (qint32 t = desde; t <= hasta; ++t) {
        double media = 0;
        if constexpr (Indi) {
            media = lee.siguiente();
        } else {
            double sg = 0;
            for (int k = 0; k < c.n; ++k)
                sg += lee.siguiente();
            media = sg / c.n;
        }
        z = lambda * media + resto * z;
    }
    return z;
}

// Points a block's z is worked out over before its first point: z forgets
// where it started by a factor |1 - lambda| a point, so that two chains
// started apart meet to the last bit long before these many points; 0 when
// z never forgets (lambda 0 or 2 and beyond), and the points run as one
// block.
qint32 PuntosDeArranque(double lambda)
{
    const double resto = std::abs(1 - lambda);
    if (!(resto < 0.999))
        return 0;
    if (resto == 0)
        return 1;
    return qint32(std::ceil(std::log(1E-30) / std::log(resto))) + 256;
}

// The points pass: blocks of points at once. z is one chain from the
// centre line, each point waiting for the one before, so a block starts
// its z from the centre line some points before its first one; once the
// blocks are done, each block's starting z is compared with the previous
// block's last, and a block where the two differ in any bit works its z
// out again from the true one. Returns the row of the last value read.
// Notes are looked at afterwards, on the few rows that have one.
template <bool ConNulos, bool Indi>
qsizetype PasadaEWMA(const FilasCarta& f, const PasoEWMA& e, CartaEWMA& c)
{
    if constexpr (ConNulos) {
        // Each point's closing row, so that a block knows where its first
        // point starts.
        const std::vector<bool>& nulo = f.nulo;
        qsizetype i = c.primeraFila;
        for (qint32 t = 1; t <= c.np; ++t) {
            for (int k = 0; k < c.n; ++k, ++i)
                while (nulo[size_t(i)])
                    ++i;
            c.filaPunto[size_t(t)] = i - 1;
        }
    }
    const qint32 arranque = PuntosDeArranque(c.lambda);
    const size_t minimo = arranque == 0 ? size_t(c.np) : std::max(kPuntosPorBloque, 8 * size_t(arranque));
    std::vector<ParteEWMA> partes(BloquesPara(size_t(c.np), minimo));
    double* puntos = c.p.ValoresPunto.fila(0);
    qint32* palabras = c.p.AlarmasEtapa.fila(0);
    EnBloques(size_t(c.np), minimo, [&](size_t b, size_t desde, size_t hasta) {
        ParteEWMA& p = partes[b];
        p.desde = qint32(desde) + 1;
        p.hasta = qint32(hasta);
        const qint32 inicio = std::max<qint32>(1, p.desde - arranque);
        p.zAntes = inicio == p.desde ? e.centro : CalientaZ<ConNulos, Indi>(f, c, e.centro, inicio, p.desde - 1);
        BloqueEWMA<ConNulos, Indi, false>(f, c, puntos, palabras, p);
    });
    ParteEWMA total;
    for (size_t b = 0; b < partes.size(); ++b) {
        ParteEWMA& p = partes[b];
        if (b > 0 && std::bit_cast<quint64>(p.zAntes) != std::bit_cast<quint64>(partes[b - 1].zFin)) {
            p.zAntes = partes[b - 1].zFin;
            BloqueEWMA<ConNulos, Indi, true>(f, c, puntos, palabras, p);
        }
        total.zmin = std::min(total.zmin, p.zmin);
        total.zmax = std::max(total.zmax, p.zmax);
        total.rmin = std::min(total.rmin, p.rmin);
        total.rmax = std::max(total.rmax, p.rmax);
        total.sup += p.sup;
        total.inf += p.inf;
        total.supR += p.supR;
        total.infR += p.infR;
    }
    c.ZMin = total.zmin;
    c.ZMax = total.zmax;
    c.RMin = total.rmin;
    c.RMax = total.rmax;
    c.FueraSupX = total.sup;
    c.FueraInfX = total.inf;
    c.FueraSupR = total.supR;
    c.FueraInfR = total.infR;
    return c.filaEn(c.np);
}

} // namespace

void CalculaEWMA(const FilasCarta& f, const OpcionesEWMA& o, CartaEWMA& c)
{
    // The arrays of the previous drawing keep their memory, and the tables
    // their items: every item a point uses is written again below.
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
        c.p.Dimensiona(-1, -1);
        c.lciPunto.clear();
        c.lcsPunto.clear();
        c.RenglonesNota.clear();
        c.filaPunto.clear();
        return;
    }

    const bool nominal = vb::UCase(vb::Trim(o.modo)) == QLatin1String("C");
    const double raizN = std::sqrt(double(n));
    PasoEWMA e;
    if (nominal) {
        const double s = (o.nominal[2] - o.nominal[0]) / 6;  // sigma of a value
        e.centro = o.nominal[1];
        c.sigma = s;  // of a subgroup mean: (s x sqrt(n)) / sqrt(n)
        if (indi) {
            c.rango = {0, kD2Individuos * s, kD4Individuos * kD2Individuos * s};
        } else {
            const double sx = s * raizN;
            const double cr = Stat_d2f(qint16(n)) * sx;
            c.rango = {std::max(0.0, Stat_dd3(qint16(n)) * cr), cr, Stat_dd4(qint16(n)) * cr};
        }
    } else {
        e.centro = c.media;
        if (indi) {
            c.sigma = c.dispMedia / kD2Individuos;
            c.rango = {0, c.dispMedia, kD4Individuos * c.dispMedia};
        } else {
            c.sigma = DivSegura(c.dispMedia, Stat_d2f(qint16(n)) * raizN);
            c.rango = {std::max(0.0, Stat_dd3(qint16(n)) * c.dispMedia), c.dispMedia,
                       Stat_dd4(qint16(n)) * c.dispMedia};
        }
    }
    e.ancho = c.L * c.sigma;
    c.ewma = {e.centro - e.ancho * c.w, e.centro, e.centro + e.ancho * c.w};
    e.paso = (1 - c.lambda) * (1 - c.lambda);
    e.a = DivSegura(c.lambda, 2 - c.lambda);

    // Every item the points use is written by the pass (and every alarm
    // word by ReglasEWMA): the previous drawing's tables are not cleared.
    c.p.ValoresPunto.DimensionaSinBorrar(c.np, 2);
    c.p.PosicionesPunto.Dimensiona(c.np, 2);
    c.p.AlarmasEtapa.DimensionaSinBorrar(c.np, 2);
    // Without Nulls point t closes at row t x n - 1 from the first.
    const bool conNulos = f.nulos > 0;
    c.primeraFila = tramo.desde;
    if (conNulos) {
        c.filaPunto.resize(size_t(c.np) + 1);
        c.filaPunto[0] = -1;
    } else {
        c.filaPunto.clear();
    }
    LimitesPropios(e, c);
    std::fill(c.p.ValoresPunto.fila(0), c.p.ValoresPunto.fila(0) + 3, 0.0);
    std::fill(c.p.AlarmasEtapa.fila(0), c.p.AlarmasEtapa.fila(0) + 3, 0);
    const qsizetype ultima = indi ? (conNulos ? PasadaEWMA<true, true>(f, e, c) : PasadaEWMA<false, true>(f, e, c))
                                  : (conNulos ? PasadaEWMA<true, false>(f, e, c) : PasadaEWMA<false, false>(f, e, c));
    if (c.RMin > c.RMax)
        c.RMin = c.RMax = c.rango[1];

    // Notes of the values the points took (j counts them from 1); a "CAP"
    // note on a point's closing row leaves that point out of the counts.
    const qint64 tomados = indi ? qint64(c.np) : qint64(c.np) * n;
    RenglonesNotaEnCero(c.RenglonesNota, indi ? size_t(c.np) + 1 : size_t(c.np + 1) * size_t(n) + 1);
    if (o.notas) {
        const double* puntos = c.p.ValoresPunto.fila(0);
        FilasConNota(f, tramo.desde, ultima, [&](qsizetype i, qint64 j) {
            const QString nota = NotaBitacoraColumna(f.BITACORA[size_t(i)], o.columna);
            if (nota.isEmpty())
                return;
            if (size_t(j) < c.RenglonesNota.size())
                c.RenglonesNota[size_t(j)] = f.N[size_t(i)];
            if (!EsCap(nota) || j % n != 0 || j / n > c.np)
                return;
            const qint32 t = qint32(j / n);
            const double z = puntos[3 * size_t(t) + 1], r = puntos[3 * size_t(t) + 2];
            c.FueraSupX -= z > c.lcsEn(t);
            c.FueraInfX -= z < c.lciEn(t);
            if (!(indi && t == 1)) {
                c.FueraSupR -= r > c.rango[2];
                c.FueraInfR -= r < c.rango[0];
            }
        });
    }

    if (indi) {
        c.Holgura = HolguraIndividuales(c.RenglonesNota, c.np);
    } else if (c.np > 4) {
        for (qint64 k = std::max<qint64>(1, tomados - 5 * n + 1); k <= tomados; ++k)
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
    EnBloques(3 * size_t(np), size_t(1) << 16, [&](size_t, size_t desde, size_t hasta) {
        if (!alrm)
            std::fill(etapa + desde, etapa + hasta, 0);
        std::copy(etapa + desde, etapa + hasta, grafica + 3 + desde);
    });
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

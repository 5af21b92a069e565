#include "charts/CartaTresVias.h"

#include "charts/Dibujo.h"
#include "charts/Escalas.h"
#include "charts/NotasBitacora.h"
#include "charts/Reglas.h"
#include "charts/ReglasPunto.h"
#include "core/stats/ConstantesCartas.h"
#include "core/Paralelo.h"
#include "core/stats/Estadistica.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <algorithm>
#include <cmath>

namespace vt {

double FactorTresVias()
{
    return 3 / Stat_d2f(1);
}

namespace {

bool Opcion(const QString& v)
{
    return vb::UCase(vb::Trim(v)) == QLatin1String("S");
}

// The extremes of a stage's ranges and of its moving ranges of the means
// (from point 2), for the panels' scales.
struct ExtremosRangos {
    double rmMin = 1E38, rmMax = -1E38, rMin = 1E38, rMax = -1E38;
};

// Points per block of the passes over a stage's points: large enough
// that a block's set-up and its evaluators' warm-up cost little.
constexpr std::size_t kPuntosBloque = 8192;

// Moves the variables chart's subgroup points (mean, range, limits,
// maximum, minimum) into the three-way layout and adds the moving range of
// the means; gives the stage's sums and the extremes of the values of its
// complete subgroups. Every cell of every point is written (the moving
// range of point 1 and the alarm words 0): the tables are not cleared first.
// The copy runs in blocks of points, which also set the means and ranges
// side by side in a short array; the three sums are then chains of
// additions in point order over it, so that their bits do not depend on
// the blocks and the one thread that adds them reads a fifth of the rows'
// memory.
ExtremosRangos Reordena(const PuntosCarta& pc, EtapaTresVias& et)
{
    const qint32 np = pc.k;
    et.np = np;
    et.p.ValoresPunto.DimensionaSinBorrar(np, 7);
    et.p.PosicionesPunto.Dimensiona(np, 7);
    et.p.AlarmasEtapa.DimensionaSinBorrar(np, 7);
    std::fill_n(&et.p.ValoresPunto(0, 0), 8, 0.0);
    std::fill_n(&et.p.AlarmasEtapa(0, 0), 8, 0);
    ExtremosRangos x;
    if (np < 1)
        return x;
    // Rows of both tables, ranges checked once.
    (void)pc.p.ValoresPunto(np, 6);
    const double* origen = &pc.p.ValoresPunto(0, 0);
    double* destino = &et.p.ValoresPunto(0, 0);
    // Mean and range of point j at 2j and 2j + 1; kept for the next
    // computation, and named through a pointer in the blocks (each thread
    // has an array of that name).
    thread_local std::vector<double> lado;
    lado.resize(2 * (size_t(np) + 1));
    double* mr = lado.data();

    struct Parcial {
        ExtremosRangos x;
        double vmax = -1E38, vmin = 1E38;
    };
    const std::size_t bloques = BloquesPara(std::size_t(np), kPuntosBloque);
    std::vector<Parcial> parciales(bloques);
    EnBloques(std::size_t(np), kPuntosBloque, [&](std::size_t b, std::size_t d, std::size_t h) {
        const qint32 desde = qint32(d) + 1, hasta = qint32(h);
        Parcial q;
        double previo = desde > 1 ? origen[size_t(desde - 1) * 7 + 1] : 0;
        for (qint32 j = desde; j <= hasta; ++j) {
            const double* o = origen + size_t(j) * 7;
            double* t = destino + size_t(j) * 8;
            const double media = o[1], rango = o[2];
            t[0] = 0, t[1] = media, t[2] = rango, t[3] = o[3], t[4] = o[4], t[5] = 0, t[6] = o[5], t[7] = o[6];
            mr[2 * size_t(j)] = media;
            mr[2 * size_t(j) + 1] = rango;
            if (j > 1) {
                const double rm = std::abs(media - previo);
                t[5] = rm;
                q.x.rmMin = std::min(q.x.rmMin, rm);
                q.x.rmMax = std::max(q.x.rmMax, rm);
            }
            previo = media;
            q.x.rMin = std::min(q.x.rMin, rango);
            q.x.rMax = std::max(q.x.rMax, rango);
            q.vmax = std::max(q.vmax, o[5]);
            q.vmin = std::min(q.vmin, o[6]);
        }
        parciales[b] = q;
    });
    // The means are summed about the first, so that means far from 0 keep
    // the digits of the centre line.
    const double primera = mr[2];
    double sumaX = 0, sumaR = 0, sumaRM = 0, previo = 0;
    for (qint32 j = 1; j <= np; ++j) {
        const double media = mr[2 * size_t(j)];
        if (j > 1)
            sumaRM += std::abs(media - previo);
        previo = media;
        sumaX += media - primera;
        sumaR += mr[2 * size_t(j) + 1];
    }
    // In block order: the first of equal extremes stays, as in one pass.
    double vmax = et.valorMax, vmin = et.valorMin;
    for (const Parcial& q : parciales) {
        x.rmMin = std::min(x.rmMin, q.x.rmMin);
        x.rmMax = std::max(x.rmMax, q.x.rmMax);
        x.rMin = std::min(x.rMin, q.x.rMin);
        x.rMax = std::max(x.rMax, q.x.rMax);
        vmax = std::max(vmax, q.vmax);
        vmin = std::min(vmin, q.vmin);
    }
    et.valorMax = vmax;
    et.valorMin = vmin;
    et.media = primera + sumaX / np;
    et.rangoMedio = sumaR / np;
    et.rmMedio = np > 1 ? sumaRM / (np - 1) : 0;
    et.sigma = et.rmMedio / Stat_d2f(1);
    return x;
}

// The spread of single values of subgroups of n: the spread of the means
// holds the spread between subgroups and 1/n of the spread within them, so
// that the between part is what the means' variance leaves beyond that
// share (none when the means vary less than the spread within makes them
// vary), to which the whole spread within is added.
double SigmaTotal(double sigmaMedias, double rangoMedio, int n)
{
    const double dentro = DivSegura(rangoMedio, Stat_d2f(qint16(n)));
    const double entre = std::max(0.0, sigmaMedias * sigmaMedias - dentro * dentro / n);
    return std::sqrt(entre + dentro * dentro);
}

// The values after the stage's last complete subgroup join its extremes.
void Extremos(const FilasCarta& f, TramoEtapa tramo, EtapaTresVias& et)
{
    const qsizetype hasta = std::min(tramo.hasta, f.size() - 1);
    // In registers, and without the Null test when the rows have none.
    double mn = et.valorMin, mx = et.valorMax;
    const double* v = f.valor.data();
    const bool conNulos = f.nulos > 0;
    const qsizetype desde = et.np >= 1 ? et.filaPunto[size_t(et.np)] + 1 : tramo.desde;
    for (qsizetype i = desde; i <= hasta; ++i) {
        if (conNulos && f.nulo[size_t(i)])
            continue;
        mn = std::min(mn, v[i]);
        mx = std::max(mx, v[i]);
    }
    et.valorMin = mn;
    et.valorMax = mx;
}

void Limites(const FilasCarta& f, const ResultadoTresVias& r, int s, TramoEtapa tramo, const ParametrosTresVias& pt,
             EtapaTresVias& et)
{
    const int n = std::max(pt.n, 2);
    const bool nominal = vb::UCase(vb::Trim(pt.etapas.modo)) == QLatin1String("C");
    et.R.CL = et.rangoMedio;
    et.R.LCL = std::max(0.0, Stat_dd3(qint16(n)) * et.rangoMedio);
    et.R.UCL = Stat_dd4(qint16(n)) * et.rangoMedio;
    if (nominal) {
        const qsizetype ultima = std::min(tramo.hasta, f.size() - 1);
        const LimitesControl lc =
            pt.etapas.limites && ultima >= 0 ? pt.etapas.limites(f.FECHA[size_t(ultima)]) : LimitesControl{};
        const auto [L, C, U] = lc;
        et.X = {L, C, U, L, C, U, L, C, U};
        et.pendiente = 0;
        et.ordenada = C;
        const double sigma = (U - L) / 6;
        et.RM.CL = Stat_d2f(1) * sigma;
        et.RM.LCL = std::max(0.0, Stat_dd3(1) * et.RM.CL);
        et.RM.UCL = Stat_dd4(1) * et.RM.CL;
        return;
    }
    TendenciaDeEtapa(f, r.etapas, s, tramo, n, pt.param.AjuL, et.media, et.pendiente, et.ordenada);
    const double w = FactorTresVias() * et.rmMedio;
    const double a = et.ordenada, b = et.pendiente;
    const qint32 e = IndiceFinLineas(r.etapas, s, et.np, r.PxGrLocal);
    et.X.CL = et.media;
    et.X.LCL = et.media - w;
    et.X.UCL = et.media + w;
    et.X.CLIni = a + b;
    et.X.LCLIni = a + b - w;
    et.X.UCLIni = a + b + w;
    et.X.CLFin = a + b * e;
    et.X.LCLFin = a + b * e - w;
    et.X.UCLFin = a + b * e + w;
    et.RM.LCL = 0;
    et.RM.CL = et.rmMedio;
    et.RM.UCL = Stat_dd4(1) * et.rmMedio;
}

void Escalas(ResultadoTresVias& r, const EtapaTresVias& et, const ExtremosRangos& x, double especSup,
             double especInf)
{
    r.XMin = std::min({r.XMin, et.valorMin, et.X.LCLIni, et.X.LCLFin});
    r.XMax = std::max({r.XMax, et.valorMax, et.X.UCLIni, et.X.UCLFin});
    if (!std::isnan(especSup))
        r.XMax = std::max(r.XMax, especSup);
    if (!std::isnan(especInf))
        r.XMin = std::min(r.XMin, especInf);
    r.RMMin = std::min(r.RMMin, et.RM.LCL);
    r.RMMax = std::max(r.RMMax, et.RM.UCL);
    r.RMin = std::min(r.RMin, et.R.LCL);
    r.RMax = std::max(r.RMax, et.R.UCL);
    r.RMMin = std::min(r.RMMin, x.rmMin);
    r.RMMax = std::max(r.RMMax, x.rmMax);
    r.RMin = std::min(r.RMin, x.rMin);
    r.RMax = std::max(r.RMax, x.rMax);
}

// The counts beyond the limits and, with `reglas`, the run rules of the
// three panels, in one loop over the stage's points; each stage's words go
// to its own point numbers, so that a skipped stage leaves its slots empty
// instead of shifting later alarms left. Blocks of points run apart, each
// with its own evaluators and counts.
void CuentaYJuzga(const FilasCarta& f, const ParametrosTresVias& pt, bool reglas, int s, ResultadoTresVias& r,
                  EtapaTresVias& et)
{
    // The points whose closing row is noted "CAP", found among the few
    // rows with a log text.
    std::vector<qint32> sinCuenta;
    if (et.np >= 1) {
        qint32 p = 1;
        for (auto it = std::lower_bound(f.conBitacora.begin(), f.conBitacora.end(), et.filaPunto[1]);
             it != f.conBitacora.end() && *it <= et.filaPunto[size_t(et.np)]; ++it) {
            while (p <= et.np && et.filaPunto[size_t(p)] < *it)
                ++p;
            if (p <= et.np && et.filaPunto[size_t(p)] == *it
                && vb::UCase(vb::Trim(NotaBitacoraColumna(f.BITACORA[size_t(*it)], pt.columna)))
                       == QLatin1String("CAP"))
                sinCuenta.push_back(p);
        }
    }
    if (et.np < 1)
        return;
    struct Jueces {
        reglas::ReglasVariables x, r, rm;
    };
    // Built here: the settings are read from their texts once.
    const Jueces jueces{
        reglas::ReglasVariables(pt.param, et.X.LCL, et.X.CL, et.X.UCL, et.ordenada, et.pendiente,
                                GrupoReglas::Medias, pt.lados),
        reglas::ReglasVariables(pt.param, et.R.LCL, et.R.CL, et.R.UCL, et.R.CL, 0, GrupoReglas::Rangos, QString()),
        reglas::ReglasVariables(pt.param, et.RM.LCL, et.RM.CL, et.RM.UCL, et.RM.CL, 0,
                                GrupoReglas::RangosMoviles, QString())};
    (void)et.p.ValoresPunto(et.np, 7);
    const double* valores = &et.p.ValoresPunto(0, 0);
    qint32* alarmas = &et.p.AlarmasEtapa(0, 0);
    const qint32 base = r.etapas.PuntoIniEtapa[size_t(s)] - 1;
    // The chart's words, points 0 to J, four columns each.
    qint32* grafica = r.J >= 0 ? r.AlarmasGrafica.fila(0) : nullptr;
    const qint32 J = r.J;
    const double dSup = et.X.UCL - et.X.CL, dInf = et.X.CL - et.X.LCL;
    const double ordenada = et.ordenada, pendiente = et.pendiente, supR = et.R.UCL, infR = et.R.LCL,
                 supRM = et.RM.UCL, infRM = et.RM.LCL;

    struct Cuentas {
        qint32 supX = 0, infX = 0, supR = 0, infR = 0, supRM = 0, infRM = 0;
    };
    const bool enUnaPasada = reglas && pt.param.AlarmaReinicia != 0;
    const std::size_t bloques = enUnaPasada ? 1 : BloquesPara(std::size_t(et.np), kPuntosBloque);
    std::vector<Cuentas> cuentas(bloques);
    // Each block's evaluators compiled for the rules on.
    const auto juzga = [&]<bool Simple>(std::size_t b) {
        const qint32 desde = qint32(1 + std::size_t(et.np) * b / bloques);
        const qint32 hasta = qint32(std::size_t(et.np) * (b + 1) / bloques);
        Jueces j = jueces;
        if (reglas)
            for (qint32 p = reglas::PrimerPuntoPrevio(desde); p < desde; ++p) {
                const double* v = valores + size_t(p) * 8;
                j.x.template evalua<Simple>(p, v[1], v[3], v[4], 0);
                j.r.template evalua<Simple>(p, v[2], v[3], v[4], 0);
                j.rm.template evalua<Simple>(p, v[5], v[3], v[4], 0);
            }
        Cuentas c;
        auto cap = std::lower_bound(sinCuenta.begin(), sinCuenta.end(), desde);
        for (qint32 p = desde; p <= hasta; ++p) {
            const double* v = valores + size_t(p) * 8;
            qint32* a = alarmas + size_t(p) * 8;
            const double x = v[1], rg = v[2], mr = v[5];
            a[0] = a[1] = a[2] = a[3] = a[4] = a[5] = a[6] = a[7] = 0;
            if (reglas) {
                a[1] = j.x.template evalua<Simple>(p, x, v[3], v[4], 0);
                a[2] = j.r.template evalua<Simple>(p, rg, v[3], v[4], 0);
                a[5] = j.rm.template evalua<Simple>(p, mr, v[3], v[4], 0);
                const qint32 punto = base + p;
                if (punto >= 1 && punto <= J) {
                    qint32* g = grafica + size_t(punto) * 4;
                    g[0] = 0;
                    g[1] = a[1];
                    g[2] = a[2];
                    // The placeholder moving range of a stage's first point signals nothing.
                    g[3] = p > 1 ? a[5] : 0;
                }
            }
            if (cap != sinCuenta.end() && *cap == p) {
                ++cap;
                continue;
            }
            const double centro = ordenada + pendiente * p;
            c.supX += x > centro + dSup ? 1 : 0;
            c.infX += x < centro - dInf ? 1 : 0;
            c.supR += rg > supR ? 1 : 0;
            c.infR += rg < infR ? 1 : 0;
            c.supRM += mr > supRM ? 1 : 0;
            c.infRM += mr < infRM ? 1 : 0;
        }
        cuentas[b] = c;
    };
    const bool simple = jueces.x.simple() && jueces.r.simple() && jueces.rm.simple();
    EnBloques(bloques, 1, [&](std::size_t, std::size_t desde, std::size_t hasta) {
        for (std::size_t b = desde; b < hasta; ++b)
            simple ? juzga.template operator()<true>(b) : juzga.template operator()<false>(b);
    });
    for (const Cuentas& c : cuentas) {
        et.FueraSupX += c.supX, et.FueraInfX += c.infX, et.FueraSupR += c.supR, et.FueraInfR += c.infR;
        r.FueraSupRM += c.supRM, r.FueraInfRM += c.infRM;
    }
}

// Clears the chart's words the rules did not write: point 0, the points
// of skipped stages and of an incomplete last subgroup, or all of them
// when the rules are off.
void LimpiaAlarmasNoEscritas(ResultadoTresVias& r, bool reglas)
{
    if (r.J < 0)
        return;
    qint32* g = r.AlarmasGrafica.fila(0);
    const auto limpia = [&](qint32 desde, qint32 hasta) {
        if (desde <= hasta)
            std::fill(g + size_t(desde) * 4, g + size_t(hasta + 1) * 4, 0);
    };
    limpia(0, 0);
    qint32 escritos = 0;  // points 1 to escritos are written
    for (int s = 1; reglas && s <= r.etapas.NumEtapas; ++s) {
        const EtapaTresVias& et = r.etapa[size_t(s)];
        if (et.zro || et.np < 1)
            continue;
        const qint32 desde = std::max(1, r.etapas.PuntoIniEtapa[size_t(s)]);
        const qint32 hasta = std::min(r.J, r.etapas.PuntoIniEtapa[size_t(s)] - 1 + et.np);
        if (desde > hasta)
            continue;
        limpia(escritos + 1, desde - 1);
        escritos = std::max(escritos, hasta);
    }
    limpia(escritos + 1, r.J);
}

} // namespace

std::optional<LimitesAFijar> LimitesParaFijarTresVias(const ResultadoTresVias& r)
{
    const int e = r.etapas.NumEtapas;
    if (e < 1 || size_t(e) >= r.etapa.size() || r.etapa[size_t(e)].zro)
        return std::nullopt;
    const EtapaTresVias& u = r.etapa[size_t(e)];
    LimitesAFijar out;
    out.primeraFila = r.etapas.RenIniEtapa[size_t(e)];
    out.limites = {u.X.LCL, u.X.CL, u.X.UCL};
    return out;
}

ResultadoTresVias CalculaTresVias(const FilasCarta& f, const ParametrosTresVias& pt)
{
    ResultadoTresVias r;
    CalculaTresVias(f, pt, r);
    return r;
}

void CalculaTresVias(const FilasCarta& f, const ParametrosTresVias& pt, ResultadoTresVias& r)
{
    // A new result that keeps the old one's large arrays: a million values
    // would otherwise take their pages from the system at every reading.
    std::vector<EtapaTresVias> etapas = std::move(r.etapa);
    PuntosCarta base = std::move(r.base);
    Tabla<qint32> alarmas = std::move(r.AlarmasGrafica);
    r = ResultadoTresVias();
    r.base = std::move(base);
    r.AlarmasGrafica = std::move(alarmas);
    const int n = std::max(pt.n, 2);
    // A stage may begin at any subgroup but the first: two marks on
    // consecutive subgroups leave a stage of one, which is then skipped.
    r.J = PriPasoAgru(f, n, pt.columna, pt.etapas, pt.ultimoRenglon, r.etapas, 1,
                      pt.cambiosLimites ? &*pt.cambiosLimites : nullptr);
    r.PxGrLocal = PxGrAjustado(pt.pxGr, r.J);
    // Written row by row by the stages' rules; the rows they leave are cleared after.
    r.AlarmasGrafica.DimensionaSinBorrar(r.J, 3);
    etapas.resize(size_t(r.etapas.NumEtapas) + 1);
    for (EtapaTresVias& et : etapas) {
        PuntosEtapa p = std::move(et.p);
        std::vector<qsizetype> filaPunto = std::move(et.filaPunto);
        std::vector<qint32> notas = std::move(et.RenglonesNota);
        et = EtapaTresVias();
        et.p = std::move(p);
        et.filaPunto = std::move(filaPunto);
        et.RenglonesNota = std::move(notas);
    }
    r.etapa = std::move(etapas);

    const bool zonas = pt.param.Limi.endsWith(QLatin1Char('E'), Qt::CaseInsensitive);
    const QString lados = vb::UCase(vb::Trim(pt.lados));
    const double especSup = zonas && (lados == QLatin1String("B") || lados == QLatin1String("S"))
                                ? pt.especSupPeriodo
                                : std::nan("");
    const double especInf = zonas && (lados == QLatin1String("B") || lados == QLatin1String("I"))
                                ? pt.especInfPeriodo
                                : std::nan("");
    OpcionesPuntos op = pt.puntos;
    op.columna = pt.columna;
    op.notas = Opcion(pt.param.Bita);
    // The stages' points are counted and judged against the three-way
    // limits below, not against these.
    op.cuentas = false;
    const LimitesEtapa sinLimites;

    for (int s = 1; s <= r.etapas.NumEtapas; ++s) {
        EtapaTresVias& et = r.etapa[size_t(s)];
        const TramoEtapa tramo = TramoDeEtapa(f, r.etapas, s);
        PuntosCarta& pc = r.base;
        ConstruyePuntos(f, tramo, TipoCarta::XR, n, sinLimites, op, pc);
        et.zro = pc.k <= 1;
        if (et.zro)
            continue;
        const ExtremosRangos extremos = Reordena(pc, et);
        et.sigmaTotal = SigmaTotal(et.sigma, et.rangoMedio, n);
        // Swapped, so that the next stage's points reuse the arrays.
        std::swap(et.filaPunto, pc.filaPunto);
        std::swap(et.RenglonesNota, pc.RenglonesNota);
        et.EtiquetasX = std::move(pc.EtiquetasX);
        r.etapas.HolguraEtapa[size_t(s)] = pc.Holgura;
        Extremos(f, tramo, et);
        Limites(f, r, s, tramo, pt, et);
        // A stage's first moving range only holds the panel's centre line.
        et.p.ValoresPunto(1, 5) = et.RM.CL;
        Escalas(r, et, extremos, especSup, especInf);
        if (r.primeraDibujada == 0)
            r.primeraDibujada = s;
    }

    const bool reglas = Opcion(pt.param.Alrm);
    for (int s = 1; s <= r.etapas.NumEtapas; ++s) {
        EtapaTresVias& et = r.etapa[size_t(s)];
        if (et.zro)
            continue;
        CuentaYJuzga(f, pt, reglas, s, r, et);
    }
    LimpiaAlarmasNoEscritas(r, reglas);

    const int ultima = r.etapas.NumEtapas;
    if (ultima >= 1 && !r.etapa[size_t(ultima)].zro) {
        const EtapaTresVias& et = r.etapa[size_t(ultima)];
        r.capacidad = CalcCapacidad(et.sigmaTotal, et.media, pt.lsl, pt.usl, pt.lados, pt.param.Sigm, 0);
        r.conCapacidad = true;
    }
}

AlarmaUltimoPunto MarcaUltimoPuntoTresVias(ResultadoTresVias& r, double cpMinimo, bool alarmaUltimoPunto)
{
    AlarmaUltimoPunto a;
    const int L = r.AlarmasGrafica.puntos();
    if (L < 1)
        return a;
    a.punto = L;
    // A skipped last stage computed no index: there is nothing to compare.
    if (r.conCapacidad && r.capacidad.Cpk < cpMinimo)
        r.AlarmasGrafica(L, 1) += BanderasAlarma::CapacidadBaja;
    a.pedir = alarmaUltimoPunto
              && (r.AlarmasGrafica(L, 1) > 0 || r.AlarmasGrafica(L, 2) > 0 || r.AlarmasGrafica(L, 3) > 0);
    return a;
}

// The drawing ---------------------------------------------------------------------

namespace {

constexpr int kXIzq = 60;
constexpr int kXDer = 502;

struct Caja {
    int arr, aba;
};

// The page of each layout: panel boxes, axis-label offsets (in UnidadY),
// point labels, side panel.
struct Pagina {
    Caja x, rm, r;
    double escXArr, escXAba, escRArr, escRAba;
    int yEtiquetas;
    int cajas[3][4];
    int titulos[3];
    int filas[3][5];
    int textos[5];
    int yTam, yCp, yCpk;
    int xValor;
};

constexpr Pagina kNormal{
    {92, 233}, {265, 360}, {376, 471}, 12, 12, 15, 18, 243,
    {{513, 85, 637, 475}, {513, 199, 637, 259}, {513, 259, 637, 367}},
    {90, 263, 370},
    {{109, 126, 143, 160, 177}, {282, 299, 316, 333, 350}, {389, 406, 423, 440, 457}},
    {13, 14, 15, 16, 17}, 204, 221, 238, 635,
};
constexpr Pagina kMonitor{
    {13, 197}, {234, 342}, {361, 469}, 9, 7, 12, 15, 210,
    {{513, 6, 638, 474}, {513, 144, 638, 222}, {513, 222, 638, 350}},
    {16, 228, 355},
    {{38, 58, 78, 98, 118}, {250, 270, 290, 310, 330}, {377, 397, 417, 437, 457}},
    {20, 21, 22, 23, 24}, 150, 175, 200, 635,
};

int Altura(double v, double mn, double mx, int arr, int aba)
{
    return vb::CInt(arr + (aba - arr) * (1 - DivSegura(v - mn, mx - mn)));
}

void Linea(int xa, int xe, int y1, int y2, int estilo, int color)
{
    FijaEstiloLinea(estilo);
    Destino().Line(xa, y1, xe, y2, ColorGrafica(color));
}

struct Dibujo {
    ResultadoTresVias& r;
    const OpcionesTresVias& od;
    const Pagina& pg;
    qint16 tics() const { return std::max<qint16>(1, od.tics ? *od.tics : od.param.Tics); }
    QString txt(int item) const { return od.texto ? od.texto(item) : QString(); }
    QString fmt(double v) const { return od.formato ? od.formato(v) : vb::CStr(v); }
};

void Rejilla(const Dibujo& d, const EtapaTresVias& et, int xa, int xb, int ya, int yb, int holgura)
{
    if (!Opcion(d.od.param.Grid))
        return;
    const double w = DivSegura(xb - xa, et.np + holgura);
    for (qint32 p = d.tics(); p <= et.np; p += d.tics()) {
        const int x = vb::CInt(xa + w * (p - 0.5));
        Linea(x, x, ya - 4, yb + 4, draw::style::Dot, 11);
    }
    FijaEstiloLinea(draw::style::Solid);
}

void Marco(int ya, int yb, int divisiones)
{
    const double u = (yb - ya) * 0.005;
    DibujaMarco(58, vb::CInt(ya - 5 * u), 504, vb::CInt(yb + 5 * u), 0, divisiones);
    DibujaCaja(kXIzq, ya - 3 * u, kXDer, yb + 3 * u, ColorGrafica(3), false);
}

void InteriorX(const Dibujo& d, int s, int xa, int xb, bool primera)
{
    const EtapaTresVias& et = d.r.etapa[size_t(s)];
    const Caja c = d.pg.x;
    const int ya = c.arr, yb = c.aba;
    const int holgura = d.r.etapas.HolguraEtapa[size_t(s)];
    if (primera)
        Marco(ya, yb, 7);
    const auto y = [&](double v) { return Altura(v, d.r.XMin, d.r.XMax, ya, yb); };
    const int xe = s == d.r.etapas.NumEtapas ? kXDer : xb;
    const QString lados = vb::UCase(vb::Trim(d.od.lados));
    const bool zonas = d.od.param.Limi.endsWith(QLatin1Char('E'), Qt::CaseInsensitive);
    const auto zona = [&](int estiloSup, int estiloInf) {
        if (lados == QLatin1String("B") || lados == QLatin1String("S"))
            DibujaSerie(et.p, 3, xa, ya, xb, yb, et.np, holgura, d.r.XMax, d.r.XMin, 2, 0, estiloSup, 1);
        if (lados == QLatin1String("B") || lados == QLatin1String("I"))
            DibujaSerie(et.p, 4, xa, ya, xb, yb, et.np, holgura, d.r.XMax, d.r.XMin, 2, 0, estiloInf, 1);
    };
    if (zonas && !d.od.imprimiendo)
        zona(4, 5);
    if (d.od.param.AjuL)
        RellenaBanda(xa, y(et.X.UCLIni), xe, y(et.X.UCLFin), xe, y(et.X.LCLFin), ColorGrafica(4));
    else
        DibujaCaja(xa, y(et.X.UCLIni), xe, y(et.X.LCLFin), ColorGrafica(4), false);
    if (zonas)
        d.od.imprimiendo ? zona(4, 5) : zona(2, 3);
    Rejilla(d, et, xa, xb, ya, yb, holgura);
    Linea(xa, xe, y(et.X.CLIni), y(et.X.CLFin), draw::style::Solid, 14);
    Linea(xa, xe, y(et.X.LCLIni), y(et.X.LCLFin), draw::style::DashDot, 14);
    Linea(xa, xe, y(et.X.UCLIni), y(et.X.UCLFin), draw::style::DashDot, 14);
    const double dz = et.X.LCL - et.X.CL;
    for (double fr : {2.0 / 3, 1.0 / 3, -1.0 / 3, -2.0 / 3})
        Linea(xa, xe, y(et.X.CLIni + fr * dz), y(et.X.CLFin + fr * dz), draw::style::Dot, 13);
    FijaEstiloLinea(draw::style::Solid);
    if (Opcion(d.od.param.Rang))
        DibujaRangos(et.p, 6, 7, xa, ya, xb, yb, et.np, holgura, d.r.XMax, d.r.XMin, 16, 1, 1);
    DibujaSerie(d.r.trazos.de(s, 1), et.p, 1, xa, ya, xb, yb, et.np, holgura, d.r.XMax, d.r.XMin, 12, 1,
                        0, 1);
}

// The moving-range (column 5, from point 2) and range (column 2) panels.
void InteriorRango(const Dibujo& d, int s, int xa, int xb, bool primera, bool movil)
{
    const EtapaTresVias& et = d.r.etapa[size_t(s)];
    const Caja c = movil ? d.pg.rm : d.pg.r;
    const LineasTresVias& l = movil ? et.RM : et.R;
    const double mn = movil ? d.r.RMMin : d.r.RMin, mx = movil ? d.r.RMMax : d.r.RMax;
    const int holgura = d.r.etapas.HolguraEtapa[size_t(s)];
    if (primera)
        Marco(c.arr, c.aba, 4);
    const auto y = [&](double v) { return Altura(v, mn, mx, c.arr, c.aba); };
    const int xe = s == d.r.etapas.NumEtapas ? kXDer : xb;
    DibujaCaja(xa, y(l.UCL), xe, y(l.LCL), ColorGrafica(4), false);
    Rejilla(d, et, xa, xb, c.arr, c.aba, holgura);
    Linea(xa, xe, y(l.CL), y(l.CL), draw::style::Solid, 14);
    Linea(xa, xe, y(l.UCL), y(l.UCL), draw::style::DashDot, 13);
    Linea(xa, xe, y(l.LCL), y(l.LCL), draw::style::DashDot, 13);
    FijaEstiloLinea(draw::style::Solid);
    const int primero = movil ? 2 : 1;
    if (et.np >= primero)
        DibujaSerie(d.r.trazos.de(s, movil ? 5 : 2), et.p, movil ? 5 : 2, xa, c.arr, xb, c.aba, et.np,
                            holgura, mx, mn, 12, 1, 0, primero);
}

void EscalasPaneles(const Dibujo& d, int xa)
{
    draw::Target& t = Destino();
    t.ForeColor = ColorGrafica(15);
    const auto escala = [&](Caja c, double mn, double mx, double arr, double aba, int pasos) {
        const double u = (c.aba - c.arr) * 0.005;
        Escala(QStringLiteral("V"), mn, mx, xa - 11, vb::CInt(c.arr - arr * u), 0, vb::CInt(c.aba - aba * u), pasos,
               d.od.decimales);
    };
    escala(d.pg.x, d.r.XMin, d.r.XMax, d.pg.escXArr, d.pg.escXAba, 7);
    escala(d.pg.rm, d.r.RMMin, d.r.RMMax, d.pg.escRArr, d.pg.escRAba, 4);
    escala(d.pg.r, d.r.RMin, d.r.RMax, d.pg.escRArr, d.pg.escRAba, 4);
}

void PanelLateral(const Dibujo& d, const EtapaTresVias& et)
{
    const Pagina& pg = d.pg;
    draw::Target& t = Destino();
    DibujaCaja(pg.cajas[0][0], pg.cajas[0][1], pg.cajas[0][2], pg.cajas[0][3], ColorGrafica(5), true);
    DibujaCaja(pg.cajas[1][0], pg.cajas[1][1], pg.cajas[1][2], pg.cajas[1][3], ColorGrafica(1), true);
    DibujaCaja(pg.cajas[2][0], pg.cajas[2][1], pg.cajas[2][2], pg.cajas[2][3], ColorGrafica(5), true);
    const auto cuenta = [](qint32 v) { return vb::Format(double(v), QStringLiteral("######0")); };
    const QString titulos[3] = {d.od.tituloX, d.od.tituloRM, d.od.tituloR};
    const LineasTresVias* lineas[3] = {&et.X, &et.RM, &et.R};
    const qint32 fuera[3][2] = {{et.FueraSupX, et.FueraInfX}, {d.r.FueraSupRM, d.r.FueraInfRM},
                                {et.FueraSupR, et.FueraInfR}};
    t.ForeColor = ColorGrafica(10);
    for (int b = 0; b < 3; ++b) {
        ImprimeCentro(575, pg.titulos[b], titulos[b]);
        const QString valores[5] = {d.fmt(lineas[b]->UCL), d.fmt(lineas[b]->CL), d.fmt(lineas[b]->LCL),
                                    cuenta(fuera[b][0]), cuenta(fuera[b][1])};
        for (int i = 0; i < 5; ++i) {
            ImprimeEtiquetaValor(519, pg.xValor, pg.filas[b][i], d.txt(pg.textos[i]), valores[i]);
        }
    }
    t.ForeColor = ColorGrafica(9);
    ImprimeEtiquetaValor(519, pg.xValor, pg.yTam, d.txt(18), cuenta(et.np) + QStringLiteral(" x ") + cuenta(d.od.n));

    // A long out-of-control mark is written smaller rather than run into
    // the value.
    const QString fueraTexto = d.txt(33);
    const QString etiquetaCp =
        QStringLiteral("Cp(1): ") + (d.r.FueraSupRM + d.r.FueraInfRM > 0 ? fueraTexto : QString());
    const QString etiquetaCpk =
        QStringLiteral("Cpk(1): ") + (et.FueraSupX + et.FueraInfX > 0 ? fueraTexto : QString());
    const Capacidad& cap = d.r.capacidad;
    if (cap.sigmaNula) {
        ImprimeEtiquetaValor(519, pg.xValor, pg.yCp, etiquetaCp, d.od.mini ? QString() : QStringLiteral("-"));
        ImprimeEtiquetaValor(519, pg.xValor, pg.yCpk, etiquetaCpk, QStringLiteral("-"));
        return;
    }
    ImprimeEtiquetaValor(519, pg.xValor, pg.yCp, etiquetaCp,
                         cap.conCp ? vb::Format(cap.Cp, QStringLiteral("##0.00")) : QStringLiteral("-"));
    ImprimeEtiquetaValor(519, pg.xValor, pg.yCpk, etiquetaCpk, vb::Format(cap.Cpk, QStringLiteral("#0.00")));
}

} // namespace

void DibujaTresVias(ResultadoTresVias& r, const OpcionesTresVias& od)
{
    Dibujo d{r, od, od.mini ? kMonitor : kNormal};
    draw::Target& t = Destino();
    const double celdas = std::max<qint32>(1, std::abs(r.PxGrLocal));
    const int ultima = r.etapas.NumEtapas;
    for (int s = 1; s <= ultima; ++s) {
        EtapaTresVias& et = r.etapa[size_t(s)];
        if (et.zro) {
            if (!od.textoZRO.isEmpty())
                t.Print(od.textoZRO);
            continue;
        }
        // Page, heading, frames and scales come with the first stage drawn.
        const bool primera = s == r.primeraDibujada;
        if (primera) {
            DibujaCaja(0, 0, 640, 480, ColorGrafica(0), false);
            if (!od.mini && od.encabezado)
                od.encabezado();
        }
        if (s == ultima)
            PanelLateral(d, et);

        int xa = vb::CInt(kXIzq + (r.etapas.PuntoIniEtapa[size_t(s)] * 442.0 - 442) / celdas + 1);
        int xb = vb::CInt(kXIzq + 442.0 * r.etapas.PuntoFinEtapa[size_t(s)] / celdas - 1);
        if (s == 1)
            --xa;
        if (s == ultima)
            ++xb;
        r.etapas.XIniEtapa[size_t(s)] = xa;
        r.etapas.XFinEtapa[size_t(s)] = xb;
        const int holgura = r.etapas.HolguraEtapa[size_t(s)];

        if (od.tics && od.etiqueta) {
            if (!et.EtiquetasX.contains(et.np))
                et.EtiquetasX.insert(et.np, od.etiqueta(et.filaPunto[size_t(et.np)], et.np));
            ElevaPasoEtiquetas(od.tics, et.EtiquetasX.value(et.np), DivSegura(xb - xa, et.np + holgura));
        }

        InteriorX(d, s, xa, xb, primera);
        if (od.notas && Opcion(od.param.Bita))
            od.notas(et, xa, d.pg.x.arr, xb, d.pg.x.aba, holgura, r.XMax, r.XMin);
        InteriorRango(d, s, xa, xb, primera, true);
        InteriorRango(d, s, xa, xb, primera, false);
        if (primera)
            EscalasPaneles(d, xa);

        const double paso = DivSegura(xb - xa, et.np + holgura);
        t.ForeColor = ColorGrafica(15);
        for (qint32 p = d.tics(); p <= et.np; p += d.tics()) {
            if (od.etiqueta && !et.EtiquetasX.contains(p))
                et.EtiquetasX.insert(p, od.etiqueta(et.filaPunto[size_t(p)], p));
            const QString texto = et.EtiquetasX.value(p);
            if (!texto.isEmpty())
                ImprimeCentro(vb::CInt(xa + paso * (p - 0.5)), d.pg.yEtiquetas, texto);
        }
    }
}

} // namespace vt

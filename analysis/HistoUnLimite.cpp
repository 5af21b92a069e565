/*
 * Turns a study with one specification limit into a two-sided one and reads back the side that
 * counts. LimiteReflejado builds the missing limit, CalculaCapacidadUnLimite passes both limits to
 * CalculaCapacidad and picks the figures of the given side, and ExtremosUnLimite sets the scale
 * from that result. The pass over the values must have used the same mirrored limits, since its
 * counts beyond them are taken as they are.
 */
#include "analysis/HistoUnLimite.h"

#include "core/stats/Estadistica.h"

#include <algorithm>

namespace vt {

namespace {

constexpr double kSeparacionNominal = 1E-6;

} // namespace

LimiteUnico LimiteReflejado(bool superior, double given, double nominal, bool atributos)
{
    LimiteUnico l;
    l.superior = superior;
    if (superior) {
        l.upper = given;
        // A nominal beyond the limit gives a negative difference and is moved too, so T does not
        // turn negative here. Upper limit 10 with nominal 8 gives T 4 and lower limit 6.
        l.nominal = given - nominal < kSeparacionNominal ? given - kSeparacionNominal : nominal;
        l.T = 2 * (l.upper - l.nominal);
        l.lower = l.upper - l.T;
    } else {
        l.lower = given;
        l.nominal = nominal - given < kSeparacionNominal ? given + kSeparacionNominal : nominal;
        l.T = 2 * (l.nominal - l.lower);
        l.upper = l.lower + l.T;
    }
    if (atributos && l.lower < 0) {
        // Upper limit 3 with nominal 1 mirrors to -1, which becomes 0 with T 3; the nominal stays
        // at 1 and is then no longer the middle.
        l.lower = 0;
        l.T = l.upper;
    }
    return l;
}

CapacidadUnLimite CalculaCapacidadUnLimite(const AcumuladorHistograma& data, const QString& kind, double k,
                                           const LimiteUnico& l, bool pearson)
{
    CapacidadUnLimite u;
    u.limite = l;
    u.c = CalculaCapacidad(data, kind, k, l.upper, l.nominal, l.lower, pearson);
    const CapacidadHisto& c = u.c;
    const bool inverse = CapacidadInversa(kind);
    u.z = l.superior ? c.zU : c.zL;
    if (c.sigma < kSigmaMinima) {
        u.shown = inverse;
        u.indice = 0;
    } else {
        // With z 4 and k 3 the index is 1.333, or 0.75 for an inverse kind.
        const double directo = DivSegura(u.z, k);
        u.indice = inverse ? DivSegura(1, directo) : directo;
        u.shown = CapacidadConocida(kind);
    }
    const double pearsonDirecto = l.superior ? c.CpU : c.CpL;
    u.indicePearson = inverse ? DivSegura(1, pearsonDirecto) : pearsonDirecto;
    if (pearson)
        u.esperadoFuera = l.superior ? c.pearsonAbove : c.pearsonBelow;
    else
        u.esperadoFuera = l.superior ? c.expectedAbove : c.expectedBelow;
    u.observadoFuera = l.superior ? c.observedAbove : c.observedBelow;
    return u;
}

void ExtremosUnLimite(const CapacidadUnLimite& u, double& lo, double& hi)
{
    const CapacidadHisto& c = u.c;
    const LimiteUnico& l = u.limite;
    const double bajo = c.pearson ? c.Lp : c.mean - 3 * c.sigma;
    const double alto = c.pearson ? c.Up : c.mean + 3 * c.sigma;
    if (l.superior) {
        lo = std::min(l.nominal, bajo);
        hi = std::max(l.upper, alto);
    } else {
        lo = std::min(l.lower, bajo);
        hi = std::max(l.nominal, alto);
    }
}

} // namespace vt

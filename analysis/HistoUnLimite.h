#pragma once

#include "analysis/Histograma.h"

#include <QString>

// The histogram of a characteristic with one specification limit (sides
// "S": upper only, "I": lower only). The missing limit is the mirror image
// of the given one about the nominal, so that the classes and the observed
// counts have two ends; the capability is judged on the given side alone.
namespace vt {

struct LimiteUnico {
    bool superior = true;   // "S"
    double lower = 0, nominal = 0, upper = 0;
    double T = 0;           // twice the distance from the nominal to the given limit
    double dado() const { return superior ? upper : lower; }
};

// The limits for sides "S" (the upper limit given) or otherwise "I" (the
// lower one). A nominal closer than 1E-6 to the given limit moves to 1E-6
// inside it. For attributes a negative lower limit becomes 0 and T the
// upper limit.
LimiteUnico LimiteReflejado(bool superior, double given, double nominal, bool atributos);

struct CapacidadUnLimite {
    LimiteUnico limite;
    CapacidadHisto c;       // the two-sided statistics over the mirrored limits
    double z = 0;           // ZU for "S", ZL for "I"
    // The index as shown (reciprocal for the inverse kinds); `shown` false
    // writes "-".
    double indice = 0;
    bool shown = true;
    double indicePearson = 0;   // CpU or CpL, reciprocal for the inverse kinds
    double esperadoFuera = 0;   // expected share beyond the given limit
    double observadoFuera = 0;  // C / N
};

// The one-sided study from the pass over the values, taken with the
// mirrored limits of `l`.
CapacidadUnLimite CalculaCapacidadUnLimite(const AcumuladorHistograma& data, const QString& kind, double k,
                                           const LimiteUnico& l, bool pearson);

// The inner ends of the automatic scale: the nominal takes the place of
// the mirrored limit.
void ExtremosUnLimite(const CapacidadUnLimite& u, double& lo, double& hi);

} // namespace vt

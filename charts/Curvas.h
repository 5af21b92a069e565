#pragma once

// The fitted distribution curves over a histogram (upright) and beside a
// side histogram (sideways). The curves are scaled so that their peak
// touches the far edge of the box, not as densities. Normal, NormalH and
// NoNormalH report their own failures ("Salida. Normal(...)") and stop the
// curve; NoNormal leaves a failure to its caller.
namespace vt {

// The height (0 to 1) of the normal curve at v.
double AlturaNormal(double v, double media, double sd);
// The share g(v) of the non-normal bell (1 - height) for centre m and the
// percentile points lp and up; the spread changes from each side's own
// towards their mean at the centre.
double BrechaNoNormal(double v, double m, double lp, double up);

void Normal(int izq, int arr, int der, int aba, double vIzq, double vDer, double media, double sd);
void NoNormal(int izq, int arr, int der, int aba, double vIzq, double vDer, double m, double lp, double up);
void NormalH(int izq, int arr, int der, int aba, double menor, double mayor, double media, double sd,
             double vAba, double vArr);
void NoNormalH(int izq, int arr, int der, int aba, double menor, double mayor, double m, double lp,
               double up, double vAba, double vArr);

} // namespace vt

#pragma once

#include <vector>

// The probabilities of the attribute sampling plans' OC curves: the
// binomial for percent defective (type B, the standards' curves: the batch
// is taken as endless) and the Poisson for defects per hundred units.
namespace vt {

// C(n, k) as the product n (n - 1) ... (n - k + 1) over k!, both in double
// precision, over the shorter of k and n - k; k = 0 and k = n give 1.
double Combinaciones(int n, int k);

// The coefficients BinomialAcum takes: element b (1 to c) holds C(n, b),
// element 0 is unused. A curve computes them once for all its points.
std::vector<double> CoeficientesBinomiales(int n, int c);

// The probability of at most c successes in n trials of probability p (a
// fraction, 0 to 1), with `coeficientes` as CoeficientesBinomiales(n, c)
// gives them. A term whose power overflows is left out; c = 0 gives
// (1 - p)^n and p = 0 gives 1.
double BinomialAcum(int n, int c, double p, const std::vector<double>& coeficientes);

// The probability of at most c events when their mean is n x p / 100 (p in
// events per hundred units); p = 0 gives 1.
double PoissonAcum(int n, int c, double p);

} // namespace vt

#include "analysis/Probabilidades.h"

#include <algorithm>
#include <cmath>

namespace vt {

double Combinaciones(int n, int k)
{
    // C(n, k) = C(n, n - k): the shorter product rounds less, and C(n, n)
    // is exactly 1.
    if (k > n - k && n - k >= 0)
        k = n - k;
    double arriba = 1, abajo = 1;
    for (int i = 0; i < k; ++i) {
        arriba *= double(n - i);
        abajo *= double(i + 1);
    }
    return arriba / abajo;
}

std::vector<double> CoeficientesBinomiales(int n, int c)
{
    std::vector<double> v(std::size_t(c > 0 ? c : 0) + 1, 0.0);
    for (int b = 1; b <= c; ++b)
        v[std::size_t(b)] = Combinaciones(n, b);
    return v;
}

double BinomialAcum(int n, int c, double p, const std::vector<double>& coeficientes)
{
    const double q = 1 - p;
    double suma = std::pow(q, n);
    // An overflowed power (a huge coefficient times a tiny probability
    // stays finite; an infinite factor does not) leaves its term out.
    if (!std::isfinite(suma))
        suma = 0;
    for (int b = 1; b <= c && std::size_t(b) < coeficientes.size(); ++b) {
        const double termino = coeficientes[std::size_t(b)] * std::pow(p, b) * std::pow(q, n - b);
        if (std::isfinite(termino))
            suma += termino;
    }
    return suma;
}

double PoissonAcum(int n, int c, double p)
{
    const double m = double(n) * p / 100;
    const double e = std::exp(-m);
    double potencia = 1, factorial = 1, suma = 0;
    for (int d = 0; d <= c; ++d) {
        if (d > 0) {
            potencia *= m;
            factorial *= d;
        }
        // A mean of some hundreds takes m^d or d! past the double range, or
        // e^-m below it, long before the sum is complete (an infinite term
        // gave a probability of infinity): such a term is taken in logs.
        if (std::isfinite(potencia) && std::isfinite(factorial) && e > 0)
            suma += potencia * e / factorial;
        else if (m > 0)
            suma += std::exp(d * std::log(m) - m - std::lgamma(d + 1.0));
    }
    // The terms' rounding must not carry a probability out of [0, 1].
    return std::clamp(suma, 0.0, 1.0);
}

} // namespace vt

#pragma once

#include "analysis/Histograma.h"

#include <QString>

#include <vector>

// The computing side of the normality study: the five-number summary, the
// probability-plot points of the classes, the correlation test of the
// sorted values against their normal scores, and the whole study from the
// pass over a column's values.
namespace vt {

// Minimum, quartiles and maximum.
struct CincoNumeros {
    double minimo = 0, q1 = 0, mediana = 0, q3 = 0, maximo = 0;
};

// The summary of every one of `values` (in any order): quartile k lies at
// position (N + 1) k / 4 for odd N and N k / 4 + 1/2 for even N,
// interpolated between its neighbours (CuartilesMuestra), however many
// values the period has.
CincoNumeros Cuartiles(const std::vector<double>& values);

// The standard normal quantile, to full double precision (0 < p < 1).
double CuantilNormal(double p);

// The probability-plot correlation: r of sorted[1..n] with Blom's scores
// Φ⁻¹((i - 3/8) / (n + 1/4)); 0 for fewer than 2 values or no spread.
double CorrelacionBlom(const std::vector<double>& sorted, qint64 n);

// The 5 % critical value of that r for n values: Looney and Gulledge's
// table for Blom's positions, linear in n between its rows, and above its
// last row (100) Royston's approximation of the Shapiro-Francia W' = r².
// 0 below 5 values: no test.
double CriticoCorrelacion(qint64 n);

// The probability-plot score of each class: the cumulative share of
// classes 0 to k of the N values, through ZInversa (6 in magnitude at the
// ends).
std::vector<double> PuntajesClases(const std::vector<double>& counts, qint64 N);

// Everything the normality window draws.
struct EstudioNormalidad {
    qint64 N = 0;
    qint64 completos = 0;     // values in complete subgroups (n x i)
    bool suficientes = false; // at least five of them
    CapacidadHisto c;         // mean, sigma of the kind, moments, Anderson-Darling
    double natInf = 0, natSup = 0;   // x̄ -+ kσ, or 0.99 / 1.01 x̄ without spread
    double escalaInf = 0, escalaSup = 0;
    ClasesHisto clases;
    double ejeMin = 0, ejeMax = 0;   // outer edges of the classes
    std::vector<double> frecuencias, puntajes;
    CincoNumeros cuartiles;
    qint64 probados = 0;      // values the correlation is taken over
    double r = 0, critico = 0;
    bool hayCritico() const { return critico > 0; }
    bool normal() const { return r >= critico; }
};

// The study of `values` (every non-null value, in row order) after the pass
// `acc` over them. Automatic scale: the ends are the natural limits;
// manual: `escalaInf`, `escalaSup`. Both come back rounded to `decimals`,
// widened by one unit of the last decimal when they meet.
EstudioNormalidad CalculaNormalidad(const AcumuladorHistograma& acc, const std::vector<double>& values,
                                    const QString& kind, double k, double nominal, int inte, bool automatic,
                                    double escalaInf, double escalaSup, int decimals);

} // namespace vt

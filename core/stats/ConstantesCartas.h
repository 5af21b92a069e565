#pragma once

#include <QtGlobal>

// The factors that relate ranges and standard deviations of subgroups of
// size n to the process sigma, and the EWMA limit multiplier. The classic
// tables are kept where they exist (d2 and c2 to 25, D1 to D4 to 20), since
// users compare limits with them; d3, B3, B4 and every factor beyond the
// tables are the exact values. The lower factors D3 and B3 are never below 0.
namespace vt {

double Stat_d2f(qint16 n);   // d2: mean range / sigma
double Stat_d3f(qint16 n);   // d3: sigma of the range / sigma
double Stat_dd1(qint16 n);   // D1: lower range limit, sigma known
double Stat_dd2(qint16 n);   // D2: upper range limit, sigma known
double Stat_dd3(qint16 n);   // D3: lower range limit factor
double Stat_dd4(qint16 n);   // D4: upper range limit factor
double Stat_c2f(qint16 n);   // c2: mean standard deviation (divisor n) / sigma
double Stat_bb3(qint16 n);   // B3: lower limit factor of the S chart
double Stat_bb4(qint16 n);   // B4: upper limit factor of the S chart
double FactorLEWMA(double lambda);

// The exact factors, for any n >= 2: c2 from the gamma function, d2 and d3
// by integrating the distribution of the range of n standard normal values.
double ExactC2(int n);
double ExactD2(int n);
double ExactD3(int n);

} // namespace vt

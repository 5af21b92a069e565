#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <vector>

// The statistical tables of the configuration folder (standard normal
// areas, Student t, Pearson-curve percentiles) and the lookups over them,
// with the sample moments and the histogram class split that feed them.
namespace vt {

// Opens `path` for binary reading into `file` (the caller's file number).
// A file in use is retried every 0.2 s, events running meanwhile, for up to
// 10 s. A missing file, a bad name, a missing folder or a file still in use
// shows the "Stat. OpenDat." box with the path and the hint to the database
// entries file, and ends the program; false is returned only when the
// program-end handler returns (tests).
bool OpenDat(const QString& path, QFile& file);

// How OpenDat ends the program; the default leaves at once. Returns the
// previous handler. Tests install one that records the request.
std::function<void()> SetOpenDatEnd(std::function<void()> handler);

// The open-and-retry rule of OpenDat over any opener, so that the wait can
// be exercised without a locked file. The opener answers Opened, InUse or
// Failed; `wait` is called between attempts and `limitMs` bounds them.
enum class OpenAttempt { Opened, InUse, Failed };
OpenAttempt OpenRetrying(const std::function<OpenAttempt()>& opener, int limitMs,
                         const std::function<void(int)>& wait);

// A(zUpper) + A(zLower), 0.5 - A(zLower), 0.5 - A(zUpper); both distances
// are positive towards their limit and clamped to -6 to 6.
void AreasNormal(double zLower, double zUpper, double& between, double& below, double& above);

// The signed area between 0 and z read from VTacnt.OMX.
double AreaNormal(double z);

// The z whose cumulative probability is p.
double ZInversa(double p);

// The t value for df degrees of freedom and one-sided probability p.
double TStudent(double df, double p);

// The Anderson-Darling statistic of sorted[1..n] (ascending), adjusted
// for the sample size.
void PruebaAndersonDarling(int n, const std::vector<double>& sorted, double mean, double sd,
                           double& result);

// Non-normal percentile points by the Pearson-curve method.
void PercentilesPearson(double skew, double kurt, double mean, double sd, double& lower,
                        double& upper, double& median);

// One interpolated value of table "1A", "1B" or "2". Arguments beyond the
// grid read its edge; on and next to the border where the Pearson curves
// end (kurt <= skew^2 - 2) the value tends to that of the two-point
// distribution of the same skewness.
double TablaPearson(const QString& table, double skew, double kurt);

// Skewness and excess kurtosis from n and the sums of x, x^2, x^3, x^4.
// The moments are central, so the sums may be taken about any value; about
// 0 the sums of values far from 0 (100000 +- 1) lose the digits of the
// spread, so callers sum about a value of the sample, as SumasMomentos does.
void AsimetriaCurtosis(double n, double s1, double s2, double s3, double s4, double& skew,
                       double& kurt);

// The sums AsimetriaCurtosis takes, gathered in one pass about the first
// value added.
struct SumasMomentos {
    double n = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, shift = 0;
    void add(double v);
    void asimetriaCurtosis(double& skew, double& kurt) const;
};

// The split of the configured histogram interval count into the classes
// inside and outside the specification limits.
void ClasesHistograma(int inte, int& inner, int& outer);
// The same for the chart parameters' interval count, ParamGrafica.Inte.
void ClasesHistograma(int& inner, int& outer);

// x = p + t(q - p), y = r + t(s - r), result x + u(y - x).
double InterpolaBilineal(double p, double q, double r, double s, double t, double u);

// Forgets the table files read so far (they are kept in memory by path).
void OlvidaTablasEstadisticas();

} // namespace vt

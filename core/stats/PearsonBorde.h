#pragma once

#include <cmath>

// Where the Pearson curves end. No distribution has beta2 < beta1 + 1
// (excess kurtosis below skewness^2 - 2); on that line lie only the
// two-point distributions, and the curves tend to them as the moments
// approach it. Samples of a coarse gauge, whose readings take two values,
// lie on the line, so the percentile tables and their lookup need the
// limit there. Header-only, so that the table generator shares it.
namespace vt {

// The excess kurtosis of the border at skewness `skew`.
inline double PearsonBorderKurtosis(double skew)
{
    return skew * skew - 2;
}

// True when a Pearson curve exists at (skew, kurt), away from the border
// by more than rounding.
inline bool PearsonCurveExists(double skew, double kurt)
{
    return kurt - PearsonBorderKurtosis(skew) > 1e-9;
}

// The standardized percentile distances of the two-point distribution with
// skewness `skew` (>= 0), as the tables hold them: the lower and upper
// points as positive distances from the mean, and the distance of the
// median below the mean. The rarer value lies above the mean with
// probability p, where skew^2 = (1 - 2p)^2 / (p (1 - p)); the 0.135 %
// points are the two values themselves, and the median is the commoner,
// lower one (the midpoint when both are equally likely).
struct PearsonBorderPoints {
    double lower, upper, median;
};

inline PearsonBorderPoints PearsonBorderLimit(double skew)
{
    skew = std::fabs(skew);
    const double p = 0.5 * (1 - skew / std::sqrt(skew * skew + 4));
    const double low = std::sqrt(p / (1 - p));
    return {low, 1 / low, skew > 0 ? low : 0};
}

} // namespace vt

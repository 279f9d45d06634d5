#pragma once
// The standard normal distribution's quantile: the x with Φ(x) = p.
#include <cmath>
#include <limits>

namespace VELK {
namespace internal {

// The quantile of a p in (0, 1/2]: x <= 0, where Φ(x) = erfc(−x/√2)/2 is a
// quotient-free expression of a positive argument and so keeps its relative
// accuracy far into the tail.
inline double lower_normal_quantile(double p)
{
    // A first guess by Acklam's rational approximations (relative error
    // below 1.2e-9): one for the centre, one in √(−2·ln p) for the tail.
    static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,  -2.759285104469687e+02,
                                   1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
    static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                                   6.680131188771972e+01, -1.328068155288572e+01};
    static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                                   -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
    static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                                   3.754408661907416e+00};
    double x;
    if (p < 0.02425) {
        const double q = std::sqrt(-2 * std::log(p));
        x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5])
            / ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    } else {
        const double q = p - 0.5, r = q * q;
        x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q
            / (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
    }
    // Halley's steps on Φ(x) − p. The correction (Φ(x) − p)/φ(x) is formed
    // with exp(x²/4) twice: exp(x²/2) alone overflows for the smallest p.
    // The difference Φ(x) − p may be subnormal there; a correction of a few
    // digits is enough, as it is itself a millionth of x or less.
    constexpr double root_two_pi = 2.506628274631000502415765284811;
    constexpr double root_half = 0.707106781186547524400844362104849;
    for (int step = 0; step < 2; ++step) {
        const double e = 0.5 * std::erfc(-x * root_half) - p;
        const double half_exponent = std::exp(x * x / 4);
        const double u = e * root_two_pi * half_exponent * half_exponent;
        x -= u / (1 + x * u / 2);
    }
    return x;
}

} // namespace internal

// The x with Φ(x) = p for the standard normal distribution Φ, to about
// 1e-15 relative for every normal double p in (0, 1); −∞ for p <= 0, +∞
// for p >= 1, NaN for NaN. Below 1/2 it is computed as it stands, above as
// −x(1 − p), where 1 − p is exact: the two halves are mirror images.
inline double normal_quantile(double p)
{
    if (std::isnan(p))
        return p;
    if (p <= 0)
        return -std::numeric_limits<double>::infinity();
    if (p >= 1)
        return std::numeric_limits<double>::infinity();
    return p <= 0.5 ? internal::lower_normal_quantile(p) : -internal::lower_normal_quantile(1 - p);
}

} // namespace VELK

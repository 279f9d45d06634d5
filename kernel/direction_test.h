#pragma once
// Whether the points fix a direction at all, and how firmly: the test of a
// round cloud, the confidence interval of the line's angle, and intervals
// for the spreads along and across it. One rule, read by every place that
// shows the fit.
#include "kernel/fit_statistics.h"
#include "kernel/normal_quantile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

namespace VELK {

struct Angle_interval {
    double lo_degrees = 0, hi_degrees = 0; // lo <= angle <= hi; may pass ±90 (the line's
                                           // direction wraps every 180°): 85° … 95°
    bool every_direction = false;          // z·s >= 1: every direction; lo/hi = angle ∓ 90
};

struct Spread_interval {
    double lo = 0, hi = 0;
};

enum class Direction_kind {
    none,           // fewer than two distinct points (n = 0, n = 1, all points equal)
    two_points,     // n == 2 and l1 > 0: the line through them, no test, no interval
    determined,     // n >= 3, l1 > 0, isotropy rejected at alpha
    not_determined, // n >= 3, l1 > 0, isotropy not rejected: the direction is chance
};

struct Direction_verdict {
    Direction_kind kind = Direction_kind::none;
    bool determined() const { return kind == Direction_kind::determined; }
    double alpha = 0.05;                 // the level used
    double level = 0.95;                 // 1 − alpha, the intervals' confidence
    std::optional<double> isotropy_w;    // W = 4·l1·l2/(l1+l2)², n >= 3 and l1 > 0
    std::optional<double> isotropy_p;    // p = W^((n−2)/2), same condition
    std::optional<Angle_interval> angle; // only when determined: θ̂ ± arcsin(z·s)
    // √((n−1)/2)·(ln l − ln λ) ~ N(0,1): λ in [l·e^(−z·√(2/(n−1))), l·e^(z·√(2/(n−1)))];
    // the ratio λ2/λ1 with √(4/(n−1)) in place of √(2/(n−1)), its upper end
    // held at 1, as λ2 <= λ1. Present when n >= 3 and the value is finite and
    // > 0 (l2 = 0, points on a line: no interval for λ2 or the ratio), and
    // the interval's ends are finite.
    std::optional<Spread_interval> l1, l2, ratio;
    // The sample variances and covariance with divisor n − 1 (n >= 2), beside the
    // statistics' own with divisor n; absent where the statistics' value is NaN.
    std::optional<double> sample_xx, sample_xy, sample_yy;
};

// The angle's interval θ̂ ± arcsin(z·s) for the angle θ̂ in degrees, its
// standard error s in radians and the normal quantile z: in two dimensions
// the confidence region of the principal direction is the set of directions
// whose sine of the angle from θ̂ is at most z·s. It never reaches beyond 90°
// from θ̂; for z·s >= 1 it holds every direction.
inline Angle_interval angle_interval(double angle_degrees, double stderr_radians, double z)
{
    constexpr double degrees = 180 / 3.141592653589793238462643383279502884;
    Angle_interval a;
    const double zs = z * stderr_radians;
    a.every_direction = !(zs < 1);
    const double half = a.every_direction ? 90 : std::min(90.0, std::asin(zs) * degrees);
    a.lo_degrees = angle_degrees - half;
    a.hi_degrees = angle_degrees + half;
    return a;
}

namespace internal {

// l·e^(∓k), when l and both ends are finite and l > 0.
inline std::optional<Spread_interval> spread_interval(double l, double k, double largest)
{
    if (!(l > 0 && std::isfinite(l)))
        return std::nullopt;
    const Spread_interval i{l * std::exp(-k), std::min(largest, l * std::exp(k))};
    if (!std::isfinite(i.hi))
        return std::nullopt;
    return i;
}

// A variance with divisor n − 1 from one with divisor n.
inline std::optional<double> sample_moment(double v, std::size_t n)
{
    const double s = v * (double(n) / double(n - 1));
    return std::isfinite(s) ? std::optional<double>(s) : std::nullopt;
}

// W = 4r/(1 + r)² = 1 − d² with d = (1 − r)/(1 + r), and p = W^((n−2)/2)
// taken through ln W: from 1 − d² with log1p when W is near 1 (a nearly
// round cloud, where 1 − W is small and would cancel), from W itself
// otherwise.
inline void isotropy(double r, std::size_t n, Direction_verdict& v)
{
    const double d = (1 - r) / (1 + r);
    const double w = 4 * r / ((1 + r) * (1 + r));
    const double log_w = d * d < 0.5 ? std::log1p(-d * d) : std::log(w);
    v.isotropy_w = w;
    v.isotropy_p = std::exp((double(n) - 2) / 2 * log_w);
}

} // namespace internal

// The one rule, read by the status bar, the Fit panel, the Copy text and --fit.
// alpha in (0, 1); values outside are the caller's to refuse (the command line and the
// settings check them with a message). The test rejects a round cloud when p <= alpha.
template <class K>
Direction_verdict direction_verdict(const Fit_statistics<K>& s, double alpha = 0.05)
{
    Direction_verdict v;
    v.alpha = alpha;
    v.level = 1 - alpha;
    const std::size_t n = s.n;
    if (n >= 2) {
        v.sample_xx = internal::sample_moment(double(s.xx), n);
        v.sample_xy = internal::sample_moment(double(s.xy), n);
        v.sample_yy = internal::sample_moment(double(s.yy), n);
    }
    // Distinct points have a spread along the line; NaN is a spread no
    // double holds, so not none.
    const double l1 = double(s.l1), l2 = double(s.l2);
    if (n < 2 || !(l1 > 0 || std::isnan(l1)))
        return v;
    if (n == 2) {
        v.kind = Direction_kind::two_points;
        return v;
    }

    // The ratio l2/l1, from the quality where no double holds the spreads;
    // 1 where the fit found them equal (no standard error, no direction).
    double r = std::isfinite(l1) && std::isfinite(l2) ? l2 / l1 : 1 - s.quality;
    if (!s.angle_stderr_radians || !(r < 1))
        r = 1;
    r = std::max(0.0, r);
    internal::isotropy(r, n, v);
    v.kind = *v.isotropy_p <= alpha ? Direction_kind::determined : Direction_kind::not_determined;

    // The quantile of alpha/2 itself: 1 − alpha/2 loses alpha's digits, and is 1
    // (z infinite) for alpha below about 2e-16.
    const double z = -normal_quantile(alpha / 2);
    if (v.determined())
        v.angle = angle_interval(double(s.angle_degrees), double(*s.angle_stderr_radians), z);
    const double k = z * std::sqrt(2 / (double(n) - 1));
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    v.l1 = internal::spread_interval(l1, k, unbounded);
    v.l2 = internal::spread_interval(l2, k, unbounded);
    v.ratio = internal::spread_interval(r, k * std::sqrt(2.0), 1);
    return v;
}

} // namespace VELK

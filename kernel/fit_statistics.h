#pragma once
// The least-squares line of a point set in numbers: the moments it is made
// of, how firmly its direction is fixed by the points, and the two ordinary
// regressions to compare it with.
#include "kernel/linear_least_squares_fitting_2.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

namespace VELK {

// An ordinary least-squares line of one coordinate on the other:
// dependent = slope · independent + intercept. `line` is the same line as a
// Line_2, through the centroid.
template <class K>
struct Regression_line {
    typename K::FT slope = 0;
    typename K::FT intercept = 0;
    Line_2<K> line;
};

template <class K>
struct Fit_statistics {
    using FT = typename K::FT;

    std::size_t n = 0;
    // The mean of the points; (NaN, NaN) for none.
    Point_2<K> centroid;
    // The covariance divided by n: the population variances and covariance.
    // NaN where no double holds the value with its digits: beyond about
    // 1.8e308, the squares of spreads beyond about 1e154, or below about
    // 2.2e-308 and not 0, the squares of spreads below about 1e-154 (a value
    // far below the larger variance is given as it rounds).
    FT xx = 0, xy = 0, yy = 0;
    // Its eigenvalues, l1 >= l2: the variances along the line and across it.
    // Equal when no direction is preferred; NaN as the variances are.
    FT l1 = 0, l2 = 0;
    // The line's unit direction, with x > 0, or (0, 1) when vertical; (1, 0)
    // when no direction is preferred, as the line then is horizontal.
    Vector_2<K> direction = Vector_2<K>(FT(1), FT(0));
    // The direction's angle from the x axis in degrees, in (−90, 90].
    FT angle_degrees = 0;
    // The fit's line and quality, the same values linear_least_squares_fitting_2
    // gives for the same range; for no points the line's c is NaN. Where the
    // fit's quality is 1 but the distances show points off the line (a
    // spread across it too small beside the spread along to change 1 − l2/l1,
    // or lost in the fit's covariance), the quality is the largest double
    // below 1: it is 1 only for points on a line.
    Line_2<K> line;
    double quality = 0;
    // The root mean square perpendicular distance of the points from the
    // line, √l2, and the standard deviation along it, √l1.
    FT rms_residual = 0;
    FT sd_along = 0;
    // The large-sample standard error of the direction's angle for normally
    // scattered points, √(l1·l2 / (n·(l1 − l2)²)): none for fewer than three
    // points or when l1 = l2.
    std::optional<FT> angle_stderr_radians;
    std::optional<FT> angle_stderr_degrees;
    // y on x (none when x has no spread) and x on y (none when y has none);
    // also none when the equation's numbers exceed the doubles, as for a
    // nearly vertical y-on-x line far from the origin.
    std::optional<Regression_line<K>> y_on_x;
    std::optional<Regression_line<K>> x_on_y;
};

namespace internal {

// dependent = slope · independent + intercept, from the sum of squares of
// the independent coordinate's offsets and the sum of products.
template <class K>
std::optional<Regression_line<K>> regression(typename K::FT spread, typename K::FT product,
                                             typename K::FT c_independent, typename K::FT c_dependent,
                                             const Point_2<K>& c, bool x_independent)
{
    using FT = typename K::FT;
    if (!(spread > 0))
        return std::nullopt;
    const FT slope = product / spread;
    const FT intercept = c_dependent - slope * c_independent;
    if (!std::isfinite(slope) || !std::isfinite(intercept))
        return std::nullopt;
    const Vector_2<K> along = x_independent ? Vector_2<K>(FT(1), slope) : Vector_2<K>(slope, FT(1));
    return Regression_line<K>{slope, intercept, line_through(c, along)};
}

// The largest distance from the line and the largest of the terms it is
// the difference of, t1 − t2; whether the distance is more than their
// rounding, so that a point lies off the line for certain.
template <class FT>
struct Distance_range {
    FT distance = 0, term = 0;

    void add(FT t1, FT t2)
    {
        distance = std::max(distance, std::abs(t1 - t2));
        term = std::max(term, std::max(std::abs(t1), std::abs(t2)));
    }
    bool off_the_line() const { return distance > 16 * std::numeric_limits<FT>::epsilon() * term; }
};

// The sum of the squared distances of the points from the line through c
// along the unit vector (ux, uy), for points whose offsets from c were
// scaled to be squared: each axis's offsets are taken at their own power of
// two, the two terms of each distance brought to the scale of the largest
// term, and the distances then to the scale of the largest distance, so
// that a spread across the line far below the spread along it (1 beside
// 1e300) is neither lost nor rounded to nothing. Returns the sum at the
// scale 4^across; off_line tells whether a distance exceeds the rounding of
// its terms (Distance_range).
template <class FT, class ForwardIterator>
FT residual_squares(ForwardIterator first, ForwardIterator beyond, FT cx, FT cy, FT ux, FT uy, int& across,
                    bool& off_line)
{
    using S = Scaled_offsets<FT>;
    int ex = S::none, ey = S::none;
    for (ForwardIterator it = first; it != beyond; ++it) {
        ex = std::max(ex, S::exponent(it->x(), cx));
        ey = std::max(ey, S::exponent(it->y(), cy));
    }
    // The distance's terms: (y − cy)·ux = t1·2^ey and (x − cx)·uy = t2·2^ex.
    const auto terms = [&](const auto& p, FT& t1, FT& t2) {
        t1 = ey == S::none ? FT(0) : S::offset(p.y(), cy, ey) * ux;
        t2 = ex == S::none ? FT(0) : S::offset(p.x(), cx, ex) * uy;
    };
    int f = S::none;
    for (ForwardIterator it = first; it != beyond; ++it) {
        FT t1, t2;
        terms(*it, t1, t2);
        if (t1 != 0)
            f = std::max(f, std::ilogb(t1) + ey);
        if (t2 != 0)
            f = std::max(f, std::ilogb(t2) + ex);
    }
    across = 0;
    if (f == S::none)
        return 0;
    const auto distance = [&](const auto& p, Distance_range<FT>* range) {
        FT t1, t2;
        terms(p, t1, t2);
        t1 = t1 == 0 ? FT(0) : std::scalbn(t1, ey - f);
        t2 = t2 == 0 ? FT(0) : std::scalbn(t2, ex - f);
        if (range)
            range->add(t1, t2);
        return t1 - t2;
    };
    Distance_range<FT> range;
    for (ForwardIterator it = first; it != beyond; ++it)
        distance(*it, &range);
    off_line = range.off_the_line();
    if (range.distance == 0)
        return 0;
    const int k = std::ilogb(range.distance);
    FT sum = 0;
    for (ForwardIterator it = first; it != beyond; ++it) {
        const FT r = std::scalbn(distance(*it, nullptr), -k);
        sum += r * r;
    }
    across = f + k;
    return sum;
}

// A variance or an eigenvalue, sum / n at the scale 2^e, at its true scale
// when a double holds it with its digits; NaN when it lies beyond the
// largest double, or below the smallest normal one without being 0 (where
// its digits are lost, or all of it), unless it is the smaller of its kind
// and `beside`, the larger, is held: next to that so small a value is as
// good as exact.
template <class FT>
FT held(FT sum, FT n, int e, FT beside)
{
    const FT v = std::scalbn(sum / n, e);
    const auto full = [](FT u) {
        return std::isfinite(u) && (u == 0 || std::abs(u) >= std::numeric_limits<FT>::min());
    };
    const bool lost = !std::isfinite(v) || (sum != 0 && !(std::abs(v) >= std::numeric_limits<FT>::min()));
    if (!lost || (std::isfinite(v) && full(beside)))
        return v;
    return std::numeric_limits<FT>::quiet_NaN();
}

} // namespace internal

namespace internal {

// The spread across the line through c along the unit vector (ux, uy),
// worked out afresh from the points' distances to the line where it is far
// below the spread along it (l1, a sum at the scale 4^exponent, of n
// points): returns it as a sum at the scale 4^across, or 0 when no point
// lies off the line by more than rounding (off_line tells).
template <class FT, class ForwardIterator>
FT spread_across_from_distances(ForwardIterator first, ForwardIterator beyond, FT cx, FT cy, FT ux, FT uy, FT l1, FT n,
                                int exponent, int& across, bool& off_line)
{
    using S = internal::Scaled_offsets<FT>;
    across = exponent + std::ilogb(std::sqrt(l1 / n));
    FT sum = 0;
    internal::Distance_range<FT> range; // at the scale 2^-across
    if (exponent == 0) {
        // The offsets were squared unscaled, so they and the
        // distances are plain doubles; the power of two brings the
        // distances near 1 exactly.
        const FT scale = std::scalbn(FT(1), -across);
        for (ForwardIterator it = first; it != beyond; ++it) {
            const auto& p = *it;
            const FT t1 = (p.y() - cy) * ux, t2 = (p.x() - cx) * uy;
            const FT r = (t1 - t2) * scale;
            sum += r * r;
            range.add(t1 * scale, t2 * scale);
        }
    } else {
        for (ForwardIterator it = first; it != beyond; ++it) {
            const auto& p = *it;
            const FT t1 = S::offset(p.y(), cy, across) * ux, t2 = S::offset(p.x(), cx, across) * uy;
            const FT r = t1 - t2;
            sum += r * r;
            range.add(t1, t2);
        }
    }
    off_line = range.off_the_line();
    const FT largest = range.distance;
    // Distances far below the spread along the line: their squares
    // at its scale vanish, so they are taken at their own (after a
    // scaled pass also when none shows: they may have vanished at the
    // pass's scale).
    if ((off_line || exponent != 0) && largest < std::scalbn(FT(1), -400))
        sum = internal::residual_squares(first, beyond, cx, cy, ux, uy, across, off_line);
    // Distances within the rounding of their terms are no spread:
    // the points lie on the line as far as doubles tell.
    return off_line ? sum : FT(0);
}

// The statistics of the points of [first, beyond) from their centroid c and
// the covariance the pass found (at the scale 4^exponent, axes as that pass
// gave them); n points.
// The unit direction of the eigenvector v, turned to point right (or up
// when vertical), set as s's direction and angle in degrees (in (-90, 90]).
template <class K, class Stats>
Vector_2<K> unit_direction(const Vector_2<K>& v, Stats& s)
{
    using FT = typename K::FT;
    constexpr FT pi = FT(3.141592653589793238462643383279502884L);
    constexpr FT degrees = FT(180) / pi;
    const FT vx = v.x(), vy = v.y();
    const FT length = std::hypot(vx, vy);
    FT ux = vx / length, uy = vy / length;
    if (ux < 0 || (ux == 0 && uy < 0)) {
        ux = -ux;
        uy = -uy;
    }
    if (ux == 0)
        uy = 1;
    s.direction = Vector_2<K>(ux, uy);
    s.angle_degrees = std::atan2(uy, ux) * degrees;
    if (ux == 0 || s.angle_degrees <= -90)
        s.angle_degrees = 90; // the same line
    return s.direction;
}

template <class K, class ForwardIterator>
Fit_statistics<K> statistics_after_pass(ForwardIterator first, ForwardIterator beyond, const Point_2<K>& c,
                                        typename K::FT (&covariance)[3], int exponent, std::size_t count,
                                        Axis_scaled_covariance<typename K::FT> axes)
{
    using FT = typename K::FT;
    constexpr FT pi = FT(3.141592653589793238462643383279502884L);
    constexpr FT degrees = FT(180) / pi;

    Fit_statistics<K> s;
    s.n = count;
    s.centroid = c;
    s.quality = internal::principal_line(c, covariance, s.line);
    if (s.n == 0)
        return s;

    const FT n = FT(s.n);
    // The variances and eigenvalues: sums at the pass's scale, per point and
    // at the true scale, or NaN where no double holds them.
    // After a scaled pass they are taken from each axis's own scale, where
    // the narrower axis's share is whole.
    constexpr FT none = std::numeric_limits<FT>::quiet_NaN();
    if (!axes.scaled)
        axes = {false, exponent, exponent, covariance[0], covariance[1], covariance[2]};
    const int exx = 2 * axes.ex, eyy = 2 * axes.ey, exy = axes.ex + axes.ey;
    const auto magnitude = [](FT sum, int e) { return sum == 0 ? INT_MIN / 2 : std::ilogb(sum) + e; };
    const FT larger = magnitude(axes.xx, exx) >= magnitude(axes.yy, eyy) ? internal::held(axes.xx, n, exx, none)
                                                                         : internal::held(axes.yy, n, eyy, none);
    s.xx = internal::held(axes.xx, n, exx, larger);
    s.xy = internal::held(axes.xy, n, exy, larger);
    s.yy = internal::held(axes.yy, n, eyy, larger);

    std::pair<Vector_2<K>, Vector_2<K>> vectors;
    std::pair<FT, FT> values(FT(0), FT(0));
    eigen_symmetric_2(covariance, vectors, values);

    // The eigenvalues as sums: l1 at the pass's scale, l2 at 4^across.
    FT l1 = 0, l2 = 0;
    int across = exponent;
    // Whether some point lies off the line by more than rounding.
    bool off_line = false;
    if (values.first == values.second) {
        // No preferred direction, as for the fit: both are the mean variance.
        l1 = l2 = covariance[0] * FT(0.5) + covariance[2] * FT(0.5);
    } else {
        l1 = values.first;
        l2 = values.second;
        off_line = l2 > 0;
        const Vector_2<K> u = internal::unit_direction(vectors.first, s);
        const FT ux = u.x(), uy = u.y();

        // l2 is a difference of terms near l1; when it is much smaller, most
        // of its digits cancelled, and the distances give it afresh, taken at
        // the scale of the spread along the line.
        // The narrower axis's share may also have been lost beside the
        // wider one's (squares below the doubles, or a scaled pass's common
        // scale), xy with it: the distances are summed for a diagonal
        // covariance too.
        if (l2 < l1 / 16 && l1 > 0 && std::isfinite(l1))
            l2 = internal::spread_across_from_distances(first, beyond, c.x(), c.y(), ux, uy, l1, n, exponent, across,
                                                        off_line);
    }
    s.l1 = internal::held(l1, n, 2 * exponent, none);
    s.l2 = internal::held(l2, n, 2 * across, s.l1);
    s.sd_along = std::scalbn(std::sqrt(l1 / n), exponent);
    s.rms_residual = std::scalbn(std::sqrt(l2 / n), across);
    // Quality 1 says the points lie on a line: a spread across it too small
    // to show beside 1 gives the largest quality below 1 instead.
    if (s.quality == 1 && off_line)
        s.quality = std::nextafter(1.0, 0.0);

    // l2/l1 and its square root without overflow or underflow; the standard
    // error depends on the ratio only.
    const FT ratio = std::scalbn(l2 / l1, 2 * (across - exponent));
    const FT root_ratio = std::scalbn(std::sqrt(l2 / l1), across - exponent);
    if (s.n >= 3 && l1 > 0 && ratio < 1) {
        const FT radians = root_ratio / (std::sqrt(n) * (1 - ratio));
        s.angle_stderr_radians = radians;
        s.angle_stderr_degrees = radians * degrees;
    }

    s.y_on_x = internal::regression<K>(covariance[0], covariance[1], c.x(), c.y(), c, true);
    s.x_on_y = internal::regression<K>(covariance[2], covariance[1], c.y(), c.x(), c, false);
    return s;
}

} // namespace internal

// The statistics of the points of [first, beyond). The range is read as the
// fit reads it (once or twice, about the centroid), and once more only when
// the points lie so close to a line that the spread across it cannot be told
// from the covariance without cancellation: then it is summed from the
// points' distances to the line. Every value is finite for finite points,
// except the variances and eigenvalues that no double holds, which are NaN;
// the distances are summed at their own scale when they are far below the
// spread along the line.
//
// one_pass, when given, keeps the state of the fit's pass where points
// appended after beyond can continue it (fit_statistics_2_appended).
template <class ForwardIterator, class K = internal::Kernel_of_iterator<ForwardIterator>>
Fit_statistics<K> fit_statistics_2(ForwardIterator first, ForwardIterator beyond,
                                   internal::One_pass_sums<typename K::FT>* one_pass = nullptr)
{
    typename K::FT covariance[3];
    int exponent = 0;
    std::size_t n = 0;
    internal::Axis_scaled_covariance<typename K::FT> axes;
    const Point_2<K> c = internal::centroid_and_covariance<K>(first, beyond, covariance, exponent, n, &axes, one_pass);
    return internal::statistics_after_pass<K>(first, beyond, c, covariance, exponent, n, axes);
}

// The statistics of [first, beyond), the same to the bit as
// fit_statistics_2(first, beyond) gives, where one_pass was kept by the fit
// of [first, appended) and [appended, beyond) are the points added since:
// the pass's sums go on over the added points only, and the range is read
// again only where fit_statistics_2 reads it after its pass (the distances
// of points close to a line). None, and one_pass no longer kept, where the
// longer range's fit takes another way (its sums out of range, or its
// provisional centre too far off the centroid): then the caller fits anew.
template <class ForwardIterator, class K = internal::Kernel_of_iterator<ForwardIterator>>
std::optional<Fit_statistics<K>> fit_statistics_2_appended(ForwardIterator first, ForwardIterator appended,
                                                           ForwardIterator beyond,
                                                           internal::One_pass_sums<typename K::FT>& one_pass)
{
    using FT = typename K::FT;
    if (!one_pass.kept)
        return std::nullopt;
    internal::Offset_sums<FT>& sums = one_pass.sums;
    for (ForwardIterator it = appended; it != beyond; ++it) {
        const auto& p = *it;
        sums.add(p.x() - one_pass.kx, p.y() - one_pass.ky);
    }
    if (!sums.in_range() || !sums.centred()) {
        one_pass.kept = false;
        return std::nullopt;
    }
    FT covariance[3];
    sums.write(covariance);
    const Point_2<K> c(one_pass.kx + sums.x / sums.n, one_pass.ky + sums.y / sums.n);
    return internal::statistics_after_pass<K>(first, beyond, c, covariance, 0, std::size_t(sums.n),
                                              internal::Axis_scaled_covariance<FT>{});
}

} // namespace VELK

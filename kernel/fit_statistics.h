#pragma once
// The least-squares line of a point set in numbers: the moments it is made
// of, how firmly its direction is fixed by the points, and the two ordinary
// regressions to compare it with.
#include "kernel/linear_least_squares_fitting_2.h"

#include <cmath>
#include <cstddef>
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
    FT xx = 0, xy = 0, yy = 0;
    // Its eigenvalues, l1 >= l2: the variances along the line and across it.
    // Equal when no direction is preferred.
    FT l1 = 0, l2 = 0;
    // The line's unit direction, with x > 0, or (0, 1) when vertical; (1, 0)
    // when no direction is preferred, as the line then is horizontal.
    Vector_2<K> direction = Vector_2<K>(FT(1), FT(0));
    // The direction's angle from the x axis in degrees, in (−90, 90].
    FT angle_degrees = 0;
    // The fit's line and quality, the same values linear_least_squares_fitting_2
    // gives for the same range; for no points the line's c is NaN.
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

} // namespace internal

// The statistics of the points of [first, beyond). The range is read as the
// fit reads it (once or twice, about the centroid), and once more only when
// the points lie so close to a line that the spread across it cannot be told
// from the covariance without cancellation: then it is summed from the
// points' distances to the line. Every value is finite for finite points,
// except the variances and eigenvalues of spreads beyond about 1e154, whose
// squares exceed the doubles.
template <class ForwardIterator,
          class K = internal::Kernel_of_iterator<ForwardIterator>>
Fit_statistics<K> fit_statistics_2(ForwardIterator first, ForwardIterator beyond)
{
    using FT = typename K::FT;
    constexpr FT pi = FT(3.141592653589793238462643383279502884L);
    constexpr FT degrees = FT(180) / pi;

    Fit_statistics<K> s;
    FT covariance[3];
    int exponent = 0;
    const Point_2<K> c = internal::centroid_and_covariance<K>(first, beyond, covariance, exponent, s.n);
    s.centroid = c;
    s.quality = internal::principal_line(c, covariance, s.line);
    if (s.n == 0)
        return s;

    const FT n = FT(s.n);
    // A sum at the pass's scale, per point and at the true scale.
    const auto per_point = [n](FT sum, int e) { return std::scalbn(sum / n, 2 * e); };
    s.xx = per_point(covariance[0], exponent);
    s.xy = per_point(covariance[1], exponent);
    s.yy = per_point(covariance[2], exponent);

    std::pair<Vector_2<K>, Vector_2<K>> vectors;
    std::pair<FT, FT> values(FT(0), FT(0));
    eigen_symmetric_2(covariance, vectors, values);

    // The eigenvalues as sums: l1 at the pass's scale, l2 at 4^across.
    FT l1 = 0, l2 = 0;
    int across = exponent;
    if (values.first == values.second) {
        // No preferred direction, as for the fit: both are the mean variance.
        l1 = l2 = covariance[0] * FT(0.5) + covariance[2] * FT(0.5);
    } else {
        l1 = values.first;
        l2 = values.second;
        const FT vx = vectors.first.x(), vy = vectors.first.y();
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

        // l2 is a difference of terms near l1; when it is much smaller, most
        // of its digits cancelled, and the distances give it afresh, taken at
        // the scale of the spread along the line.
        if (covariance[1] != 0 && l2 < l1 / 16 && l1 > 0 && std::isfinite(l1)) {
            using S = internal::Scaled_offsets<FT>;
            across = exponent + std::ilogb(std::sqrt(l1 / n));
            const FT cx = c.x(), cy = c.y();
            FT sum = 0;
            if (exponent == 0) {
                // The offsets were squared unscaled, so they and the
                // distances are plain doubles; the power of two brings the
                // distances near 1 exactly.
                const FT scale = std::scalbn(FT(1), -across);
                for (ForwardIterator it = first; it != beyond; ++it) {
                    const auto& p = *it;
                    const FT r = ((p.y() - cy) * ux - (p.x() - cx) * uy) * scale;
                    sum += r * r;
                }
            } else {
                for (ForwardIterator it = first; it != beyond; ++it) {
                    const auto& p = *it;
                    const FT r = S::offset(p.y(), cy, across) * ux - S::offset(p.x(), cx, across) * uy;
                    sum += r * r;
                }
            }
            l2 = sum;
        }
    }
    s.l1 = per_point(l1, exponent);
    s.l2 = per_point(l2, across);
    s.sd_along = std::scalbn(std::sqrt(l1 / n), exponent);
    s.rms_residual = std::scalbn(std::sqrt(l2 / n), across);

    // l2/l1 without overflow; the standard error depends on the ratio only.
    const FT ratio = std::scalbn(l2 / l1, 2 * (across - exponent));
    if (s.n >= 3 && l1 > 0 && ratio < 1) {
        const FT radians = std::sqrt(ratio) / (std::sqrt(n) * (1 - ratio));
        s.angle_stderr_radians = radians;
        s.angle_stderr_degrees = radians * degrees;
    }

    s.y_on_x = internal::regression<K>(covariance[0], covariance[1], c.x(), c.y(), c, true);
    s.x_on_y = internal::regression<K>(covariance[2], covariance[1], c.y(), c.x(), c, false);
    return s;
}

} // namespace VELK

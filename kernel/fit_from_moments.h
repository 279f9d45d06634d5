#pragma once
// The fit's numbers from a point set's sums alone (Moments_2), as
// fit_statistics_2 gives them from the points: for sets too large to hold,
// read in parts, or summed by a database.
#include "kernel/fit_statistics.h"
#include "kernel/moments_2.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>

namespace VELK {

namespace internal {

// The spread across the line, l2 = (sxx·syy − sxy²)/l1, from the sums in two
// doubles: the determinant is taken to about 2^−100 of its terms, so that a
// spread across far below the spread along keeps its digits (the
// eigenvalues of the rounded covariance lose them: their rounding is of
// the order of l1). The sums at the common scale 4^e.
inline double spread_across_from_sums(const Two_doubles& xx, const Two_doubles& xy, const Two_doubles& yy, double l1)
{
    const Two_doubles det = xx * yy - xy * xy;
    return det.hi > 0 ? det.hi / l1 : 0.0;
}

} // namespace internal

// The statistics of the set whose sums are m, the same numbers
// fit_statistics_2 gives for its points, with these differences, all from
// what the sums cannot tell:
// - n is m.rows, and the variances, eigenvalues and spreads divide by the
//   sum of weights (the two are the same when every weight is 1);
// - the spread across the line (l2, rms_residual, the angle's standard
//   error) comes from the determinant of the sums instead of the points'
//   distances to the line: as exact as the sums are (to about 1e-30 of the
//   spread along the line for sums added here, to about 1e-16 for sums
//   known only as doubles);
// - the points count as lying on a line (l2 = 0, quality 1) when their rms
//   distance from it is within 16 ulps of the rms spread along it, where the
//   points tell it by their largest distance.
template <class K>
Fit_statistics<K> fit_statistics_from_moments(const Moments_2& m)
{
    using FT = typename K::FT;
    using Two = internal::Two_doubles;
    constexpr FT pi = FT(3.141592653589793238462643383279502884L);
    constexpr FT degrees = FT(180) / pi;
    constexpr FT none = std::numeric_limits<FT>::quiet_NaN();

    Fit_statistics<K> s;
    s.n = m.rows;
    const bool empty = !(m.weight > 0);
    const Point_2<K> c = empty ? Point_2<K>(none, none) : Point_2<K>(m.mean_x, m.mean_y);
    s.centroid = c;

    // The covariance at the common scale 4^e, that of the wider axis (an
    // axis without spread takes the other's), as the fit's scaled pass has it.
    int ex = m.scale_x, ey = m.scale_y;
    if (m.sxx == 0)
        ex = ey;
    if (m.syy == 0)
        ey = ex;
    const int e = std::max(ex, ey);
    const Two xx = internal::scaled(Two{m.sxx, m.sxx_low}, 2 * (m.scale_x - e));
    const Two xy = internal::scaled(Two{m.sxy, m.sxy_low}, m.scale_x + m.scale_y - 2 * e);
    const Two yy = internal::scaled(Two{m.syy, m.syy_low}, 2 * (m.scale_y - e));
    FT covariance[3] = {xx.hi, xy.hi, yy.hi};
    s.quality = internal::principal_line(c, covariance, s.line);
    if (s.n == 0 || empty)
        return s;

    const FT n = FT(m.weight);
    // The variances at each axis's own scale, where the narrower axis's
    // share is whole.
    const int exx = 2 * m.scale_x, eyy = 2 * m.scale_y, exy = m.scale_x + m.scale_y;
    const auto magnitude = [](FT sum, int k) { return sum == 0 ? INT_MIN / 2 : std::ilogb(sum) + k; };
    const FT larger = magnitude(m.sxx, exx) >= magnitude(m.syy, eyy) ? internal::held(m.sxx, n, exx, none)
                                                                     : internal::held(m.syy, n, eyy, none);
    s.xx = internal::held(m.sxx, n, exx, larger);
    s.xy = internal::held(m.sxy, n, exy, larger);
    s.yy = internal::held(m.syy, n, eyy, larger);

    std::pair<Vector_2<K>, Vector_2<K>> vectors;
    std::pair<FT, FT> values(FT(0), FT(0));
    eigen_symmetric_2(covariance, vectors, values);

    FT l1 = 0, l2 = 0;
    bool off_line = false;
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
        // of its digits cancelled, and the determinant gives it afresh.
        if (l2 < l1 / 16 && l1 > 0 && std::isfinite(l1))
            l2 = internal::spread_across_from_sums(xx, xy, yy, l1);
        // Within the rounding of the points' offsets the points lie on the line.
        const FT on_line = 16 * std::numeric_limits<FT>::epsilon();
        off_line = l2 > on_line * on_line * l1;
        if (!off_line)
            l2 = 0;
    }
    s.l1 = internal::held(l1, n, 2 * e, none);
    s.l2 = internal::held(l2, n, 2 * e, s.l1);
    s.sd_along = std::scalbn(std::sqrt(l1 / n), e);
    s.rms_residual = std::scalbn(std::sqrt(l2 / n), e);
    if (s.quality == 1 && off_line)
        s.quality = std::nextafter(1.0, 0.0);

    const FT ratio = l2 / l1;
    const FT root_ratio = std::sqrt(l2 / l1);
    if (s.n >= 3 && l1 > 0 && ratio < 1) {
        const FT radians = root_ratio / (std::sqrt(FT(s.n)) * (1 - ratio));
        s.angle_stderr_radians = radians;
        s.angle_stderr_degrees = radians * degrees;
    }

    s.y_on_x = internal::regression<K>(covariance[0], covariance[1], c.x(), c.y(), c, true);
    s.x_on_y = internal::regression<K>(covariance[2], covariance[1], c.y(), c.x(), c, false);
    return s;
}

} // namespace VELK

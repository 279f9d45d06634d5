#pragma once
// The numbers a fit is made of, computed afresh in 113-bit floating point
// (__float128): two passes about the centroid, the spread across the line
// summed from the distances to it. Far more exact than either fit in double,
// so that it can judge both, also for points within 1e-12 of a line.
#include "fit_reference.h"

#include <cmath>
#include <vector>

namespace velk_test {

using Quad = __float128;

inline Quad quad_sqrt(Quad v)
{
    if (!(v > 0))
        return 0;
    // Newton's steps from the double root (or from a scaled one beyond the
    // doubles' range) double the digits each time.
    int e = 0;
    Quad m = v;
    while (m > Quad(1e300)) {
        m /= Quad(1e300) * Quad(1e300);
        e += 300;
    }
    while (m < Quad(1e-300)) {
        m *= Quad(1e300) * Quad(1e300);
        e -= 300;
    }
    Quad r = std::sqrt(double(m));
    for (int i = 0; i < 4; ++i)
        r = (r + m / r) / 2;
    for (; e > 0; e -= 300)
        r *= Quad(1e300);
    for (; e < 0; e += 300)
        r /= Quad(1e300);
    return r;
}

inline Quad quad_abs(Quad v) { return v < 0 ? -v : v; }

struct Quad_fit {
    Quad n = 0, weight = 0, cx = 0, cy = 0, xx = 0, xy = 0, yy = 0, l1 = 0, l2 = 0;
    Quad ux = 1, uy = 0; // the unit direction of the line

    // The weighted points; every weight 1 when weights is empty.
    explicit Quad_fit(const Points& points, const std::vector<double>& weights = {})
    {
        const auto w = [&](std::size_t i) { return weights.empty() ? Quad(1) : Quad(weights[i]); };
        n = points.size();
        for (std::size_t i = 0; i < points.size(); ++i) {
            weight += w(i);
            cx += w(i) * points[i].x();
            cy += w(i) * points[i].y();
        }
        if (weight == 0)
            return;
        cx /= weight;
        cy /= weight;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Quad dx = points[i].x() - cx, dy = points[i].y() - cy;
            xx += w(i) * dx * dx;
            xy += w(i) * dx * dy;
            yy += w(i) * dy * dy;
        }
        xx /= weight;
        xy /= weight;
        yy /= weight;
        const Quad s = quad_sqrt((xx - yy) * (xx - yy) + 4 * xy * xy);
        l1 = (xx + yy + s) / 2;
        if (s == 0) {
            l2 = l1;
            return;
        }
        // The eigenvector of l1 from the better conditioned of its two forms.
        Quad vx = xy, vy = l1 - xx;
        if (quad_abs(l1 - yy) > quad_abs(vy)) {
            vx = l1 - yy;
            vy = xy;
        }
        const Quad length = quad_sqrt(vx * vx + vy * vy);
        ux = vx / length;
        uy = vy / length;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Quad d = (points[i].y() - cy) * ux - (points[i].x() - cx) * uy;
            l2 += w(i) * d * d;
        }
        l2 /= weight;
    }

    // The direction's angle in radians, in (−π/2, π/2].
    long double angle() const
    {
        long double a = std::atan2(static_cast<long double>(uy), static_cast<long double>(ux));
        const long double pi = 3.141592653589793238462643383279502884L;
        if (a <= -pi / 2)
            a += pi;
        if (a > pi / 2)
            a -= pi;
        return a;
    }
};

} // namespace velk_test

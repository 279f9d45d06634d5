#pragma once
// A reference fit in long double: two passes (centroid, then products of the
// offsets), whose extra range and precision make it exact enough to judge a
// fit in double, for any finite double input.
#include "kernel/cartesian.h"
#include "kernel/point_2.h"

#include <cmath>
#include <vector>

namespace velk_test {

using Kernel = VELK::Cartesian<double>;
using Point = VELK::Point_2<Kernel>;
using Points = std::vector<Point>;

struct Reference_fit {
    long double cx = 0, cy = 0;
    long double xx = 0, xy = 0, yy = 0;

    // The principal direction's angle, in (−π/2, π/2].
    long double angle() const { return 0.5L * std::atan2(2 * xy, xx - yy); }

    // The slope of the principal direction against the nearer axis: dy/dx
    // when it is nearer the horizontal, dx/dy when nearer the vertical. Each
    // form is a quotient of terms of one sign, accurate also when tiny.
    long double slope_from_axis() const
    {
        const long double s = std::hypot(xx - yy, 2 * xy);
        return xx >= yy ? 2 * xy / (s + (xx - yy)) : 2 * xy / (s + (yy - xx));
    }

    // 1 − λ2/λ1: how much of the spread lies along the line; the direction is
    // well conditioned when this is not small.
    long double quality() const
    {
        const long double s = std::hypot(xx - yy, 2 * xy);
        const long double l1 = (xx + yy + s) / 2;
        const long double l2 = (xx + yy - s) / 2;
        return l1 > 0 ? 1 - l2 / l1 : 0;
    }
};

inline Reference_fit reference_fit(const Points& points)
{
    Reference_fit r;
    for (const Point& p : points) {
        r.cx += p.x();
        r.cy += p.y();
    }
    r.cx /= points.size();
    r.cy /= points.size();
    for (const Point& p : points) {
        const long double dx = p.x() - r.cx;
        const long double dy = p.y() - r.cy;
        r.xx += dx * dx;
        r.xy += dx * dy;
        r.yy += dy * dy;
    }
    return r;
}

// The slope of the line a·x + b·y + c = 0 against the nearer axis.
inline long double slope_from_axis(double a, double b)
{
    return std::fabs(a) <= std::fabs(b) ? -static_cast<long double>(a) / b : -static_cast<long double>(b) / a;
}

// The angle between the direction (b, −a) of a line and the angle theta,
// folded into [0, π/2]: a line has no orientation.
inline long double angle_error(double a, double b, long double theta)
{
    const long double pi = 3.141592653589793238462643383279502884L;
    return std::fabs(std::remainder(std::atan2(static_cast<long double>(-a), static_cast<long double>(b)) - theta, pi));
}

// |a·x + b·y + c| for the point (x, y), and the size of its terms.
inline long double residual(double a, double b, double c, long double x, long double y)
{
    return std::fabs(a * x + b * y + c);
}

inline long double term_size(double a, double b, double c, long double x, long double y)
{
    return std::fabs(a * x) + std::fabs(b * y) + std::fabs(static_cast<long double>(c));
}

} // namespace velk_test

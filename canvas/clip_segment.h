#pragma once
// Cutting a segment to an axis-parallel box, in doubles.
#include <algorithm>

namespace VELK {

// Cuts the segment (x1, y1)-(x2, y2), given by finite coordinates, to the
// box [left, right] x [top, bottom]: the ends move along the segment to
// where it enters and leaves the box. Returns false, moving nothing, when
// no part of the segment lies in the box.
inline bool clip_segment(double& x1, double& y1, double& x2, double& y2, double left, double top, double right,
                         double bottom)
{
    double t0 = 0, t1 = 1;
    const double ex = x2 - x1, ey = y2 - y1;
    const double p[4] = {-ex, ex, -ey, ey};
    const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (!(t0 <= t1))
        return false;
    const double sx = x1, sy = y1;
    x1 = sx + t0 * ex;
    y1 = sy + t0 * ey;
    x2 = sx + t1 * ex;
    y2 = sy + t1 * ey;
    return true;
}

} // namespace VELK

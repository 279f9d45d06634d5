#pragma once
// Every number of a fit as a list, for a comparison of the bits.
#include "app/fit_summary.h"

#include <cstring>
#include <vector>

// Every number of a fit, for a comparison of the bits.
inline std::vector<double> values(const Fit_stats& f)
{
    std::vector<double> v{double(f.n),
                          f.centroid.x(),
                          f.centroid.y(),
                          f.xx,
                          f.xy,
                          f.yy,
                          f.l1,
                          f.l2,
                          f.direction.x(),
                          f.direction.y(),
                          f.angle_degrees,
                          f.line.a(),
                          f.line.b(),
                          f.line.c(),
                          f.quality,
                          f.rms_residual,
                          f.sd_along,
                          f.angle_stderr_degrees.value_or(-1)};
    for (const auto& r : {f.y_on_x, f.x_on_y}) {
        v.push_back(r ? 1 : 0);
        if (r)
            v.insert(v.end(), {r->slope, r->intercept, r->line.a(), r->line.b(), r->line.c()});
    }
    return v;
}

inline bool same_bits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

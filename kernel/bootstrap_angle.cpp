#include "kernel/bootstrap_angle.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace VELK {

namespace {

// d taken into (−90, 90]: a line's direction is the same every 180°.
double centred(double d)
{
    d = std::remainder(d, 180.0); // exact, in [−90, 90]
    return d <= -90 ? d + 180 : d;
}

// The percentile q of the sorted values v, at place (m + 1)·q counted from 1.
double percentile(const std::vector<double>& v, double q)
{
    const double place = std::clamp((double(v.size()) + 1) * q - 1, 0.0, double(v.size() - 1));
    const std::size_t i = std::size_t(place);
    const double f = place - double(i);
    return i + 1 < v.size() ? v[i] + f * (v[i + 1] - v[i]) : v[i];
}

} // namespace

Bootstrap_interval bootstrap_interval(std::vector<double> angles, double angle_hat_degrees, std::uint64_t seed,
                                      double level)
{
    Bootstrap_interval interval;
    interval.seed = seed;
    interval.level = level;
    angles.erase(std::remove_if(angles.begin(), angles.end(), [](double a) { return std::isnan(a); }), angles.end());
    interval.replicates = angles.size();
    if (angles.empty()) {
        interval.lo_degrees = interval.hi_degrees = std::numeric_limits<double>::quiet_NaN();
        return interval;
    }
    for (double& a : angles)
        a = centred(a - angle_hat_degrees);
    std::sort(angles.begin(), angles.end());
    interval.lo_degrees = angle_hat_degrees + percentile(angles, (1 - level) / 2);
    interval.hi_degrees = angle_hat_degrees + percentile(angles, (1 + level) / 2);
    return interval;
}

std::uint64_t fresh_seed()
{
    // Two calls in the same clock tick still differ by the counter.
    static std::atomic<std::uint64_t> counter{0};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::uint64_t ticks = std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    const std::uint64_t steady = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::uint64_t mixed =
        Splitmix64::mix(Splitmix64::mix(ticks ^ (steady << 17)) + counter.fetch_add(1) * 0x9e3779b97f4a7c15ull);
    // Below 2^53: a JSON reader that takes numbers as doubles keeps it whole.
    return mixed >> 11;
}

} // namespace VELK

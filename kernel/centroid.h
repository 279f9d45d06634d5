#pragma once
// The centroid (mean) of a range of points.
#include "kernel/point_2.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>

namespace VELK {
namespace internal {

template <class Point>
struct Kernel_of;

template <class K>
struct Kernel_of<Point_2<K>> {
    using type = K;
};

template <class ForwardIterator>
using Kernel_of_iterator = typename Kernel_of<typename std::iterator_traits<ForwardIterator>::value_type>::type;

// v held within [lo, hi]; a NaN (an empty range, a value that is not a
// number) stays NaN.
template <class FT>
FT within(FT v, FT lo, FT hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// The mean of one coordinate when the plain sum overflowed. Scaling every
// value by 2^-64 (exact for the large values that caused the overflow) keeps a
// sum of fewer than 2^64 values finite; the last rounding may step just past
// the largest value, so the mean is held within the values' range.
template <class FT, class ForwardIterator, class Coordinate>
FT scaled_mean(ForwardIterator first, ForwardIterator beyond, Coordinate coordinate, std::size_t n)
{
    const FT scale = std::scalbn(FT(1), -64);
    FT sum = 0;
    FT lo = std::numeric_limits<FT>::infinity();
    FT hi = -lo;
    for (; first != beyond; ++first) {
        const FT v = coordinate(*first);
        sum += v * scale;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const FT mean = (sum / FT(n)) / scale;
    return std::min(std::max(mean, lo), hi);
}

// The plain sums of the coordinates of a range's points, in order, their
// ranges, and the count: a count wider than 32 bits, so that no range wraps
// it.
template <class FT>
struct Coordinate_sums {
    FT sx = 0, sy = 0;
    FT lo_x = std::numeric_limits<FT>::infinity(), hi_x = -lo_x;
    FT lo_y = lo_x, hi_y = hi_x;
    std::size_t n = 0;

    // Of the first `limit` points of [first, beyond), or all when fewer.
    template <class ForwardIterator>
    Coordinate_sums(ForwardIterator first, ForwardIterator beyond, std::size_t limit = SIZE_MAX)
    {
        for (ForwardIterator it = first; it != beyond && n < limit; ++it, ++n) {
            const auto& p = *it;
            const FT x = p.x();
            const FT y = p.y();
            sx += x;
            sy += y;
            lo_x = std::min(lo_x, x);
            hi_x = std::max(hi_x, x);
            lo_y = std::min(lo_y, y);
            hi_y = std::max(hi_y, y);
        }
    }
};

// The centroid of any range whose elements have x() and y().
template <class K, class ForwardIterator>
Point_2<K> centroid(ForwardIterator first, ForwardIterator beyond)
{
    using FT = typename K::FT;

    // The rounding of the sums may take the mean just outside the values'
    // range; it is held within it, so that a coordinate that is the same in
    // every point gives exactly that value, and offsets from it of exactly 0.
    const Coordinate_sums<FT> sums(first, beyond);
    const std::size_t n = sums.n;
    const FT dn = FT(n);
    FT cx = sums.sx / dn;
    FT cy = sums.sy / dn;

    // Finite coordinates whose sum overflowed: take that mean again, scaled.
    if (!std::isfinite(sums.sx))
        cx = scaled_mean<FT>(
            first, beyond, [](const auto& p) { return p.x(); }, n);
    if (!std::isfinite(sums.sy))
        cy = scaled_mean<FT>(
            first, beyond, [](const auto& p) { return p.y(); }, n);
    return Point_2<K>(within(cx, sums.lo_x, sums.hi_x), within(cy, sums.lo_y, sums.hi_y));
}

} // namespace internal

// The mean of the points of [first, beyond). The range must not be empty: an
// empty one gives the point (NaN, NaN).
template <class ForwardIterator>
Point_2<internal::Kernel_of_iterator<ForwardIterator>> centroid(ForwardIterator first, ForwardIterator beyond)
{
    return internal::centroid<internal::Kernel_of_iterator<ForwardIterator>>(first, beyond);
}

} // namespace VELK

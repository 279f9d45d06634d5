#pragma once
// The line that fits a planar point set best in the least-squares sense: the
// line through the centroid along the principal axis of the covariance.
#include "kernel/centroid.h"
#include "kernel/eigen_symmetric_2.h"
#include "kernel/line_2.h"
#include "kernel/point_2.h"
#include "kernel/vector_2.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace VELK {
namespace internal {

// The running sums of a covariance pass over the offsets of the points from
// a centre.
template <class FT>
struct Offset_sums {
    FT x = 0, y = 0;
    FT xx = 0, xy = 0, yy = 0;
    FT n = 0;

    void add(FT dx, FT dy)
    {
        x += dx;
        y += dy;
        xx += dx * dx;
        xy += dx * dy;
        yy += dy * dy;
        n += 1;
    }

    // The covariance about the centroid. A centre off the centroid by e adds
    // n·e·eᵀ to the sums of products, and the offsets sum to n·e: that share
    // is known and taken off. x·(x/n) <= xx cannot overflow; the differences,
    // never negative in exact arithmetic, are held at 0.
    void write(FT (&covariance)[3]) const
    {
        if (n == 0) {
            covariance[0] = covariance[1] = covariance[2] = 0;
            return;
        }
        covariance[0] = std::max(FT(0), xx - x * (x / n));
        covariance[1] = xy - x * (y / n);
        covariance[2] = std::max(FT(0), yy - y * (y / n));
    }

    // Whether the squares neither overflowed nor came near underflowing
    // (|xy| <= max(xx, yy), so the larger sum of squares tells the range).
    bool in_range() const
    {
        constexpr int max_exponent = std::numeric_limits<FT>::max_exponent;
        const FT largest = std::max(xx, yy);
        return largest >= std::scalbn(FT(1), -(max_exponent - max_exponent / 8))
               && largest <= std::scalbn(FT(1), max_exponent - max_exponent / 32);
    }

    // Whether the centre was near enough the centroid: taking off its share
    // cancels, and a share of at most a fifth of the sums costs at most a
    // third of a bit.
    bool centred() const { return 5 * (x * (x / n) + y * (y / n)) <= xx + yy; }
};

// For offsets too large or too small to square: the offsets p − c of each
// axis are scaled by the power of two that brings that axis's largest near 1,
// so that the sums of products are taken at full precision whatever the two
// spreads are. The sums are then brought to one common scale, that of the
// wider axis, which changes no direction and no ratio of the values; only a
// share too small for a double next to the other axis's is lost. An offset
// whose terms are so large that the difference could overflow is taken of
// the halved terms, where the halving is exact.
template <class FT>
struct Scaled_offsets {
    // The exponent of an offset that is exactly 0.
    static constexpr int none = INT_MIN;

    static bool direct(FT v, FT centre)
    {
        const FT big = std::scalbn(FT(1), std::numeric_limits<FT>::max_exponent - 2);
        return std::abs(v) < big && std::abs(centre) < big;
    }

    static int exponent(FT v, FT centre)
    {
        if (direct(v, centre)) {
            const FT d = v - centre;
            return d == 0 ? none : std::ilogb(d);
        }
        const FT half = v * FT(0.5) - centre * FT(0.5);
        return half == 0 ? none : std::ilogb(half) + 1;
    }

    // e is the axis's exponent, never none.
    static FT offset(FT v, FT centre, int e)
    {
        if (direct(v, centre))
            return std::scalbn(v - centre, -e);
        return std::scalbn(v * FT(0.5) - centre * FT(0.5), 1 - e);
    }
};

// The covariance of a scaled pass at each axis's own scale, before the
// common one: the true sums of products are xx·4^ex, xy·2^(ex+ey), yy·4^ey.
template <class FT>
struct Axis_scaled_covariance {
    bool scaled = false; // whether a scaled pass ran
    int ex = 0, ey = 0;
    FT xx = 0, xy = 0, yy = 0;
};

// Returns the exponent e of the common scale: the covariance written is the
// true one times 4^−e, and 2^−e·(p − c) are the offsets at that scale.
template <class K, class ForwardIterator>
int scaled_covariance(ForwardIterator first, ForwardIterator beyond, const Point_2<K>& c,
                      typename K::FT (&covariance)[3], Axis_scaled_covariance<typename K::FT>* axes = nullptr)
{
    using FT = typename K::FT;
    using S = Scaled_offsets<FT>;
    const FT cx = c.x();
    const FT cy = c.y();
    covariance[0] = covariance[1] = covariance[2] = 0;
    if (!std::isfinite(cx) || !std::isfinite(cy))
        return 0; // an empty range, or points that are not finite

    int ex = S::none;
    int ey = S::none;
    for (ForwardIterator it = first; it != beyond; ++it) {
        const auto& p = *it;
        ex = std::max(ex, S::exponent(p.x(), cx));
        ey = std::max(ey, S::exponent(p.y(), cy));
    }
    if (ex == S::none && ey == S::none)
        return 0; // all points equal
    // An axis without spread has offsets of 0 at any scale.
    if (ex == S::none)
        ex = ey;
    if (ey == S::none)
        ey = ex;

    Offset_sums<FT> sums;
    for (ForwardIterator it = first; it != beyond; ++it) {
        const auto& p = *it;
        sums.add(S::offset(p.x(), cx, ex), S::offset(p.y(), cy, ey));
    }
    FT scaled[3];
    sums.write(scaled);
    if (axes)
        *axes = {true, ex, ey, scaled[0], scaled[1], scaled[2]};
    // Both exponents lie within the range of ilogb of a double, so these
    // differences are small integers.
    const int e = std::max(ex, ey);
    covariance[0] = std::scalbn(scaled[0], 2 * (ex - e));
    covariance[1] = std::scalbn(scaled[1], (ex - e) + (ey - e));
    covariance[2] = std::scalbn(scaled[2], 2 * (ey - e));
    return e;
}

// How many points at the start give the provisional centre.
constexpr std::size_t centre_sample = 1024;

// The state of the common one-pass fit (below), kept so that points
// appended after the range continue its sums: the provisional centre (k),
// taken from the first centre_sample points, and the sums of the offsets
// from it. Sums continued point by point are the sums a pass over the
// longer range would add up, in the same order, so the fit of the longer
// range follows from them to the bit.
template <class FT>
struct One_pass_sums {
    bool kept = false; // whether the range's fit was the one-pass fit with a whole sample
    FT kx = 0, ky = 0;
    Offset_sums<FT> sums;
};

// The centroid, returned, and the covariance sums about it (xx, xy, yy), not
// divided by the number of points. Offsets are taken before squaring: sums of
// squares of raw coordinates would cancel for sets far from the origin.
//
// Commonly this reads the points once: the offsets are taken from the mean of
// the first points, and the offsets' own sums move that centre to the
// centroid and take its share off the covariance (Offset_sums). Sets of at
// most centre_sample points are read twice, as a centroid pass and a
// covariance pass. A set whose first points lie far from its centroid gets a
// second pass about the centroid; squares that overflow or underflow, a
// scaled pass (Scaled_offsets). The covariance written is the true one times
// 4^−exponent (exponent is 0 but after a scaled pass); n is the number of
// points.
// axes, when given, receives the covariance of a scaled pass at each axis's
// own scale.
// one_pass, when given, receives the one-pass fit's state (kept only when
// that fit was the one taken and the sample was whole).
template <class K, class ForwardIterator>
Point_2<K> centroid_and_covariance(ForwardIterator first, ForwardIterator beyond, typename K::FT (&covariance)[3],
                                   int& exponent, std::size_t& n,
                                   Axis_scaled_covariance<typename K::FT>* axes = nullptr,
                                   One_pass_sums<typename K::FT>* one_pass = nullptr)
{
    using FT = typename K::FT;

    // The provisional centre is held within the sample's range: a coordinate
    // that is the same in every point is then the centre itself, and its
    // offsets are exactly 0.
    const Coordinate_sums<FT> first_points(first, beyond, centre_sample);
    const FT kx = within(first_points.sx / FT(first_points.n), first_points.lo_x, first_points.hi_x);
    const FT ky = within(first_points.sy / FT(first_points.n), first_points.lo_y, first_points.hi_y);

    Offset_sums<FT> sums;
    for (ForwardIterator it = first; it != beyond; ++it) {
        const auto& p = *it;
        sums.add(p.x() - kx, p.y() - ky);
    }
    const Point_2<K> c(kx + sums.x / sums.n, ky + sums.y / sums.n);
    n = std::size_t(sums.n);
    exponent = 0;

    if (one_pass)
        *one_pass = {};
    if (sums.in_range()) {
        if (sums.centred()) {
            sums.write(covariance);
            if (one_pass && first_points.n == centre_sample)
                *one_pass = {true, kx, ky, sums};
            return c;
        }
        Offset_sums<FT> about_c;
        const FT cx = c.x();
        const FT cy = c.y();
        for (ForwardIterator it = first; it != beyond; ++it) {
            const auto& p = *it;
            about_c.add(p.x() - cx, p.y() - cy);
        }
        if (about_c.in_range()) {
            about_c.write(covariance);
            return c;
        }
    }

    // Out of range, zero, or not finite: the careful centroid, then offsets
    // from it scaled.
    const Point_2<K> careful = internal::centroid<K>(first, beyond);
    exponent = scaled_covariance(first, beyond, careful, covariance, axes);
    return careful;
}

// The same, for callers that need the covariance only up to a positive
// factor: its direction and the ratio of its eigenvalues.
template <class K, class ForwardIterator>
Point_2<K> centroid_and_covariance(ForwardIterator first, ForwardIterator beyond, typename K::FT (&covariance)[3])
{
    int exponent = 0;
    std::size_t n = 0;
    return centroid_and_covariance<K>(first, beyond, covariance, exponent, n);
}

// Line_2(p, v), unless its coefficients overflow (a steep direction through a
// point far from the origin): then v is scaled to a largest coordinate of 1/2,
// which keeps |a·x| + |b·y| within range for every finite point.
template <class K>
Line_2<K> line_through(const Point_2<K>& p, const Vector_2<K>& v)
{
    using FT = typename K::FT;
    Line_2<K> line(p, v);
    if (std::isfinite(line.a()) && std::isfinite(line.b()) && std::isfinite(line.c()))
        return line;
    const FT largest = std::max(std::abs(v.x()), std::abs(v.y()));
    if (!(largest > 0 && std::isfinite(largest)))
        return line;
    return Line_2<K>(p, Vector_2<K>(v.x() / largest * FT(0.5), v.y() / largest * FT(0.5)));
}

// The line through c along the principal axis of the covariance, and the
// fit's quality.
template <class K>
double principal_line(const Point_2<K>& c, const typename K::FT (&covariance)[3], Line_2<K>& line)
{
    using FT = typename K::FT;
    std::pair<Vector_2<K>, Vector_2<K>> eigenvectors;
    std::pair<FT, FT> eigenvalues(FT(0), FT(0));
    eigen_symmetric_2(covariance, eigenvectors, eigenvalues);

    // Any outcome but "equal" (NaN included) has a principal direction.
    if (!(eigenvalues.first == eigenvalues.second)) {
        line = line_through(c, eigenvectors.first);
        return double(1 - eigenvalues.second / eigenvalues.first);
    }
    // Isotropic: no direction is preferred; the horizontal line through the
    // centroid stands for all of them.
    line = Line_2<K>(c, Vector_2<K>(FT(1), FT(0)));
    return 0.0;
}

} // namespace internal

// Fits a line to the points of [first, beyond), which must hold at least one
// point. Assigns the line and the centroid; returns the quality 1 − λ2/λ1
// (1 for collinear points, 0 when no direction is preferred).
template <class ForwardIterator, class K>
double linear_least_squares_fitting_2(ForwardIterator first, ForwardIterator beyond, Line_2<K>& line,
                                      Point_2<K>& centroid)
{
    typename K::FT covariance[3];
    const Point_2<K> c = internal::centroid_and_covariance<K>(first, beyond, covariance);
    centroid = c;
    return internal::principal_line(c, covariance, line);
}

template <class ForwardIterator, class K>
double linear_least_squares_fitting_2(ForwardIterator first, ForwardIterator beyond, Line_2<K>& line)
{
    Point_2<K> centroid;
    return linear_least_squares_fitting_2(first, beyond, line, centroid);
}

} // namespace VELK

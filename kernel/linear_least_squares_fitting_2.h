#pragma once
// The line that fits a planar point set best in the least-squares sense: the
// line through the centroid along the principal axis of the covariance.
#include "kernel/centroid.h"
#include "kernel/eigen_symmetric_2.h"
#include "kernel/line_2.h"
#include "kernel/point_2.h"
#include "kernel/vector_2.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace VELK {
namespace internal {

// The running sums of the covariance pass.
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

    // The sums less the share of the centroid's error; x·(x/n) <= xx cannot
    // overflow, and the difference, never negative in exact arithmetic, is
    // held at 0.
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
};

// Sums of the products of the offsets from the centroid c: (xx, xy, yy), not
// divided by the number of points. Offsets are taken before squaring: sums of
// squares of raw coordinates would cancel for sets far from the origin.
//
// A centroid off by rounding by e adds n·e·eᵀ to the sums. The offsets then
// sum to n·e instead of 0, so that share is known and taken off; for sets far
// from the origin compared with their size it is the largest error there is.
//
// Very large or very small offsets make the squares overflow or underflow.
// Then a second form runs: every offset is scaled by the one power of two that
// brings the largest offset near 1, which changes no direction and no ratio of
// the values. Offsets that could themselves overflow are taken of halved
// coordinates.
template <class K, class ForwardIterator>
void covariance_2(ForwardIterator first, ForwardIterator beyond, const Point_2<K>& c,
                  typename K::FT (&covariance)[3])
{
    using FT = typename K::FT;
    const FT cx = c.x();
    const FT cy = c.y();

    Offset_sums<FT> sums;
    for (ForwardIterator it = first; it != beyond; ++it) {
        const Point_2<K>& p = *it;
        sums.add(p.x() - cx, p.y() - cy);
    }
    sums.write(covariance);

    // |xy| <= max(xx, yy), so the larger sum of squares tells the range.
    const FT largest = std::max(sums.xx, sums.yy);
    const int max_exponent = std::numeric_limits<FT>::max_exponent;
    const FT huge = std::scalbn(FT(1), max_exponent - max_exponent / 32);
    const FT tiny = std::scalbn(FT(1), -(max_exponent - max_exponent / 8));
    if (largest >= tiny && largest <= huge)
        return;

    // Too large, too small or zero: the differences p − c are either exact
    // (no overflow was possible) or halved first (when one may have been).
    const bool halve = !(largest <= huge);
    auto offset = [halve](FT v, FT centre) { return halve ? v * FT(0.5) - centre * FT(0.5) : v - centre; };

    FT spread = 0;
    for (ForwardIterator it = first; it != beyond; ++it) {
        const Point_2<K>& p = *it;
        spread = std::max({spread, std::abs(offset(p.x(), cx)), std::abs(offset(p.y(), cy))});
    }
    if (!(spread > 0 && std::isfinite(spread)))
        return; // all points equal (or not finite): nothing to rescale
    const int e = std::ilogb(spread);

    Offset_sums<FT> scaled;
    for (ForwardIterator it = first; it != beyond; ++it) {
        const Point_2<K>& p = *it;
        scaled.add(std::scalbn(offset(p.x(), cx), -e), std::scalbn(offset(p.y(), cy), -e));
    }
    scaled.write(covariance);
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

} // namespace internal

// Fits a line to the points of [first, beyond), which must hold at least one
// point. Assigns the line and the centroid; returns the quality 1 − λ2/λ1
// (1 for collinear points, 0 when no direction is preferred).
template <class ForwardIterator, class K>
double linear_least_squares_fitting_2(ForwardIterator first, ForwardIterator beyond, Line_2<K>& line,
                                      Point_2<K>& centroid)
{
    using FT = typename K::FT;
    const Point_2<K> c = VELK::centroid(first, beyond);
    centroid = c;

    FT covariance[3];
    internal::covariance_2(first, beyond, c, covariance);

    std::pair<Vector_2<K>, Vector_2<K>> eigenvectors;
    std::pair<FT, FT> eigenvalues(FT(0), FT(0));
    eigen_symmetric_2(covariance, eigenvectors, eigenvalues);

    // Any outcome but "equal" (NaN included) has a principal direction.
    if (!(eigenvalues.first == eigenvalues.second)) {
        line = internal::line_through(c, eigenvectors.first);
        return double(1 - eigenvalues.second / eigenvalues.first);
    }
    // Isotropic: no direction is preferred; the horizontal line through the
    // centroid stands for all of them.
    line = Line_2<K>(c, Vector_2<K>(FT(1), FT(0)));
    return 0.0;
}

template <class ForwardIterator, class K>
double linear_least_squares_fitting_2(ForwardIterator first, ForwardIterator beyond, Line_2<K>& line)
{
    Point_2<K> centroid;
    return linear_least_squares_fitting_2(first, beyond, line, centroid);
}

} // namespace VELK

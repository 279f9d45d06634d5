#pragma once
// Closed-form eigen system of a symmetric 2x2 matrix.
#include "kernel/vector_2.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace VELK {

// covariance holds the upper triangle (xx, xy, yy) of the matrix with rows
// (xx, xy) and (xy, yy). Both members of eigenvectors and eigenvalues are
// overwritten; the first vector belongs to the first value. The vectors are
// not normalised: they have the form (1, y), except for the fixed answers of
// the degenerate cases below and a slope too steep to be a finite double,
// which is given as (0, 1).
//
// The degenerate cases are decided by exact comparisons:
// - an isotropic matrix (xx = yy, xy = 0): values (1, 1), vectors (1, 0), (0, 1);
// - a diagonal one (xy = 0): the values are xx and yy, negatives clamped to 0,
//   the larger first, with the axis it belongs to: (1, 0) for xx, (0, 1) for
//   yy.
// Otherwise the values are the true eigenvalues, negatives clamped to 0, the
// larger first.
template <class K>
void eigen_symmetric_2(const typename K::FT (&covariance)[3], std::pair<Vector_2<K>, Vector_2<K>>& eigenvectors,
                       std::pair<typename K::FT, typename K::FT>& eigenvalues)
{
    using FT = typename K::FT;
    FT a = covariance[0];
    FT b = covariance[1];
    FT c = covariance[2];

    // Entries of far-off magnitude are brought near 1 by a power of two, which
    // is exact: their squares below would overflow or vanish. The vectors do
    // not depend on the scale; the values are scaled back at the end.
    int exponent = 0;
    const FT largest = std::max({std::abs(a), std::abs(b), std::abs(c)});
    if (largest > 0 && std::isfinite(largest)) {
        const int e = std::ilogb(largest);
        if (std::abs(e) > std::numeric_limits<FT>::max_exponent / 4) {
            exponent = e;
            a = std::scalbn(a, -e);
            b = std::scalbn(b, -e);
            c = std::scalbn(c, -e);
        }
    }

    // The discriminant as a sum of squares: expanded into c² − 2ac + 4b² + a²
    // it cancels for nearly isotropic matrices and may round below zero.
    const FT t = c - a;
    const FT p = t * t + (b + b) * (b + b);

    const Vector_2<K> horizontal(FT(1), FT(0));
    const Vector_2<K> vertical(FT(0), FT(1));
    // Isotropic (also all points equal): every direction is an eigenvector.
    if (p == 0) {
        eigenvalues = {FT(1), FT(1)};
        eigenvectors.first = horizontal;
        eigenvectors.second = vertical;
        return;
    }
    // Diagonal: the axes are the eigenvectors and the diagonal the values,
    // taken unscaled. p != 0 here, so xx and yy differ.
    if (b == 0) {
        const FT xx = std::max(FT(0), covariance[0]);
        const FT yy = std::max(FT(0), covariance[2]);
        const bool wide = covariance[0] > covariance[2];
        eigenvalues = wide ? std::make_pair(xx, yy) : std::make_pair(yy, xx);
        eigenvectors.first = wide ? horizontal : vertical;
        eigenvectors.second = wide ? vertical : horizontal;
        return;
    }

    const FT s = std::sqrt(p);
    FT l1 = ((c - s) + a) * FT(0.5);
    FT l2 = ((s + c) + a) * FT(0.5);
    if (l1 < 0)
        l1 = 0;
    if (l2 < 0)
        l2 = 0;

    // The eigenvector of a value l is (1, (l − a)/b), and (l − a)/b equals
    // b/(l − c). Written with r = s + |c − a|, one form of each slope is a
    // quotient of r and 2b, which never cancels; the other form subtracts
    // nearly equal numbers when the matrix is nearly diagonal.
    const FT r = s + std::abs(t);
    const FT two_b = b + b;
    FT y1; // slope for l1
    FT y2; // slope for l2
    if (t >= 0) {
        y2 = r / two_b;
        y1 = -two_b / r;
    } else {
        y2 = two_b / r;
        y1 = -r / two_b;
    }
    // |r| >= |2b|, so only a quotient r / 2b can overflow: the direction is
    // then vertical to within the smallest double.
    const Vector_2<K> v1 = std::isinf(y1) ? vertical : Vector_2<K>(FT(1), y1);
    const Vector_2<K> v2 = std::isinf(y2) ? vertical : Vector_2<K>(FT(1), y2);

    if (l1 >= l2) {
        eigenvalues = {std::scalbn(l1, exponent), std::scalbn(l2, exponent)};
        eigenvectors.first = v1;
        eigenvectors.second = v2;
    } else {
        eigenvalues = {std::scalbn(l2, exponent), std::scalbn(l1, exponent)};
        eigenvectors.first = v2;
        eigenvectors.second = v1;
    }
}

} // namespace VELK

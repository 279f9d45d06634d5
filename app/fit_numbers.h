#pragma once
// Everything the command line reports about the fit of a point set: the
// line as the program fits it, and the numbers that say how well defined it
// is. Computed from the same centroid, covariance and line as the fit the
// windows draw.
#include "kernel/linear_least_squares_fitting_2.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>

struct Fit_numbers {
    std::size_t n = 0;
    double centroid[2] = {0, 0};
    double direction[2] = {1, 0};  // unit, x > 0, or (0, 1) when vertical
    double angle_deg = 0;          // of the direction, in (-90, 90]
    std::optional<double> angle_stderr_deg; // none for n < 3 or equal eigenvalues
    double line[3] = {0, 0, 0};    // a, b, c of a·x + b·y + c = 0
    double eigenvalues[2] = {0, 0}; // of the covariance divided by n, larger first
    double quality = 0;
    double rms_residual = 0;       // root mean square distance from the line
};

// The numbers of the fit of [first, beyond), which holds at least one point.
template <class ForwardIterator>
Fit_numbers fit_numbers(ForwardIterator first, ForwardIterator beyond)
{
    using Point = typename std::iterator_traits<ForwardIterator>::value_type;
    using K = typename VELK::internal::Kernel_of<Point>::type;
    using FT = typename K::FT;

    Fit_numbers f;
    f.n = std::size_t(std::distance(first, beyond));
    FT covariance[3];
    const VELK::Point_2<K> c = VELK::internal::centroid_and_covariance<K>(first, beyond, covariance);
    VELK::Line_2<K> line;
    f.quality = VELK::internal::principal_line(c, covariance, line);
    f.centroid[0] = c.x();
    f.centroid[1] = c.y();
    f.line[0] = line.a();
    f.line[1] = line.b();
    f.line[2] = line.c();

    // The direction of the line itself, so that it is the one drawn.
    const VELK::Vector_2<K> v = line.to_vector();
    const FT largest = std::max(std::abs(v.x()), std::abs(v.y()));
    FT dx = v.x() / largest, dy = v.y() / largest; // no overflow in the length
    const FT length = std::hypot(dx, dy);
    dx /= length;
    dy /= length;
    if (dx < 0 || (dx == 0 && dy < 0)) {
        dx = -dx;
        dy = -dy;
    }
    if (dx == 0)
        dy = 1;
    f.direction[0] = dx + FT(0); // no negative zero
    f.direction[1] = dy + FT(0);
    f.angle_deg = dx == 0 ? 90.0 : std::atan2(dy, dx) * (180 / M_PI);

    // The eigenvalues: the kernel's solver gives fixed values for an
    // isotropic matrix, so a diagonal one is read off directly.
    FT l1, l2;
    if (covariance[1] == 0) {
        l1 = std::max(covariance[0], covariance[2]);
        l2 = std::min(covariance[0], covariance[2]);
    } else {
        std::pair<VELK::Vector_2<K>, VELK::Vector_2<K>> vectors;
        std::pair<FT, FT> values;
        VELK::eigen_symmetric_2<K>(covariance, vectors, values);
        l1 = values.first;
        l2 = values.second;
    }
    const FT n = FT(f.n);
    f.eigenvalues[0] = l1 / n;
    f.eigenvalues[1] = l2 / n;
    f.rms_residual = std::sqrt(f.eigenvalues[1]);

    // The large-sample standard error of the principal axis's angle.
    if (f.n >= 3 && f.eigenvalues[0] != f.eigenvalues[1]) {
        const double l1n = f.eigenvalues[0], l2n = f.eigenvalues[1];
        const double ratio = std::sqrt(l1n) * std::sqrt(l2n) / (l1n - l2n);
        f.angle_stderr_deg = ratio / std::sqrt(double(f.n)) * (180 / M_PI);
    }
    return f;
}

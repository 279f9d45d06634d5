#pragma once
// The pieces of the fitting models that live in files of their own: York's
// iteration, the robust fit, and what they share with the closed forms.
#include "kernel/fit_model.h"

#include <cstddef>
#include <vector>

namespace VELK::internal {

// A model's line through (cx, cy) along the unit vector (ux, uy), set in fit:
// slope and intercept, or vertical.
void set_line(Model_fit& fit, double cx, double cy, double ux, double uy);

// The orthogonal fit, with standard errors, of the points (xs[i], ys[i])
// whose indices are given, from their sums.
Model_fit orthogonal_of_xy(const double* xs, const double* ys, const std::vector<std::size_t>& used);

// York's fit of the points of weight > 0 (every one with sx, sy > 0).
Model_fit york_fit(const std::vector<Model_point>& points, const Model_options& options);

// The robust orthogonal fit of the points (xs[i], ys[i]) whose indices are given.
Model_fit robust_fit(const double* xs, const double* ys, const std::vector<std::size_t>& used,
                     const Model_options& options);

} // namespace VELK::internal

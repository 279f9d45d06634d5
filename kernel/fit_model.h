#pragma once
// The line of a point set under other models than the orthogonal one: Deming
// with a known ratio of error variances, the scale-free (standardised) major
// axis, York's fit of per-point uncertainties, the two ordinary regressions
// and a robust orthogonal fit that outliers cannot turn. Each gives its line,
// its slope and intercept with standard errors, the sum it minimises and the
// way it measures a point's residual; a model the data cannot support says
// why in one sentence.
//
// The models and their standard errors (weights count points: a weight of 2
// is a point given twice, and n below is the sum of weights):
// - orthogonal: the principal axis of the (weighted) covariance. The slope's
//   error is the angle's large-sample one (that of fit_statistics_2) by the
//   delta method, σ_b = (1 + b²)·σ_θ.
// - deming: the principal axis in the coordinates (x, y/√λ), where both
//   errors are alike, carried back; its errors the same way. λ = 1 is the
//   orthogonal line. Residuals along the direction (−u_y', √λ·u_x') that the
//   perpendicular of the scaled coordinates becomes.
// - sma: slope sign(sxy)·sy/sx; var(b) = b²·(1 − r²)/(n − 2) (Warton,
//   Wright, Falster and Westoby 2006). Residuals along (−1, b): the
//   perpendicular of the standardised coordinates.
// - ols_yx, ols_xy: the textbook errors with divisor n − 2; x on y's slope
//   1/c has the error σ_c/c².
// - intercepts: var(a) = x̄²·σ_b² + var(ȳ − b·x̄), the line turning about its
//   centroid.
// - york: York's iteration with ωx = 1/sx², ωy = 1/sy² and the correlation r
//   per point, its errors as York, Evensen, Martínez López and De Basabe
//   Delgado (2004) give them (not scaled by the goodness of fit); weights
//   other than 0 do not enter. The residual of a point ends at its adjusted
//   point (x̂_i, ŷ_i) on the line.
// - robust: least trimmed squares of the perpendicular distances, h = n −
//   ⌊outlier_fraction_max·n⌋ of them, then the orthogonal fit of the points
//   within 2.5 robust standard deviations of that line (its errors those of
//   that fit, not widened for the choice); weights other than 0 do not enter.
//   The same points and seed give the same line to the bit.
//
// Costs: the closed forms (orthogonal, deming, sma, ols_yx, ols_xy) are one
// pass over the points. York's iteration is a pass per iteration, at most
// max_iterations. The robust fit searches its candidates on a seeded
// subsample of bounded size and refines the best on all points in a few
// passes: at 10^6 points it finishes in well under a second.
#include "kernel/moments_2.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VELK {

enum class Fit_model { orthogonal, deming, sma, york, ols_yx, ols_xy, robust };
// The command line's names: "orthogonal" "deming" "sma" "york" "ols-yx" "ols-xy" "robust".
const char* model_name(Fit_model m);
std::optional<Fit_model> model_from_name(std::string_view name);
// Which way a model measures a point's residual.
enum class Residual_way { perpendicular, vertical, horizontal, along_direction, per_point };

struct Model_options {
    double lambda = 1;                 // deming: var(error in y) / var(error in x), > 0
    std::uint64_t seed = 1;            // robust: the seed of its random choices
    double outlier_fraction_max = 0.3; // robust: the share of outliers it must withstand (<= 0.5)
    int max_iterations = 100;          // york
    double tolerance = 1e-15;          // york: relative change of the slope that ends the iteration
};

struct Model_fit {
    Fit_model model = Fit_model::orthogonal;
    bool ok = false; // false: the data cannot support the model; `why` says why (one sentence, English)
    std::string why;
    // y = slope·x + intercept; `vertical` with x = x_vertical when the line is vertical (slope and intercept NaN).
    double slope = NAN, intercept = NAN;
    bool vertical = false;
    double x_vertical = NAN;
    // Standard errors; NaN when the model gives none (fewer than 3 points, ...).
    double slope_stderr = NAN, intercept_stderr = NAN;
    std::size_t n_used = 0;                // points the line is fitted to (robust: the inliers; excludes weight-0 rows)
    double centre_x = NAN, centre_y = NAN; // a point on the line (the (weighted) centroid the line goes through)
    double residual_ss = NAN;              // the sum the model minimises, at the fitted line
    Residual_way residual_way = Residual_way::perpendicular;
    double direction_x = 0, direction_y = 1; // along_direction: the direction residuals are measured along (unit)
    int iterations = 0;                      // york: iterations taken
    std::vector<std::size_t> outliers;       // robust: indices (into the points given) it treats as outliers, ascending
    double lambda = NAN;                     // deming: the lambda used
};

// The closed-form models (orthogonal, deming, sma, ols_yx, ols_xy) from the sums alone
// (weighted when weights were added). For york and robust: ok = false, why = "needs the points".
// orthogonal: the line is the one fit_statistics_from_moments gives for m, to the bit.
// n_used is m.rows: the sums cannot tell rows of weight 0 from the others.
Model_fit fit_model_from_moments(Fit_model model, const Moments_2& m, const Model_options& options = {});

// A point with what the models read of it. sx, sy: standard uncertainties (york; 0 or NaN = not given);
// r: the correlation of the x and y errors (york), 0 when not given; w: weight (>= 0, 1 when not given).
struct Model_point {
    double x = 0, y = 0, w = 1, sx = NAN, sy = NAN, r = 0;
};

// Any model from the points. Closed forms: the same numbers as fit_model_from_moments of the points' sums
// (orthogonal without weights: the line linear_least_squares_fitting_2 gives, to the bit). York needs sx and sy > 0
// on every point ("York's fit needs an uncertainty in x and in y for every point (columns sx and sy)").
Model_fit fit_model(Fit_model model, const std::vector<Model_point>& points, const Model_options& options = {});
// The same from plain coordinates (weights 1, no uncertainties): xs[i], ys[i].
Model_fit fit_model(Fit_model model, const double* xs, const double* ys, std::size_t n,
                    const Model_options& options = {});

// The foot of point p's residual on the model's line: where the residual the model minimises ends
// (perpendicular foot, the point straight below/beside it, or along York's per-point direction).
void residual_foot(const Model_fit& fit, const Model_point& p, double& foot_x, double& foot_y);

} // namespace VELK

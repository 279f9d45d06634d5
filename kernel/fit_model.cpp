// The closed-form models from a set's sums, and the models' common steps:
// checking the points, the names, the line in slope form, the residual's foot.
#include "kernel/fit_model.h"

#include "kernel/cartesian.h"
#include "kernel/eigen_symmetric_2.h"
#include "kernel/fit_from_moments.h"
#include "kernel/fit_model_parts.h"
#include "kernel/fit_statistics.h"
#include "kernel/linear_least_squares_fitting_2.h"
#include "kernel/moments_batch.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

namespace VELK {

namespace {

using K = Cartesian<double>;
constexpr double none = std::numeric_limits<double>::quiet_NaN();

// The centred sums of a set at the common scale 4^e of the wider axis (the
// true Σ(x − x̄)² is xx·4^e): slopes are their ratios, so a spread whose
// square no double holds still gives its line.
struct Sums {
    std::size_t count = 0; // points with weight > 0 (for sums alone: the rows)
    double weight = 0;     // their sum of weights, which count as points
    double mx = none, my = none;
    double xx = 0, xy = 0, yy = 0;
    int e = 0;

    double true_sum(double v) const { return std::scalbn(v, 2 * e); }
};

Sums sums_of_moments(const Moments_2& m)
{
    Sums s;
    s.count = m.rows;
    s.weight = m.weight;
    if (!(m.weight > 0))
        return s;
    s.mx = m.mean_x, s.my = m.mean_y;
    // An axis without spread takes the other's scale, as the fit's scaled pass has it.
    int ex = m.scale_x, ey = m.scale_y;
    if (m.sxx == 0)
        ex = ey;
    if (m.syy == 0)
        ey = ex;
    s.e = std::max(ex, ey);
    s.xx = std::scalbn(m.sxx, 2 * (m.scale_x - s.e));
    s.xy = std::scalbn(m.sxy, m.scale_x + m.scale_y - 2 * s.e);
    s.yy = std::scalbn(m.syy, 2 * (m.scale_y - s.e));
    return s;
}

// Plain coordinates as the fit's passes read them.
struct Xy {
    double xv, yv;
    double x() const { return xv; }
    double y() const { return yv; }
};

// What `it->x()` reaches through an iterator whose points are made on the fly.
struct Xy_arrow {
    Xy v;
    const Xy* operator->() const { return &v; }
};

struct Xy_iterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = Xy;
    using difference_type = std::ptrdiff_t;
    using pointer = const Xy*;
    using reference = Xy;

    const double* x;
    const double* y;
    Xy operator*() const { return Xy{*x, *y}; }
    Xy_arrow operator->() const { return {**this}; }
    Xy_iterator& operator++()
    {
        ++x, ++y;
        return *this;
    }
    bool operator!=(const Xy_iterator& o) const { return x != o.x; }
};

struct Point_iterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = Xy;
    using difference_type = std::ptrdiff_t;
    using pointer = const Xy*;
    using reference = Xy;

    const Model_point* p;
    Xy operator*() const { return Xy{p->x, p->y}; }
    Xy_arrow operator->() const { return {**this}; }
    Point_iterator& operator++()
    {
        ++p;
        return *this;
    }
    bool operator!=(const Point_iterator& o) const { return p != o.p; }
};

// The sums of unweighted points in the fit's own pass: one pass over them
// for common sets.
template <class Iterator>
Sums sums_of_points(Iterator first, Iterator beyond, std::size_t n)
{
    Sums s;
    s.count = n;
    s.weight = double(n);
    if (n == 0)
        return s;
    double covariance[3];
    std::size_t counted = 0;
    const Point_2<K> c = internal::centroid_and_covariance<K>(first, beyond, covariance, s.e, counted);
    s.mx = c.x(), s.my = c.y();
    s.xx = covariance[0], s.xy = covariance[1], s.yy = covariance[2];
    return s;
}

Model_fit refused(Fit_model model, std::string why)
{
    Model_fit f;
    f.model = model;
    f.why = std::move(why);
    return f;
}

// The reasons every model shares for refusing a set; empty when it has a line.
std::string common_refusal(const Sums& s)
{
    if (s.count < 2 || !(s.weight > 0))
        return "A line needs at least two points.";
    if (!std::isfinite(s.mx) || !std::isfinite(s.my) || !std::isfinite(s.xx) || !std::isfinite(s.xy)
        || !std::isfinite(s.yy))
        return "The points' sums are not finite numbers.";
    if (s.xx == 0 && s.yy == 0)
        return "All points lie at one place, which fixes no line.";
    return {};
}

// The standard error of the intercept from the slope's, σ_b: the line turns
// about the centroid, whose own offset across it is the mean of the
// residuals y − b·x (asymptotically independent of the slope):
// var(a) = x̄²·σ_b² + Σ(dy − b·dx)² / (W·divisor).
double intercept_stderr(const Sums& s, double slope, double slope_stderr, double divisor)
{
    const double v = std::max(0.0, s.yy - 2 * slope * s.xy + slope * slope * s.xx);
    if (!(divisor > 0) || !std::isfinite(slope_stderr))
        return none;
    return std::sqrt(s.mx * s.mx * slope_stderr * slope_stderr + s.true_sum(v) / (s.weight * divisor));
}

void set_residual_direction(Model_fit& f, double dx, double dy)
{
    const double length = std::hypot(dx, dy);
    f.direction_x = dx / length;
    f.direction_y = dy / length;
}

// The orthogonal fit from the statistics of the same set: count points of
// weight > 0, whose weights sum to weight.
Model_fit orthogonal_of_statistics(const Fit_statistics<K>& st, std::size_t count, double weight)
{
    Model_fit f;
    f.model = Fit_model::orthogonal;
    if (count < 2 || !(weight > 0))
        return refused(f.model, "A line needs at least two points.");
    if (!std::isfinite(st.centroid.x()) || !std::isfinite(st.centroid.y()) || !std::isfinite(st.line.a())
        || !std::isfinite(st.line.b()))
        return refused(f.model, "The points' sums are not finite numbers.");
    if (st.l1 == 0)
        return refused(f.model, "All points lie at one place, which fixes no line.");
    f.ok = true;
    f.n_used = count;
    f.centre_x = st.centroid.x(), f.centre_y = st.centroid.y();
    const Line_2<K>& line = st.line;
    if (line.b() == 0) {
        f.vertical = true;
        f.x_vertical = -line.c() / line.a();
    } else {
        f.slope = -line.a() / line.b();
        f.intercept = -line.c() / line.b();
    }
    f.residual_way = Residual_way::perpendicular;
    set_residual_direction(f, -st.direction.y(), st.direction.x());
    f.residual_ss = st.l2 * weight;
    // The slope tan θ changes by (1 + slope²) per radian of the angle (the
    // delta method); the angle's own error is the large-sample one of a
    // principal axis.
    if (st.angle_stderr_radians && !f.vertical) {
        f.slope_stderr = (1 + f.slope * f.slope) * *st.angle_stderr_radians;
        const double across = (1 + f.slope * f.slope) * st.l2 / weight;
        f.intercept_stderr = std::sqrt(f.centre_x * f.centre_x * f.slope_stderr * f.slope_stderr + across);
    }
    return f;
}

// Deming's line: the principal axis in the coordinates (x, y/√λ), where the
// errors of both are alike, carried back.
Model_fit deming_of_sums(const Sums& s, double lambda)
{
    Model_fit f;
    f.model = Fit_model::deming;
    f.lambda = lambda;
    if (!(lambda > 0) || !std::isfinite(lambda))
        return refused(f.model, "Deming's fit needs a ratio of error variances (lambda) above 0.");
    // Below the smallest normal double λ keeps too few digits for its errors.
    if (lambda < std::numeric_limits<double>::min())
        return refused(f.model, "Deming's ratio of error variances (lambda) is too small to compute with.");
    if (std::string why = common_refusal(s); !why.empty())
        return refused(f.model, why);
    const double root = std::sqrt(lambda);
    // The scaled covariance is taken times λ when λ < 1, which leaves its
    // axes as they are: divided by a small λ its y entries would overflow
    // (yy / 1e-320 is infinite) and give a vertical line for what is nearly
    // x on y. Each form only makes entries smaller.
    const double times = lambda < 1 ? lambda : 1;
    double covariance[3] = {s.xx * times, s.xy * (times / root), s.yy * (times / lambda)};
    std::pair<Vector_2<K>, Vector_2<K>> vectors;
    std::pair<double, double> values(0.0, 0.0);
    eigen_symmetric_2(covariance, vectors, values);
    double ux = 1, uy = 0; // no preferred direction: the horizontal line, as the orthogonal fit has it
    if (!(values.first == values.second)) {
        ux = vectors.first.x(), uy = vectors.first.y();
        const double length = std::hypot(ux, uy);
        ux /= length, uy /= length;
        if (ux < 0 || (ux == 0 && uy < 0))
            ux = -ux, uy = -uy;
    }
    f.ok = true;
    f.n_used = s.count;
    f.centre_x = s.mx, f.centre_y = s.my;
    internal::set_line(f, s.mx, s.my, ux, uy * root);
    f.residual_way = Residual_way::along_direction;
    set_residual_direction(f, -uy, root * ux);

    // The values of the covariance as it was taken (times λ when λ < 1).
    double l1 = values.first, l2 = values.second;
    // l2 is a difference of terms near l1; for thin sets the determinant keeps more of it.
    if (l2 < l1 / 16 && l1 > 0)
        l2 = std::max(0.0, (covariance[0] * covariance[2] - covariance[1] * covariance[1]) / l1);
    f.residual_ss = s.true_sum(l2 / times);
    if (s.count >= 3 && l1 > l2 && !f.vertical) {
        // The large-sample error of a principal axis's angle for normal data
        // (Anderson 1963), √(l1·l2 / (n·(l1 − l2)²)), in the scaled
        // coordinates; it does not change with the factor λ.
        const double angle = std::sqrt(l1 * l2 / s.weight) / (l1 - l2);
        // root·(1 + b²) with b = slope/root, written so a far-off λ does not overflow b².
        f.slope_stderr = (root + f.slope * (f.slope / root)) * angle;
        f.intercept_stderr = intercept_stderr(s, f.slope, f.slope_stderr, s.weight);
    }
    return f;
}

// The standardised major axis: slope sign(sxy)·sy/sx through the centroid;
// its error as Warton, Wright, Falster and Westoby (2006) give it,
// var(b) = b²·(1 − r²)/(n − 2).
Model_fit sma_of_sums(const Sums& s)
{
    Model_fit f;
    f.model = Fit_model::sma;
    if (std::string why = common_refusal(s); !why.empty())
        return refused(f.model, why);
    if (s.xx == 0)
        return refused(f.model, "All points have the same x, so the scale-free line has no slope.");
    if (s.yy == 0)
        return refused(f.model, "All points have the same y, so the scale-free line has no slope.");
    if (s.xy == 0)
        return refused(f.model, "x and y show no correlation, so the scale-free line has no direction.");
    f.ok = true;
    f.n_used = s.count;
    f.centre_x = s.mx, f.centre_y = s.my;
    const double b = std::copysign(std::sqrt(s.yy) / std::sqrt(s.xx), s.xy);
    f.slope = b;
    f.intercept = s.my - b * s.mx;
    // The sum of the triangles' areas the line leaves to each point, twice:
    // Σ |dy − b·dx|·|dx − dy/b| = Σ (dy − b·dx)² / |b|.
    const double v = std::max(0.0, s.yy - 2 * b * s.xy + b * b * s.xx);
    f.residual_ss = s.true_sum(v) / std::abs(b);
    // In the standardised coordinates the residual is perpendicular.
    f.residual_way = Residual_way::along_direction;
    set_residual_direction(f, -1, b);
    if (s.count >= 3 && s.weight > 2) {
        const double r2 = std::min(1.0, (s.xy / s.xx) * (s.xy / s.yy));
        f.slope_stderr = std::abs(b) * std::sqrt((1 - r2) / (s.weight - 2));
        f.intercept_stderr = intercept_stderr(s, b, f.slope_stderr, s.weight - 2);
    }
    return f;
}

// y on x: the vertical residuals, with the textbook errors (divisor n − 2).
Model_fit ols_yx_of_sums(const Sums& s)
{
    Model_fit f;
    f.model = Fit_model::ols_yx;
    if (std::string why = common_refusal(s); !why.empty())
        return refused(f.model, why);
    if (s.xx == 0)
        return refused(f.model, "All points lie on a vertical line, so y on x has no slope.");
    f.ok = true;
    f.n_used = s.count;
    f.centre_x = s.mx, f.centre_y = s.my;
    f.slope = s.xy / s.xx;
    f.intercept = s.my - f.slope * s.mx;
    const double rss = std::max(0.0, s.yy - f.slope * s.xy);
    f.residual_ss = s.true_sum(rss);
    f.residual_way = Residual_way::vertical;
    f.direction_x = 0, f.direction_y = 1;
    if (s.count >= 3 && s.weight > 2) {
        f.slope_stderr = std::sqrt(rss / ((s.weight - 2) * s.xx));
        f.intercept_stderr = intercept_stderr(s, f.slope, f.slope_stderr, s.weight - 2);
    }
    return f;
}

// x on y, given as y = slope·x + intercept: vertical when x does not change with y.
Model_fit ols_xy_of_sums(const Sums& s)
{
    Model_fit f;
    f.model = Fit_model::ols_xy;
    if (std::string why = common_refusal(s); !why.empty())
        return refused(f.model, why);
    if (s.yy == 0)
        return refused(f.model, "All points lie on a horizontal line, so x on y has no slope.");
    f.ok = true;
    f.n_used = s.count;
    f.centre_x = s.mx, f.centre_y = s.my;
    const double c = s.xy / s.yy; // x = c·y + d
    const double rss = std::max(0.0, s.xx - c * s.xy);
    f.residual_ss = s.true_sum(rss);
    f.residual_way = Residual_way::horizontal;
    f.direction_x = 1, f.direction_y = 0;
    if (c == 0) {
        f.vertical = true;
        f.x_vertical = s.mx;
        return f;
    }
    f.slope = 1 / c;
    f.intercept = s.my - f.slope * s.mx;
    if (s.count >= 3 && s.weight > 2) {
        // The slope 1/c changes by 1/c² per unit of c.
        const double c_stderr = std::sqrt(rss / ((s.weight - 2) * s.yy));
        f.slope_stderr = c_stderr / (c * c);
        f.intercept_stderr = intercept_stderr(s, f.slope, f.slope_stderr, s.weight - 2);
    }
    return f;
}

Model_fit closed_form(Fit_model model, const Sums& s, const Model_options& options)
{
    switch (model) {
    case Fit_model::deming:
        return deming_of_sums(s, options.lambda);
    case Fit_model::sma:
        return sma_of_sums(s);
    case Fit_model::ols_yx:
        return ols_yx_of_sums(s);
    case Fit_model::ols_xy:
        return ols_xy_of_sums(s);
    default:
        return refused(model, "needs the points");
    }
}

bool closed(Fit_model model) { return model != Fit_model::york && model != Fit_model::robust; }

} // namespace

namespace internal {

void set_line(Model_fit& fit, double cx, double cy, double ux, double uy)
{
    if (ux == 0) {
        fit.vertical = true;
        fit.x_vertical = cx;
        fit.slope = fit.intercept = none;
        return;
    }
    fit.vertical = false;
    fit.slope = uy / ux;
    fit.intercept = cy - fit.slope * cx;
}

Model_fit orthogonal_of_xy(const double* xs, const double* ys, const std::vector<std::size_t>& used)
{
    Moments_2_batch batch;
    for (std::size_t i : used)
        batch.add(xs[i], ys[i]);
    const Moments_2& m = batch.sums();
    Sums s = sums_of_moments(m);
    s.count = used.size();
    return orthogonal_of_statistics(fit_statistics_from_moments<K>(m), s.count, s.weight);
}

} // namespace internal

const char* model_name(Fit_model m)
{
    switch (m) {
    case Fit_model::orthogonal:
        return "orthogonal";
    case Fit_model::deming:
        return "deming";
    case Fit_model::sma:
        return "sma";
    case Fit_model::york:
        return "york";
    case Fit_model::ols_yx:
        return "ols-yx";
    case Fit_model::ols_xy:
        return "ols-xy";
    case Fit_model::robust:
        return "robust";
    }
    return "orthogonal";
}

std::optional<Fit_model> model_from_name(std::string_view name)
{
    for (Fit_model m : {Fit_model::orthogonal, Fit_model::deming, Fit_model::sma, Fit_model::york, Fit_model::ols_yx,
                        Fit_model::ols_xy, Fit_model::robust})
        if (name == model_name(m))
            return m;
    return std::nullopt;
}

Model_fit fit_model_from_moments(Fit_model model, const Moments_2& m, const Model_options& options)
{
    if (!closed(model))
        return refused(model, "needs the points");
    const Sums s = sums_of_moments(m);
    if (model == Fit_model::orthogonal)
        return orthogonal_of_statistics(fit_statistics_from_moments<K>(m), s.count, s.weight);
    return closed_form(model, s, options);
}

Model_fit fit_model(Fit_model model, const std::vector<Model_point>& points, const Model_options& options)
{
    // Bad weights and coordinates are refused before any sum is taken.
    bool unit = true;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Model_point& p = points[i];
        if (!(p.w >= 0) || !std::isfinite(p.w))
            return refused(model, "The weight of point " + std::to_string(i + 1) + " is not a number of 0 or more.");
        if (p.w > 0 && (!std::isfinite(p.x) || !std::isfinite(p.y)))
            return refused(model, "Point " + std::to_string(i + 1) + " has a coordinate that is not a finite number.");
        unit = unit && p.w == 1;
    }
    if (model == Fit_model::york)
        return internal::york_fit(points, options);
    if (unit && model != Fit_model::robust) {
        // Unweighted: the fit's own pass, whose orthogonal line is the one
        // linear_least_squares_fitting_2 gives.
        const Point_iterator first{points.data()}, beyond{points.data() + points.size()};
        if (model == Fit_model::orthogonal)
            return orthogonal_of_statistics(fit_statistics_2<Point_iterator, K>(first, beyond), points.size(),
                                            double(points.size()));
        return closed_form(model, sums_of_points(first, beyond, points.size()), options);
    }
    std::vector<std::size_t> used; // the points of weight > 0
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i].w > 0)
            used.push_back(i);
    if (model == Fit_model::robust) {
        std::vector<double> xs(points.size()), ys(points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            xs[i] = points[i].x, ys[i] = points[i].y;
        return internal::robust_fit(xs.data(), ys.data(), used, options);
    }
    // Weighted: the weighted centroid and covariance, from the exact sums.
    Moments_2_batch batch;
    for (std::size_t i : used)
        batch.add(points[i].x, points[i].y, points[i].w);
    const Moments_2& m = batch.sums();
    Sums s = sums_of_moments(m);
    s.count = used.size();
    if (model == Fit_model::orthogonal)
        return orthogonal_of_statistics(fit_statistics_from_moments<K>(m), s.count, s.weight);
    return closed_form(model, s, options);
}

Model_fit fit_model(Fit_model model, const double* xs, const double* ys, std::size_t n, const Model_options& options)
{
    if (model == Fit_model::york)
        return refused(model, "York's fit needs an uncertainty in x and in y for every point (columns sx and sy).");
    if (model == Fit_model::robust) {
        for (std::size_t i = 0; i < n; ++i)
            if (!std::isfinite(xs[i]) || !std::isfinite(ys[i]))
                return refused(model,
                               "Point " + std::to_string(i + 1) + " has a coordinate that is not a finite number.");
        std::vector<std::size_t> used(n);
        for (std::size_t i = 0; i < n; ++i)
            used[i] = i;
        return internal::robust_fit(xs, ys, used, options);
    }
    const Xy_iterator first{xs, ys}, beyond{xs + n, ys + n};
    // Coordinates that are not finite make sums that are not: refused there.
    if (model == Fit_model::orthogonal)
        return orthogonal_of_statistics(fit_statistics_2<Xy_iterator, K>(first, beyond), n, double(n));
    return closed_form(model, sums_of_points(first, beyond, n), options);
}

void residual_foot(const Model_fit& fit, const Model_point& p, double& foot_x, double& foot_y)
{
    foot_x = p.x, foot_y = p.y;
    if (!fit.ok)
        return;
    if (fit.residual_way == Residual_way::per_point) {
        // York's adjusted point: x̂ = X̄ + β, on the line, with β from the
        // point's own weights and the correlation of its errors.
        const double b = fit.slope;
        const double wx = 1 / (p.sx * p.sx), wy = 1 / (p.sy * p.sy);
        if (!(wx > 0 && wy > 0 && std::isfinite(wx) && std::isfinite(wy)))
            return;
        const double alpha = std::sqrt(wx * wy);
        const double w = wx * wy / (wx + b * b * wy - 2 * b * p.r * alpha);
        const double u = p.x - fit.centre_x, v = p.y - fit.centre_y;
        const double beta = w * (u / wy + b * v / wx - (b * u + v) * p.r / alpha);
        foot_x = fit.centre_x + beta;
        foot_y = fit.centre_y + b * beta;
        return;
    }
    if (fit.residual_way == Residual_way::vertical && !fit.vertical) {
        foot_y = fit.slope * p.x + fit.intercept;
        return;
    }
    if (fit.residual_way == Residual_way::horizontal && fit.vertical) {
        foot_x = fit.x_vertical;
        return;
    }
    // Along the residual's direction d to the line through c along u:
    // p + t·d lies on it where (p + t·d − c) × u = 0.
    const double ux = fit.vertical ? 0 : 1, uy = fit.vertical ? 1 : fit.slope;
    const double cx = fit.vertical ? fit.x_vertical : fit.centre_x, cy = fit.centre_y;
    const double dx = fit.direction_x, dy = fit.direction_y;
    const double cross = dx * uy - dy * ux;
    if (cross == 0 || !std::isfinite(cross))
        return;
    const double t = -((p.x - cx) * uy - (p.y - cy) * ux) / cross;
    foot_x = p.x + t * dx;
    foot_y = p.y + t * dy;
}

} // namespace VELK

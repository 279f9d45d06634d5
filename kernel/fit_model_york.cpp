// York's fit of points with a standard uncertainty in x and in y each, and
// the correlation of the two errors: the iteration of York, Evensen,
// Martínez López and De Basabe Delgado (2004), which gives the line of York
// (1966) and its standard errors.
#include "kernel/fit_model_parts.h"

#include <cmath>
#include <limits>
#include <string>

namespace VELK::internal {

namespace {

struct York_point {
    double x, y, wx, wy, r, alpha;
};

// One step's sums at slope b: the weights W_i, the weighted means, and the
// slope they give next.
struct York_step {
    double sum_w = 0, mean_x = 0, mean_y = 0, next_slope = 0;

    York_step(const std::vector<York_point>& points, double b)
    {
        double sx = 0, sy = 0;
        for (const York_point& p : points) {
            const double w = weight(p, b);
            sum_w += w;
            sx += w * p.x;
            sy += w * p.y;
        }
        mean_x = sx / sum_w, mean_y = sy / sum_w;
        double top = 0, bottom = 0;
        for (const York_point& p : points) {
            const double w = weight(p, b);
            const double u = p.x - mean_x, v = p.y - mean_y;
            const double beta = this->beta(p, w, b, u, v);
            top += w * beta * v;
            bottom += w * beta * u;
        }
        next_slope = top / bottom;
    }

    // W_i = ωx·ωy / (ωx + b²·ωy − 2·b·r·α)
    static double weight(const York_point& p, double b)
    {
        return p.wx * p.wy / (p.wx + b * b * p.wy - 2 * b * p.r * p.alpha);
    }

    // β_i = W_i·(U/ωy + b·V/ωx − (b·U + V)·r/α): x̂_i − X̄ of the adjusted point.
    static double beta(const York_point& p, double w, double b, double u, double v)
    {
        return w * (u / p.wy + b * v / p.wx - (b * u + v) * p.r / p.alpha);
    }
};

Model_fit refused(std::string why)
{
    Model_fit f;
    f.model = Fit_model::york;
    f.why = std::move(why);
    return f;
}

} // namespace

Model_fit york_fit(const std::vector<Model_point>& points, const Model_options& options)
{
    std::vector<York_point> used;
    used.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Model_point& p = points[i];
        if (!(p.w > 0))
            continue;
        if (!(p.sx > 0 && p.sy > 0) || !std::isfinite(p.sx) || !std::isfinite(p.sy))
            return refused("York's fit needs an uncertainty in x and in y for every point (columns sx and sy).");
        const double r = std::isnan(p.r) ? 0.0 : p.r;
        if (!(r >= -1 && r <= 1))
            return refused("The correlation of the errors of point " + std::to_string(i + 1)
                           + " lies outside -1 to 1.");
        const double wx = 1 / (p.sx * p.sx), wy = 1 / (p.sy * p.sy);
        if (!std::isfinite(wx) || !std::isfinite(wy) || !(wx > 0 && wy > 0))
            return refused("The uncertainties of point " + std::to_string(i + 1)
                           + " are too small or too large to weigh it.");
        used.push_back({p.x, p.y, wx, wy, r, std::sqrt(wx * wy)});
    }
    if (used.size() < 2)
        return refused("A line needs at least two points.");

    // The start: the ordinary slope of y on x, about the plain mean.
    double mx = 0, my = 0;
    for (const York_point& p : used)
        mx += p.x, my += p.y;
    mx /= double(used.size()), my /= double(used.size());
    double sxx = 0, sxy = 0, syy = 0;
    for (const York_point& p : used) {
        sxx += (p.x - mx) * (p.x - mx);
        sxy += (p.x - mx) * (p.y - my);
        syy += (p.y - my) * (p.y - my);
    }
    if (sxx == 0 && syy == 0)
        return refused("All points lie at one place, which fixes no line.");
    if (sxx == 0)
        return refused("All points lie on a vertical line, which York's fit cannot give as y = a + b·x.");
    double b = sxy / sxx;
    // The iteration works about the plain mean: with coordinates near 1e8
    // the weighted means' rounding alone moves the slope by more than the
    // tolerance, and the iteration never settles.
    for (York_point& p : used)
        p.x -= mx, p.y -= my;

    // Settled when the slope changes by less than the tolerance, or when it
    // has come within the rounding of the sums (1e-10 of the slope or of the
    // spreads' ratio, a slope's natural unit) and changes no less than the
    // step before: a smaller tolerance than the sums can hold must not turn
    // into a failure.
    const double unit = std::sqrt(syy / sxx);
    const int most = std::max(1, options.max_iterations);
    int taken = 0;
    bool converged = false;
    double change_before = INFINITY;
    while (taken < most) {
        ++taken;
        const double next = York_step(used, b).next_slope;
        if (!std::isfinite(next))
            break;
        const double change = std::abs(next - b);
        const bool settled = change <= options.tolerance * std::abs(next)
                             || (change <= 1e-10 * std::max(std::abs(next), unit) && change >= change_before);
        b = next;
        change_before = change;
        if (settled) {
            converged = true;
            break;
        }
    }
    if (!converged)
        return refused("York's iteration did not converge in " + std::to_string(taken) + " iterations.");

    // The line and its errors at the final slope (York et al. 2004, eqs. 13).
    const York_step at(used, b);
    Model_fit f;
    f.model = Fit_model::york;
    f.ok = true;
    f.n_used = used.size();
    f.iterations = taken;
    f.slope = b;
    f.centre_x = at.mean_x + mx, f.centre_y = at.mean_y + my;
    f.intercept = f.centre_y - b * f.centre_x;
    f.residual_way = Residual_way::per_point;
    const double intercept_about_mean = at.mean_y - b * at.mean_x;
    // The adjusted abscissae x̂_i = X̄ + β_i, their weighted mean and spread.
    double sum_wx = 0, chi2 = 0;
    for (const York_point& p : used) {
        const double w = York_step::weight(p, b);
        const double beta = York_step::beta(p, w, b, p.x - at.mean_x, p.y - at.mean_y);
        sum_wx += w * (at.mean_x + beta);
        const double d = p.y - b * p.x - intercept_about_mean;
        chi2 += w * d * d;
    }
    const double mean_adjusted = sum_wx / at.sum_w;
    double spread = 0;
    for (const York_point& p : used) {
        const double w = York_step::weight(p, b);
        const double beta = York_step::beta(p, w, b, p.x - at.mean_x, p.y - at.mean_y);
        const double u = at.mean_x + beta - mean_adjusted;
        spread += w * u * u;
    }
    f.residual_ss = chi2;
    f.slope_stderr = std::sqrt(1 / spread);
    // The intercept's error grows with the distance of the adjusted points' mean from x = 0.
    const double mean_adjusted_x = mean_adjusted + mx;
    f.intercept_stderr = std::sqrt(1 / at.sum_w + mean_adjusted_x * mean_adjusted_x * f.slope_stderr * f.slope_stderr);
    return f;
}

} // namespace VELK::internal

#include "app/model_commands.h"

#include <algorithm>
#include <cmath>
#include <vector>

bool model_needs_points(VELK::Fit_model model)
{
    return model == VELK::Fit_model::york || model == VELK::Fit_model::robust;
}

Fit_input_hold input_hold(const Command_line& command)
{
    Fit_input_hold hold;
    hold.points = command.bootstrap > 0;
    hold.model_points = model_needs_points(command.model);
    hold.model = QStringLiteral("--model %1").arg(QString::fromUtf8(VELK::model_name(command.model)));
    return hold;
}

VELK::Model_options model_options(const Command_line& command)
{
    VELK::Model_options o;
    o.lambda = command.lambda;
    if (command.seed)
        o.seed = *command.seed;
    return o;
}

namespace {

// The seed of a robust fit goes with its report, so that the run can be
// made again.
Model_report report_of(VELK::Model_fit fit, const VELK::Model_options& options)
{
    Model_report r;
    r.fit = std::move(fit);
    if (r.fit.model == VELK::Fit_model::robust)
        r.seed = options.seed;
    // The lambda asked for is said even of a fit that could not be made.
    if (r.fit.model == VELK::Fit_model::deming && !std::isfinite(r.fit.lambda))
        r.fit.lambda = options.lambda;
    return r;
}

bool given(double uncertainty) { return uncertainty > 0 && std::isfinite(uncertainty); }

// York's refusal of a file whose sx or sy column is there but empty, 0 (or
// too far off to weigh) on a row says which row: the column's other rows
// do not show the user where to look.
void name_the_line_without_uncertainty(VELK::Model_fit& fit, const Fit_input& input)
{
    const std::vector<VELK::Model_point>& points = input.model_points;
    const bool has_sx =
        std::any_of(points.begin(), points.end(), [](const VELK::Model_point& p) { return given(p.sx); });
    const bool has_sy =
        std::any_of(points.begin(), points.end(), [](const VELK::Model_point& p) { return given(p.sy); });
    for (std::size_t i = 0; i < points.size() && i < input.model_lines.size(); ++i) {
        const VELK::Model_point& p = points[i];
        if (!(p.w > 0))
            continue;
        const char* missing = has_sx && !given(p.sx) ? "sx" : has_sy && !given(p.sy) ? "sy" : nullptr;
        if (!missing)
            continue;
        fit.why = "York's fit needs an uncertainty in x and in y for every point (columns sx and sy): line "
                  + std::to_string(input.model_lines[i]) + " has no " + missing + " above 0.";
        return;
    }
}

} // namespace

Model_report model_of_sums(const VELK::Moments_2& m, const Command_line& command)
{
    const VELK::Model_options options = model_options(command);
    return report_of(VELK::fit_model_from_moments(command.model, m, options), options);
}

Model_report model_of_points(const Fit_input& input, const Command_line& command)
{
    const VELK::Model_options options = model_options(command);
    if (model_needs_points(command.model)) {
        Model_report r = report_of(VELK::fit_model(command.model, input.model_points, options), options);
        if (command.model == VELK::Fit_model::york && !r.fit.ok)
            name_the_line_without_uncertainty(r.fit, input);
        const std::size_t shown = std::min(r.fit.outliers.size(), max_outlier_lines);
        for (std::size_t i = 0; i < shown; ++i) {
            const std::size_t at = r.fit.outliers[i];
            r.outlier_lines.push_back(at < input.model_lines.size() ? input.model_lines[at] : 0);
        }
        return r;
    }
    // The closed forms read x and y apart, and the copy takes 16 bytes a
    // point: beyond copied_points_max (points held for the bootstrap) the
    // line comes from the sums, which agree to about 1e-12.
    const std::size_t n = input.points.size();
    if (n > copied_points_max)
        return model_of_sums(input.moments, command);
    std::vector<double> xs(n), ys(n);
    for (std::size_t i = 0; i < n; ++i) {
        xs[i] = input.points[i].px;
        ys[i] = input.points[i].py;
    }
    return report_of(VELK::fit_model(command.model, xs.data(), ys.data(), n, options), options);
}

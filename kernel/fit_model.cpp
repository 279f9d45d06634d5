#include "kernel/fit_model.h"

namespace VELK {

namespace {

Model_fit not_built(Fit_model model)
{
    Model_fit f;
    f.model = model;
    f.why = "not built yet";
    return f;
}

} // namespace

const char* model_name(Fit_model m)
{
    switch (m) {
    case Fit_model::orthogonal: return "orthogonal";
    case Fit_model::deming: return "deming";
    case Fit_model::sma: return "sma";
    case Fit_model::york: return "york";
    case Fit_model::ols_yx: return "ols-yx";
    case Fit_model::ols_xy: return "ols-xy";
    case Fit_model::robust: return "robust";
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

Model_fit fit_model_from_moments(Fit_model model, const Moments_2&, const Model_options&) { return not_built(model); }

Model_fit fit_model(Fit_model model, const std::vector<Model_point>&, const Model_options&)
{
    return not_built(model);
}

Model_fit fit_model(Fit_model model, const double*, const double*, std::size_t, const Model_options&)
{
    return not_built(model);
}

void residual_foot(const Model_fit&, const Model_point& p, double& foot_x, double& foot_y)
{
    foot_x = p.x;
    foot_y = p.y;
}

} // namespace VELK

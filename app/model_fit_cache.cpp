/*
 * Holds one fit of the point store and works it out anew when the store's key or the model choice
 * differs from the last time. A closed form takes the cache's weighted sums if it gives them, else
 * two bare coordinate arrays; the other models read whole points with their extras. A separate
 * function turns a fit into a line to draw.
 */
#include "app/model_fit_cache.h"

#include "app/point_extras.h"
#include "app/store_cache.h"

namespace {

// The models whose line the points' sums alone give.
bool closed_form(VELK::Fit_model m)
{
    // A model without a case here counts as one that needs its points.
    switch (m) {
    case VELK::Fit_model::orthogonal:
    case VELK::Fit_model::deming:
    case VELK::Fit_model::sma:
    case VELK::Fit_model::ols_yx:
    case VELK::Fit_model::ols_xy:
        return true;
    case VELK::Fit_model::york:
    case VELK::Fit_model::robust:
        break;
    }
    return false;
}

VELK::Model_point model_point(double x, double y, const Point_extra& e)
{
    VELK::Model_point p;
    p.x = x;
    p.y = y;
    p.w = e.weight;
    p.sx = e.sx;
    p.sy = e.sy;
    p.r = e.rxy;
    return p;
}

} // namespace

void Model_fit_cache::read_points(Store_cache& cache)
{
    // The points have their own key because a fit from sums or coordinates renews key without
    // filling them. York's after a robust fit of the same store reuses them.
    if (points_key && points_key->current())
        return;
    const std::size_t n = point_store.size();
    // Extras one a point, or none (every point plain).
    const bool extras = point_extras.size() == n;
    points.resize(n);
    if (const std::vector<Plain_point>* copy = cache.points()) {
        for (std::size_t i = 0; i < n; ++i)
            points[i] = model_point((*copy)[i].px, (*copy)[i].py, extras ? point_extras[i] : plain_extra());
    } else {
        std::size_t i = 0;
        for (const Point& p : point_store) {
            points[i] = model_point(p.x(), p.y(), extras ? point_extras[i] : plain_extra());
            ++i;
        }
    }
    points_key = Store_key::now();
}

// Keeps no key: fit calls this only once its own key or choice has failed to match.
void Model_fit_cache::read_coordinates(Store_cache& cache)
{
    const std::size_t n = point_store.size();
    xs.resize(n);
    ys.resize(n);
    if (const std::vector<Plain_point>* copy = cache.points()) {
        for (std::size_t i = 0; i < n; ++i) {
            xs[i] = (*copy)[i].px;
            ys[i] = (*copy)[i].py;
        }
    } else {
        std::size_t i = 0;
        for (const Point& p : point_store) {
            xs[i] = p.x();
            ys[i] = p.y();
            ++i;
        }
    }
}

const std::vector<VELK::Model_point>& Model_fit_cache::points_read(Store_cache& cache)
{
    read_points(cache);
    return points;
}

// The reference is to kept, which the next fit of a changed store or choice overwrites.
const VELK::Model_fit& Model_fit_cache::fit(Store_cache& cache, const Model_choice& choice)
{
    if (key && key->current() && key_choice == choice)
        return kept;
    const VELK::Model_options options = choice.options();
    // The weighted closed forms from the blocks' sums, which an edit of a
    // few points updates in a block or two.
    std::optional<VELK::Moments_2> sums;
    if (closed_form(choice.model))
        sums = cache.weighted_sums();
    if (sums) {
        kept = VELK::fit_model_from_moments(choice.model, *sums, options);
    } else if (closed_form(choice.model)) {
        read_coordinates(cache);
        kept = VELK::fit_model(choice.model, xs.data(), ys.data(), xs.size(), options);
    } else {
        read_points(cache);
        kept = VELK::fit_model(choice.model, points, options);
    }
    key = Store_key::now();
    key_choice = choice;
    ++fit_count;
    return kept;
}

std::optional<VELK::Line_2<Rep>> model_line(const VELK::Model_fit& fit)
{
    if (!fit.ok)
        return std::nullopt;
    // Tested before the slope, which a vertical line lacks; x_vertical 3 gives 1·x + 0·y − 3 = 0.
    if (fit.vertical)
        return std::isfinite(fit.x_vertical) ? std::optional(VELK::Line_2<Rep>(1, 0, -fit.x_vertical)) : std::nullopt;
    if (!std::isfinite(fit.slope) || !std::isfinite(fit.intercept))
        return std::nullopt;
    // slope·x − y + intercept = 0
    return VELK::Line_2<Rep>(fit.slope, -1, fit.intercept);
}

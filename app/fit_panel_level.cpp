/*
 * Holds the current level in a single shared object, and signals only when a new value differs
 * from it.
 */
#include "app/fit_panel_level.h"

#include "app/settings.h"

#include <algorithm>
#include <iterator>

Fit_level::Fit_level() : current(kept_fit_alpha()) {}

Fit_level& Fit_level::instance()
{
    static Fit_level level;
    return level;
}

void Fit_level::set_alpha(double alpha)
{
    if (std::find(std::begin(fit_alphas), std::end(fit_alphas), alpha) == std::end(fit_alphas))
        return;
    keep_fit_alpha(alpha);
    if (alpha == current)
        return;
    // Updated before the signal, because slots read alpha() again.
    current = alpha;
    emit changed(alpha);
}

void Fit_level::reload()
{
    const double kept = kept_fit_alpha();
    if (kept == current)
        return;
    current = kept;
    emit changed(kept);
}

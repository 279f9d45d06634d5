#pragma once
// The fit of the point store by the model the user chose (app/fit_model_choice.h),
// kept by the store's one cache (app/store_cache.h), which owns it: worked out
// once a change of the points or of the choice, for every window, layer,
// panel and status bar, which read it only there.
//
// The fit reads the store's points with their extras (the weights; sx and sy,
// which York's fit needs), in the store's order, so that the outliers of the
// robust fit are places in point_store. Where the fit is weighted, the closed
// forms (orthogonal, Deming, scale-free, the two ordinary regressions) take
// the weighted sums the cache keeps by blocks, which follow an edit without
// reading every point again; without weights, from the coordinates alone
// (two arrays of doubles). York's and the robust fit read the points with
// their extras. Either is read once a change, into arrays whose room is
// kept from one fit to the next.
//
// Kept under the store's key (its change count, size and end points) and the
// choice: every step moves the count, so every change of the points, their
// extras or the excluded points is seen, and code that changes the list
// behind the steps' back is seen at the next read.
#include "app/fit_model_choice.h"
#include "app/point_store.h"
#include "kernel/fit_model.h"
#include "kernel/line_2.h"

#include <cstddef>
#include <optional>
#include <vector>

class Store_cache;

class Model_fit_cache {
public:
    // The fit of the store as it is now by choice's model, from cache's
    // points and sums.
    const VELK::Model_fit& fit(Store_cache& cache, const Model_choice& choice);

    // The store's points as the models read them, as they were at the last
    // fit that read them: point i of point_store with its extras. For the
    // residuals of a per-point model (York's).
    const std::vector<VELK::Model_point>& points_read(Store_cache& cache);

    // How often a fit was worked out, for the tests.
    std::size_t fits() const { return fit_count; }

private:
    // Fills points with the store as it is now, unless it holds it already.
    void read_points(Store_cache& cache);
    // Fills xs and ys with the store's coordinates as they are now.
    void read_coordinates(Store_cache& cache);

    std::optional<Store_key> key;
    Model_choice key_choice;
    VELK::Model_fit kept;
    // The points read, and of which store.
    std::vector<VELK::Model_point> points;
    std::optional<Store_key> points_key;
    // The coordinates alone, for the closed forms without weights: a
    // third of the points' bytes to read.
    std::vector<double> xs, ys;
    std::size_t fit_count = 0;
};

// The model's line as the canvas draws it: y = slope·x + intercept, or
// x = x_vertical; none when the fit is not ok.
std::optional<VELK::Line_2<Rep>> model_line(const VELK::Model_fit& fit);

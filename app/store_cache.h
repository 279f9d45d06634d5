#pragma once
// The one owner of what is derived from the point store: the copy of its
// coordinates in one array and the fit's numbers (the fitted line among
// them), shared by every window, layer, panel and status bar, which read
// them only here. Told of every change in one place, by app/point_edit.cpp
// as each step changes the list: an append appends to the copy, a delete
// or a move touches its points, a replace copies anew, so an edit costs the
// points it changed. The fit's numbers are worked out again from the copy
// when next read, once for every window; after points appended only, from
// the last fit's sums and the appended points, to the same bits, so a click
// costs the same at a million points as at a thousand where the fit does not
// read the points again (it does for points close to a line).
//
// Where some point's weight (app/point_extras.h) is not 1, the fit is the
// weighted one: a weight w counts as w points (frequency weights), so the
// centroid and the covariance are weighted means, the variances divide by
// the sum of the weights, and the angle's standard error takes the sum of
// the weights for the number of points; n stays the number of points
// fitted. Its numbers come from the points' sums (VELK::Moments_2): those
// of each block of sum_block() points (summed a batch at a time,
// VELK::Moments_2_batch), merged in the store's order. The blocks' sums are kept and follow the changes as the
// copy does (an append, a delete or an insert makes the blocks from its
// place on anew, a move its block only), so a click or a drag reads a block
// of points, not the store. With every weight 1 the fit is the unweighted
// one, to the bit.
//
// The fit by the model the user chose, when it is not the orthogonal one,
// is kept here too, by a part of its own (app/model_fit_cache.h).
//
// Code that changes the list itself, outside the steps (the tests do), is
// seen at the next read: the copy and the numbers are kept under one key
// (the change count, the size and the end points) and made anew when the
// store no longer matches it.
#include "app/model_fit_cache.h"
#include "app/point_store.h"
#include "kernel/fit_statistics.h"
#include "kernel/moments_2.h"

#include <cstddef>
#include <optional>
#include <vector>

// A point as two plain doubles in place, read as the store's points are
// read: the fit over an array of them does the same arithmetic in the same
// order as over the store, to the bit.
struct Plain_point {
    double px, py;
    double x() const { return px; }
    double y() const { return py; }
};

class Store_cache {
public:
    // The one cache of the point store.
    static Store_cache& shared();

    // From this many points on the store is copied: below it a redraw and a
    // fit read the list in a fraction of a millisecond, and the copy would
    // only take memory. 16 bytes a point beside the list's own 64.
    static constexpr std::size_t default_copy_from = std::size_t(1) << 16;
    std::size_t copy_from() const { return copy_threshold; }
    // Stores of n points on are copied; a very large n copies none.
    void set_copy_from(std::size_t n);

    // What a step did to point_store, just after the list changed and
    // change_count moved: the copy follows it in place.
    void apply(const Store_change& change);

    // The store as it is now, point for point, or nullptr while the store
    // is smaller than copy_from(), or too large to copy.
    const std::vector<Plain_point>* points();

    // The fit's numbers of the store as it is now, its line among them (the
    // line linear_least_squares_fitting_2 gives, to the bit): from the copy
    // where there is one, worked out once a change.
    const VELK::Fit_statistics<Rep>& statistics();

    // The store's fit by choice's model, worked out once a change of the
    // points or the choice (app/model_fit_cache.h).
    const VELK::Model_fit& model_fit(const Model_choice& choice) { return models.fit(*this, choice); }
    // The points as the models read them, with their extras.
    const std::vector<VELK::Model_point>& model_points() { return models.points_read(*this); }
    std::size_t model_fits() const { return models.fits(); }
    // The weighted fit's sums of the whole store when the fit is weighted,
    // nothing otherwise.
    std::optional<VELK::Moments_2> weighted_sums();

    // Counts the changes that touched points the copy held already: every
    // change but points appended at its end, and every copy made anew.
    // While it stays the same, the copy's first points are those it held
    // then, so a picture of them (app/qt_layer_show_ch.h) still shows them.
    std::size_t rewrites() const { return rewrite_count; }

    // The points a block of the weighted fit's sums holds (the last block
    // of the store holds the rest); tests make it small.
    static constexpr std::size_t default_sum_block = 4096;
    std::size_t sum_block() const { return block_size; }
    void set_sum_block(std::size_t n);

    // Whether the fit is weighted: some point has a weight other than 1.
    // Reads the weights appended since it was last asked only, while the
    // store changed by appends alone.
    bool weighted();

    // How often the numbers were worked out, and the copy made from the
    // whole list, for the tests and the benchmarks.
    std::size_t fits() const { return fit_count; }
    // Of those, how many continued the last fit's sums over points
    // appended since, reading only them.
    std::size_t appended_fits() const { return appended_fit_count; }
    std::size_t copies() const { return copy_count; }

private:
    Store_cache() = default;

    // Whether a store of n points is copied.
    bool copied(std::size_t n) const;
    // The copy made to match the store as it is now, when it no longer does.
    void refresh();
    // Follows change in place; false when the copy cannot.
    bool follow(const Store_change& change);
    // The same for the blocks' sums, once the copy followed.
    void follow_blocks(const Store_change& change);
    void forget_blocks();
    void forget_copy();
    // The weighted fit of the store as it is now.
    void fit_weighted();

    std::size_t copy_threshold = default_copy_from;
    // What copy (or its absence) is of; none when it is to be made anew.
    std::optional<Store_key> key;
    bool have_copy = false;
    std::vector<Plain_point> copy;
    // What statistics is of.
    std::optional<Store_key> fit_key;
    VELK::Fit_statistics<Rep> fit;
    // The state of the last fit of the copy, for points appended to it:
    // whether it was of the copy, of how many points, at which rewrites().
    VELK::internal::One_pass_sums<double> one_pass;
    bool fit_of_copy = false;
    std::size_t fit_size = 0;
    std::size_t fit_rewrites = 0;
    // The sums of the store's whole blocks of sum_block() points, from the
    // first on, of the store as key has it; stale where a point moved.
    std::size_t block_size = default_sum_block;
    std::vector<VELK::Moments_2> blocks;
    std::vector<bool> block_stale;
    // What weighted() last found: of how many points, at which rewrites().
    bool some_weight = false;
    std::size_t weights_size = 0;
    std::optional<std::size_t> weights_rewrites;
    // The sums fit_weighted() last fitted.
    VELK::Moments_2 weighted_total;
    Model_fit_cache models;
    std::size_t fit_count = 0;
    std::size_t appended_fit_count = 0;
    std::size_t copy_count = 0;
    std::size_t rewrite_count = 0;
};

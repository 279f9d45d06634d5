#pragma once
// The point store's coordinates in one array, for the work that reads every
// point of a large store: drawing threads split an array among them at
// once, where the list would have to be walked first, and the fit reads it
// in order at memory speed. Kept while the store is unchanged, so a pan or
// a zoom reads the copy again, and shared by every window.
#include "app/point_store.h"
#include "kernel/fit_statistics.h"

#include <vector>

// A point as two plain doubles in place, read as the store's points are
// read: the fit over an array of them does the same arithmetic in the same
// order as over the store, to the bit.
struct Plain_point {
    double px, py;
    double x() const { return px; }
    double y() const { return py; }
};

// The store as it is now, point for point, or nullptr while the store is
// small enough to be read from the list itself (below the size from which
// redraws use the drawing threads) or too large to copy. 16 bytes a point
// beside the list's own.
const std::vector<Plain_point>* store_copy();

// The fit's numbers of the store as it is now, its line among them (the
// line linear_least_squares_fitting_2 gives, to the bit): worked out once
// for every window and every layer that shows them while the store is
// unchanged, from the copy where there is one.
const VELK::Fit_statistics<Rep>& store_statistics();

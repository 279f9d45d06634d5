#pragma once
// Moving points between the point store and the excluded points so that
// every point keeps its place in the data: the two moves below undo each
// other, so one step holds the indices only, never the points.
//
// Neither tells anyone of the change: the step that calls them does, once,
// with the change of the store they made (app/point_edit.cpp).
#include "app/point_extras.h"

#include <cstddef>
#include <list>
#include <vector>

namespace point_exclusion {

// Moves the points at store_indices (into point_store, ascending and
// distinct, each within it) to excluded_points, with their extras, each at
// its place in the data. Returns their places in excluded_points afterwards,
// ascending: what include_at takes to bring them back.
//
// Costs a walk of the list up to the last index, a pass over point_extras
// from the first index on (when there are extras), and a pass over the
// excluded points.
std::vector<std::size_t> exclude_at(const std::vector<std::size_t>& store_indices);

// Moves the excluded points at positions (into excluded_points, ascending
// and distinct, each within it) back into point_store, each at its place in
// the data, with their extras (point_extras is filled with plain extras for
// the other points when it was empty and some extra brought back is not
// plain). Returns their places in point_store afterwards, ascending: what
// exclude_at takes to leave them out again. first, when given, receives
// the first point brought back, in point_store.
//
// Costs a walk of the list up to the last place, a pass over point_extras
// (when there are extras or it is filled), and a pass over the excluded
// points.
std::vector<std::size_t> include_at(const std::vector<std::size_t>& positions,
                                    Point_list::const_iterator* first = nullptr);

} // namespace point_exclusion

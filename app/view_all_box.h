#pragma once
// The box View All shows: the bounding box of the store's points and of
// those left out of the fit.
#include "navigation/qt_widget_standard_toolbar.h"

#include <optional>

// The bounding box of point_store and excluded_points, each point taken in
// their order (the first of equal coordinates kept, as one walk keeps it);
// none when both are empty. A large store is walked in its copy
// (Store_cache) on a thread of its own while this one works out the fit,
// which the redraw of the new view reads next: the walk then takes no time
// of its own.
std::optional<VELK::World_box> view_all_box();

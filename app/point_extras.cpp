/*
 * Holds the global state that goes with point_store.
 */
#include "app/point_extras.h"

std::vector<Point_extra> point_extras;
std::vector<Excluded_point> excluded_points;
std::shared_ptr<const Point_source> point_source;

std::size_t all_points_count() { return point_store.size() + excluded_points.size(); }

const Point_extra& plain_extra()
{
    // Static, so the returned reference outlives the call.
    static const Point_extra plain;
    return plain;
}

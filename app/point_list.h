#pragma once
// The kind of list the point store is, and every list of points that may
// become part of it: nodes from the point store's own allocator
// (app/point_node_allocator.h), so that any two can be spliced.
#include "app/point_node_allocator.h"
#include "kernel/cartesian.h"
#include "kernel/point_2.h"

#include <list>

using Rep = VELK::Cartesian<double>;
using Point = VELK::Point_2<Rep>;
using Point_list = std::list<Point, Point_node_allocator<Point>>;

// A point is a handle of one pointer: its list node, two links and the
// handle, fills one of the allocator's slots exactly.
static_assert(sizeof(Point) == sizeof(void*), "a point's list node fills a slot");
// ... and its coordinates fill another.
static_assert(VELK::small_blocks::fits<VELK::Point_2_rep<Rep>>, "a point's representation fills a slot");

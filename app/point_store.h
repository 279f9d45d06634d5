#pragma once
// The one set of points that every main window shows, and the counter that
// tells the windows it changed.
#include "kernel/cartesian.h"
#include "kernel/point_2.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <list>

using Rep = VELK::Cartesian<double>;
using Point = VELK::Point_2<Rep>;

// The points in the order they were added. Read it freely; change it only
// through app/point_edit.h, so that every change is a step to undo.
extern std::list<Point> point_store;

// Moves by one on every change of the point store; each window redraws when
// it sees the value move.
extern std::int32_t change_count;

// What a result kept from the point store was worked out from: the change
// count, the size, and the first and last points, held so that other
// points cannot take their places while the result is kept.
struct Store_key {
    std::int32_t count = 0;
    std::size_t size = 0;
    Point first, last;

    // The store as it is now.
    static Store_key now();
    // Whether the store is still the one this key was taken of.
    bool current() const;
};

// The main window's caption and the About boxes' title.
extern const QString demo_title;

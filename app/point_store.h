#pragma once
// The one set of points that every main window shows, and the counter that
// tells the windows it changed.
#include "app/point_list.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// The points that are fitted, in the order they were added. Read it freely;
// change it only through app/point_edit.h, so that every change is a step
// to undo. The points left out of the fit and what the points carry
// besides x and y live beside it (app/point_extras.h).
extern Point_list point_store;

// Moves by one on every change of the point store; each window redraws when
// it sees the value move.
extern std::int32_t change_count;

// What one change of the point store did, as the step that made it says:
// count points added at index (at the end for an append; first is the
// first of them, in point_store), count points removed from index, the point
// at index moved from from to to, or the whole store replaced. Told to the
// derived data's owner (app/store_cache.h) once the list has changed.
struct Store_change {
    enum class Kind { added, removed, moved, replaced };
    Kind kind = Kind::replaced;
    std::size_t index = 0;
    std::size_t count = 0;
    Point_list::const_iterator first;
    Point from, to;

    static Store_change added(std::size_t index, std::size_t count, Point_list::const_iterator first)
    {
        Store_change c;
        c.kind = Kind::added;
        c.index = index;
        c.count = count;
        c.first = first;
        return c;
    }
    static Store_change removed(std::size_t index, std::size_t count)
    {
        Store_change c;
        c.kind = Kind::removed;
        c.index = index;
        c.count = count;
        return c;
    }
    static Store_change moved(std::size_t index, const Point& from, const Point& to)
    {
        Store_change c;
        c.kind = Kind::moved;
        c.index = index;
        c.count = 1;
        c.from = from;
        c.to = to;
        return c;
    }
    static Store_change replaced() { return Store_change(); }
};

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

#pragma once
// The one set of points that every main window shows, and the counter that
// tells the windows it changed.
#include "kernel/cartesian.h"
#include "kernel/point_2.h"

#include <QString>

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

// The main window's caption and the About boxes' title.
extern const QString demo_title;

#pragma once
// What the points carry besides x and y, the points left out of the fit,
// and the file rows they came from: beside point_store, which keeps holding
// exactly the points that are fitted, so that the display layer, the fit and
// the generator see the same store as they would without any of this.
//
// All of it changes only through app/point_edit.h, together with the store,
// in the same steps: an edit, its undo and its redo keep the three in step.
#include "app/point_store.h"
#include "pointfile/point_file.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <vector>

// The row of a point that came from no file row (a click, a paste, a
// generated point).
constexpr std::size_t no_row = std::size_t(-1);

// A point's weight (a count: a weight w stands for w equal points in the
// fit), its standard uncertainties (NaN when not given), the correlation of
// its x and y errors (0 when not given), and the row of the opened file it
// was read from (an index into point_source->rows).
struct Point_extra {
    double weight = 1;
    double sx = std::numeric_limits<double>::quiet_NaN();
    double sy = std::numeric_limits<double>::quiet_NaN();
    double rxy = 0;
    std::size_t row = no_row;

    // Whether this is what a point without extras has.
    bool plain() const { return weight == 1 && std::isnan(sx) && std::isnan(sy) && rxy == 0 && row == no_row; }
};

// Empty while every point has the plain extras (no file column gave any,
// no file row stands behind any point); otherwise one per point of
// point_store, in its order.
extern std::vector<Point_extra> point_extras;

// A point left out of the fit: where it stands in the data is given by the
// number of included points before it (its place among point_store's).
struct Excluded_point {
    Point p;
    Point_extra extra;
    std::size_t before = 0;
};

// The points left out, in the data's order: sorted by before, and among
// equal befores in the order they stand in the data.
extern std::vector<Excluded_point> excluded_points;

// A file row as read: where its line stands in the text and the values it
// gave.
struct Source_row {
    std::size_t offset = 0, size = 0;
    double x = 0, y = 0;
    bool excluded = false;
};

// The opened file as read, for Save to write its rows back with every field
// it did not read as it stood.
struct Point_source {
    VELK::Point_file_format format;
    std::string text;
    std::vector<Source_row> rows;
};

// The file the points were read from; null when none (after New, or for
// points that came from no file).
extern std::shared_ptr<const Point_source> point_source;

// Everything one Open, Add or paste hands to the store.
struct Point_data {
    Point_list points;                          // the included points, in order
    std::vector<Point_extra> extras;            // empty, or one per point of points
    std::vector<Excluded_point> excluded;       // before counts points of points
    std::shared_ptr<const Point_source> source; // kept by replace_points (Open); add_points ignores it
};

// The number of points in the data, included and excluded.
std::size_t all_points_count();

// The extras of a point without any.
const Point_extra& plain_extra();

// Calls f(const Point&, const Point_extra&, bool excluded) for every point
// of the data, included and excluded, in the data's order: what Save
// writes and the display shows.
template <class F>
void for_each_data_point(F f)
{
    auto e = excluded_points.cbegin();
    const auto e_end = excluded_points.cend();
    const bool extras = !point_extras.empty();
    std::size_t i = 0;
    for (const Point& p : point_store) {
        for (; e != e_end && e->before <= i; ++e)
            f(e->p, e->extra, true);
        f(p, extras && i < point_extras.size() ? point_extras[i] : plain_extra(), false);
        ++i;
    }
    for (; e != e_end; ++e)
        f(e->p, e->extra, true);
}

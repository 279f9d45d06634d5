#pragma once
// Streaming kernel values into the canvas: a point becomes a mark in the
// current style and size, a line a segment across the effective window.
#include "canvas/qt_widget.h"
#include "kernel/line_2.h"
#include "kernel/point_2.h"

#include <cmath>

namespace VELK {

template <class K>
Qt_widget& operator<<(Qt_widget& w, const Point_2<K>& p)
{
    w.draw_point_mark(w.x_pixel(p.x()), w.y_pixel(p.y()));
    w.do_paint();
    return w;
}

// Streams the points of [first, beyond) in order, with the pixels that
// streaming each one would draw, looking at the drawing state only once.
// One repaint at the end instead of one a point.
template <class InputIterator>
Qt_widget& draw_points(Qt_widget& w, InputIterator first, InputIterator beyond)
{
    Qt_widget::Point_run run(w);
    for (; first != beyond; ++first)
        run.draw(w.x_pixel(first->x()), w.y_pixel(first->y()));
    w.do_paint();
    return w;
}

template <class K>
Qt_widget& operator<<(Qt_widget& w, const Line_2<K>& l)
{
    const Point_2<K> p = l.point();
    const Point_2<K> q = p + l.to_vector();
    w.draw_world_line(p.x(), p.y(), p.x() - q.x(), p.y() - q.y());
    return w;
}

} // namespace VELK

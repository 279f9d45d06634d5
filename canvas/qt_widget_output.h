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

template <class K>
Qt_widget& operator<<(Qt_widget& w, const Line_2<K>& l)
{
    const Point_2<K> p = l.point();
    const Point_2<K> q = p + l.to_vector();
    w.draw_world_line(p.x(), p.y(), p.x() - q.x(), p.y() - q.y());
    return w;
}

} // namespace VELK

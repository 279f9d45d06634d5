#pragma once
// Streaming kernel values into the canvas: a point becomes a mark in the
// current style and size, a line a segment across the effective window.
#include "canvas/qt_widget.h"
#include "canvas/thread_pool.h"
#include "kernel/line_2.h"
#include "kernel/point_2.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <vector>

namespace VELK {

namespace internal {

// Lights the centres of [first, beyond), `count` points, on the pool's
// threads and this one. An array splits into parts at once: parts small
// enough that a thread the machine keeps waiting holds up little, as the
// others take the parts it does not. A list is walked by this thread, which
// cuts it into parts while the others light the parts it has passed.
template <class ForwardIterator>
void light_on_threads(Qt_widget::Point_batch& batch, ForwardIterator first, ForwardIterator beyond, std::size_t count)
{
    constexpr bool array = std::is_base_of_v<std::random_access_iterator_tag,
                                             typename std::iterator_traits<ForwardIterator>::iterator_category>;
    constexpr std::size_t part = array ? 16384 : 32768;
    Thread_pool& pool = Thread_pool::shared();
    batch.use_threads(pool.workers());
    pool.for_parts(
        first, beyond, count, part,
        [&](int thread, std::size_t, ForwardIterator it, std::size_t length) {
            const Qt_widget::Point_batch::Lighter lighter = batch.lighter(thread);
            if constexpr (array) {
                for (const ForwardIterator end = it + std::ptrdiff_t(length); it != end; ++it)
                    lighter.light(it->x(), it->y());
            } else {
                // A copy of beyond of this thread's own, kept in a register:
                // the lit bytes' stores could change beyond itself, to the
                // compiler, which would read it again at every point.
                const ForwardIterator end = beyond;
                for (std::size_t i = 0; i < length && it != end; ++i, ++it)
                    lighter.light(it->x(), it->y());
            }
        },
        [&](int thread) { batch.pack(thread); }, true); // the lit marks are drawn on the threads next
}

// Draws [first, beyond), `count` points or 0 when not known.
template <class InputIterator>
Qt_widget& draw_points(Qt_widget& w, InputIterator first, InputIterator beyond, std::size_t count)
{
    Qt_widget::Point_batch batch(w);
    if (batch.lighting()) {
        using Category = typename std::iterator_traits<InputIterator>::iterator_category;
        const std::size_t from = Qt_widget::Point_batch::threads_from();
        bool threads = false;
        if constexpr (std::is_base_of_v<std::forward_iterator_tag, Category>)
            threads = from != 0 && count >= from && Thread_pool::shared().workers() > 0;
        if (threads) {
            if constexpr (std::is_base_of_v<std::forward_iterator_tag, Category>)
                light_on_threads(batch, first, beyond, count);
        } else {
            const Qt_widget::Point_batch::Lighter lighter = batch.lighter();
            for (; first != beyond; ++first)
                lighter.light(first->x(), first->y());
        }
    } else {
        for (; first != beyond; ++first)
            batch.draw(w.x_pixel(first->x()), w.y_pixel(first->y()));
    }
    batch.finish();
    w.do_paint();
    return w;
}

} // namespace internal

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
    return internal::draw_points(w, first, beyond, 0);
}

// The same for a range known to hold `count` points: from
// Point_batch::threads_from() points on, the pool's threads share the work.
// An array splits among them at once; a list is walked by this thread while
// the others light the parts it has passed.
template <class ForwardIterator>
Qt_widget& draw_points(Qt_widget& w, ForwardIterator first, ForwardIterator beyond, std::size_t count)
{
    return internal::draw_points(w, first, beyond, count);
}

// The line's direction is taken from its coefficients, (-b, a): as the
// difference of two of its points it is lost for a line far from the origin,
// where adding a to a y of 1e19 changes nothing. A power of two brings the
// larger coefficient near 1, exactly, so that no product with a coordinate
// overflows on the way to the window's edges.
template <class K>
Qt_widget& operator<<(Qt_widget& w, const Line_2<K>& l)
{
    using FT = typename K::FT;
    FT dx = -l.b(), dy = l.a();
    const FT largest = std::max(std::abs(dx), std::abs(dy));
    if (largest > 0 && std::isfinite(largest)) {
        const int e = std::ilogb(largest);
        dx = std::scalbn(dx, -e);
        dy = std::scalbn(dy, -e);
    }
    const Point_2<K> p = l.point();
    w.draw_world_line(p.x(), p.y(), dx, dy);
    return w;
}

} // namespace VELK

#pragma once
// Streaming kernel values into the canvas: a point becomes a mark in the
// current style and size, a line a segment across the effective window.
#include "canvas/qt_widget.h"
#include "canvas/thread_pool.h"
#include "kernel/line_2.h"
#include "kernel/point_2.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <vector>

namespace VELK {

namespace internal {

// Lights the centres of [first, beyond) on the pool's threads and this one.
// A list cannot be cut into parts without walking it: this thread walks it
// once following the links only, noting where each part of `part` points
// begins, then every thread lights parts until none is left. Nobody waits
// for anybody while the parts last, so a busy machine that takes a thread
// away for a while slows the redraw by that thread's part at most. Reading
// the points from several threads at once is safe: they are only read,
// never copied.
template <class ForwardIterator>
void light_on_threads(Qt_widget::Point_batch& batch, ForwardIterator& first, ForwardIterator beyond)
{
    constexpr std::size_t part = 8192;
    constexpr std::size_t max_parts = 4096;
    Thread_pool& pool = Thread_pool::shared();
    std::vector<ForwardIterator> starts;
    starts.reserve(256);
    for (; first != beyond && starts.size() < max_parts;) {
        starts.push_back(first);
        for (std::size_t i = 0; i < part && first != beyond; ++i)
            ++first;
    }
    // What lies beyond the last part, on a store of more than 33 million
    // points, the caller lights on its own.
    const ForwardIterator end = first;
    batch.use_threads(pool.workers());
    std::atomic<std::size_t> taken{0};
    pool.run([&](int thread) {
        const Qt_widget::Point_batch::Lighter lighter = batch.lighter(thread);
        for (std::size_t k; (k = taken.fetch_add(1, std::memory_order_relaxed)) < starts.size();) {
            ForwardIterator it = starts[k];
            for (std::size_t i = 0; i < part && it != end; ++i, ++it)
                lighter.light(it->x(), it->y());
        }
        batch.pack(thread);
    });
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
    Qt_widget::Point_batch batch(w);
    if (batch.lighting()) {
        const Qt_widget::Point_batch::Lighter lighter = batch.lighter();
        const std::size_t alone = Qt_widget::Point_batch::threads_from();
        std::size_t n = 0;
        for (; first != beyond && (alone == 0 || n < alone); ++first, ++n)
            lighter.light(first->x(), first->y());
        using Category = typename std::iterator_traits<InputIterator>::iterator_category;
        if constexpr (std::is_base_of_v<std::forward_iterator_tag, Category>) {
            if (first != beyond && Thread_pool::shared().workers() > 0)
                internal::light_on_threads(batch, first, beyond);
        }
        for (; first != beyond; ++first)
            lighter.light(first->x(), first->y());
    } else
        for (; first != beyond; ++first)
            batch.draw(w.x_pixel(first->x()), w.y_pixel(first->y()));
    batch.finish();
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

/*
 * Draws n points from a flat array of alternating x and y as one batch with a single repaint,
 * lighting them where the batch allows it, on the pool's threads when n is large enough.
 */
#include "canvas/qt_widget_output.h"

#include <algorithm>
#include <atomic>

namespace VELK {

Qt_widget& draw_points_xy(Qt_widget& w, const double* xy, std::size_t n)
{
    Qt_widget::Point_batch batch(w);
    if (batch.lighting()) {
        Thread_pool& pool = Thread_pool::shared();
        const std::size_t from = Qt_widget::Point_batch::threads_from();
        if (from != 0 && n >= from && pool.workers() > 0) {
            // Parts small enough that a thread the machine keeps waiting
            // holds up little: the others take the parts it does not.
            constexpr std::size_t part = 16384;
            // Rounded up, so the last part may be short: 40000 points make 3 parts, the last
            // holding 7232.
            const std::size_t parts = (n + part - 1) / part;
            std::atomic<std::size_t> taken{0};
            batch.use_threads(pool.workers());
            pool.run([&](int thread) {
                const Qt_widget::Point_batch::Lighter lighter = batch.lighter(thread);
                // Each fetch_add yields a different k, so no part is lit twice; relaxed order is
                // enough, as the counter publishes no other data.
                for (std::size_t k = taken.fetch_add(1, std::memory_order_relaxed); k < parts;
                     k = taken.fetch_add(1, std::memory_order_relaxed)) {
                    const std::size_t first = k * part;
                    lighter.light(xy + 2 * first, std::min(part, n - first));
                }
                // Runs once on each thread when no part is left, even if it lit none.
                batch.pack(thread);
            });
        } else {
            batch.lighter().light(xy, n);
        }
    } else {
        for (std::size_t i = 0; i < n; ++i)
            batch.draw(w.x_pixel(xy[2 * i]), w.y_pixel(xy[2 * i + 1]));
    }
    batch.finish();
    w.do_paint();
    return w;
}

} // namespace VELK

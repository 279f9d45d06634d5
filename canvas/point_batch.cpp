#include "canvas/point_batch.h"

#include "canvas/thread_pool.h"

namespace VELK {

Qt_widget::Point_batch::Point_batch(Qt_widget& canvas_)
    : canvas(canvas_), centres(canvas_.lit_centres), size(mark_size(canvas_.point_size)),
      stamped(canvas_.point_stamp.prepare(*canvas_.painter, canvas_.point_style, size)), x_min(canvas_.xmin),
      x_scale(canvas_.xscale), y_max(canvas_.ymax), y_scale(canvas_.yscale)
{
    lights = stamped && canvas.point_stamp.begin_lit(centres, canvas.mark_reach(size));
    // Points drawn as they come need the background under them; lit ones
    // can take it with them at finish().
    if (!lights)
        canvas.settle_clear();
}

// A million points take a few milliseconds to walk; threads pay from some
// hundred thousand on.
std::size_t Qt_widget::Point_batch::parallel_from = 200000;

void Qt_widget::Point_batch::use_threads(int n)
{
    threads = n;
    std::vector<Lit_centres>& more = canvas.thread_centres;
    if (more.size() < std::size_t(n))
        more.resize(std::size_t(n));
    for (int i = 0; i < n; ++i)
        more[std::size_t(i)].reset(centres.x0, centres.y0, centres.w, centres.h);
}

Qt_widget::Point_batch::Lighter Qt_widget::Point_batch::lighter(int i) const
{
    Lighter l = lighter();
    if (i > 0)
        l.area = canvas.thread_centres[std::size_t(i - 1)].area();
    return l;
}

void Qt_widget::Point_batch::pack(int i) { (i == 0 ? centres : canvas.thread_centres[std::size_t(i - 1)]).pack(); }

void Qt_widget::Point_batch::finish()
{
    if (!lights)
        return;
    lights = false;
    // The threads' centres are packed on their threads; this thread's, when
    // it lit alone, by draw_lit.
    for (int i = 0; i < threads; ++i)
        centres.merge(canvas.thread_centres[std::size_t(i)]);
    std::vector<QPoint>& edge = canvas.edge_marks;
    edge.clear();
    // Nothing has drawn since the redraw put off its clearing: the lit
    // marks are written with the background.
    const bool with_background = canvas.clear_pending && canvas.painter->device() == canvas.pixmap;
    if (with_background)
        canvas.clear_pending = false;
    canvas.point_stamp.draw_lit(*canvas.painter, centres, edge, threads > 0 ? &Thread_pool::shared() : nullptr,
                                with_background ? &canvas.pending_background : nullptr);
    for (const QPoint& at : edge)
        canvas.paint_point_mark_checked(size, at.x(), at.y());
}

} // namespace VELK

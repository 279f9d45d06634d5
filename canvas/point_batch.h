#pragma once
// The batch of a redraw's points and its lighting: the points' centre pixels
// lit in a bit a pixel, the marks drawn once a lit centre when the batch
// finishes. The loops that light them are the hottest of a redraw.
#include "canvas/lit_centres.h"
#include "canvas/qt_widget.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VELK {

// The points of a redraw, each mark as draw_point_mark would draw it. In a
// state whose marks are one opaque value the batch lights each point's
// centre pixel and draws the mark once a lit centre at finish(): the
// same picture, since such marks cover what lies under them whatever
// the order, at a fraction of the stores. Otherwise each point is drawn
// as it comes. Nothing may change the painter while the batch lasts.
class Qt_widget::Point_batch {
public:
    explicit Point_batch(Qt_widget& canvas);
    // Whether points go to a Lighter rather than to draw().
    bool lighting() const { return lights; }

    // Lights the centre pixel of world points, as x_pixel and y_pixel
    // place them. A copy of the few values it needs, held by the loop
    // itself, so that they stay in registers.
    struct Lighter {
        double x_min, x_scale, y_max, y_scale;
        Lit_centres::Area area;
        void light(double x, double y) const
        {
            const double fx = (x - x_min) * x_scale;
            const double fy = (y - y_max) * y_scale;
#if defined(__SSE2__)
            // The processor's own conversion, rounding towards zero as
            // to_pixel does, gives a value far outside the area for
            // what no int holds and for what is not a number: no checks
            // needed before it.
            const unsigned px = unsigned(_mm_cvttsd_si32(_mm_set_sd(fx)));
            const unsigned row = unsigned(_mm_cvttsd_si32(_mm_set_sd(fy)));
            area.light_unsigned(px, 0u - row);
#else
            // Within this range to_pixel is the plain conversion; beyond
            // it no mark reaches the pixmap.
            if (fx > -far && fx < far && fy > -far && fy < far)
                area.light(int(fx), -int(fy));
#endif
        }
    };
    Lighter lighter() const { return {x_min, x_scale, y_max, y_scale, centres.area()}; }

    // Large batches light their centres on several threads, each into
    // centres of its own: lighter(i) for thread i of n + 1 (0 is the
    // caller's, the lighter() above) once use_threads(n) has set them
    // up; finish() merges them.
    void use_threads(int n);
    Lighter lighter(int i) const;
    // Gathers what thread i lit, on that thread.
    void pack(int i);
    // Points lit on the caller's thread alone before the rest is split
    // among threads; 0 keeps every batch on one thread.
    static std::size_t threads_from() { return parallel_from; }
    static void set_threads_from(std::size_t points) { parallel_from = points; }
    // The mark at pixel (px, py), drawn now.
    void draw(int px, int py)
    {
        if (!(stamped && canvas.point_stamp.draw_prepared(*canvas.painter, px, py)))
            canvas.paint_point_mark_checked(size, px, py);
    }
    // Draws the lit marks.
    void finish();

private:
    static constexpr double far = double(1 << 30);
    static std::size_t parallel_from;
    int threads = 0;
    Qt_widget& canvas;
    Lit_centres& centres;
    int size;
    bool stamped;
    bool lights = false;
    double x_min, x_scale, y_max, y_scale;
};

} // namespace VELK

#include "app/qt_layer_show_ch.h"

#include "canvas/qt_widget.h"
#include "canvas/qt_widget_output.h"
#include "kernel/linear_least_squares_fitting_2.h"

#include <new>
#include <vector>

namespace {

// The store's coordinates, x0, y0, x1, y1, ..., kept while the store is
// unchanged, for every window: a pan or a zoom draws them again from one
// array, which the drawing threads split among them at once, where the
// list would have to be walked first. Kept only for stores that large:
// 16 bytes a point beside the list's own.
struct Store_copy {
    std::optional<Store_key> key;
    std::vector<double> xy;
};

// Far beyond any store that fits in memory twice over: the list alone
// takes some 48 bytes a point.
constexpr std::size_t copied_up_to = std::size_t(1) << 27;

// The copy of the store as it is now, or nullptr when the store is drawn
// from the list.
const std::vector<double>* store_coordinates()
{
    static Store_copy copy;
    const std::size_t from = VELK::Qt_widget::Point_batch::threads_from();
    const std::size_t n = point_store.size();
    if (from == 0 || n < from || n > copied_up_to) {
        copy.key.reset();
        std::vector<double>().swap(copy.xy);
        return nullptr;
    }
    if (copy.key && copy.key->current())
        return &copy.xy;
    copy.key.reset();
    try {
        copy.xy.resize(2 * n);
    } catch (const std::bad_alloc&) {
        std::vector<double>().swap(copy.xy);
        return nullptr;
    }
    double* to = copy.xy.data();
    for (const Point& p : point_store) {
        *to++ = p.x();
        *to++ = p.y();
    }
    copy.key = Store_key::now();
    return &copy.xy;
}

} // namespace

const VELK::Line_2<Rep>& Qt_layer_show_ch::fitted_line()
{
    if (!(fit && fit->key.current())) {
        VELK::Line_2<Rep> line;
        VELK::linear_least_squares_fitting_2(point_store.begin(), point_store.end(), line);
        fit = Fit{Store_key::now(), line};
    }
    return fit->line;
}

void Qt_layer_show_ch::draw()
{
    VELK::Qt_widget& canvas = *widget;
    // One repaint for the whole batch, not one per point.
    canvas.lock();
    canvas << VELK::PointSize(3) << VELK::BLUE;
    if (const std::vector<double>* xy = store_coordinates())
        VELK::draw_points_xy(canvas, xy->data(), point_store.size());
    else
        VELK::draw_points(canvas, point_store.begin(), point_store.end(), point_store.size());
    // Drawn after the points, so the line lies on top of them.
    canvas << VELK::RED;
    if (point_store.size() > 1)
        canvas << fitted_line();
    else
        fit.reset();
    canvas.unlock();
}

#include "app/qt_layer_show_ch.h"

#include "app/point_extras.h"
#include "app/store_cache.h"
#include "canvas/qt_widget_output.h"

const VELK::Line_2<Rep>& Qt_layer_show_ch::fitted_line() { return Store_cache::shared().statistics().line; }

void Qt_layer_show_ch::draw()
{
    VELK::Qt_widget& canvas = *widget;
    // One repaint for the whole batch, not one per point.
    canvas.lock();
    canvas << VELK::PointSize(3) << VELK::BLUE;
    if (Store_cache::shared().points()) {
        draw_copy(canvas);
    } else {
        kept = false;
        kept_picture = QImage();
        VELK::draw_points(canvas, point_store.begin(), point_store.end(), point_store.size());
        drawn = point_store.size();
    }
    // After the kept picture was taken, so that it holds the points in the
    // fit alone, and in the drawing state the next draw starts from.
    draw_excluded(canvas);
    // Drawn after the points, so the line lies on top of them.
    canvas << VELK::RED;
    if (point_store.size() > 1)
        canvas << fitted_line();
    canvas.unlock();
}

void Qt_layer_show_ch::draw_copy(VELK::Qt_widget& canvas)
{
    Store_cache& cache = Store_cache::shared();
    const std::vector<Plain_point>& copy = *cache.points();
    const VELK::Qt_widget::Picture_key key = canvas.picture_key();
    // The marks are of one colour and cover what lies under them, so the
    // kept picture with the new marks over it is the picture of all of
    // them: the same pixels as drawing them all.
    const bool plain = canvas.picture_plain();
    std::size_t from = 0;
    if (kept && plain && cache.rewrites() == kept_rewrites && key == kept_key && copy.size() >= kept_count
        && canvas.restore_picture(kept_picture))
        from = kept_count;
    VELK::draw_points(canvas, copy.begin() + std::ptrdiff_t(from), copy.end(), copy.size() - from);
    drawn = copy.size() - from;
    // Kept only when the points were drawn onto the background alone.
    kept = plain && canvas.keep_picture(kept_picture);
    kept_count = copy.size();
    kept_rewrites = cache.rewrites();
    kept_key = key;
}

void Qt_layer_show_ch::draw_excluded(VELK::Qt_widget& canvas)
{
    if (excluded_points.empty())
        return;
    const VELK::PointStyle style = canvas.get_point_style();
    const unsigned int size = canvas.get_point_size();
    const QColor colour = canvas.color();
    canvas << VELK::CIRCLE << VELK::PointSize(excluded_point_size)
           << VELK::Color(excluded_grey, excluded_grey, excluded_grey);
    for (const Excluded_point& e : excluded_points)
        canvas.draw_point_mark(canvas.x_pixel(e.p.x()), canvas.y_pixel(e.p.y()));
    canvas << style << VELK::PointSize(size);
    canvas.setColor(colour);
}

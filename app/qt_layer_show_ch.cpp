#include "app/qt_layer_show_ch.h"

#include "app/store_cache.h"
#include "canvas/qt_widget.h"
#include "canvas/qt_widget_output.h"

const VELK::Line_2<Rep>& Qt_layer_show_ch::fitted_line() { return Store_cache::shared().statistics().line; }

void Qt_layer_show_ch::draw()
{
    VELK::Qt_widget& canvas = *widget;
    // One repaint for the whole batch, not one per point.
    canvas.lock();
    canvas << VELK::PointSize(3) << VELK::BLUE;
    if (const std::vector<Plain_point>* copy = Store_cache::shared().points())
        VELK::draw_points(canvas, copy->begin(), copy->end(), copy->size());
    else
        VELK::draw_points(canvas, point_store.begin(), point_store.end(), point_store.size());
    // Drawn after the points, so the line lies on top of them.
    canvas << VELK::RED;
    if (point_store.size() > 1)
        canvas << fitted_line();
    canvas.unlock();
}

#include "app/qt_layer_show_ch.h"

#include "app/point_store.h"
#include "canvas/qt_widget.h"
#include "canvas/qt_widget_output.h"
#include "kernel/line_2.h"
#include "kernel/linear_least_squares_fitting_2.h"

void Qt_layer_show_ch::draw()
{
    VELK::Qt_widget& canvas = *widget;
    // One repaint for the whole batch, not one per point.
    canvas.lock();
    canvas << VELK::PointSize(3) << VELK::BLUE;
    VELK::draw_points(canvas, point_store.begin(), point_store.end());
    // Drawn after the points, so the line lies on top of them.
    canvas << VELK::RED;
    if (point_store.size() > 1) {
        VELK::Line_2<Rep> line;
        VELK::linear_least_squares_fitting_2(point_store.begin(), point_store.end(), line);
        canvas << line;
    }
    canvas.unlock();
}

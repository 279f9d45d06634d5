#include "app/qt_layer_show_ch.h"

#include "app/store_copy.h"
#include "canvas/qt_widget.h"
#include "canvas/qt_widget_output.h"
#include "kernel/linear_least_squares_fitting_2.h"

const VELK::Line_2<Rep>& Qt_layer_show_ch::fitted_line()
{
    if (!(fit && fit->key.current())) {
        VELK::Line_2<Rep> line;
        if (const std::vector<Plain_point>* copy = store_copy())
            VELK::linear_least_squares_fitting_2(copy->begin(), copy->end(), line);
        else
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
    if (const std::vector<Plain_point>* copy = store_copy())
        VELK::draw_points(canvas, copy->begin(), copy->end(), copy->size());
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

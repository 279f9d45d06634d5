#pragma once
// Shows the world coordinates of the pointer in the main window's status bar
// while the pointer moves over the canvas.
#include "canvas/qt_widget_layer.h"

#include <QPoint>
#include <QString>

class QMainWindow;

namespace VELK {

// One coordinate as the read-out shows it: rounded to the first decimal
// place at which two neighbouring pixels differ (pixel: the world size of
// one pixel on that axis), then written in the general format with 15
// significant digits, which chooses between the plain and the exponent form
// and drops the zeros the rounding leaves; more digits (up to 17) where a
// view needs them. No locale, no group separator, no negative zero.
QString mouse_coordinate(double value, double pixel);

// "x=%1 y=%2", each number as mouse_coordinate gives it, padded on the right
// to 20 characters and never cut.
QString mouse_coordinates_text(double x, double y, double x_pixel, double y_pixel);

class Qt_widget_show_mouse_coordinates : public Qt_widget_layer {
public:
    Qt_widget_show_mouse_coordinates(QMainWindow& main_window, QObject* parent = nullptr, const char* name = nullptr);

    void mouseMoveEvent(QMouseEvent* e) override;
    // The pointer left the canvas: its last coordinates stay in the status
    // bar, but no longer follow the view.
    void leaveEvent(QEvent* e) override;
    // After every redraw (a zoom, a pan) the pointer's place over the
    // canvas shows a new world point: the read-out follows.
    void draw() override;

protected:
    void deactivating() override;

private:
    void show_at(QPoint pos);

    QMainWindow* main_window;
    // Where the pointer was last seen over the canvas, while it is there.
    bool inside = false;
    QPoint last_pos;
    QString shown;
};

} // namespace VELK

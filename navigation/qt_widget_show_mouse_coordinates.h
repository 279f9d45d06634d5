#pragma once
// Shows the world coordinates of the pointer in the main window's status bar
// while the pointer moves over the canvas.
#include "canvas/qt_widget_layer.h"

#include <QPoint>
#include <QString>

class QMainWindow;

namespace VELK {

// "x=%1 y=%2", each number in the general format with 15 digits, padded on
// the right to 20 characters and never cut.
QString mouse_coordinates_text(double x, double y);

class Qt_widget_show_mouse_coordinates : public Qt_widget_layer {
public:
    Qt_widget_show_mouse_coordinates(QMainWindow& main_window, QObject* parent = nullptr,
                                     const char* name = nullptr);

    void mouseMoveEvent(QMouseEvent* e) override;
    // The pointer left the canvas: its coordinates go from the status bar.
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

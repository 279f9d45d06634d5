#pragma once
// Shows the world coordinates of the pointer in the main window's status bar
// while the pointer moves over the canvas.
#include "canvas/qt_widget_layer.h"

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

protected:
    void deactivating() override;

private:
    QMainWindow* main_window;
};

} // namespace VELK

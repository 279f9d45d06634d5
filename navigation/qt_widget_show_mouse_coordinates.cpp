#include "navigation/qt_widget_show_mouse_coordinates.h"

#include "canvas/qt_widget.h"

#include <QMainWindow>
#include <QMouseEvent>
#include <QStatusBar>

namespace VELK {

QString mouse_coordinates_text(double x, double y)
{
    return QString("x=%1 y=%2").arg(x, -20, 'g', 15).arg(y, -20, 'g', 15);
}

Qt_widget_show_mouse_coordinates::Qt_widget_show_mouse_coordinates(QMainWindow& main_window,
                                                                   QObject* parent, const char* name)
    : Qt_widget_layer(parent, name), main_window(&main_window)
{
}

void Qt_widget_show_mouse_coordinates::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    double x, y;
    widget->x_real(pos.x(), x);
    widget->y_real(pos.y(), y);
    main_window->statusBar()->showMessage(mouse_coordinates_text(x, y));
}

void Qt_widget_show_mouse_coordinates::deactivating()
{
    main_window->statusBar()->clearMessage();
}

} // namespace VELK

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

void Qt_widget_show_mouse_coordinates::show_at(QPoint pos)
{
    double x, y;
    widget->x_real(pos.x(), x);
    widget->y_real(pos.y(), y);
    shown = mouse_coordinates_text(x, y);
    main_window->statusBar()->showMessage(shown);
}

void Qt_widget_show_mouse_coordinates::mouseMoveEvent(QMouseEvent* e)
{
    inside = true;
    last_pos = e->position().toPoint();
    show_at(last_pos);
}

void Qt_widget_show_mouse_coordinates::leaveEvent(QEvent*)
{
    inside = false;
    // Only the read-out goes; a message of someone else stays.
    if (main_window->statusBar()->currentMessage() == shown)
        main_window->statusBar()->clearMessage();
}

void Qt_widget_show_mouse_coordinates::draw()
{
    if (inside && main_window->statusBar()->currentMessage() == shown)
        show_at(last_pos);
}

void Qt_widget_show_mouse_coordinates::deactivating()
{
    inside = false;
    main_window->statusBar()->clearMessage();
}

} // namespace VELK

#include "navigation/qt_widget_show_mouse_coordinates.h"

#include "canvas/qt_widget.h"

#include <QMainWindow>
#include <QMouseEvent>
#include <QStatusBar>

#include <algorithm>
#include <cmath>

namespace VELK {

QString mouse_coordinate(double value, double pixel)
{
    pixel = std::fabs(pixel);
    if (!std::isfinite(value) || !std::isfinite(pixel) || pixel == 0)
        return QString::number(value + 0.0, 'g', 15);
    // The decimal place of the last digit that still tells two neighbouring
    // pixels apart, and how many significant digits reach down to it.
    const int last = int(std::floor(std::log10(pixel)));
    const int lead = value == 0 ? last : int(std::floor(std::log10(std::fabs(value))));
    const int digits = lead - last + 1;
    double rounded;
    if (digits <= 0) {
        // Less than one step of that place from zero: 0 or one step.
        const double step = std::pow(10.0, last);
        rounded = std::fabs(value) >= step / 2 ? std::copysign(step, value) : 0.0;
    } else if (digits > 15) {
        // A deep zoom far from the origin: as many digits as a double has.
        return QString::number(value + 0.0, 'g', std::min(digits, 17));
    } else {
        // Rounded in decimal, not by scaling, which would bring in binary
        // noise and overflow for tiny pixels.
        rounded = QString::number(value, 'e', digits - 1).toDouble();
    }
    return QString::number(rounded + 0.0, 'g', 15);
}

QString mouse_coordinates_text(double x, double y, double x_pixel, double y_pixel)
{
    return QString("x=%1 y=%2").arg(mouse_coordinate(x, x_pixel), -20).arg(mouse_coordinate(y, y_pixel), -20);
}

Qt_widget_show_mouse_coordinates::Qt_widget_show_mouse_coordinates(QMainWindow& main_window_, QObject* parent,
                                                                   const char* name)
    : Qt_widget_layer(parent, name), main_window(&main_window_)
{
}

void Qt_widget_show_mouse_coordinates::show_at(QPoint pos)
{
    double x, y;
    widget->x_real(pos.x(), x);
    widget->y_real(pos.y(), y);
    // One pixel on each axis, measured where the pointer is: the scales
    // may differ between the axes.
    const double x_pixel = widget->x_real(pos.x() + 1) - x;
    const double y_pixel = widget->y_real(pos.y() + 1) - y;
    shown = mouse_coordinates_text(x, y, x_pixel, y_pixel);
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
    // The last coordinates stay where they are; with the pointer gone, a
    // zoom or a pan no longer changes them.
    inside = false;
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

#include "navigation/qt_widget_view_navigation.h"

#include "canvas/qt_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <chrono>
#include <cmath>

namespace VELK {

Qt_widget_view_navigation::Qt_widget_view_navigation(QObject* parent, const char* name)
    : Qt_widget_layer(parent, name), clock([] {
          return std::int64_t(
              std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count());
      })
{
}

void Qt_widget_view_navigation::activating()
{
    if (listening || !widget)
        return;
    listening = true;
    // A view change of anyone else (a button, a tool, the history) ends the
    // burst: the next wheel step is a new view.
    connect(widget, &Qt_widget::rangesChanged, this, [this] {
        if (!own_change)
            in_burst = false;
    });
}

template <class Change>
void Qt_widget_view_navigation::own(Change change)
{
    own_change = true;
    change();
    own_change = false;
}

void Qt_widget_view_navigation::wheelEvent(QWheelEvent* e)
{
    // Partial steps add up; a change of direction starts afresh. Steps
    // during a drag are dropped: the drag's points are pixels of the view
    // it began in.
    const int delta = e->angleDelta().y();
    if (delta == 0 || view_held())
        return;
    if ((delta > 0) != (wheel_rest > 0) && wheel_rest != 0)
        wheel_rest = 0;
    wheel_rest += delta;
    const int steps = wheel_rest / wheel_notch;
    if (steps == 0)
        return;
    wheel_rest -= steps * wheel_notch;

    const std::int64_t now = clock();
    const bool continuing = in_burst && now - last_step_ms <= burst_pause_ms;
    const QPointF pos = e->position();
    bool zoomed = false;
    own([&] { zoomed = widget->zoom_about(std::pow(wheel_step, steps), pos.x(), pos.y()); });
    if (!zoomed)
        return;
    if (continuing && burst_continued)
        burst_continued();
    in_burst = true;
    last_step_ms = now;
}

void Qt_widget_view_navigation::keyPressEvent(QKeyEvent* e)
{
    // Keys with Control, Alt or Meta are someone else's; during a drag the
    // drag has the view.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) || view_held())
        return;
    const double dx = (widget->x_max() - widget->x_min()) / pan_parts;
    const double dy = (widget->y_max() - widget->y_min()) / pan_parts;
    switch (e->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: // the + key without Shift
        widget->zoom(key_zoom);
        break;
    case Qt::Key_Minus:
        widget->zoom(1 / key_zoom);
        break;
    case Qt::Key_Left:
        widget->move_center(-dx, 0);
        break;
    case Qt::Key_Right:
        widget->move_center(dx, 0);
        break;
    case Qt::Key_Up:
        widget->move_center(0, dy);
        break;
    case Qt::Key_Down:
        widget->move_center(0, -dy);
        break;
    default:
        break;
    }
}

void Qt_widget_view_navigation::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::MiddleButton || view_held())
        return;
    panning = true;
    pan_moved = false;
    pan_last = e->position();
}

void Qt_widget_view_navigation::pan_to(QPointF pos)
{
    // The world point grabbed stays under the pointer.
    const double dx = (pan_last.x() - pos.x()) / widget->x_scale();
    const double dy = (pos.y() - pan_last.y()) / widget->y_scale();
    if (dx == 0 && dy == 0)
        return;
    pan_last = pos;
    pan_moved = true;
    widget->move_center(dx, dy, false);
}

void Qt_widget_view_navigation::mouseMoveEvent(QMouseEvent* e)
{
    if (!panning)
        return;
    if (!(e->buttons() & Qt::MiddleButton)) {
        // The release went elsewhere: the drag ends here.
        panning = false;
        if (pan_moved)
            widget->announce_window();
        return;
    }
    pan_to(e->position());
}

void Qt_widget_view_navigation::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::MiddleButton || !panning)
        return;
    pan_to(e->position());
    panning = false;
    if (pan_moved)
        widget->announce_window();
}

} // namespace VELK

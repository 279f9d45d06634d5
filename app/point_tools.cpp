#include "app/point_tools.h"

#include "app/point_edit.h"
#include "canvas/plain_left_button.h"
#include "canvas/qt_widget.h"

#include <QMouseEvent>

#include <cmath>

bool nearest_point(const VELK::Qt_widget& canvas, QPoint pixel, std::size_t& index)
{
    long long distance = 0;
    return nearest_of(
        canvas, pixel, point_store, [](const Point& p) -> const Point& { return p; }, index, distance);
}

namespace {

Point world_point(const VELK::Qt_widget& canvas, QPoint pixel)
{
    return Point(canvas.x_real(pixel.x()), canvas.y_real(pixel.y()));
}

} // namespace

Point_move_layer::Point_move_layer() : Qt_widget_get_point<Rep>(QCursor(Qt::CrossCursor))
{
    QObject::connect(&Point_store_notifier::instance(), &Point_store_notifier::changed, this, [this] {
        if (!moving)
            dragging = false;
    });
}

void Point_move_layer::mousePressEvent(QMouseEvent* e)
{
    if (dragging || !VELK::is_plain_left_button(e))
        return;
    if (!nearest_point(*widget, e->position().toPoint(), index))
        return;
    dragging = true;
    moved = false;
    press_at = e->position().toPoint();
    drag = point_edit::new_drag();
}

void Point_move_layer::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    // A press without a move is no step: the point stays exactly where it
    // was, not at the press pixel's world point.
    if (!dragging || (!moved && at == press_at))
        return;
    moved = true;
    // Far out in an extreme view a pixel's world point may not be finite:
    // such a place is not one to put a point.
    const Point to = world_point(*widget, at);
    if (!std::isfinite(to.x()) || !std::isfinite(to.y()))
        return;
    moving = true;
    point_edit::move_point(index, to, drag);
    moving = false;
}

void Point_move_layer::mouseReleaseEvent(QMouseEvent* e)
{
    if (!dragging || e->button() != Qt::LeftButton)
        return;
    // The release's own place counts, in case no move reached it.
    mouseMoveEvent(e);
    dragging = false;
}

void Point_move_layer::deactivating()
{
    dragging = false;
    Qt_widget_get_point<Rep>::deactivating();
}

Point_delete_layer::Point_delete_layer() : Qt_widget_get_point<Rep>(QCursor(Qt::CrossCursor)) {}

void Point_delete_layer::mousePressEvent(QMouseEvent* e)
{
    if (!VELK::is_plain_left_button(e))
        return;
    std::size_t index = 0;
    if (nearest_point(*widget, e->position().toPoint(), index))
        point_edit::delete_point(index);
}

#pragma once
// The tools that edit the points already there, each a layer of its own
// canvas like the point input: "Move Point" drags the point nearest the
// press, "Delete Point" removes the point nearest a click. Both reach only
// points within pick_radius pixels, and change the store only through
// app/point_edit.h, so each drag or click is one step to undo.
#include "app/point_store.h"
#include "canvas/qt_widget.h"
#include "canvas/qt_widget_get_point.h"

#include <QPoint>

#include <cstddef>

// How far from a point, in pixels, a press still takes it.
constexpr int pick_radius = 6;

// The place in point_store of the point whose pixel on canvas lies nearest
// pixel, within pick_radius; the first of equally near ones. Returns false
// when no point is that near.
bool nearest_point(const VELK::Qt_widget& canvas, QPoint pixel, std::size_t& index);

// The same over any sequence: the place in points of the one whose pixel,
// of the Point that point_of gives for it, lies nearest pixel within
// pick_radius, and its squared distance in pixels.
template <class Range, class Point_of>
bool nearest_of(const VELK::Qt_widget& canvas, QPoint pixel, const Range& points, Point_of point_of, std::size_t& index,
                long long& distance)
{
    // Pixel coordinates saturate at the int range far outside the window;
    // their differences are taken in 64 bits so they cannot overflow.
    long long best = static_cast<long long>(pick_radius) * pick_radius;
    bool found = false;
    std::size_t i = 0;
    for (const auto& item : points) {
        const Point& p = point_of(item);
        const long long dx = static_cast<long long>(canvas.x_pixel(p.x())) - pixel.x();
        const long long dy = static_cast<long long>(canvas.y_pixel(p.y())) - pixel.y();
        if (dx >= -pick_radius && dx <= pick_radius && dy >= -pick_radius && dy <= pick_radius) {
            const long long d = dx * dx + dy * dy;
            if (d < best || (!found && d == best)) {
                best = d;
                index = i;
                found = true;
            }
        }
        ++i;
    }
    if (found)
        distance = best;
    return found;
}

// Both tools show the point input's cross and keep its way with the
// cursor. A cursor of their own would outlive them: a navigation tool
// switched on over one of them saves it and puts it back after it is gone.
class Point_move_layer : public VELK::Qt_widget_get_point<Rep> {
public:
    Point_move_layer();

    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

    bool is_dragging() const { return dragging; }

protected:
    void deactivating() override;

private:
    // Idle, or dragging the point at index, pressed at press_at, as the
    // drag numbered drag; moved once the pointer left the press pixel.
    bool dragging = false;
    bool moved = false;
    std::size_t index = 0;
    QPoint press_at;
    int drag = 0;
    // True while this tool itself changes the store; any other change
    // ends the drag, since index may no longer be the dragged point.
    bool moving = false;
};

class Point_delete_layer : public VELK::Qt_widget_get_point<Rep> {
public:
    Point_delete_layer();

    void mousePressEvent(QMouseEvent* e) override;
};

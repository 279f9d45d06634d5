#pragma once
// The point-input layer: while it is active, a plain left click on the
// canvas becomes a point at the clicked place, handed to the canvas in an
// Object, and the canvas shows the layer's cursor.
#include "canvas/plain_left_button.h"
#include "canvas/qt_widget.h"
#include "canvas/qt_widget_layer.h"
#include "kernel/object.h"
#include "kernel/point_2.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPointer>

namespace VELK {

template <class K>
class Qt_widget_get_point : public Qt_widget_layer {
public:
    explicit Qt_widget_get_point(const QCursor c = QCursor(Qt::CrossCursor), QObject* parent = nullptr,
                                 const char* name = nullptr)
        : Qt_widget_layer(parent, name), cursor(c)
    {
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (!is_plain_left_button(e))
            return;
        const QPoint pos = e->position().toPoint();
        double x, y;
        widget->x_real(pos.x(), x);
        widget->y_real(pos.y(), y);
        widget->new_object(make_object(Point_2<K>(x, y)));
    }

protected:
    void activating() override
    {
        old_cursor = widget->cursor();
        // The point input is switched on and off apart from the navigation
        // tools: the cursor saved here may be that of a tool now active.
        old_cursor_owner = nullptr;
        old_cursor_is_a_tool = false;
        for (Qt_widget_layer* l : widget->get_standard_layers())
            if (l->is_active() && l->does_eat_events()) {
                old_cursor_owner = l;
                old_cursor_is_a_tool = true;
            }
        widget->setCursor(cursor);
    }

    void deactivating() override
    {
        // A tool that went off in the meantime has already put back the
        // cursor it found; its own cursor would be a stale one.
        if (old_cursor_is_a_tool && (!old_cursor_owner || !old_cursor_owner->is_active()))
            return;
        widget->setCursor(old_cursor);
    }

private:
    QCursor cursor;
    QCursor old_cursor;
    QPointer<Qt_widget_layer> old_cursor_owner;
    bool old_cursor_is_a_tool = false;
};

} // namespace VELK

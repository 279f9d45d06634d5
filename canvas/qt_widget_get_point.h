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
        widget->setCursor(cursor);
    }

    void deactivating() override { widget->setCursor(old_cursor); }

private:
    QCursor cursor;
    QCursor old_cursor;
};

} // namespace VELK

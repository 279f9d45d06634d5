#include "navigation/qt_widget_zoomrect.h"

#include "canvas/qt_widget.h"
#include "canvas/plain_left_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace VELK {

Qt_widget_zoomrect::Qt_widget_zoomrect(QObject* parent, const char* name) : Qt_widget_layer(parent, name) {}

Qt_widget_zoomrect::~Qt_widget_zoomrect() = default;

void Qt_widget_zoomrect::mousePressEvent(QMouseEvent* e)
{
    // A second press during a drag does not move the first corner.
    if (!is_plain_left_button(e) || dragging)
        return;
    const QPoint pos = e->position().toPoint();
    first_x = pos.x();
    first_y = pos.y();
    dragging = true;
}

void Qt_widget_zoomrect::mouseMoveEvent(QMouseEvent* e)
{
    // Moves arrive with the button up too (mouse tracking); the drag state
    // alone decides.
    if (!dragging)
        return;
    const QPoint pos = e->position().toPoint();
    widget->setFilled(false);
    const QPainter::CompositionMode old_op = widget->rasterOp();
    const QColor old_color = widget->color();
    widget->setRasterOp(QPainter::RasterOp_SourceXorDestination);
    widget->lock();
    *widget << GREEN;
    if (!canvas_repainted)
        xor_band(last_x, last_y);
    xor_band(pos.x(), pos.y());
    widget->unlock();
    widget->setColor(old_color);
    widget->setRasterOp(old_op);
    last_x = pos.x();
    last_y = pos.y();
    canvas_repainted = false;
}

void Qt_widget_zoomrect::mouseReleaseEvent(QMouseEvent* e)
{
    // A release without a drag (its press carried a modifier, say) is ignored.
    if (!is_plain_left_button(e) || !dragging)
        return;
    const QPoint pos = e->position().toPoint();
    // A rectangle without width or height has no window: the drag goes on.
    if (pos.x() == first_x || pos.y() == first_y)
        return;
    double x, y, xf, yf;
    widget->x_real(pos.x(), x);
    widget->y_real(pos.y(), y);
    widget->x_real(first_x, xf);
    widget->y_real(first_y, yf);
    const double x_min = std::min(x, xf), x_max = std::max(x, xf);
    const double y_min = std::min(y, yf), y_max = std::max(y, yf);
    dragging = false;
    if (!widget->window_within_limits(x_min, x_max, y_min, y_max)) {
        // Deeper than a double can tell pixels apart: like a zoom past that
        // limit, the view stays as it is.
        erase_band();
        return;
    }
    // set_window redraws, which wipes the band through draw().
    widget->set_window(x_min, x_max, y_min, y_max, false);
}

void Qt_widget_zoomrect::keyPressEvent(QKeyEvent* e)
{
    if (e->key() != Qt::Key_Escape || !dragging)
        return;
    erase_band();
    dragging = false;
}

void Qt_widget_zoomrect::leaveEvent(QEvent*)
{
    // The drag survives the pointer leaving; the next move inside draws a
    // fresh band from the same first corner.
    if (dragging)
        erase_band();
}

void Qt_widget_zoomrect::draw() { canvas_repainted = true; }

void Qt_widget_zoomrect::activating()
{
    // Strong focus lets the canvas take the keyboard and so receive Escape.
    old_policy = widget->focusPolicy();
    widget->setFocusPolicy(Qt::StrongFocus);
    old_cursor = widget->cursor();
    widget->setCursor(Qt::CrossCursor);
    canvas_repainted = true;
}

void Qt_widget_zoomrect::deactivating()
{
    widget->setCursor(old_cursor);
    widget->setFocusPolicy(old_policy);
    dragging = false;
    widget->redraw();
}

void Qt_widget_zoomrect::erase_band()
{
    widget->lock();
    widget->setFilled(false);
    const QPainter::CompositionMode old_op = widget->rasterOp();
    const QColor old_color = widget->color();
    widget->setRasterOp(QPainter::RasterOp_SourceXorDestination);
    *widget << GREEN;
    if (!canvas_repainted)
        xor_band(last_x, last_y);
    widget->setColor(old_color);
    widget->setRasterOp(old_op);
    canvas_repainted = true;
    widget->unlock();
}

void Qt_widget_zoomrect::xor_band(int x, int y)
{
    // Antialiased edges would blend instead of flipping bits, and a second
    // drawing would not take the first away exactly.
    QPainter& p = widget->get_painter();
    const bool antialiased = p.testRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawRect(first_x, first_y, x - first_x, y - first_y);
    p.setRenderHint(QPainter::Antialiasing, antialiased);
}

} // namespace VELK

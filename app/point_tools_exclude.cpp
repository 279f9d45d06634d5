#include "app/point_tools_exclude.h"

#include "app/point_edit.h"
#include "app/point_extras.h"
#include "canvas/qt_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

const QString exclude_point_name = QStringLiteral(QT_TRANSLATE_NOOP("point_edit", "Exclude Point"));
const QString include_point_name = QStringLiteral(QT_TRANSLATE_NOOP("point_edit", "Include Point"));

QPoint pixel_of(const VELK::Qt_widget& canvas, const Point& p)
{
    return QPoint(canvas.x_pixel(p.x()), canvas.y_pixel(p.y()));
}

// A press that starts a drag: the left button, Shift allowed (it makes the
// outline), Control and Alt not.
bool starts_drag(const QMouseEvent* e)
{
    return e->button() == Qt::LeftButton && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

Pixel_selection Pixel_selection::rectangle(QPoint corner, QPoint other_corner)
{
    Pixel_selection s;
    s.box = QRect(QPoint(std::min(corner.x(), other_corner.x()), std::min(corner.y(), other_corner.y())),
                  QPoint(std::max(corner.x(), other_corner.x()), std::max(corner.y(), other_corner.y())));
    return s;
}

Pixel_selection Pixel_selection::outline(const QPolygon& corners, const QRect& bounds)
{
    Pixel_selection s;
    s.is_outline = true;
    s.box = corners.boundingRect() & bounds;
    if (s.box.isEmpty())
        return s;
    // The painter's own filling decides what is inside, pixel by pixel, so
    // a point lies inside exactly where the outline, filled, would cover it;
    // without smoothing, a pixel is in or out.
    s.mask = QImage(s.box.size(), QImage::Format_Grayscale8);
    s.mask.fill(0);
    QPainter p(&s.mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(-s.box.topLeft());
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(corners, Qt::WindingFill);
    return s;
}

bool Pixel_selection::contains(QPoint pixel) const
{
    if (!box.contains(pixel))
        return false;
    if (!is_outline)
        return true;
    return mask.constScanLine(pixel.y() - box.top())[pixel.x() - box.left()] != 0;
}

std::vector<std::size_t> included_points_in(const VELK::Qt_widget& canvas, const Pixel_selection& selection)
{
    std::vector<std::size_t> taken;
    std::size_t i = 0;
    for (const Point& p : point_store) {
        if (selection.contains(pixel_of(canvas, p)))
            taken.push_back(i);
        ++i;
    }
    return taken;
}

std::vector<std::size_t> excluded_points_in(const VELK::Qt_widget& canvas, const Pixel_selection& selection)
{
    std::vector<std::size_t> taken;
    for (std::size_t i = 0; i < excluded_points.size(); ++i)
        if (selection.contains(pixel_of(canvas, excluded_points[i].p)))
            taken.push_back(i);
    return taken;
}

bool nearest_excluded_point(const VELK::Qt_widget& canvas, QPoint pixel, std::size_t& index)
{
    long long distance = 0;
    return nearest_of(
        canvas, pixel, excluded_points, [](const Excluded_point& e) -> const Point& { return e.p; }, index, distance);
}

bool toggle_point_at(const VELK::Qt_widget& canvas, QPoint pixel)
{
    std::size_t in = 0, out = 0;
    long long in_distance = 0, out_distance = 0;
    const bool found_in = nearest_of(
        canvas, pixel, point_store, [](const Point& p) -> const Point& { return p; }, in, in_distance);
    const bool found_out = nearest_of(
        canvas, pixel, excluded_points, [](const Excluded_point& e) -> const Point& { return e.p; }, out, out_distance);
    if (found_in && (!found_out || in_distance <= out_distance))
        return point_edit::exclude_points({in}, exclude_point_name);
    if (found_out)
        return point_edit::include_points({out}, include_point_name);
    return false;
}

Point_exclude_layer::Point_exclude_layer(Mode mode)
    : Qt_widget_get_point<Rep>(QCursor(Qt::CrossCursor)), tool_mode(mode)
{
}

QPolygon Point_exclude_layer::shape() const
{
    if (lasso)
        return corners;
    return QPolygon(Pixel_selection::rectangle(press_at, last_at).bounds());
}

void Point_exclude_layer::mousePressEvent(QMouseEvent* e)
{
    // A second press during a drag does not start another.
    if (dragging || !starts_drag(e))
        return;
    dragging = true;
    lasso = e->modifiers().testFlag(Qt::ShiftModifier);
    moved = false;
    press_at = last_at = e->position().toPoint();
    corners = QPolygon({press_at});
    shape_shown = false;
}

void Point_exclude_layer::mouseMoveEvent(QMouseEvent* e)
{
    // Moves arrive with the button up too (mouse tracking); the drag state
    // alone decides.
    const QPoint at = e->position().toPoint();
    if (!dragging || (!moved && at == press_at))
        return;
    moved = true;
    last_at = at;
    if (lasso && at != corners.last()) {
        if (corners.size() < max_corners)
            corners.append(at);
        else
            corners.last() = at;
    }
    widget->lock();
    erase_shape();
    shown = shape();
    xor_shape(shown);
    shape_shown = true;
    widget->unlock();
}

void Point_exclude_layer::mouseReleaseEvent(QMouseEvent* e)
{
    if (!dragging || e->button() != Qt::LeftButton)
        return;
    // The release's own place counts, in case no move reached it.
    mouseMoveEvent(e);
    widget->lock();
    erase_shape();
    widget->unlock();
    dragging = false;
    finish(e->position().toPoint());
    corners.clear();
}

void Point_exclude_layer::finish(QPoint at)
{
    const bool exclude = tool_mode == Mode::exclude;
    if (!moved) {
        std::size_t index = 0;
        if (exclude && nearest_point(*widget, at, index))
            point_edit::exclude_points({index}, exclude_point_name);
        else if (!exclude && nearest_excluded_point(*widget, at, index))
            point_edit::include_points({index}, include_point_name);
        return;
    }
    // A mark half across the canvas's edge can still be seen and taken.
    const QRect seen = widget->rect().adjusted(-pick_radius, -pick_radius, pick_radius, pick_radius);
    const Pixel_selection selection =
        lasso ? Pixel_selection::outline(corners, seen) : Pixel_selection::rectangle(press_at, last_at);
    // Each adds no step when the selection takes no point.
    if (exclude)
        point_edit::exclude_points(included_points_in(*widget, selection));
    else
        point_edit::include_points(excluded_points_in(*widget, selection));
}

void Point_exclude_layer::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && dragging)
        abandon();
}

void Point_exclude_layer::draw()
{
    // A redraw of the canvas starts from a fresh picture, without the shape.
    shape_shown = false;
}

void Point_exclude_layer::deactivating()
{
    abandon();
    Qt_widget_get_point<Rep>::deactivating();
}

void Point_exclude_layer::abandon()
{
    if (dragging) {
        widget->lock();
        erase_shape();
        widget->unlock();
    }
    dragging = false;
    corners.clear();
}

void Point_exclude_layer::erase_shape()
{
    if (shape_shown)
        xor_shape(shown);
    shape_shown = false;
}

void Point_exclude_layer::xor_shape(const QPolygon& s)
{
    // White flips the white background to black and a blue mark to yellow;
    // without smoothing, a second drawing gives back every pixel exactly.
    // The painter's state is the canvas's own afterwards, so the display's
    // kept picture (app/qt_layer_show_ch.h) still matches it.
    QPainter& p = widget->get_painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(s);
    p.restore();
}

// The canvas's drawing state and what draws with it: the pen, the brush,
// the raster operation and the background, the point marks and the lines
// across the window.
#include "canvas/qt_widget.h"

#include "canvas/clip_segment.h"

#include <QTransform>

#include <algorithm>
#include <climits>
#include <cmath>

namespace VELK {

void Qt_widget::setColor(QColor c)
{
    QPen pen = painter->pen();
    pen.setColor(c);
    painter->setPen(pen);
}

QColor Qt_widget::color() const { return painter->pen().color(); }

void Qt_widget::setLineWidth(int w)
{
    QPen pen = painter->pen();
    pen.setWidth(w);
    painter->setPen(pen);
}

int Qt_widget::lineWidth() const { return painter->pen().width(); }

void Qt_widget::setFilled(bool f)
{
    if (f) {
        painter->setBrush(saved_brush);
    } else {
        saved_brush = painter->brush();
        painter->setBrush(Qt::NoBrush);
    }
}

void Qt_widget::setRasterOp(QPainter::CompositionMode op) { painter->setCompositionMode(op); }

QPainter::CompositionMode Qt_widget::rasterOp() const { return painter->compositionMode(); }

void Qt_widget::setBackgroundColor(const QColor& c)
{
    settle_clear();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, c);
    setPalette(pal);
    painter->setBackground(c);
    clear_pixmap(c);
}

QColor Qt_widget::backgroundColor() const { return painter->background().color(); }

Qt_widget& Qt_widget::operator<<(const Color& c)
{
    setColor(c.to_qcolor());
    return *this;
}

Qt_widget& Qt_widget::operator<<(const LineWidth& w)
{
    setLineWidth(w.width);
    return *this;
}

Qt_widget& Qt_widget::operator<<(const PointSize& s)
{
    point_size = s.size;
    return *this;
}

Qt_widget& Qt_widget::operator<<(const BackgroundColor& c)
{
    setBackgroundColor(c.color.to_qcolor());
    return *this;
}

Qt_widget& Qt_widget::operator<<(PointStyle s)
{
    point_style = s;
    return *this;
}

int Qt_widget::mark_size(unsigned int point_size)
{
    // Marks are never larger than this; it keeps the corner arithmetic
    // far from the int range.
    return int(std::min(point_size, 1u << 20));
}

void Qt_widget::draw_point_mark(int px, int py)
{
    settle_clear();
    const int s = mark_size(point_size);
    // Written straight into the pixmap whenever the painter's state allows
    // it: a redraw draws every point of the store.
    if (point_stamp.draw(*painter, point_style, s, px, py))
        return;
    paint_point_mark_checked(s, px, py);
}

int Qt_widget::mark_reach(int s) const
{
    const double pen_width = painter->pen().widthF();
    return s + (pen_width < double(1 << 20) ? int(std::ceil(pen_width)) : 1 << 20) + 2;
}

void Qt_widget::paint_point_mark_checked(int s, int px, int py)
{
    // A mark that lies wholly off the device cannot show; skipping it also
    // keeps px - h and px + h from overflowing for saturated positions.
    const int reach = mark_reach(s);
    const QRect device(0, 0, painter->device()->width(), painter->device()->height());
    const QTransform& to_device = painter->deviceTransform();
    if (to_device.type() == QTransform::TxNone) {
        if (px < device.left() - reach || px > device.right() + reach || py < device.top() - reach
            || py > device.bottom() + reach)
            return;
    } else {
        // A layer's transform moves the mark: judge where it lands.
        if (px < INT_MIN + reach || px > INT_MAX - reach || py < INT_MIN + reach || py > INT_MAX - reach)
            return;
        const QRectF box(px - double(reach), py - double(reach), 2.0 * reach + 1, 2.0 * reach + 1);
        if (!to_device.mapRect(box).intersects(QRectF(device)))
            return;
    }

    paint_point_mark(*painter, point_style, s, px, py);
}

bool Qt_widget::smoothing_now() const
{
    return smooth && painter->compositionMode() == QPainter::CompositionMode_SourceOver;
}

namespace {

// Antialiasing on for one drawing when asked, and back as it was.
struct Smoothing {
    Smoothing(QPainter& p, bool on) : painter(p), set(on && !p.testRenderHint(QPainter::Antialiasing))
    {
        if (set)
            painter.setRenderHint(QPainter::Antialiasing, true);
    }
    ~Smoothing()
    {
        if (set)
            painter.setRenderHint(QPainter::Antialiasing, false);
    }
    QPainter& painter;
    bool set;
};

} // namespace

void Qt_widget::draw_world_line(double px, double py, double dx, double dy)
{
    settle_clear();
    if (dx == 0 && dy == 0)
        return;
    // A smooth line runs through the very places of its ends, at any
    // device pixel ratio, rather than through whole pixels.
    const bool exact = smoothing_now();
    const Smoothing smoothing(*painter, exact);
    double x1, y1, x2, y2;
    if (std::fabs(dy) < std::fabs(dx)) {
        // Closer to horizontal: from the left edge to the right edge.
        x1 = xmin;
        y1 = py + dy * (xmin - px) / dx;
        x2 = xmax;
        y2 = py + dy * (xmax - px) / dx;
    } else {
        // Steeper, or at 45 degrees: from the bottom edge to the top edge.
        x1 = px + dx * (ymin - py) / dy;
        y1 = ymin;
        x2 = px + dx * (ymax - py) / dy;
        y2 = ymax;
    }
    double fx1 = (x1 - xmin) * xscale, fy1 = -((y1 - ymax) * yscale);
    double fx2 = (x2 - xmin) * xscale, fy2 = -((y2 - ymax) * yscale);
    // A line with a = b = 0 has its point at infinity and differences that
    // are not numbers; a line beyond 1e308 pixels has ends that no double
    // holds. Neither has anything to show, and the clipping below would turn
    // their values into a stray mark at the corner.
    if (!(std::isfinite(fx1) && std::isfinite(fy1) && std::isfinite(fx2) && std::isfinite(fy2)))
        return;
    const double limit = double(1 << 20);
    if (std::fabs(fx1) < limit && std::fabs(fy1) < limit && std::fabs(fx2) < limit && std::fabs(fy2) < limit) {
        if (exact)
            painter->drawLine(QLineF(fx1, fy1, fx2, fy2));
        else
            painter->drawLine(x_pixel(x1), y_pixel(y1), x_pixel(x2), y_pixel(y2));
        return;
    }
    // An end far off the device: clip the segment to the device grown by a
    // margin first, so the painter never sees coordinates it cannot hold.
    // The canvas's own area: a picture's device is larger or smaller.
    const double m = 16 + painter->pen().widthF();
    const double lo_x = -m, hi_x = width() + m;
    const double lo_y = -m, hi_y = height() + m;
    double cx1 = fx1, cy1 = fy1, cx2 = fx2, cy2 = fy2;
    if (!clip_segment(cx1, cy1, cx2, cy2, lo_x, lo_y, hi_x, hi_y))
        return;
    if (exact)
        painter->drawLine(QLineF(cx1, cy1, cx2, cy2));
    else
        painter->drawLine(to_pixel(cx1), to_pixel(cy1), to_pixel(cx2), to_pixel(cy2));
}

} // namespace VELK

#include "app/figure_canvas.h"

#include "app/point_extras.h"
#include "app/point_store.h"
#include "canvas/qt_widget_output.h"

#include <QPaintEngine>
#include <QPen>
#include <QPolygonF>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A world point in the canvas's pixels, in doubles: the figure's marks
// stand where the points are, not on the screen's whole pixels.
QPointF canvas_point(const VELK::Qt_widget& c, double x, double y)
{
    return QPointF((x - c.x_min()) * c.x_scale(), (c.y_max() - y) * c.y_scale());
}

// The marks' diameter in points on paper: large enough to read on a
// printed page, smaller where many points would run into one blot.
double mark_points(std::size_t n) { return n <= 1000 ? 4.5 : n <= 10000 ? 3 : 2; }

// Round marks of diameter d (the painter's units) at marks. On an image
// one mark is drawn smooth once and copied to each place, to the nearest
// pixel: a million smooth marks drawn one by one take seconds. On a drawing
// (SVG, PDF) each is a round dot of its own.
void draw_marks(QPainter& painter, const QPolygonF& marks, double d, const QColor& colour)
{
    const QPaintEngine* engine = painter.paintEngine();
    const QTransform to_device = painter.worldTransform();
    const double scale = std::sqrt(std::fabs(to_device.determinant()));
    if (!engine || engine->type() != QPaintEngine::Raster || to_device.isRotating() || !(scale > 0)) {
        painter.setPen(QPen(colour, d, Qt::SolidLine, Qt::RoundCap));
        painter.drawPoints(marks);
        return;
    }
    const double device_d = d * scale;
    const int side = int(std::ceil(device_d)) + 2;
    QImage mark(side, side, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    {
        QPainter m(&mark);
        m.setRenderHint(QPainter::Antialiasing, true);
        m.setPen(Qt::NoPen);
        m.setBrush(colour);
        m.drawEllipse(QPointF(side / 2.0, side / 2.0), device_d / 2, device_d / 2);
    }
    painter.save();
    // The clip stays where it was set, in the device's pixels.
    painter.resetTransform();
    for (const QPointF& at : marks) {
        const QPointF p = to_device.map(at);
        painter.drawImage(QPointF(std::round(p.x() - side / 2.0), std::round(p.y() - side / 2.0)), mark);
    }
    painter.restore();
}

} // namespace

void Figure_points_layer::draw()
{
    VELK::Qt_widget& canvas = *widget;
    canvas.lock();
    QPainter& painter = canvas.get_painter();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    // The canvas's pixels are 96 to the inch.
    const double pixels_per_point = 96.0 / 72;
    const QRectF shown(-16, -16, canvas.width() + 32, canvas.height() + 32);
    if (points) {
        // The points' layer's colours (app/qt_layer_show_ch.cpp), as round
        // marks drawn smooth at the output's resolution.
        const double d = mark_points(point_store.size() + excluded_points.size()) * pixels_per_point;
        QPolygonF marks;
        marks.reserve(qsizetype(point_store.size()));
        for (const Point& p : point_store) {
            const QPointF at = canvas_point(canvas, p.x(), p.y());
            if (shown.contains(at))
                marks.append(at);
        }
        draw_marks(painter, marks, d, QColor(Qt::blue));
        const unsigned char g = Qt_layer_show_ch::excluded_grey;
        painter.setPen(QPen(QColor(g, g, g), 1));
        // Rings a little larger than the marks, as on the screen.
        const double r = std::max(d, double(Qt_layer_show_ch::excluded_point_size)) / 2 + 0.5;
        for (const Excluded_point& e : excluded_points) {
            const QPointF at = canvas_point(canvas, e.p.x(), e.p.y());
            if (shown.contains(at))
                painter.drawEllipse(at, r, r);
        }
    }
    painter.restore();
    if (line) {
        canvas << VELK::RED;
        if (const std::optional<VELK::Line_2<Rep>> red = show.red_line())
            canvas << *red;
    }
    canvas.unlock();
}

Figure_canvas::Figure_canvas(VELK::Qt_widget& source_, const Fit_overlays* shown, bool with_overlays, bool with_points,
                             bool with_line, bool equal)
    : source(source_), canvas(std::make_unique<VELK::Qt_widget>()), equal_scales(equal)
{
    // Shown, so that its scale rule applies, but never on the screen.
    canvas->setAttribute(Qt::WA_DontShowOnScreen);
    *canvas << VELK::LineWidth(source.lineWidth());
    canvas->setBackgroundColor(source.backgroundColor());
    canvas->set_smooth_lines(source.smooth_lines());
    canvas->set_pixel_ratio(1);
    canvas->resize(400, 300);
    canvas->show();
    points.points = with_points;
    points.line = with_line;
    // The overlays the screen shows, but not the axes through the origin:
    // the frame's ticks take their place.
    if (shown && with_overlays) {
        overlays.ellipse.set_shown(shown->ellipse.is_shown());
        overlays.ordinary.set_shown(shown->ordinary.is_shown());
        overlays.residuals.set_shown(shown->residuals.is_shown());
        overlays.outliers.set_shown(shown->outliers.is_shown());
    }
}

Figure_canvas::~Figure_canvas()
{
    // The layers go before the canvas they are attached to.
    canvas->detach(&points);
    canvas->detach(&overlays.statistics);
    canvas->detach(&overlays.axes);
    canvas->detach(&overlays.ellipse);
    canvas->detach(&overlays.ordinary);
    canvas->detach(&overlays.residuals);
    canvas->detach(&overlays.outliers);
}

QSize Figure_canvas::canvas_size(const QSizeF& frame_px, double dpi)
{
    const double k = dpi / 96;
    const auto pixels = [&](double v) { return std::clamp(int(std::lround(v / k)), 1, 1 << 15); };
    return QSize(pixels(frame_px.width()), pixels(frame_px.height()));
}

void Figure_canvas::fit(const QSizeF& frame_px, double dpi)
{
    const QSize size = canvas_size(frame_px, dpi);
    if (canvas->size() != size)
        canvas->resize(size);
    if (!equal_scales) {
        // Each axis on its own: the canvas takes the ranges exactly.
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        points_window(source, x0, x1, y0, y1);
        const double xs = std::max(1, size.width()) / (x1 - x0), ys = std::max(1, size.height()) / (y1 - y0);
        if (canvas->scales_within_limits(xs, ys, x0 + (x1 - x0) / 2, y0 + (y1 - y0) / 2)) {
            canvas->set_window(x0, x1, y0, y1, true);
            return;
        }
        // A window narrower than a double can show: the view as it is.
    }
    // The source's effective window, as its scale rule made it for its
    // own size; this canvas widens it to its shape, about the same centre.
    if (canvas->window_within_limits(source.x_min(), source.x_max(), source.y_min(), source.y_max()))
        canvas->set_window(source.x_min(), source.x_max(), source.y_min(), source.y_max(), source.get_const_ranges());
}

void Figure_canvas::points_window(const VELK::Qt_widget& source, double& x_min, double& x_max, double& y_min,
                                  double& y_max)
{
    const double vx0 = source.x_min(), vx1 = source.x_max(), vy0 = source.y_min(), vy1 = source.y_max();
    x_min = vx0;
    x_max = vx1;
    y_min = vy0;
    y_max = vy1;
    double bx0 = HUGE_VAL, bx1 = -HUGE_VAL, by0 = HUGE_VAL, by1 = -HUGE_VAL;
    const auto take = [&](double x, double y) {
        if (!(x >= vx0 && x <= vx1 && y >= vy0 && y <= vy1))
            return;
        bx0 = std::min(bx0, x);
        bx1 = std::max(bx1, x);
        by0 = std::min(by0, y);
        by1 = std::max(by1, y);
    };
    for (const Point& p : point_store)
        take(p.x(), p.y());
    for (const Excluded_point& e : excluded_points)
        take(e.p.x(), e.p.y());
    // No point in view: the view as it is.
    if (!(bx0 <= bx1))
        return;
    // A margin of 5 % of the span, so that no mark sits on the frame; a
    // single point or a row has no span on an axis and takes 5 % of the
    // view's there.
    const auto widen = [](double lo, double hi, double view_span, double& out_lo, double& out_hi) {
        const double margin = 0.05 * (hi > lo ? hi - lo : view_span);
        out_lo = lo - margin;
        out_hi = hi + margin;
    };
    widen(bx0, bx1, vx1 - vx0, x_min, x_max);
    widen(by0, by1, vy1 - vy0, y_min, y_max);
}

QRectF Figure_canvas::picture_rect(const QRectF& frame) const
{
    // As Qt_widget::draw_picture places the picture.
    const double w = std::max(1, canvas->width()), h = std::max(1, canvas->height());
    const double s = std::min(frame.width() / w, frame.height() / h);
    return QRectF(frame.x() + (frame.width() - w * s) / 2, frame.y() + (frame.height() - h * s) / 2, w * s, h * s);
}

void Figure_canvas::picture_window(double& x_min, double& x_max, double& y_min, double& y_max) const
{
    const double w = std::max(1, canvas->width()), h = std::max(1, canvas->height());
    x_min = canvas->x_min();
    x_max = x_min + w / canvas->x_scale();
    y_max = canvas->y_max();
    y_min = y_max - h / canvas->y_scale();
}

void Figure_canvas::draw(QPainter& painter, const QRectF& frame)
{
    if (!attached) {
        attached = true;
        // The screen's order: the overlays under the points.
        overlays.attach_to(*canvas);
        canvas->attach(&points);
    }
    painter.save();
    painter.setClipRect(frame, Qt::IntersectClip);
    canvas->draw_picture(painter, frame);
    painter.restore();
}

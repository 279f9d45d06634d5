#include "app/overlay_layers.h"

#include "app/fit_model_choice.h"
#include "app/point_store.h"
#include "app/store_cache.h"
#include "canvas/clip_segment.h"
#include "canvas/qt_widget.h"
#include "canvas/qt_widget_output.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLineF>
#include <QLocale>
#include <QPainter>
#include <QPen>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.141592653589793;

// The canvas's area in its pixel coordinates, grown by a margin wider than
// any pen, so that clipped ends never show. The same on the screen and in a
// picture, whatever the size of the picture's device.
QRectF device_box(const VELK::Qt_widget& c)
{
    const double margin = 16;
    return QRectF(-margin, -margin, c.width() + 2 * margin, c.height() + 2 * margin);
}

// A world point in the painter's coordinates, in doubles: far outside the
// window it may be huge, but never wraps as an int would.
QPointF device_point(const VELK::Qt_widget& c, double x, double y)
{
    return QPointF((x - c.x_min()) * c.x_scale(), -((y - c.y_max()) * c.y_scale()));
}

// Cuts the segment a-b to box; false when nothing of it lies inside, or an
// end is not a number.
bool clip(QPointF& a, QPointF& b, const QRectF& box)
{
    if (!(std::isfinite(a.x()) && std::isfinite(a.y()) && std::isfinite(b.x()) && std::isfinite(b.y())))
        return false;
    if (!(std::isfinite(b.x() - a.x()) && std::isfinite(b.y() - a.y())))
        return false;
    double x1 = a.x(), y1 = a.y(), x2 = b.x(), y2 = b.y();
    if (!VELK::clip_segment(x1, y1, x2, y2, box.left(), box.top(), box.right(), box.bottom()))
        return false;
    a = QPointF(x1, y1);
    b = QPointF(x2, y2);
    return true;
}

void add_segment(QVector<QLineF>& lines, QPointF a, QPointF b, const QRectF& box)
{
    if (clip(a, b, box))
        lines.append(QLineF(a, b));
}

// A tick label: as many decimals as the step needs, or the exponent form for
// values too large or steps too small for that.
QString tick_label(double v, double step, double largest)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (v == 0)
        return locale.toString(0);
    const int step_exponent = int(std::floor(std::log10(step) + 1e-9));
    const int decimals = std::max(0, -step_exponent);
    if (largest < 1e6 && decimals <= 6)
        return locale.toString(v, 'f', decimals);
    const int digits = int(std::floor(std::log10(largest))) - step_exponent + 1;
    return locale.toString(v, 'g', std::clamp(digits, 1, 17));
}

} // namespace

const Fit_stats& Fit_statistics_layer::statistics() const { return Store_cache::shared().statistics(); }

std::size_t Fit_statistics_layer::fits() const { return Store_cache::shared().fits(); }

void Fit_statistics_layer::draw()
{
    if (on_update)
        on_update(statistics());
}

void Fit_overlay_layer::draw()
{
    if (!shown || !widget)
        return;
    QPainter& painter = widget->get_painter();
    painter.save();
    // Smooth Lines smooths the overlays as it does the fitted line.
    painter.setRenderHint(QPainter::Antialiasing, widget->smoothing_now());
    paint(*widget, source.statistics());
    painter.restore();
}

QString Residuals_layer::too_many_note()
{
    // No group separator: the fit panel's numbers never have one.
    return QCoreApplication::translate("Residuals_layer", "residuals not drawn for more than %1 points")
        .arg(qulonglong(max_points));
}

void Residuals_layer::paint(VELK::Qt_widget& canvas, const Fit_stats& s)
{
    if (s.n < 2 || s.n > max_points || point_store.size() != s.n)
        return;
    const Model_choice choice = current_model_choice();
    if (choice.model != VELK::Fit_model::orthogonal) {
        paint_model(canvas, choice);
        return;
    }
    QPainter& painter = canvas.get_painter();
    painter.setPen(QPen(colour, 1));
    const QRectF box = device_box(canvas);
    const double cx = s.centroid.x(), cy = s.centroid.y();
    const double ux = s.direction.x(), uy = s.direction.y();
    QVector<QLineF> lines;
    lines.reserve(int(s.n));
    for (const Point& p : point_store) {
        // The foot of the perpendicular from p on the line.
        const double t = (p.x() - cx) * ux + (p.y() - cy) * uy;
        add_segment(lines, device_point(canvas, p.x(), p.y()), device_point(canvas, cx + t * ux, cy + t * uy), box);
    }
    painter.drawLines(lines);
}

void Residuals_layer::paint_model(VELK::Qt_widget& canvas, const Model_choice& choice)
{
    Store_cache& cache = Store_cache::shared();
    const VELK::Model_fit& fit = cache.model_fit(choice);
    if (!fit.ok)
        return;
    const std::vector<VELK::Model_point>& points = cache.model_points();
    QPainter& painter = canvas.get_painter();
    painter.setPen(QPen(colour, 1));
    const QRectF box = device_box(canvas);
    QVector<QLineF> lines;
    lines.reserve(qsizetype(points.size()));
    for (const VELK::Model_point& p : points) {
        // Where the residual the model minimises ends: straight below or
        // beside the point, along the model's direction or the point's own.
        double fx = p.x, fy = p.y;
        VELK::residual_foot(fit, p, fx, fy);
        add_segment(lines, device_point(canvas, p.x, p.y), device_point(canvas, fx, fy), box);
    }
    painter.drawLines(lines);
}

void Outliers_layer::paint(VELK::Qt_widget& canvas, const Fit_stats&)
{
    const Model_choice choice = current_model_choice();
    if (choice.model != VELK::Fit_model::robust)
        return;
    Store_cache& cache = Store_cache::shared();
    const VELK::Model_fit& fit = cache.model_fit(choice);
    if (!fit.ok || fit.outliers.empty())
        return;
    const std::vector<VELK::Model_point>& points = cache.model_points();
    QPainter& painter = canvas.get_painter();
    painter.setPen(QPen(colour, 2));
    painter.setBrush(Qt::NoBrush);
    const QRectF box = device_box(canvas);
    for (std::size_t i : fit.outliers) {
        if (i >= points.size())
            continue;
        const QPointF at = device_point(canvas, points[i].x, points[i].y);
        if (box.contains(at))
            painter.drawEllipse(at, ring_radius, ring_radius);
    }
}

void Ordinary_regression_layer::paint(VELK::Qt_widget& canvas, const Fit_stats& s)
{
    if (!s.y_on_x)
        return;
    QPainter& painter = canvas.get_painter();
    // Long dashes with clear gaps, in units of the pen's width.
    QPen pen(colour, 2, Qt::CustomDashLine);
    pen.setDashPattern({5, 4});
    painter.setPen(pen);
    canvas << s.y_on_x->line;
}

void Spread_ellipse_layer::paint(VELK::Qt_widget& canvas, const Fit_stats& s)
{
    if (s.n < 2)
        return;
    QPainter& painter = canvas.get_painter();
    painter.setPen(QPen(colour, 1));
    const QRectF box = device_box(canvas);
    const double cx = s.centroid.x(), cy = s.centroid.y();
    const double ux = s.direction.x(), uy = s.direction.y();
    constexpr int steps = 180;
    QVector<QLineF> lines;
    for (double k : {1.0, 2.0}) {
        const double along = k * s.sd_along, across = k * s.rms_residual;
        QPointF previous;
        for (int i = 0; i <= steps; ++i) {
            const double t = 2 * pi * i / steps;
            const double a = along * std::cos(t), b = across * std::sin(t);
            const QPointF q = device_point(canvas, cx + a * ux - b * uy, cy + a * uy + b * ux);
            if (i > 0)
                add_segment(lines, previous, q, box);
            previous = q;
        }
    }
    painter.drawLines(lines);
}

double Axes_layer::tick_step(double span, double pixels, double min_pixels)
{
    if (!(span > 0 && pixels > 0 && min_pixels > 0) || !std::isfinite(span))
        return 0;
    const double raw = span * min_pixels / pixels;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    if (!(magnitude > 0) || !std::isfinite(magnitude))
        return 0;
    const double norm = raw / magnitude;
    // Rounding may leave norm a hair above 1, 2 or 5.
    const double step = norm <= 1 + 1e-9 ? 1 : norm <= 2 + 1e-9 ? 2 : norm <= 5 + 1e-9 ? 5 : 10;
    return step * magnitude;
}

void Axes_layer::paint(VELK::Qt_widget& canvas, const Fit_stats&)
{
    QPainter& painter = canvas.get_painter();
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    // The canvas's size, not the device's: a picture or a page scales the
    // canvas's pixels, and the ticks are the screen's.
    const double width = canvas.width();
    const double height = canvas.height();
    const double x_min = canvas.x_min(), x_max = canvas.x_max();
    const double y_min = canvas.y_min(), y_max = canvas.y_max();
    if (!(x_max > x_min && y_max > y_min))
        return;

    // Through the origin, or along the nearer edge when it is out of view.
    const double axis_x = std::clamp(0.0, x_min, x_max);
    const double axis_y = std::clamp(0.0, y_min, y_max);
    double px = std::clamp(device_point(canvas, axis_x, 0).x(), 0.0, width - 1);
    double py = std::clamp(device_point(canvas, 0, axis_y).y(), 0.0, height - 1);
    // A one-pixel line between two rows of pixels would grey both where it
    // is smoothed (as an SVG viewer does): the axes run along the middle
    // of a row and of a column.
    const auto crisp = [](double v) { return std::floor(v) + 0.5; };
    px = crisp(px);
    py = crisp(py);
    painter.drawLine(QLineF(0, py, width, py));
    painter.drawLine(QLineF(px, 0, px, height));

    // The labels as they are drawn on this device; the steps are measured
    // with the screen's font, so that a picture has the screen's ticks
    // whatever the size of its text.
    const QFontMetricsF metrics(painter.font(), painter.device());
    const QFontMetricsF screen_metrics(canvas.font());
    const double tick = 4;
    const double x_largest = std::max(std::fabs(x_min), std::fabs(x_max));
    const double y_largest = std::max(std::fabs(y_min), std::fabs(y_max));

    // Ticks at least 80 pixels apart, more when the labels are wider.
    const auto ticks = [&](double lo, double hi, double pixels, double largest, double min_pixels,
                           const auto& label_width) {
        double step = tick_step(hi - lo, pixels, min_pixels);
        if (step > 0) {
            const double widest =
                std::max(label_width(tick_label(lo, step, largest)), label_width(tick_label(hi, step, largest)));
            if (widest + 12 > min_pixels)
                step = tick_step(hi - lo, pixels, widest + 12);
        }
        QVector<double> values;
        if (!(step > 0))
            return std::make_pair(values, step);
        const double first = std::ceil(lo / step), last = std::floor(hi / step);
        if (!(last - first < 200))
            return std::make_pair(values, step);
        for (double k = first; k <= last; ++k)
            values.append(k * step);
        return std::make_pair(values, step);
    };

    const auto text_width = [&](const QString& t) { return metrics.horizontalAdvance(t); };
    const auto screen_width = [&](const QString& t) { return screen_metrics.horizontalAdvance(t); };
    const auto screen_height = [&](const QString&) { return screen_metrics.height(); };

    // x: labels below the axis, above it along the bottom edge.
    const auto [xs, x_step] = ticks(x_min, x_max, width, x_largest, 80, screen_width);
    const bool labels_above = py + tick + metrics.height() > height;
    for (double v : xs) {
        const double x = crisp(device_point(canvas, v, 0).x());
        painter.drawLine(QLineF(x, py - tick, x, py + tick));
        if (v == 0 && axis_x == 0 && axis_y == 0)
            continue; // the origin is labelled once, on the y axis
        const QString label = tick_label(v, x_step, x_largest);
        const double w = text_width(label);
        const double top = labels_above ? py - tick - metrics.height() : py + tick;
        painter.drawText(QRectF(x - w / 2 - 1, top, w + 2, metrics.height()), Qt::AlignCenter, label);
    }

    // y: labels left of the axis, right of it along the left edge.
    const auto [ys, y_step] = ticks(y_min, y_max, height, y_largest, 50, screen_height);
    for (double v : ys) {
        const double y = crisp(device_point(canvas, 0, v).y());
        painter.drawLine(QLineF(px - tick, y, px + tick, y));
        const QString label = tick_label(v, y_step, y_largest);
        const double w = text_width(label);
        const bool right = px - tick - w - 2 < 0;
        const double left = right ? px + tick + 2 : px - tick - 2 - w;
        painter.drawText(QRectF(left - 1, y - metrics.height() / 2, w + 2, metrics.height()),
                         (right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, label);
    }
}

void Fit_overlays::attach_to(VELK::Qt_widget& canvas)
{
    canvas.attach(&statistics);
    canvas.attach(&axes);
    canvas.attach(&ellipse);
    canvas.attach(&ordinary);
    canvas.attach(&residuals);
    canvas.attach(&outliers);
}

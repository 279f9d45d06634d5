#include "app/figure_canvas.h"

#include "app/point_extras.h"
#include "app/point_store.h"
#include "canvas/qt_widget_output.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

void Figure_points_layer::draw()
{
    VELK::Qt_widget& canvas = *widget;
    canvas.lock();
    // The points' layer's marks and colours (app/qt_layer_show_ch.cpp).
    canvas << VELK::PointSize(3) << VELK::BLUE;
    if (points) {
        VELK::draw_points(canvas, point_store.begin(), point_store.end(), point_store.size());
        if (!excluded_points.empty()) {
            const unsigned char g = Qt_layer_show_ch::excluded_grey;
            canvas << VELK::CIRCLE << VELK::PointSize(Qt_layer_show_ch::excluded_point_size) << VELK::Color(g, g, g);
            for (const Excluded_point& e : excluded_points)
                canvas.draw_point_mark(canvas.x_pixel(e.p.x()), canvas.y_pixel(e.p.y()));
        }
    }
    if (line) {
        canvas << VELK::RED;
        if (const std::optional<VELK::Line_2<Rep>> red = show.red_line())
            canvas << *red;
    }
    canvas.unlock();
}

Figure_canvas::Figure_canvas(VELK::Qt_widget& source_, const Fit_overlays* shown, bool with_overlays,
                             bool with_points, bool with_line)
    : source(source_), canvas(std::make_unique<VELK::Qt_widget>())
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
    // The source's effective window, as its scale rule made it for its
    // own size; this canvas widens it to its shape, about the same centre.
    if (canvas->window_within_limits(source.x_min(), source.x_max(), source.y_min(), source.y_max()))
        canvas->set_window(source.x_min(), source.x_max(), source.y_min(), source.y_max(), source.get_const_ranges());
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

/*
 * Builds a figure's legend in two steps and counts the points that given boxes would cover. The
 * first step reads the shared points, the current model choice, the cached fits and the overlays'
 * shown flags, and turns them into a list of entries in a fixed order. The second paints that list
 * into boxes worked out beforehand, matched to the entries by index. The counting is separate: it
 * takes the caller's mapping to device coordinates and changes nothing.
 */
#include "app/figure_legend.h"

#include "app/figure.h"
#include "app/fit_model_choice.h"
#include "app/overlay_layers.h"
#include "app/point_extras.h"
#include "app/point_store.h"
#include "app/qt_layer_show_ch.h"
#include "app/store_cache.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPen>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("Figure", text); }

} // namespace

std::vector<Legend_entry> legend_entries(const Fit_overlays* overlays, const Figure_options& options)
{
    std::vector<Legend_entry> entries;
    // Read once, so that the red line's name and the outliers' fit below belong to the same model.
    const Model_choice choice = current_model_choice();
    // The same line the points' layer draws, or none.
    if (options.line && Qt_layer_show_ch().red_line())
        entries.push_back({model_line_legend(choice), Legend_entry::Sample::line, QColor(Qt::red), 2});
    if (options.points && !excluded_points.empty()) {
        const int g = Qt_layer_show_ch::excluded_grey;
        entries.push_back({tr("Left out of the fit"), Legend_entry::Sample::circle, QColor(g, g, g), 1});
    }
    // With no overlays the list ends here; the red line and the left-out points don't depend on
    // them.
    if (!overlays || !options.overlays)
        return entries;
    const std::size_t n = point_store.size();
    if (overlays->residuals.is_shown() && n >= 2 && n <= Residuals_layer::max_points)
        entries.push_back({tr("Residuals"), Legend_entry::Sample::line, Residuals_layer::colour, 1});
    if (overlays->ordinary.is_shown() && Store_cache::shared().statistics().y_on_x)
        entries.push_back({tr("Ordinary y on x"), Legend_entry::Sample::dashed, Ordinary_regression_layer::colour, 2});
    if (overlays->ellipse.is_shown() && n >= 2)
        entries.push_back({tr("1σ and 2σ ellipses"), Legend_entry::Sample::line, Spread_ellipse_layer::colour, 1});
    // The fit is asked for only under the robust model, and an empty outlier list gives no entry.
    if (overlays->outliers.is_shown() && choice.model == VELK::Fit_model::robust) {
        const VELK::Model_fit& fit = Store_cache::shared().model_fit(choice);
        if (fit.ok && !fit.outliers.empty())
            entries.push_back({tr("Outliers"), Legend_entry::Sample::ring, Outliers_layer::colour, 2});
    }
    return entries;
}

void draw_legend(QPainter& painter, const std::vector<Legend_entry>& entries, const QRectF& box,
                 const std::vector<QRectF>& samples, const std::vector<QRectF>& texts, double dpi)
{
    if (entries.empty())
        return;
    // The canvas's pixels are 96 to the inch.
    const double k = dpi / 96;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // 0.75 points is one pixel at 96 dpi and 3.125 at 300.
    painter.setPen(QPen(QColor(190, 190, 190), 0.75 * dpi / 72));
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawRect(box);
    // Without this the rings and circles below would be filled with the box's white.
    painter.setBrush(Qt::NoBrush);
    // Stops at the shortest of the three lists, so an entry without both boxes is not drawn.
    for (std::size_t i = 0; i < entries.size() && i < samples.size() && i < texts.size(); ++i) {
        const Legend_entry& e = entries[i];
        const QRectF& s = samples[i];
        QPen pen(e.colour, e.width * k);
        // Flat ends keep the line within its sample box; square ones would add half the pen's
        // width on each side.
        pen.setCapStyle(Qt::FlatCap);
        switch (e.sample) {
        case Legend_entry::Sample::line:
            painter.setPen(pen);
            painter.drawLine(QLineF(s.left(), s.center().y(), s.right(), s.center().y()));
            break;
        case Legend_entry::Sample::dashed:
            // The overlay's dashes: 5 and 4 times the pen's width.
            pen.setStyle(Qt::CustomDashLine);
            // Counted in pen widths, so the dashes grow with dpi: a width of 2 at 96 dpi gives 10
            // pixels on, 8 off.
            pen.setDashPattern({5, 4});
            painter.setPen(pen);
            painter.drawLine(QLineF(s.left(), s.center().y(), s.right(), s.center().y()));
            break;
        case Legend_entry::Sample::ring:
            painter.setPen(pen);
            painter.drawEllipse(s.center(), Outliers_layer::ring_radius * k, Outliers_layer::ring_radius * k);
            break;
        case Legend_entry::Sample::circle: {
            painter.setPen(pen);
            // Halved because this size is a diameter, while the ring's constant above is already a
            // radius.
            const double r = Qt_layer_show_ch::excluded_point_size * k / 2;
            painter.drawEllipse(s.center(), r, r);
            break;
        }
        }
        // Otherwise the text would take the sample's colour.
        painter.setPen(QPen(Qt::black));
        painter.drawText(texts[i], Qt::AlignLeft | Qt::AlignVCenter, e.text);
    }
    painter.restore();
}

std::vector<std::size_t> points_in_boxes(const std::vector<QRectF>& boxes,
                                         const std::function<QPointF(double, double)>& to_device)
{
    std::vector<std::size_t> counts(boxes.size(), 0);
    const auto count = [&](double x, double y) {
        const QPointF at = to_device(x, y);
        // No early exit: a point in overlapping boxes counts in each of them, and one on an edge
        // counts as inside.
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].contains(at))
                ++counts[i];
    };
    for (const Point& p : point_store)
        count(p.x(), p.y());
    for (const Excluded_point& e : excluded_points)
        count(e.p.x(), e.p.y());
    return counts;
}

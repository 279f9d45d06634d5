#pragma once
// A figure's legend: an entry for the red line and for each overlay the
// figure shows, with a sample drawn as the canvas draws it.
#include <QColor>
#include <QRectF>
#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

class QPainter;
struct Fit_overlays;
struct Figure_options;

struct Legend_entry {
    enum class Sample { line, dashed, ring, circle };
    QString text;
    Sample sample = Sample::line;
    QColor colour;
    double width = 1; // the pen's width in the canvas's pixels (96 to the inch)
};

// What the figure's legend names: the red line (by its model) when there is
// one, the points left out of the fit, and each overlay shown that draws
// something.
std::vector<Legend_entry> legend_entries(const Fit_overlays* overlays, const Figure_options& options);

// Draws entries into box (their texts in texts, their samples in samples)
// in painter's font, at dpi.
void draw_legend(QPainter& painter, const std::vector<Legend_entry>& entries, const QRectF& box,
                 const std::vector<QRectF>& samples, const std::vector<QRectF>& texts, double dpi);

// The number of points (included and left out) inside each of boxes, in
// device coordinates by to_device.
std::vector<std::size_t> points_in_boxes(const std::vector<QRectF>& boxes,
                                         const std::function<QPointF(double, double)>& to_device);

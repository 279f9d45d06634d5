#pragma once
// The figure of the canvas's current view that a report takes: the points,
// the fitted line and the overlays shown inside a frame; ticks at round
// steps, their labels, the axes' titles, a title and a legend around it.
// Drawn at the output's own resolution (a PNG's pixels, an SVG's or a PDF's
// units at dpi), with text sized in points, so that a figure looks the same
// on paper whatever its dpi.
#include <QRectF>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QPainter;
struct Fit_overlays;

namespace VELK {
class Qt_widget;
}

struct Figure_options {
    enum class Format { png, svg, pdf };
    Format format = Format::png;
    bool same_as_window = false; // today's export: the canvas's picture as it is, nothing added
    double width_px = 1800,
           height_px = 1200; // the output's size in pixels at dpi (PNG: its pixels; SVG/PDF: px/dpi inches)
    double dpi = 300;
    bool points = true, line = true, overlays = true, axes = true, frame = true, legend = true, title = false;
    QString title_text, x_title = QStringLiteral("x"), y_title = QStringLiteral("y");
    double font_points = 9; // text size in points, the same at every dpi
    // One scale for both axes, as on the canvas: the view widened to the
    // frame's shape. Otherwise the view is cropped to the points in it, with
    // a small margin, and each axis scaled on its own to fill the frame.
    bool equal_scales = false;
};

// The default axis titles: the columns' names from the opened file's header
// (the columns the points were read from), "x" and "y" otherwise.
void default_axis_titles(QString& x_title, QString& y_title);

// Draws the figure of canvas's current view (its points, red line and the
// overlays of overlays that are shown) on painter over area (device pixels
// at options.dpi). overlays may be null: no overlays then.
void draw_figure(QPainter& painter, const QRectF& area, VELK::Qt_widget& canvas, const Fit_overlays* overlays,
                 const Figure_options& options);

// Why options cannot make a figure ("the width must be from 1 to 20000
// pixels, not 0"), or nothing when they can: sizes from 1 to 20000 pixels,
// dpi from 30 to 2400, a font of 1 to 100 points.
std::optional<QString> figure_options_fault(const Figure_options& options);

// The format a file's name ends in (.png, .svg, .pdf in any case), or none.
std::optional<Figure_options::Format> figure_format_of(const QString& file);

// Writes the figure to file in options.format, safely (write_file_safely):
// a failed write leaves no file of its name. With options.same_as_window
// it is export_picture's picture. Returns false with error as "FILE: why"
// when nothing was written.
bool export_figure(VELK::Qt_widget& canvas, const Fit_overlays* overlays, const QString& file,
                   const Figure_options& options, QString& error);

// Where every text of the figure lands (for tests and the dialog): the
// frame and each label's box (tick labels, axis titles, title, legend
// entries), in device pixels over area.
// kinds[i] says what labels[i] is; values[i] is a tick label's value.
enum class Figure_label { x_tick, y_tick, x_title, y_title, title, legend };
struct Figure_layout {
    QRectF frame;
    std::vector<std::pair<QString, QRectF>> labels;
    std::vector<Figure_label> kinds;
    std::vector<double> values;
    // The world window the frame shows, the ticks' steps (0: no ticks)
    // and the legend's box (empty: none).
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    double x_step = 0, y_step = 0;
    QRectF legend;
};
Figure_layout figure_layout(const QRectF& area, VELK::Qt_widget& canvas, const Fit_overlays* overlays,
                            const Figure_options& options);

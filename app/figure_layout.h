#pragma once
// Where everything of a figure goes: the frame, the world window it shows,
// the ticks and their labels, the axes' titles, the title and the legend,
// in device pixels at the figure's dpi. Text is measured in points at that
// dpi, so that the same figure at another dpi is the same on paper.
//
// The ticks are chosen for the frame's size on paper (at least three quarters
// of an inch apart on x, half an inch on y); a step whose labels would come
// closer than an em on x (half an em on y) gives way to the next round
// step, and a tick label that would touch a label of the other axis or a
// title is left out. No text runs off the picture: an axis title or a
// title too long for it is set smaller, down to min_figure_points, then
// cut short with an ellipsis; a legend too large for the frame is set
// smaller the same way or left out; a tick label off the picture is left
// out.
#include "app/figure.h"
#include "app/figure_legend.h"

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

class Figure_canvas;
struct Figure_options;

struct Figure_text {
    Figure_label kind;
    QString text;
    QRectF box;        // in device pixels; the y title's box is the rotated text's
    double value = 0;  // a tick's value
    double points = 0; // its text size in points when smaller than the plan's font's, else 0
};

// The smallest text that a figure too small for its text is set in.
inline constexpr double min_figure_points = 6;

struct Figure_plan {
    QRectF area, frame;
    // The world window the frame shows: the frame's left edge is x_min,
    // its top y_max.
    double x_min = 0, x_max = 1, y_min = 0, y_max = 1;
    double x_step = 0, y_step = 0;
    std::vector<double> x_ticks, y_ticks; // every tick, labelled or not
    std::vector<Figure_text> texts;
    // The legend's box, and each entry's sample and text box.
    QRectF legend;
    std::vector<Legend_entry> entries;
    std::vector<QRectF> samples, entry_texts;
    // Fonts in points for a device of the figure's dpi.
    QFont font, title_font, legend_font;
    double dpi = 96;
    double tick_length = 0, line_width = 0; // device pixels

    QPointF to_device(double x, double y) const
    {
        return QPointF(frame.left() + (x - x_min) / (x_max - x_min) * frame.width(),
                       frame.top() + (y_max - y) / (y_max - y_min) * frame.height());
    }
};

// The plan of a figure over area with the frame's inside shown by inside
// (whose view the plan's frame takes) and options.
Figure_plan plan_figure(const QRectF& area, Figure_canvas& inside, const std::vector<Legend_entry>& entries,
                        const Figure_options& options);

// Whether a and b come closer than gap (they touch or overlap when gap is 0).
bool boxes_near(const QRectF& a, const QRectF& b, double gap);

#pragma once
// The inside of a figure's frame, drawn by the canvas's own layers: a
// canvas of the frame's size that is never seen on the screen, showing the
// view of the canvas the figure is made of (widened to the frame's shape
// by the same scale rule, or cropped to the points in it with each axis
// scaled on its own), with the points, the red line and copies of the
// overlays that are shown. The figure's points, lines and rings are thus
// those of the screen, drawn at the output's resolution: the picture of a
// canvas of 96 pixels to the inch, scaled to the frame.
#include "app/overlay_layers.h"
#include "app/qt_layer_show_ch.h"
#include "canvas/qt_widget.h"
#include "canvas/qt_widget_layer.h"

#include <QRectF>
#include <QSize>

#include <memory>

// The points in the points' layer's colours, as round marks of a size on
// paper drawn smooth where they stand (not on the screen's whole pixels),
// and the red line as that layer draws it; each only when asked for.
class Figure_points_layer : public VELK::Qt_widget_layer {
public:
    bool points = true, line = true;
    void draw() override;

private:
    Qt_layer_show_ch show; // for its red line
};

class Figure_canvas {
public:
    // The view of source; overlays (may be null) says which overlays are
    // shown. with_points and with_line choose what the points' layer draws;
    // equal_scales keeps one scale for both axes.
    Figure_canvas(VELK::Qt_widget& source, const Fit_overlays* overlays, bool with_overlays, bool with_points,
                  bool with_line, bool equal_scales);
    ~Figure_canvas();
    Figure_canvas(const Figure_canvas&) = delete;
    Figure_canvas& operator=(const Figure_canvas&) = delete;

    // The canvas pixels of a frame of frame_px device pixels at dpi.
    static QSize canvas_size(const QSizeF& frame_px, double dpi);
    // Takes the size of a frame of frame_px device pixels at dpi and shows
    // source's view in it: widened to its shape with equal scales, else
    // the window of points_window exactly.
    void fit(const QSizeF& frame_px, double dpi);
    // The view of source cropped to the points (fitted and left out) that
    // lie in it, with a margin of 5 % of each span (of 5 % of the view's
    // span where the points' span is 0); the view itself when no point lies
    // in it.
    static void points_window(const VELK::Qt_widget& source, double& x_min, double& x_max, double& y_min,
                              double& y_max);
    // The part of frame that the canvas's picture covers (its shape kept,
    // centred: a sliver narrower than a canvas pixel may be left).
    QRectF picture_rect(const QRectF& frame) const;
    // The world window at the picture's edges, by the canvas's mapping.
    void picture_window(double& x_min, double& x_max, double& y_min, double& y_max) const;
    // Draws the frame's inside over frame (painter's coordinates), clipped
    // to it, with the layers attached on first use.
    void draw(QPainter& painter, const QRectF& frame);

private:
    VELK::Qt_widget& source;
    std::unique_ptr<VELK::Qt_widget> canvas;
    Fit_overlays overlays;
    Figure_points_layer points;
    bool attached = false;
    bool equal_scales = false;
};

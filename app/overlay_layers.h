#pragma once
// What the canvas can show of the fit beyond its line, each drawn by a layer
// of its own under the points and off until the user turns it on: the
// residuals (of the model chosen), the ordinary regression of y on x, the
// spread ellipse, the coordinate axes and the robust fit's outliers. One more layer, drawn before them, works out the
// fit's numbers once a redraw for all of them and for whoever listens.
#include "app/fit_model_choice.h"
#include "app/fit_summary.h"
#include "canvas/qt_widget_layer.h"

#include <QColor>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace VELK {
class Qt_widget;
}

// Hands the numbers of the point store's fit on at every redraw: those the
// store's cache (app/store_cache.h) keeps, worked out again only when the
// store changed since, so a pan or a zoom of a million points does not walk
// them once more.
class Fit_statistics_layer : public VELK::Qt_widget_layer {
public:
    void draw() override;
    const Fit_stats& statistics() const;
    // How often the cache worked the numbers out, for the tests.
    std::size_t fits() const;
    // Called with the numbers at every redraw.
    std::function<void(const Fit_stats&)> on_update;
};

// An overlay: draws from the numbers of source when shown.
class Fit_overlay_layer : public VELK::Qt_widget_layer {
public:
    explicit Fit_overlay_layer(const Fit_statistics_layer& source_) : source(source_) {}
    bool is_shown() const { return shown; }
    void set_shown(bool on) { shown = on; }
    void draw() final;

protected:
    virtual void paint(VELK::Qt_widget& canvas, const Fit_stats& s) = 0;

private:
    const Fit_statistics_layer& source;
    bool shown = false;
};

// The segment from each point to the foot of its residual on the red line:
// perpendicular to the orthogonal line, vertical for the ordinary fit of y
// on x, horizontal for x on y, along the model's direction for Deming and
// the scale-free fit, along each point's own for York's. None at all for
// more than max_points points, nor when the model has no line.
class Residuals_layer : public Fit_overlay_layer {
public:
    using Fit_overlay_layer::Fit_overlay_layer;
    static constexpr std::size_t max_points = 100000;
    static inline const QColor colour{150, 150, 150};
    // What the fit panel says when the residuals are shown but not drawn.
    static QString too_many_note();

protected:
    void paint(VELK::Qt_widget& canvas, const Fit_stats& s) override;

private:
    // The residuals of a model other than the orthogonal one, from each
    // point to its foot on the model's line (VELK::residual_foot).
    void paint_model(VELK::Qt_widget& canvas, const Model_choice& choice);
};

// A red ring around each point the robust fit treats as an outlier, while
// the robust model is chosen: wider than the excluded points' grey rings,
// so that the two never read as one another.
class Outliers_layer : public Fit_overlay_layer {
public:
    using Fit_overlay_layer::Fit_overlay_layer;
    static inline const QColor colour{220, 0, 0};
    static constexpr double ring_radius = 6;

protected:
    void paint(VELK::Qt_widget& canvas, const Fit_stats& s) override;
};

// The ordinary least-squares line of y on x, dashed.
class Ordinary_regression_layer : public Fit_overlay_layer {
public:
    using Fit_overlay_layer::Fit_overlay_layer;
    static inline const QColor colour{0, 150, 0};

protected:
    void paint(VELK::Qt_widget& canvas, const Fit_stats& s) override;
};

// The ellipses of one and two standard deviations along the principal axes,
// about the centroid.
class Spread_ellipse_layer : public Fit_overlay_layer {
public:
    using Fit_overlay_layer::Fit_overlay_layer;
    static inline const QColor colour{240, 130, 0};

protected:
    void paint(VELK::Qt_widget& canvas, const Fit_stats& s) override;
};

// The x and y axes through the origin, or along the window's edge when the
// origin is out of view, with ticks and labels at round numbers whose step
// follows the zoom.
class Axes_layer : public Fit_overlay_layer {
public:
    using Fit_overlay_layer::Fit_overlay_layer;
    static inline const QColor colour{60, 60, 60};
    // The round step (1, 2 or 5 times a power of ten) that puts ticks at
    // least min_pixels apart over span world units shown in pixels pixels.
    static double tick_step(double span, double pixels, double min_pixels);

protected:
    void paint(VELK::Qt_widget& canvas, const Fit_stats& s) override;
};

// The statistics layer and the five overlays of one canvas.
struct Fit_overlays {
    Fit_statistics_layer statistics;
    Axes_layer axes{statistics};
    Spread_ellipse_layer ellipse{statistics};
    Ordinary_regression_layer ordinary{statistics};
    Residuals_layer residuals{statistics};
    Outliers_layer outliers{statistics};

    // Attaches the layers in drawing order; attach them before the layer
    // that draws the points, so that they lie under them.
    void attach_to(VELK::Qt_widget& canvas);
};

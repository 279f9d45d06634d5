#pragma once
// Draws every point of the point store and, from two points on, their
// least-squares line, or the line of the model chosen (app/fit_model_choice.h).
//
// A click at a million points appends one: the layer keeps the picture of
// the points it drew last and, when the only change since is points
// appended (the view, the size and the drawing state as they were, nothing
// drawn under the points), puts it back and draws just the new points,
// then the line over them. Any other change draws every point again.
//
// Points left out of the fit (excluded_points) are drawn after those in it,
// hollow and grey, so that the kept picture holds the fitted points alone;
// with none excluded, the drawing is the same as without them.
#include "app/point_store.h"
#include "canvas/qt_widget.h"
#include "canvas/qt_widget_layer.h"
#include "kernel/line_2.h"

#include <QImage>

#include <cstddef>
#include <optional>

class Qt_layer_show_ch : public VELK::Qt_widget_layer {
public:
    Qt_layer_show_ch() = default;

    void draw() override;

    // The least-squares line of the point store, which must hold at least
    // two points: the store's kept fit (Store_cache), so a pan or a zoom
    // redraws without fitting again.
    const VELK::Line_2<Rep>& fitted_line();

    // The red line draw() draws: the least-squares line above for the
    // orthogonal model, the chosen model's line otherwise (the store's one
    // model fit, app/model_fit_cache.h); none for fewer than two points or
    // a model the points cannot support.
    std::optional<VELK::Line_2<Rep>> red_line();

    // The next draw() draws every point, as after a change of the view.
    void forget_picture() { kept = false; }

    // How many points the last draw() drew (all of them, or those appended
    // since the kept picture), for the tests.
    std::size_t points_drawn() const { return drawn; }

    // The excluded points' marks: circles of this size, in this grey.
    static constexpr unsigned int excluded_point_size = 7;
    static constexpr unsigned char excluded_grey = 140;

private:
    // Draws the points left out of the fit, leaving the drawing state as it
    // found it.
    void draw_excluded(VELK::Qt_widget& canvas);
    // Draws the store's copy, onto the kept picture where it still holds.
    void draw_copy(VELK::Qt_widget& canvas);

    // The picture of the copy's first kept_count points, taken while
    // Store_cache's rewrites() stood at kept_rewrites and the canvas's
    // picture key at kept_key; valid only while kept.
    bool kept = false;
    QImage kept_picture;
    std::size_t kept_count = 0;
    std::size_t kept_rewrites = 0;
    VELK::Qt_widget::Picture_key kept_key{};
    std::size_t drawn = 0;
};

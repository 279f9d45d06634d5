#pragma once
// Draws every point of the point store and, from two points on, their
// least-squares line.
#include "app/point_store.h"
#include "canvas/qt_widget_layer.h"
#include "kernel/line_2.h"

#include <cstddef>
#include <cstdint>
#include <optional>

class Qt_layer_show_ch : public VELK::Qt_widget_layer {
public:
    Qt_layer_show_ch() = default;

    void draw() override;

    // The least-squares line of the point store, which must hold at least
    // two points: fitted again only when the store changed since the last
    // fit, so a pan or a zoom redraws without it.
    const VELK::Line_2<Rep>& fitted_line();

private:
    // What the last fit was of: the store's change count, its size, and
    // its first and last points (held, so that their places cannot be
    // taken by other points while the fit is kept).
    struct Fit {
        std::int32_t count;
        std::size_t size;
        Point first, last;
        VELK::Line_2<Rep> line;
    };
    std::optional<Fit> fit;
};

#pragma once
// Draws every point of the point store and, from two points on, their
// least-squares line.
#include "app/point_store.h"
#include "canvas/qt_widget_layer.h"
#include "kernel/line_2.h"

class Qt_layer_show_ch : public VELK::Qt_widget_layer {
public:
    Qt_layer_show_ch() = default;

    void draw() override;

    // The least-squares line of the point store, which must hold at least
    // two points: the store's kept fit (Store_cache), so a pan or a zoom
    // redraws without fitting again.
    const VELK::Line_2<Rep>& fitted_line();
};

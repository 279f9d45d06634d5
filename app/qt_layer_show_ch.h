#pragma once
// Draws every point of the point store and, from two points on, their
// least-squares line.
#include "canvas/qt_widget_layer.h"

class Qt_layer_show_ch : public VELK::Qt_widget_layer {
public:
    Qt_layer_show_ch() = default;

    void draw() override;
};

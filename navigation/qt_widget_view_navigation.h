#pragma once
// The view moved by the wheel, the keyboard and the middle button, whatever
// tool is on: each wheel step zooms by 1.25 about the world point under the
// pointer, and a burst of steps is one view in the history; + and - zoom by
// two about the centre and the arrow keys pan by a tenth of the window, each
// one view; dragging with the middle button moves the view with the
// pointer, one view when the button is released. While a drag moves the view
// (a tool's, or the middle button's) nothing else here does: the drag owns
// the view until its release.
#include "canvas/qt_widget_layer.h"

#include <QPointF>

#include <cstdint>
#include <functional>

namespace VELK {

class Qt_widget_view_navigation : public Qt_widget_layer {
public:
    explicit Qt_widget_view_navigation(QObject* parent = nullptr, const char* name = nullptr);

    static constexpr double wheel_step = 1.25;
    // One step of a mouse wheel, in eighths of a degree; touchpads send
    // parts of it, which add up.
    static constexpr int wheel_notch = 120;
    // Wheel steps closer together than this belong to one burst.
    static constexpr std::int64_t burst_pause_ms = 400;
    static constexpr double key_zoom = 2.0;
    static constexpr int pan_parts = 10;

    // Runs after every wheel step that continues a burst; the toolbar merges
    // the step's view with the one before in the history.
    std::function<void()> burst_continued;
    // Milliseconds on a steady clock; tests replace it.
    std::function<std::int64_t()> clock;
    // Whether a tool's drag is in progress (the toolbar knows its tools).
    std::function<bool()> tool_dragging;

    bool is_panning() const { return panning; }
    // A drag holds the view: a tool's, or this layer's middle-button pan.
    bool view_held() const { return panning || (tool_dragging && tool_dragging()); }

    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

protected:
    void activating() override;

private:
    // Runs change, which must announce the new window, as the layer's own:
    // any other announcement ends a wheel burst.
    template <class Change>
    void own(Change change);
    void pan_to(QPointF pos);

    int wheel_rest = 0;
    bool in_burst = false;
    std::int64_t last_step_ms = 0;
    bool own_change = false;
    bool listening = false;
    // The middle-button drag: where the pointer was last, whether it moved.
    bool panning = false;
    bool pan_moved = false;
    QPointF pan_last;
};

} // namespace VELK

#pragma once
// The frame a canvas shows on the screen while it has the keyboard focus, so
// that a user who moves the focus with Tab sees where the keys go. It is
// drawn over the copy of the picture in the paint event only: the pixmap,
// printouts and exported pictures never hold it.
#include <QPainter>
#include <QWidget>

namespace VELK {

// How wide the frame is, in logical pixels, along the widget's edges.
constexpr int focus_frame_width = 2;

// Draws the frame along the inside of widget's edges in the palette's
// highlight colour, with painter open on widget.
void draw_focus_frame(QPainter& painter, const QWidget& widget);

} // namespace VELK

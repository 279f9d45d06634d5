#pragma once
// The canvas's picture copied to the screen by the drawing threads. At a
// scale factor of 2 the copy is four times the pixels and one of the
// longest steps of a redraw; the toolkit's own copy runs on one thread.
#include <QImage>
#include <QPainter>

namespace VELK {

class Thread_pool;

// Copies `picture` to where screen.drawPixmap(0, 0, picture) would put it,
// on the threads of `pool`, and returns true; or returns false, having
// copied nothing, unless that copy is a plain copy of rows: the screen an
// image of the same format drawn by the raster engine, the picture opaque
// and mapped one device pixel to one, not clipped, onto whole pixels
// inside the screen.
bool copy_to_screen(QPainter& screen, const QImage& picture, Thread_pool& pool);

} // namespace VELK

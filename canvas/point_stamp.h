#pragma once
// Point marks drawn fast. A redraw draws every point of a set in one style,
// size and pen; a painter call per point costs microseconds, so the mark is
// drawn once by the painter into a small image, kept as the pixels it
// touched and their values, and written straight into the image that the
// painter draws on for every further point with the same drawing state.
#include "canvas/drawing_state.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <cstdint>
#include <vector>

namespace VELK {

// Draws a mark of point style `style` and size s centred on pixel (px, py)
// with the painter's calls: the one and only definition of what a mark
// looks like. Styles with an area note the painter's brush and put it back.
void paint_point_mark(QPainter& painter, PointStyle style, int s, int px, int py);

class Point_stamp {
public:
    // Writes the mark that paint_point_mark would draw at (px, py) straight
    // into the painter's image and returns true; returns false, drawing
    // nothing, when the painter's state does not allow it and the caller
    // must draw with the painter.
    bool draw(QPainter& painter, PointStyle style, int s, int px, int py);

private:
    // One run of touched pixels in a row of the mark, relative to its
    // centre; its values start at values[first].
    struct Span {
        int dy;
        int dx;
        int length;
        int first;
    };

    // The image the painter writes into, when the state makes every touched
    // pixel's value independent of what lies under it; nullptr otherwise.
    static QImage* writable_target(const QPainter& painter);
    bool matches(const QPainter& painter, PointStyle style, int s, QImage::Format format) const;
    void render(const QPainter& painter, PointStyle style, int s, QImage::Format format);
    bool fits(const QImage& image, int px, int py) const;
    void write(QImage& image, int px, int py) const;

    // The drawing state the stamp was made for.
    bool made = false;
    QPen pen;
    PointStyle style = PIXEL;
    int size = -1;
    QPainter::RenderHints hints;
    QImage::Format format = QImage::Format_Invalid;

    // False when the mark is too large for a stamp: draw with the painter.
    bool usable = false;
    std::vector<Span> spans;
    std::vector<std::uint32_t> values;
    // The bounding box of the touched pixels, relative to the centre.
    int left = 0, right = -1, top = 0, bottom = -1;
};

} // namespace VELK

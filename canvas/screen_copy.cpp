#include "canvas/screen_copy.h"

#include "canvas/raster_image.h"
#include "canvas/thread_pool.h"

#include <QPaintEngine>
#include <QRegion>

#include <cmath>
#include <cstddef>
#include <cstring>

namespace VELK {

bool copy_to_screen(QPainter& screen, const QImage& picture, Thread_pool& pool)
{
    QImage* target = raster_image(screen);
    if (!target || picture.isNull())
        return false;
    // Same format, no alpha: the painter copies such pixels unchanged.
    if (target->format() != picture.format() || picture.depth() != 32 || picture.hasAlphaChannel()
        || !target->isDetached())
        return false;
    if (screen.hasClipping() || screen.opacity() != 1.0
        || screen.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    // The picture's device pixels land one to one on the screen's, at a
    // whole pixel: a scale of the picture's own ratio and a whole offset.
    const QTransform& t = screen.deviceTransform();
    const qreal k = picture.devicePixelRatio();
    if (t.type() > QTransform::TxScale || t.m11() != k || t.m22() != k)
        return false;
    const qreal dx = t.dx(), dy = t.dy();
    if (dx != std::floor(dx) || dy != std::floor(dy))
        return false;
    const QRect to(int(dx), int(dy), picture.width(), picture.height());
    if (!target->rect().contains(to))
        return false;
    // Only where the toolkit lets the painter draw: a system clip, when
    // there is one, holds all of it.
    const QRegion allowed = screen.paintEngine()->systemClip();
    if (!allowed.isEmpty() && !(QRegion(to) - allowed).isEmpty())
        return false;

    // The rows' addresses taken here, once: the image's own accessors
    // count detaches, which the threads must not do at once.
    uchar* const to_bits = target->bits() + qsizetype(to.y()) * target->bytesPerLine() + qsizetype(to.x()) * 4;
    const qsizetype to_line = target->bytesPerLine();
    const uchar* const from_bits = picture.constBits();
    const qsizetype from_line = picture.bytesPerLine();
    const std::size_t row_bytes = std::size_t(picture.width()) * 4;
    // A band of rows a thread.
    const int threads = pool.workers() + 1;
    pool.for_parts(
        0, picture.height(), 0, std::size_t((picture.height() + threads - 1) / threads),
        [&](int, std::size_t, int from, std::size_t rows) {
            for (int y = from, until = from + int(rows); y < until; ++y)
                std::memcpy(to_bits + y * to_line, from_bits + y * from_line, row_bytes);
        },
        [](int) {});
    return true;
}

} // namespace VELK

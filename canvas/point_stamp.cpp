#include "canvas/point_stamp.h"

#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace VELK {

namespace {

// The widest stamp image made; larger marks are drawn by the painter.
constexpr int max_radius = 128;
// The largest image written to directly.
constexpr int max_device = 16384;

} // namespace

void paint_point_mark(QPainter& painter, PointStyle style, int s, int px, int py)
{
    const int h = s / 2;
    switch (static_cast<unsigned>(style)) {
    case PIXEL:
        painter.drawPoint(px, py);
        break;
    case CROSS:
        painter.drawLine(px - h, py - h, px + h, py + h);
        painter.drawLine(px - h, py + h, px + h, py - h);
        break;
    case PLUS:
        painter.drawLine(px, py - h, px, py + h);
        painter.drawLine(px - h, py, px + h, py);
        break;
    case CIRCLE:
    case DISC:
    case SQUARE:
    case FILLED_SQUARE: {
        const QBrush old = painter.brush();
        const bool filled = style == DISC || style == FILLED_SQUARE;
        painter.setBrush(filled ? QBrush(painter.pen().color(), Qt::SolidPattern) : QBrush(Qt::NoBrush));
        if (style == CIRCLE || style == DISC)
            painter.drawEllipse(px - h, py - h, s, s);
        else
            painter.drawRect(px - h, py - h, s, s);
        painter.setBrush(old);
        break;
    }
    default:
        break;
    }
}

QImage* Point_stamp::writable_target(const QPainter& painter)
{
    if (!painter.isActive())
        return nullptr;
    // Only the raster engine draws into an image we can reach: a raster
    // pixmap's engine reports the image behind it as its device. Printers,
    // pictures and other engines go through the painter.
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    QImage* image = static_cast<QImage*>(device);
    // A shared image would be copied by the first write and part from the
    // buffer that the engine draws into.
    if (image->depth() != 32 || !image->isDetached())
        return nullptr;
    // Far beyond this the raster engine takes other paths of its own.
    if (image->width() > max_device || image->height() > max_device)
        return nullptr;
    // With plain source-over, no antialiasing, full opacity and an opaque
    // pen (checked when the stamp is made), every pixel the mark touches
    // gets the same value whatever lies under it. Clipping and transforms
    // change which pixels are touched.
    if (painter.hasClipping() || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || painter.opacity() != 1.0 || painter.renderHints().testFlag(QPainter::Antialiasing)
        || painter.deviceTransform().type() != QTransform::TxNone)
        return nullptr;
    return image;
}

bool Point_stamp::matches(const QPainter& painter, PointStyle style_, int s, QImage::Format format_) const
{
    // The pen comparison is a pointer comparison while the painter keeps the
    // pen the stamp was made with.
    return made && size == s && style == style_ && format == format_ && hints == painter.renderHints()
           && pen == painter.pen();
}

namespace {

// The pixels a mark touches, found by drawing it on black and on white: a
// pixel that comes out the same on both is one the mark touched, with its
// value.
struct Touched {
    bool cut = false; // the mark reached the image border
    int r = 0;
    std::vector<QPoint> at;
    std::vector<std::uint32_t> values;

    bool operator==(const Touched& o) const { return cut == o.cut && at == o.at && values == o.values; }
};

Touched touched_pixels(const QPainter& state, PointStyle style, int s, QImage::Format format, int r, QPointF shift)
{
    Touched t;
    t.r = r;
    const int n = 2 * r + 1;
    QImage on_black(n, n, format);
    QImage on_white(n, n, format);
    on_black.fill(Qt::black);
    on_white.fill(Qt::white);
    for (QImage* image : {&on_black, &on_white}) {
        QPainter p(image);
        p.setRenderHints(state.renderHints());
        p.setPen(state.pen());
        p.setBrush(state.brush());
        if (!shift.isNull())
            p.translate(shift);
        paint_point_mark(p, style, s, r, r);
    }
    for (int y = 0; y < n; ++y) {
        const auto* b = reinterpret_cast<const std::uint32_t*>(on_black.constScanLine(y));
        const auto* w = reinterpret_cast<const std::uint32_t*>(on_white.constScanLine(y));
        for (int x = 0; x < n; ++x) {
            if (b[x] != w[x])
                continue;
            if (x == 0 || y == 0 || x == n - 1 || y == n - 1)
                t.cut = true;
            t.at.emplace_back(x - r, y - r);
            t.values.push_back(b[x]);
        }
    }
    return t;
}

} // namespace

void Point_stamp::render(const QPainter& painter, PointStyle style_, int s, QImage::Format format_)
{
    made = true;
    pen = painter.pen();
    style = style_;
    size = s;
    hints = painter.renderHints();
    format = format_;
    usable = false;
    spans.clear();
    values.clear();
    left = top = 0;
    right = bottom = -1;

    // A dash pattern or a pen brush other than one opaque colour makes the
    // value of a pixel depend on where it lies or on what lies under it.
    const QBrush pen_brush = pen.brush();
    if ((pen.style() != Qt::SolidLine && pen.style() != Qt::NoPen) || pen_brush.style() != Qt::SolidPattern
        || pen_brush.color().alpha() != 255)
        return;
    const double width = std::max(1.0, pen.widthF());
    if (!(width < max_radius) || s > max_radius)
        return;

    // A mark that reaches the border may have been cut off: try a larger
    // image.
    Touched mark;
    for (int r = s / 2 + int(std::ceil(width)) + 4;; r *= 2) {
        if (r > 4 * max_radius)
            return;
        mark = touched_pixels(painter, style, s, format, r, QPointF());
        if (!mark.cut)
            break;
    }

    // The same mark drawn elsewhere is the same pixels moved only if the
    // painter's decisions do not hang on rounding: an edge of a wide pen
    // that runs through a pixel centre is decided by the last bits of the
    // arithmetic, which differ from place to place. Such a mark changes
    // when moved by a small fraction of a pixel; those go through the
    // painter. Cosmetic pens draw whole-pixel geometry with exact integer
    // steps and move unchanged.
    if (pen.widthF() > 1) {
        const double e = 1.0 / 64;
        for (QPointF shift : {QPointF(e, 0), QPointF(-e, 0), QPointF(0, e), QPointF(0, -e)})
            if (!(touched_pixels(painter, style, s, format, mark.r, shift) == mark))
                return;
    }

    for (std::size_t i = 0; i < mark.at.size(); ++i) {
        const QPoint q = mark.at[i];
        if (spans.empty() || spans.back().dy != q.y() || spans.back().dx + spans.back().length != q.x())
            spans.push_back({q.y(), q.x(), 0, int(values.size())});
        ++spans.back().length;
        values.push_back(mark.values[i]);
        if (i == 0) {
            left = right = q.x();
            top = bottom = q.y();
        }
        left = std::min(left, q.x());
        right = std::max(right, q.x());
        top = std::min(top, q.y());
        bottom = std::max(bottom, q.y());
    }
    usable = true;
}

bool Point_stamp::fits(const QImage& image, int px, int py) const
{
    // The painter clips a mark that crosses the edge of its device in ways
    // of its own (an outline may lose a corner pixel), so only marks clear
    // of the edge by a pixel are written here. Far positions come in
    // saturated; the sums stay in range as long long.
    return px + (long long)left > 0 && px + (long long)right < image.width() - 1 && py + (long long)top > 0
           && py + (long long)bottom < image.height() - 1;
}

void Point_stamp::write(QImage& image, int px, int py) const
{
    uchar* bits = image.bits();
    const qsizetype line = image.bytesPerLine();
    for (const Span& span : spans) {
        auto* row = reinterpret_cast<std::uint32_t*>(bits + qsizetype(py + span.dy) * line) + (px + span.dx);
        std::copy_n(values.data() + span.first, span.length, row);
    }
}

bool Point_stamp::draw(QPainter& painter, PointStyle style_, int s, int px, int py)
{
    QImage* image = writable_target(painter);
    if (!image)
        return false;
    if (!matches(painter, style_, s, image->format()))
        render(painter, style_, s, image->format());
    if (!usable)
        return false;
    if (values.empty())
        return true;
    if (!fits(*image, px, py))
        return false;
    write(*image, px, py);
    return true;
}

} // namespace VELK

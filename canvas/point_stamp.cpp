#include "canvas/point_stamp.h"

#include "canvas/raster_image.h"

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

namespace {

bool is_32_bit(QImage::Format f)
{
    switch (f) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_BGR30:
    case QImage::Format_A2BGR30_Premultiplied:
    case QImage::Format_RGB30:
    case QImage::Format_A2RGB30_Premultiplied:
        return true;
    default:
        return false;
    }
}

} // namespace

bool Point_stamp::find_target(const QPainter& painter)
{
    // Printers, pictures and other engines go through the painter.
    QImage* image = raster_image(painter);
    if (!image)
        return false;
    // The cache key changes with the image's data and with every detach,
    // which the painter does when it begins: the same key, the same buffer
    // of the same shape that the engine draws into.
    const qint64 key = image->cacheKey();
    if (image == target.image && key == target.key)
        return target.writable;
    target = Target();
    target.image = image;
    // A shared image would be copied by the first write and part from the
    // buffer that the engine draws into. Far beyond the largest size the
    // raster engine takes other paths of its own.
    if (is_32_bit(image->format()) && image->isDetached() && image->width() <= max_device
        && image->height() <= max_device) {
        target.bits = image->bits();
        target.line = image->bytesPerLine();
        target.width = image->width();
        target.height = image->height();
        target.format = image->format();
        target.writable = true;
    }
    target.key = image->cacheKey();
    return target.writable;
}

bool Point_stamp::plain_state(const QPainter& painter, QPainter::RenderHints hints)
{
    // With plain source-over, no antialiasing, full opacity and an opaque
    // pen (checked when the stamp is made), every pixel the mark touches
    // gets the same value whatever lies under it. Clipping and transforms
    // change which pixels are touched.
    return !painter.hasClipping() && painter.compositionMode() == QPainter::CompositionMode_SourceOver
           && painter.opacity() == 1.0 && !hints.testFlag(QPainter::Antialiasing) && whole_scale(painter) != 0;
}

int Point_stamp::whole_scale(const QPainter& painter)
{
    // A pixmap of a whole device pixel ratio k maps logical pixel (x, y)
    // to device pixel (k x, k y): the mark moves by k device pixels a
    // logical pixel, the same pixels each time.
    const QTransform& t = painter.deviceTransform();
    if (t.type() == QTransform::TxNone)
        return 1;
    if (t.type() != QTransform::TxScale || t.dx() != 0 || t.dy() != 0 || t.m11() != t.m22())
        return 0;
    for (int k = 2; k <= 8; ++k)
        if (t.m11() == double(k))
            return k;
    return 0;
}

bool Point_stamp::Mark::matches(const QPainter& painter, PointStyle style_, int s, QImage::Format format_,
                                QPainter::RenderHints hints_, int scale_)
{
    if (size != s || style != style_ || format != format_ || hints != hints_ || scale != scale_)
        return false;
    // Most calls see the very pen the stamp holds: compare the shared data
    // first, then the values, and keep an equal pen so that the next call
    // takes the short way again.
    const QPen& current = painter.pen();
    if (pen.data_ptr() == const_cast<QPen&>(current).data_ptr())
        return true;
    if (!(pen == current))
        return false;
    pen = current;
    return true;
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

// At a scale k the mark is drawn as on a pixmap of device pixel ratio k, and
// the pixels are device pixels about the centre's device pixel.
Touched touched_pixels(const QPainter& state, PointStyle style, int s, QImage::Format format, int r, QPointF shift,
                       int k)
{
    Touched t;
    t.r = r;
    const int n = 2 * k * r + 1;
    QImage on_black(n, n, format);
    QImage on_white(n, n, format);
    on_black.fill(Qt::black);
    on_white.fill(Qt::white);
    for (QImage* image : {&on_black, &on_white}) {
        QPainter p(image);
        p.setRenderHints(state.renderHints());
        p.setPen(state.pen());
        p.setBrush(state.brush());
        if (k != 1)
            p.scale(k, k);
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
            t.at.emplace_back(x - k * r, y - k * r);
            t.values.push_back(b[x]);
        }
    }
    return t;
}

} // namespace

void Point_stamp::Mark::render(const QPainter& painter, PointStyle style_, int s, QImage::Format format_, int scale_)
{
    scale = scale_;
    runs.clear();
    pen = painter.pen();
    style = style_;
    size = s;
    hints = painter.renderHints();
    format = format_;
    usable = false;
    at.clear();
    values.clear();
    offsets.clear();
    offsets_line = 0;
    clipping_checked = clips_exactly = false;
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
        mark = touched_pixels(painter, style, s, format, r, QPointF(), scale);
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
    if (pen.widthF() * scale > 1) {
        const double e = 1.0 / 64;
        for (QPointF shift : {QPointF(e, 0), QPointF(-e, 0), QPointF(0, e), QPointF(0, -e)})
            if (!(touched_pixels(painter, style, s, format, mark.r, shift, scale) == mark))
                return;
    }

    at = std::move(mark.at);
    values = std::move(mark.values);
    one_value = std::all_of(values.begin(), values.end(), [&](std::uint32_t v) { return v == values.front(); });
    if (!at.empty()) {
        left = right = at.front().x();
        top = bottom = at.front().y();
    }
    for (const QPoint& q : at) {
        left = std::min(left, q.x());
        right = std::max(right, q.x());
        top = std::min(top, q.y());
        bottom = std::max(bottom, q.y());
    }
    if (one_value)
        find_runs();
    usable = true;
}

void Point_stamp::Mark::find_runs()
{
    // The pixels come row by row, left to right, as touched_pixels found
    // them.
    runs.clear();
    for (const QPoint& q : at) {
        if (!runs.empty() && runs.back().dy == q.y() && runs.back().right + 1 == q.x())
            runs.back().right = q.x();
        else
            runs.push_back({q.y(), q.x(), q.x()});
    }
}

bool Point_stamp::Mark::fits(const Target& target, long long px, long long py) const
{
    // Clear of the edge by a pixel: the painter clips nothing there. Far
    // positions come in saturated; the sums stay in range as long long.
    return px + left > 0 && px + right < target.width - 1 && py + top > 0 && py + bottom < target.height - 1;
}

bool Point_stamp::Mark::overlaps(const Target& target, long long px, long long py) const
{
    return px + right >= 0 && px + left < target.width && py + bottom >= 0 && py + top < target.height;
}

bool Point_stamp::Mark::clips_like_the_painter(const QPainter& painter, const Target& target)
{
    if (clipping_checked)
        return clips_exactly;
    clipping_checked = true;
    clips_exactly = false;
    // The painter clips some marks its own way: an outline that crosses the
    // edge of the device may lose a pixel that lies on it. So the mark is
    // drawn across every edge and corner of a small image, at every offset
    // from the edge, and compared with the stamp cut to the image. Large
    // marks are not worth it: they go through the painter at the edges.
    // At a scale k the positions are logical pixels, the pixels device
    // pixels, as on the canvas.
    const int k = scale;
    const int bw = right - left + 1;
    const int bh = bottom - top + 1;
    if (bw > 16 * k || bh > 16 * k || target.width < bw + 3 || target.height < bh + 3)
        return false;
    const int n = k * ((std::max(bw, bh) + 8 + k - 1) / k);
    auto floor_div = [k](int a) { return a >= 0 ? a / k : -((-a + k - 1) / k); };
    // A background that no pixel of the mark has.
    std::uint32_t background = 0xff000000u;
    while (std::find(values.begin(), values.end(), background) != values.end())
        background += 0x010101u;
    QImage probe(n, n, format);
    QImage expected(n, n, format);
    // Offsets across the low edge, the middle, and across the high edge.
    std::vector<int> xs, ys;
    for (int p = floor_div(-right); p <= floor_div(-left) + 1; ++p)
        xs.push_back(p);
    for (int p = floor_div(n - 1 - right); p <= floor_div(n - 1 - left) + 1; ++p)
        xs.push_back(p);
    for (int p = floor_div(-bottom); p <= floor_div(-top) + 1; ++p)
        ys.push_back(p);
    for (int p = floor_div(n - 1 - bottom); p <= floor_div(n - 1 - top) + 1; ++p)
        ys.push_back(p);
    const int middle = n / k / 2;
    std::vector<QPoint> positions;
    for (int x : xs) {
        positions.emplace_back(x, middle);
        for (int y : ys)
            positions.emplace_back(x, y);
    }
    for (int y : ys)
        positions.emplace_back(middle, y);
    for (const QPoint& at_ : positions) {
        probe.fill(background);
        expected.fill(background);
        {
            QPainter p(&probe);
            p.setRenderHints(hints);
            p.setPen(pen);
            p.setBrush(painter.brush());
            if (k != 1)
                p.scale(k, k);
            paint_point_mark(p, style, size, at_.x(), at_.y());
        }
        for (std::size_t i = 0; i < at.size(); ++i) {
            const int x = k * at_.x() + at[i].x();
            const int y = k * at_.y() + at[i].y();
            if (x >= 0 && x < n && y >= 0 && y < n)
                reinterpret_cast<std::uint32_t*>(expected.scanLine(y))[x] = values[i];
        }
        if (probe != expected)
            return false;
    }
    clips_exactly = true;
    return true;
}

void Point_stamp::Mark::write(const Target& target, int px, int py)
{
    if (target.line != offsets_line) {
        offsets.clear();
        for (const QPoint& q : at)
            offsets.push_back(std::ptrdiff_t(q.y()) * (target.line / 4) + q.x());
        offsets_line = target.line;
    }
    auto* centre = reinterpret_cast<std::uint32_t*>(target.bits + qsizetype(py) * target.line) + px;
    const std::ptrdiff_t* offset = offsets.data();
    const std::size_t n = offsets.size();
    if (one_value) {
        // Most marks are one colour: no value to load per pixel.
        const std::uint32_t v = values.front();
        for (std::size_t i = 0; i < n; ++i)
            centre[offset[i]] = v;
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        centre[offset[i]] = values[i];
}

void Point_stamp::Mark::write_clipped(const Target& target, int px, int py) const
{
    for (std::size_t i = 0; i < at.size(); ++i) {
        const int x = px + at[i].x();
        const int y = py + at[i].y();
        if (x >= 0 && x < target.width && y >= 0 && y < target.height)
            reinterpret_cast<std::uint32_t*>(target.bits + qsizetype(y) * target.line)[x] = values[i];
    }
}

Point_stamp::Mark* Point_stamp::mark_for(const QPainter& painter, PointStyle style, int s, QPainter::RenderHints hints,
                                         int scale)
{
    constexpr std::size_t kept = 4;
    constexpr unsigned long few_uses = 16;
    constexpr unsigned long wait = 256;
    if (points_since_made < wait)
        ++points_since_made;
    Mark* mark = nullptr;
    if (current < marks.size() && marks[current].matches(painter, style, s, target.format, hints, scale)) {
        mark = &marks[current];
    } else {
        for (std::size_t i = 0; i < marks.size() && !mark; ++i)
            if (marks[i].matches(painter, style, s, target.format, hints, scale)) {
                current = i;
                mark = &marks[i];
            }
    }
    if (mark) {
        ++mark->uses;
        return mark;
    }
    if (!marks.empty() && marks.back().uses < few_uses && points_since_made < wait)
        return nullptr;
    points_since_made = 0;
    if (marks.size() == kept)
        marks.erase(marks.begin());
    marks.emplace_back();
    current = marks.size() - 1;
    mark = &marks[current];
    mark->render(painter, style, s, target.format, scale);
    mark->uses = 1;
    return mark;
}

bool Point_stamp::draw(QPainter& painter, PointStyle style, int s, int px, int py)
{
    return prepare(painter, style, s) && draw_prepared(painter, px, py);
}

bool Point_stamp::prepare(QPainter& painter, PointStyle style, int s)
{
    prepared = nullptr;
    if (!find_target(painter))
        return false;
    const QPainter::RenderHints hints = painter.renderHints();
    if (!plain_state(painter, hints))
        return false;
    Mark* mark = mark_for(painter, style, s, hints, whole_scale(painter));
    if (!mark || !mark->usable)
        return false;
    prepared = mark;
    return true;
}

bool Point_stamp::draw_prepared(QPainter& painter, int px, int py)
{
    Mark* mark = prepared;
    if (mark->values.empty())
        return true;
    // The centre's device pixel.
    const long long dx = (long long)px * mark->scale;
    const long long dy = (long long)py * mark->scale;
    if (mark->fits(target, dx, dy)) {
        mark->write(target, int(dx), int(dy));
        return true;
    }
    // Across the edge: cut to the image, where that is what the painter does.
    if (mark->overlaps(target, dx, dy) && mark->clips_like_the_painter(painter, target)) {
        mark->write_clipped(target, int(dx), int(dy));
        return true;
    }
    return false;
}

} // namespace VELK

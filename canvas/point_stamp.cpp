#include "canvas/point_stamp.h"

#include "canvas/raster_image.h"
#include "canvas/thread_pool.h"

#include <QPaintEngine>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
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

Point_stamp::Mark* Point_stamp::mark_for(const QPainter& painter, PointStyle style, int s,
                                          QPainter::RenderHints hints, int scale)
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

namespace {

// to[i] |= the bits of from from bit i + shift on: from moved towards bit
// 0 by shift bits, zeros coming in from above. The two must not overlap.
void or_shifted_down(const std::uint64_t* __restrict from, std::size_t from_words, std::uint64_t* __restrict to,
                     std::size_t to_words, std::size_t shift)
{
    const std::size_t q = shift / 64;
    const unsigned b = unsigned(shift % 64);
    if (q >= from_words)
        return;
    const std::uint64_t* f = from + q;
    const std::size_t have = from_words - q;
    const std::size_t n = std::min(to_words, have);
    if (b == 0) {
        for (std::size_t i = 0; i < n; ++i)
            to[i] |= f[i];
        return;
    }
    // Every word but the last of from takes bits from the next one too.
    const std::size_t inner = std::min(n, have - 1);
    for (std::size_t i = 0; i < inner; ++i)
        to[i] |= f[i] >> b | f[i + 1] << (64 - b);
    if (inner < n)
        to[inner] |= f[inner] >> b;
}

// n pixels from p on, of value v.
void fill_pixels(std::uint32_t* p, int n, std::uint32_t v)
{
    // A value of four equal bytes, white say, is the library's memset,
    // which uses the widest stores the processor has.
    if (n >= 16 && v == (v & 0xffu) * 0x01010101u) {
        std::memset(p, int(v & 0xffu), std::size_t(n) * 4);
        return;
    }
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(int(v));
    for (; n >= 4; n -= 4, p += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), four);
#endif
    for (; n > 0; --n)
        *p++ = v;
}

// Bit j of x to bit 2 j of the result, zeros between.
std::uint64_t spread_bits_apart(std::uint32_t x)
{
    std::uint64_t v = x;
    v = (v | v << 16) & 0x0000ffff0000ffffu;
    v = (v | v << 8) & 0x00ff00ff00ff00ffu;
    v = (v | v << 4) & 0x0f0f0f0f0f0f0f0fu;
    v = (v | v << 2) & 0x3333333333333333u;
    v = (v | v << 1) & 0x5555555555555555u;
    return v;
}

// row[j] = the union of row[j .. j + length - 1], in place; scratch holds
// as many words as the row.
void spread_runs(std::uint64_t* row, std::size_t words, int length, std::uint64_t* scratch)
{
    int have = 1;
    while (have < length) {
        const int step = std::min(have, length - have);
        std::copy(row, row + words, scratch);
        or_shifted_down(scratch, words, row, words, std::size_t(step));
        have += step;
    }
}

} // namespace

bool Point_stamp::begin_lit(Lit_centres& lit, int reach)
{
    const Mark* mark = prepared;
    if (!mark || !mark->usable || !mark->one_value || mark->values.empty() || mark->runs.empty() || reach < 0)
        return false;
    const long long k = mark->scale;
    // Every touched pixel lies within reach of the centre, in logical
    // pixels, so every centre that can touch the image is covered.
    const long long device_reach = k * reach;
    if (-mark->left > device_reach || mark->right > device_reach || -mark->top > device_reach
        || mark->bottom > device_reach)
        return false;
    const int w = int((target.width + k - 1) / k);
    const int h = int((target.height + k - 1) / k);
    lit.reset(-reach, -reach, w + 2 * reach, h + 2 * reach);
    return true;
}

bool Point_stamp::fills_plainly(const QPainter& painter, const QColor& c)
{
    return c.isValid() && c.alpha() == 255 && !painter.hasClipping()
           && painter.compositionMode() == QPainter::CompositionMode_SourceOver && painter.opacity() == 1.0
           && whole_scale(painter) != 0;
}

void Point_stamp::draw_lit(QPainter& painter, Lit_centres& lit, std::vector<QPoint>& for_the_painter, Thread_pool* pool,
                           const QColor* background)
{
    Mark& mark = *prepared;
    const long long k = mark.scale;
    lit.pack();

    // Marks across the edge go to the painter, unless it cuts them the way
    // the stamp is cut. Those that fit lie in one rectangle of centres.
    if (!mark.clips_like_the_painter(painter, target)) {
        auto fits_x = [&](long long px) { return k * px + mark.left > 0 && k * px + mark.right < target.width - 1; };
        auto fits_y = [&](long long py) { return k * py + mark.top > 0 && k * py + mark.bottom < target.height - 1; };
        // Per word of a row, the centres whose marks cross the left or
        // right edge.
        std::vector<std::uint64_t> across(lit.words, 0);
        for (int c = 0; c < lit.w; ++c)
            if (!fits_x(lit.x0 + c))
                across[std::size_t(c) / 64] |= std::uint64_t(1) << (c % 64);
        for (int row = 0; row < lit.h; ++row) {
            const int py = lit.y0 + row;
            const bool row_fits = fits_y(py);
            std::uint64_t* bits = lit.bits.data() + std::size_t(row) * lit.words;
            for (std::size_t i = 0; i < lit.words; ++i) {
                std::uint64_t word = row_fits ? bits[i] & across[i] : bits[i];
                bits[i] &= ~word;
                while (word) {
                    for_the_painter.emplace_back(lit.x0 + int(i * 64) + __builtin_ctzll(word), py);
                    word &= word - 1;
                }
            }
        }
    }

    // Each run of the mark, as the union of the centres along its length.
    Lit_plan plan;
    for (const Mark::Run& run : mark.runs)
        if (std::find(plan.lengths.begin(), plan.lengths.end(), run.right - run.left + 1) == plan.lengths.end())
            plan.lengths.push_back(run.right - run.left + 1);
    for (const Mark::Run& run : mark.runs)
        plan.run_length.push_back(std::size_t(std::find(plan.lengths.begin(), plan.lengths.end(),
                                                        run.right - run.left + 1)
                                              - plan.lengths.begin()));
    if (background) {
        // The value the painter's own fill leaves in an image of this
        // format.
        QImage one(1, 1, target.format);
        {
            QPainter fill(&one);
            fill.fillRect(0, 0, 1, 1, *background);
        }
        plan.whole_rows = true;
        plan.background = *reinterpret_cast<const std::uint32_t*>(one.constScanLine(0));
    }

    // Bands of device rows, each drawn from the centres that reach it: on
    // the pool's threads when the batch used them, since at a ratio of 2
    // the rows are four times the pixels.
    const int bands = pool ? pool->workers() + 1 : 1;
    if (scratch.size() < std::size_t(bands))
        scratch.resize(std::size_t(bands));
    auto band = [&](int i) {
        const int y_begin = int(std::int64_t(target.height) * i / bands);
        const int y_end = int(std::int64_t(target.height) * (i + 1) / bands);
        draw_band(lit, plan, y_begin, y_end, scratch[std::size_t(i)]);
    };
    // The threads then wait awake for the copy of the picture to the
    // screen, which follows when the drawing ends.
    if (pool)
        pool->run(band, true);
    else
        band(0);
}

void Point_stamp::draw_band(const Lit_centres& lit, const Lit_plan& plan, int y_begin, int y_end, Scratch& work)
{
    const Mark& mark = *prepared;
    const long long k = mark.scale;
    const long long device_x0 = k * lit.x0;
    const long long device_y0 = k * lit.y0;
    if (y_begin >= y_end)
        return;
    // The rows of centres whose marks reach device rows y_begin to y_end:
    // centre row r puts run dy on device row device_y0 + k r + dy.
    auto floor_div = [k](long long a) { return a >= 0 ? a / k : -((-a + k - 1) / k); };
    const long long first_row = std::max(0LL, floor_div(y_begin - mark.bottom - device_y0 + k - 1));
    const long long last_row = std::min(lit.h - 1LL, floor_div(y_end - 1 - mark.top - device_y0));
    if (first_row > last_row) {
        if (plan.whole_rows)
            for (int y = y_begin; y < y_end; ++y)
                fill_pixels(reinterpret_cast<std::uint32_t*>(target.bits + qsizetype(y) * target.line), target.width,
                            plan.background);
        return;
    }
    const std::size_t rows = std::size_t(last_row - first_row + 1);

    // The lit centres in device pixels: at a scale k, centre (px, py) is
    // device pixel (k px, k py), so the bits of a row spread k apart and
    // only every k-th device row holds centres.
    const std::size_t device_words = (std::size_t(lit.w) * std::size_t(k) + 63) / 64;
    const std::uint64_t* centres = lit.bits.data() + std::size_t(first_row) * lit.words;
    std::size_t row_words = lit.words;
    if (k != 1) {
        work.centres.assign(device_words * rows, 0);
        for (std::size_t row = 0; row < rows; ++row) {
            const std::uint64_t* from = centres + row * lit.words;
            std::uint64_t* to = work.centres.data() + row * device_words;
            for (std::size_t i = 0; i < lit.words; ++i) {
                std::uint64_t word = from[i];
                if (k == 2) {
                    // Bit j to bit 2 j: each half of the word spreads
                    // into a word of its own.
                    if (word) {
                        to[2 * i] = spread_bits_apart(std::uint32_t(word));
                        if (2 * i + 1 < device_words)
                            to[2 * i + 1] = spread_bits_apart(std::uint32_t(word >> 32));
                    }
                    continue;
                }
                while (word) {
                    const std::size_t c = (i * 64 + std::size_t(__builtin_ctzll(word))) * std::size_t(k);
                    word &= word - 1;
                    to[c / 64] |= std::uint64_t(1) << (c % 64);
                }
            }
        }
        centres = work.centres.data();
        row_words = device_words;
    }
    // The rows that hold a lit centre: the others add nothing.
    work.row_lit.assign(rows, 0);
    for (std::size_t row = 0; row < rows; ++row) {
        const std::uint64_t* from = centres + row * row_words;
        work.row_lit[row] = std::any_of(from, from + row_words, [](std::uint64_t v) { return v != 0; });
    }

    // The centres spread along each run length.
    if (work.spread.size() < plan.lengths.size())
        work.spread.resize(plan.lengths.size());
    work.row.resize(row_words);
    for (std::size_t n = 0; n < plan.lengths.size(); ++n) {
        std::vector<std::uint64_t>& spread = work.spread[n];
        spread.assign(centres, centres + row_words * rows);
        if (plan.lengths[n] > 1)
            for (std::size_t row = 0; row < rows; ++row)
                if (work.row_lit[row])
                    spread_runs(spread.data() + row * row_words, row_words, plan.lengths[n], work.row.data());
    }

    // Device row y of the band: the union of every run moved to its place,
    // gathered from each row of lit centres in turn, then the mark's value
    // wherever a bit is set.
    const std::size_t out_words = (std::size_t(target.width) + 63) / 64;
    const std::size_t band_rows = std::size_t(y_end - y_begin);
    work.out.assign(out_words * band_rows, 0);
    work.out_lit.assign(band_rows, 0);
    for (std::size_t row = 0; row < rows; ++row) {
        if (!work.row_lit[row])
            continue;
        for (std::size_t r = 0; r < mark.runs.size(); ++r) {
            const Mark::Run& run = mark.runs[r];
            const long long y = device_y0 + k * (first_row + (long long)row) + run.dy;
            if (y < y_begin || y >= y_end)
                continue;
            // Device pixel x takes the union of the centres x - right to
            // x - left, which starts at bit x - right - device_x0.
            const long long shift = -run.right - device_x0;
            const std::uint64_t* from = work.spread[plan.run_length[r]].data() + row * row_words;
            or_shifted_down(from, row_words, work.out.data() + std::size_t(y - y_begin) * out_words, out_words,
                            std::size_t(shift));
            work.out_lit[std::size_t(y - y_begin)] = 1;
        }
    }
    const std::uint64_t last_mask = target.width % 64 ? (std::uint64_t(1) << (target.width % 64)) - 1 : ~std::uint64_t(0);
    const std::uint32_t value = mark.values.front();
    for (std::size_t b = 0; b < band_rows; ++b) {
        auto* pixels = reinterpret_cast<std::uint32_t*>(target.bits + qsizetype(y_begin + int(b)) * target.line);
        if (!work.out_lit[b]) {
            if (plan.whole_rows)
                fill_pixels(pixels, target.width, plan.background);
            continue;
        }
        std::uint64_t* bits = work.out.data() + b * out_words;
        bits[out_words - 1] &= last_mask;
        // Run by run of set bits: dense rows are mostly long runs. Written
        // whole, the row takes the background up to each run.
        int written = 0;
        for (std::size_t i = 0; i < out_words; ++i) {
            std::uint64_t word = bits[i];
            while (word) {
                const int from = __builtin_ctzll(word);
                const std::uint64_t rest = ~(word >> from);
                const int length = rest ? __builtin_ctzll(rest) : 64 - from;
                const int start = int(i * 64) + from;
                if (plan.whole_rows)
                    fill_pixels(pixels + written, start - written, plan.background);
                fill_pixels(pixels + start, length, value);
                written = start + length;
                word &= length + from >= 64 ? 0 : ~std::uint64_t(0) << (from + length);
            }
        }
        if (plan.whole_rows)
            fill_pixels(pixels + written, target.width - written, plan.background);
    }
}

} // namespace VELK

// The stamp's drawing of lit centres: a batch's marks drawn band by band of
// device rows, from bit rows of centres spread along the mark's runs, on
// the drawing threads when the batch used them.
#include "canvas/point_stamp.h"

#include "canvas/thread_pool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

namespace VELK {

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

// The bits of a row of `words` words at from, bit j to bit k j of the row
// of to_words words at to, which starts all zeros.
void spread_row_apart(const std::uint64_t* from, std::size_t words, std::uint64_t* to, std::size_t to_words,
                      std::size_t k)
{
    for (std::size_t i = 0; i < words; ++i) {
        std::uint64_t word = from[i];
        if (k == 2) {
            // Bit j to bit 2 j: each half of the word spreads into a word
            // of its own.
            if (word) {
                to[2 * i] = spread_bits_apart(std::uint32_t(word));
                if (2 * i + 1 < to_words)
                    to[2 * i + 1] = spread_bits_apart(std::uint32_t(word >> 32));
            }
            continue;
        }
        for (; word; word &= word - 1) {
            const std::size_t c = (i * 64 + std::size_t(__builtin_ctzll(word))) * k;
            to[c / 64] |= std::uint64_t(1) << (c % 64);
        }
    }
}

// Writes a device row of `width` pixels at pixels: value wherever a bit of
// the row's `words` words at bits is set, the bits beyond width clear;
// with whole_rows the background everywhere else.
void write_row(std::uint32_t* pixels, int width, const std::uint64_t* bits, std::size_t words, std::uint32_t value,
               bool whole_rows, std::uint32_t background)
{
    // Run by run of set bits: dense rows are mostly long runs. Written
    // whole, the row takes the background up to each run.
    int written = 0;
    for (std::size_t i = 0; i < words; ++i) {
        std::uint64_t word = bits[i];
        while (word) {
            const int from = __builtin_ctzll(word);
            const std::uint64_t rest = ~(word >> from);
            const int length = rest ? __builtin_ctzll(rest) : 64 - from;
            const int start = int(i * 64) + from;
            if (whole_rows)
                fill_pixels(pixels + written, start - written, background);
            fill_pixels(pixels + start, length, value);
            written = start + length;
            word &= length + from >= 64 ? 0 : ~std::uint64_t(0) << (from + length);
        }
    }
    if (whole_rows)
        fill_pixels(pixels + written, width - written, background);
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
    lit.pack();
    // Marks across the edge go to the painter, unless it cuts them the way
    // the stamp is cut.
    if (!prepared->clips_like_the_painter(painter, target))
        hand_edge_marks_to_the_painter(lit, for_the_painter);
    draw_bands(lit, plan_of_runs(background), pool);
}

void Point_stamp::hand_edge_marks_to_the_painter(Lit_centres& lit, std::vector<QPoint>& for_the_painter) const
{
    // The marks that fit lie in one rectangle of centres.
    const Mark& mark = *prepared;
    const long long k = mark.scale;
    auto fits_x = [&](long long px) { return k * px + mark.left > 0 && k * px + mark.right < target.width - 1; };
    auto fits_y = [&](long long py) { return k * py + mark.top > 0 && k * py + mark.bottom < target.height - 1; };
    // Per word of a row, the centres whose marks cross the left or right
    // edge.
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
            for (; word; word &= word - 1)
                for_the_painter.emplace_back(lit.x0 + int(i * 64) + __builtin_ctzll(word), py);
        }
    }
}

Point_stamp::Lit_plan Point_stamp::plan_of_runs(const QColor* background) const
{
    // Each run of the mark, as the union of the centres along its length.
    const Mark& mark = *prepared;
    Lit_plan plan;
    for (const Mark::Run& run : mark.runs)
        if (std::find(plan.lengths.begin(), plan.lengths.end(), run.right - run.left + 1) == plan.lengths.end())
            plan.lengths.push_back(run.right - run.left + 1);
    for (const Mark::Run& run : mark.runs)
        plan.run_length.push_back(std::size_t(
            std::find(plan.lengths.begin(), plan.lengths.end(), run.right - run.left + 1) - plan.lengths.begin()));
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
    return plan;
}

void Point_stamp::draw_bands(const Lit_centres& lit, const Lit_plan& plan, Thread_pool* pool)
{
    // Bands of device rows, each drawn from the centres that reach it: on
    // the pool's threads when the batch used them, since at a ratio of 2
    // the rows are four times the pixels. As many bands as threads, each
    // thread taking the next band left: a thread the machine holds up
    // leaves its band to another.
    const int threads = pool ? pool->workers() + 1 : 1;
    if (scratch.size() < std::size_t(threads))
        scratch.resize(std::size_t(threads));
    const int band_rows = (target.height + threads - 1) / threads;
    auto band = [&](int thread, std::size_t, int y_begin, std::size_t rows) {
        draw_band(lit, plan, y_begin, y_begin + int(rows), scratch[std::size_t(thread)]);
    };
    // The threads then wait awake for the copy of the picture to the
    // screen, which follows when the drawing ends.
    if (pool)
        pool->for_parts(
            0, target.height, 0, std::size_t(band_rows), band, [](int) {}, true);
    else
        band(0, 0, 0, std::size_t(target.height));
}

void Point_stamp::draw_band(const Lit_centres& lit, const Lit_plan& plan, int y_begin, int y_end, Scratch& work)
{
    const Mark& mark = *prepared;
    const long long k = mark.scale;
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
    Band band{y_begin, y_end, first_row, std::size_t(last_row - first_row + 1), nullptr, 0};
    centres_in_device_pixels(lit, band, work);
    spread_along_runs(plan, band, work);
    gather_runs(lit, plan, band, work);
    write_rows(plan, band, work);
}

void Point_stamp::centres_in_device_pixels(const Lit_centres& lit, Band& band, Scratch& work) const
{
    const long long k = prepared->scale;
    const long long first_row = band.first_row;
    const std::size_t rows = band.rows;
    // The lit centres in device pixels: at a scale k, centre (px, py) is
    // device pixel (k px, k py), so the bits of a row spread k apart and
    // only every k-th device row holds centres.
    const std::size_t device_words = (std::size_t(lit.w) * std::size_t(k) + 63) / 64;
    const std::uint64_t* centres = lit.bits.data() + std::size_t(first_row) * lit.words;
    std::size_t row_words = lit.words;
    if (k != 1) {
        work.centres.assign(device_words * rows, 0);
        for (std::size_t row = 0; row < rows; ++row)
            spread_row_apart(centres + row * lit.words, lit.words, work.centres.data() + row * device_words,
                             device_words, std::size_t(k));
        centres = work.centres.data();
        row_words = device_words;
    }
    // The rows that hold a lit centre: the others add nothing.
    work.row_lit.assign(rows, 0);
    for (std::size_t row = 0; row < rows; ++row) {
        const std::uint64_t* from = centres + row * row_words;
        work.row_lit[row] = std::any_of(from, from + row_words, [](std::uint64_t v) { return v != 0; });
    }
    band.centres = centres;
    band.row_words = row_words;
}

void Point_stamp::spread_along_runs(const Lit_plan& plan, const Band& band, Scratch& work)
{
    const std::uint64_t* centres = band.centres;
    const std::size_t row_words = band.row_words;
    const std::size_t rows = band.rows;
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
}

void Point_stamp::gather_runs(const Lit_centres& lit, const Lit_plan& plan, const Band& band, Scratch& work) const
{
    const Mark& mark = *prepared;
    const long long k = mark.scale;
    const long long device_x0 = k * lit.x0;
    const long long device_y0 = k * lit.y0;
    const long long first_row = band.first_row;
    const std::size_t rows = band.rows;
    const std::size_t row_words = band.row_words;
    const int y_begin = band.y_begin;
    const int y_end = band.y_end;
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
}

void Point_stamp::write_rows(const Lit_plan& plan, const Band& band, Scratch& work) const
{
    const Mark& mark = *prepared;
    const int y_begin = band.y_begin;
    const std::size_t out_words = (std::size_t(target.width) + 63) / 64;
    const std::size_t band_rows = std::size_t(band.y_end - y_begin);
    const std::uint64_t last_mask =
        target.width % 64 ? (std::uint64_t(1) << (target.width % 64)) - 1 : ~std::uint64_t(0);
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
        write_row(pixels, target.width, bits, out_words, value, plan.whole_rows, plan.background);
    }
}

} // namespace VELK

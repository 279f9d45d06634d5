#pragma once
// Point marks drawn fast. A redraw draws every point of a set in one style,
// size and pen; a painter call per point costs microseconds, so the mark is
// drawn once by the painter into a small image, kept as the pixels it
// touched and their values, and written straight into the image that the
// painter draws on for every further point with the same drawing state.
#include "canvas/drawing_state.h"
#include "canvas/lit_centres.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <cstdint>
#include <vector>

namespace VELK {

class Thread_pool;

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

    // A run of marks in one drawing state: prepare() makes the checks of
    // draw() once and returns whether the state allows stamping; then
    // draw_prepared() writes each mark of the run, or returns false for one
    // that the caller must draw with the painter. Nothing may change the
    // painter's state while the run lasts.
    bool prepare(QPainter& painter, PointStyle style, int s);
    bool draw_prepared(QPainter& painter, int px, int py);

    // After prepare() returned true: whether the prepared mark is one
    // opaque value, so that a batch can light its centres first and draw
    // each lit centre once. Then sets up `lit` to cover every centre whose
    // mark can touch the image, out to `reach` pixels off it (in the
    // painter's logical pixels).
    bool begin_lit(Lit_centres& lit, int reach);
    // Draws the prepared mark at every lit centre: written into the image
    // where the stamp gives the painter's pixels, the rest put in
    // `for_the_painter` for the caller to draw with the painter. Lit
    // centres are cleared where they were handed back.
    // With a pool, its threads share the drawing. With a background, the
    // image is first as if the painter had filled it all with that opaque
    // colour (which fills_plainly() must allow): each row is then written
    // whole, background and marks in one pass.
    void draw_lit(QPainter& painter, Lit_centres& lit, std::vector<QPoint>& for_the_painter,
                  Thread_pool* pool = nullptr, const QColor* background = nullptr);

    // Whether the painter, as it stands, fills its whole device with colour
    // c as one value: c opaque, nothing clipped, plainly copied, and the
    // device mapped by a whole scale.
    static bool fills_plainly(const QPainter& painter, const QColor& c);

private:
    // The image behind a raster painter, as last checked.
    struct Target {
        const QImage* image = nullptr;
        qint64 key = 0;
        bool writable = false;
        uchar* bits = nullptr;
        qsizetype line = 0;
        int width = 0;
        int height = 0;
        QImage::Format format = QImage::Format_Invalid;
    };

    // One mark for one drawing state: the pixels it touches and their
    // values.
    struct Mark {
        bool matches(const QPainter& painter, PointStyle style, int s, QImage::Format format,
                     QPainter::RenderHints hints, int scale);
        void render(const QPainter& painter, PointStyle style, int s, QImage::Format format, int scale);
        // Whether the mark centred on device pixel (px, py) lies clear of
        // the image's edge.
        bool fits(const Target& target, long long px, long long py) const;
        // Whether the mark lies partly on the image.
        bool overlaps(const Target& target, long long px, long long py) const;
        // Whether the painter draws a mark that crosses the edge of its
        // device as the part of the stamp that lies on the device; found
        // out once per mark, the first time such a mark comes.
        bool clips_like_the_painter(const QPainter& painter, const Target& target);
        void write(const Target& target, int px, int py);
        void write_clipped(const Target& target, int px, int py) const;
        // The pixels of a mark of one value as runs along the rows.
        void find_runs();

        // The drawing state the mark was made for.
        QPen pen;
        PointStyle style = PIXEL;
        int size = -1;
        QPainter::RenderHints hints;
        QImage::Format format = QImage::Format_Invalid;
        // Device pixels a logical pixel: the painter's device transform is
        // this whole scale.
        int scale = 1;

        // False when the mark cannot be a stamp: draw with the painter.
        bool usable = false;
        // The touched pixels relative to the centre, and their values.
        std::vector<QPoint> at;
        std::vector<std::uint32_t> values;
        bool one_value = false;
        // Whether clips_like_the_painter has run for this mark, and its answer.
        bool clipping_checked = false;
        bool clips_exactly = false;
        // The same pixels as offsets from the centre in an image whose rows
        // lie offsets_line bytes apart.
        std::vector<std::ptrdiff_t> offsets;
        qsizetype offsets_line = 0;
        // The bounding box of the touched pixels, relative to the centre.
        int left = 0, right = -1, top = 0, bottom = -1;
        // The points it was asked for.
        unsigned long uses = 0;
        // For marks of one value: the touched pixels as runs dx from
        // left to right in row dy, relative to the centre.
        struct Run {
            int dy, left, right;
        };
        std::vector<Run> runs;
    };

    // Whether the painter draws into an image that can be written directly.
    bool find_target(const QPainter& painter);
    // Whether every pixel a mark touches gets a value that does not depend
    // on what lies under it, in the place the stamp puts it.
    static bool plain_state(const QPainter& painter, QPainter::RenderHints hints);
    // The whole scale of the painter's device transform: 1 without one, 2
    // on a pixmap of device pixel ratio 2; 0 for any other transform.
    static int whole_scale(const QPainter& painter);
    // The mark for the painter's state: the current one, another recent
    // one, or a new one; nullptr when making one is not worth it now.
    Mark* mark_for(const QPainter& painter, PointStyle style, int s, QPainter::RenderHints hints, int scale);

    Target target;
    // What draw_lit works in, one a thread, kept from one redraw to the
    // next.
    struct Scratch {
        std::vector<std::uint64_t> centres, out, row;
        std::vector<std::vector<std::uint64_t>> spread;
        std::vector<char> row_lit, out_lit;
    };
    std::vector<Scratch> scratch;
    // The lengths of the prepared mark's runs, each once, and the index
    // of each run's length among them.
    struct Lit_plan {
        std::vector<int> lengths;
        std::vector<std::size_t> run_length;
        // Whether rows are written whole, with this value between marks.
        bool whole_rows = false;
        std::uint32_t background = 0;
    };
    // The phases of draw_lit, once the centres are packed.
    // Hands the marks across the image's edge to the painter (their centres
    // to for_the_painter, cleared in lit).
    void hand_edge_marks_to_the_painter(Lit_centres& lit, std::vector<QPoint>& for_the_painter) const;
    // The lengths of the prepared mark's runs, and the background.
    Lit_plan plan_of_runs(const QColor* background) const;
    // Draws the lit marks band by band of device rows, on the pool's
    // threads when there is one.
    void draw_bands(const Lit_centres& lit, const Lit_plan& plan, Thread_pool* pool);
    // Draws the lit marks on device rows y_begin to y_end - 1, in the four
    // phases below.
    void draw_band(const Lit_centres& lit, const Lit_plan& plan, int y_begin, int y_end, Scratch& work);
    // A band of device rows, y_begin to y_end - 1, and the rows of centres
    // whose marks reach it: `rows` of them from first_row on, as bit rows
    // of row_words words at `centres` once they are in device pixels.
    struct Band {
        int y_begin, y_end;
        long long first_row;
        std::size_t rows;
        const std::uint64_t* centres;
        std::size_t row_words;
    };
    // 1. The band's centres in device pixels (spread k apart at a scale
    //    k), and which of their rows hold any.
    void centres_in_device_pixels(const Lit_centres& lit, Band& band, Scratch& work) const;
    // 2. The centres spread along each run length of the mark.
    static void spread_along_runs(const Lit_plan& plan, const Band& band, Scratch& work);
    // 3. Each device row of the band as bits: every run moved to its place.
    void gather_runs(const Lit_centres& lit, const Lit_plan& plan, const Band& band, Scratch& work) const;
    // 4. The mark's value written wherever a bit is set, and with whole
    //    rows the background between.
    void write_rows(const Lit_plan& plan, const Band& band, Scratch& work) const;
    // The mark of the run that prepare() started.
    Mark* prepared = nullptr;
    // The marks of the last few drawing states, so that points drawn in
    // turns of a few colours or sizes do not make their marks again and
    // again; kept in the order they were made, marks[current] served the
    // last point.
    std::vector<Mark> marks;
    std::size_t current = 0;
    // Points asked for since a mark was last made. Making one costs as much
    // as painting some tens of points: while the newest mark served only a
    // few points, the next one waits, so that a caller who changes the
    // state at nearly every point gets the painter instead.
    unsigned long points_since_made = 0;
};

} // namespace VELK

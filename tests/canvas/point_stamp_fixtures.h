#pragma once
// What the tests of the point stamp and of the canvas's batches of points
// share: the positions the marks are drawn at, a background that shows every
// stray pixel, a reference painter to compare with, painter states the stamp
// must leave to the painter, and a run of marks through a stamp.
#include "canvas/point_stamp.h"
#include "canvas/qt_widget.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QString>

#include <vector>

namespace {

// The canvas of these tests, in logical pixels.
constexpr int W = 160;
constexpr int H = 120;

// Inside, on the edges, across them and at the corners; the last few lie so
// far out that nothing shows.
inline const std::vector<QPoint>& mark_positions()
{
    static const std::vector<QPoint> at = {
        {40, 30},       {80, 61},       {121, 77},    {13, 97},    {150, 12}, // inside
        {0, 60},        {W - 1, 60},    {80, 0},      {80, H - 1},            // on the edges
        {1, 45},        {W - 2, 45},    {30, 1},      {30, H - 2},            // one pixel in
        {-2, 40},       {W + 1, 40},    {60, -3},     {60, H + 2},            // across the edges
        {-1, 90},       {W, 90},        {100, -1},    {100, H},    {0, 0},
        {W - 1, H - 1}, {0, H - 1},     {W - 1, 0}, // corners
        {-2, -2},       {W + 1, H + 1}, {-3, H + 2},  {W + 2, -3}, {3, 2},
        {W - 4, H - 3}, {-40, 60},      {W + 40, 60}, {80, -40},   {80, H + 40}, // beyond reach
    };
    return at;
}

// A run of point marks in the canvas's drawing state, as a batch of points
// draws those it does not light: the state is looked at once, when the run
// starts, and each mark comes out of the stamp, or of the painter where the
// stamp hands it back. Nothing may change the painter while the run lasts.
class Point_run {
public:
    Point_run(VELK::Point_stamp& stamp_, VELK::Qt_widget& canvas)
        : stamp(stamp_), painter(canvas.get_painter()), style(canvas.get_point_style()),
          size(int(canvas.get_point_size())), stamped(stamp.prepare(painter, style, size))
    {
    }
    void draw(int px, int py)
    {
        if (!(stamped && stamp.draw_prepared(painter, px, py)))
            VELK::paint_point_mark(painter, style, size, px, py);
    }

private:
    VELK::Point_stamp& stamp;
    QPainter& painter;
    VELK::PointStyle style;
    int size;
    bool stamped;
};

// A background of random colours, so that a pixel written where the painter
// would have left it, or left where the painter would have written, shows.
inline QImage noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(20240611);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

// Where two pictures differ, for the failure message.
inline QString first_difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return QStringLiteral("size or format differs");
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel (%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16);
    return QString();
}

// A pixmap like the canvas's, with the same content, and a painter with the
// canvas painter's state.
struct Reference {
    explicit Reference(VELK::Qt_widget& canvas) : pixmap(QPixmap::fromImage(canvas.get_pixmap().toImage()))
    {
        painter.begin(&pixmap);
        const QPainter& c = canvas.get_painter();
        painter.setPen(c.pen());
        painter.setBrush(c.brush());
        painter.setCompositionMode(c.compositionMode());
        painter.setRenderHints(c.renderHints());
    }
    QImage picture() const { return pixmap.toImage(); }
    QPixmap pixmap;
    QPainter painter;
};

enum Painter_state {
    xor_op,
    clipped,
    translated,
    scaled,
    antialiased,
    translucent_pen,
    half_opacity,
    dashed_pen,
    gradient_pen,
    source_mode,
    on_picture, // a painter that records instead of drawing pixels
};

inline void set_state(QPainter& p, int state)
{
    QPen pen = p.pen();
    switch (state) {
    case xor_op:
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case clipped:
        p.setClipRect(QRect(20, 15, 90, 70));
        break;
    case translated:
        p.translate(0.5, 0.25);
        break;
    case scaled:
        p.scale(1.5, 0.75);
        break;
    case antialiased:
        p.setRenderHint(QPainter::Antialiasing);
        break;
    case translucent_pen:
        pen.setColor(QColor(200, 30, 40, 128));
        p.setPen(pen);
        break;
    case half_opacity:
        p.setOpacity(0.5);
        break;
    case dashed_pen:
        pen.setStyle(Qt::DashDotLine);
        p.setPen(pen);
        break;
    case gradient_pen: {
        QLinearGradient g(0, 0, W, H);
        g.setColorAt(0, Qt::red);
        g.setColorAt(1, Qt::blue);
        pen.setBrush(g);
        p.setPen(pen);
        break;
    }
    case source_mode:
        p.setCompositionMode(QPainter::CompositionMode_Source);
        break;
    default:
        break;
    }
}

// The canvas as each test finds it: a black disc of size 4 drawn with a
// pen of width 2, the painter in its plain state, over noise.
inline void reset_canvas(VELK::Qt_widget& canvas)
{
    canvas << VELK::BLACK << VELK::LineWidth(2) << VELK::PointSize(4) << VELK::DISC;
    QPainter& p = canvas.get_painter();
    p.setBrush(Qt::NoBrush);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setClipping(false);
    p.resetTransform();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setOpacity(1);
    p.drawImage(0, 0, noise(W, H));
}

} // namespace

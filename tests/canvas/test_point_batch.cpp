// A canvas's batches and runs of point marks draw the painter's pixels: a
// run through a stamp mark by mark, a batch of many points lit and drawn
// once a centre (alone and on the drawing threads, at pixel ratios 1 and
// 2), world points streamed or drawn as a range, and a redraw that clears
// under the marks as it writes them.
#include "canvas_fixtures.h"
#include "point_stamp_fixtures.h"
#include "velk_test.h"

#include "canvas/point_stamp.h"
#include "canvas/qt_widget_output.h"
#include "kernel/cartesian.h"
#include "kernel/point_2.h"

#include <QRandomGenerator>
#include <QtTest>

#include <list>
#include <memory>
#include <vector>

using namespace canvas_test;

class Test_point_batch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void runs_draw_what_single_marks_draw_data();
    void runs_draw_what_single_marks_draw();
    void draw_points_streams_world_points();
    void many_points_match_the_painter_data();
    void many_points_match_the_painter();
    void marks_keep_their_logical_size_data();
    void marks_keep_their_logical_size();
    void redraw_clears_under_the_marks_data();
    void redraw_clears_under_the_marks();

private:
    std::unique_ptr<VELK::Qt_widget> canvas;
};

void Test_point_batch::initTestCase()
{
    canvas = shown_canvas(W, H);
    QCOMPARE(canvas->size(), QSize(W, H));
}

void Test_point_batch::cleanupTestCase() { canvas.reset(); }

void Test_point_batch::init() { reset_canvas(*canvas); }

void Test_point_batch::runs_draw_what_single_marks_draw_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pen");

    const int plain = -1;
    QTest::newRow("disc 3, pen 2 (the program's)") << plain << int(VELK::DISC) << 3 << 2;
    QTest::newRow("cross 7, pen 1") << plain << int(VELK::CROSS) << 7 << 1;
    QTest::newRow("square 16, pen 3") << plain << int(VELK::SQUARE) << 16 << 3;
    QTest::newRow("circle 4, pen 3") << plain << int(VELK::CIRCLE) << 4 << 3;
    QTest::newRow("pixel, pen 1") << plain << int(VELK::PIXEL) << 1 << 1;
    QTest::newRow("style 7") << plain << 7 << 4 << 2;
    QTest::newRow("exclusive-or disc") << int(xor_op) << int(VELK::DISC) << 3 << 2;
    QTest::newRow("clipped disc") << int(clipped) << int(VELK::DISC) << 7 << 2;
}

void Test_point_batch::runs_draw_what_single_marks_draw()
{
    // A run looks at the drawing state once; every mark of it must still be
    // the painter's, inside, across the edges and beyond them.
    QFETCH(int, state);
    QFETCH(int, style);
    QFETCH(int, size);
    QFETCH(int, pen);

    *canvas << VELK::PURPLE << VELK::LineWidth(pen) << VELK::PointSize(unsigned(size)) << VELK::PointStyle(style);
    Reference ref(*canvas);
    if (state >= 0) {
        set_state(canvas->get_painter(), state);
        set_state(ref.painter, state);
    }
    VELK::Point_stamp stamp;
    for (int round = 0; round < 2; ++round) {
        {
            Point_run run(stamp, *canvas);
            for (const QPoint& at : mark_positions())
                run.draw(at.x(), at.y());
        }
        for (const QPoint& at : mark_positions())
            reference_mark(ref.painter, style, size, at.x(), at.y());
        const QImage got = canvas->get_pixmap().toImage();
        const QImage expected = ref.picture();
        if (got != expected)
            QFAIL(qPrintable(QStringLiteral("round %1: %2").arg(round).arg(first_difference(got, expected))));
    }
}

void Test_point_batch::many_points_match_the_painter_data()
{
    QTest::addColumn<double>("half"); // half the width of the window shown
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("pen");
    QTest::addColumn<qulonglong>("alone"); // points lit before threads join; 0: none join
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("array"); // from an array of plain points, not a list
    QTest::addColumn<int>("side");   // of the square canvas

    const int disc = VELK::DISC;
    const int full = 100000;
    QTest::newRow("the program's redraw, one thread") << 1.0 << disc << 2 << 0ull << 1.0 << full << false << 500;
    QTest::newRow("the program's redraw, threads") << 1.0 << disc << 2 << 1000ull << 1.0 << full << false << 500;
    QTest::newRow("zoomed in: marks across every edge") << 0.3 << disc << 2 << 1000ull << 1.0 << 20000 << false << 500;
    QTest::newRow("zoomed out: many points a pixel") << 40.0 << disc << 2 << 1000ull << 1.0 << 20000 << false << 500;
    QTest::newRow("square 5, pen 1") << 0.5 << int(VELK::SQUARE) << 1 << 0ull << 1.0 << 20000 << false << 500;
    QTest::newRow("cross, pen 3") << 0.5 << int(VELK::CROSS) << 3 << 1000ull << 1.0 << 20000 << false << 500;
    QTest::newRow("ratio 2, threads") << 1.0 << disc << 2 << 1000ull << 2.0 << 20000 << false << 500;
    QTest::newRow("ratio 2, zoomed in") << 0.3 << disc << 2 << 0ull << 2.0 << 20000 << false << 500;
    QTest::newRow("array, one thread") << 1.0 << disc << 2 << 0ull << 1.0 << full << true << 500;
    QTest::newRow("array, threads") << 1.0 << disc << 2 << 1000ull << 1.0 << full << true << 500;
    QTest::newRow("array, zoomed in, threads") << 0.3 << disc << 2 << 1000ull << 1.0 << 20000 << true << 500;
    QTest::newRow("array, cross, pen 3, threads")
        << 0.5 << int(VELK::CROSS) << 3 << 1000ull << 1.0 << 20000 << true << 500;
    QTest::newRow("array, ratio 2, zoomed in, threads") << 0.3 << disc << 2 << 1000ull << 2.0 << 20000 << true << 500;
    QTest::newRow("array, ratio 3, cross, pen 1, threads")
        << 1.0 << int(VELK::CROSS) << 1 << 1000ull << 3.0 << 20000 << true << 500;
    // Rows that the threads cannot share evenly.
    QTest::newRow("side 333, threads") << 1.0 << disc << 2 << 1000ull << 1.0 << 20000 << false << 333;
    QTest::newRow("array, side 333, ratio 2, threads") << 1.0 << disc << 2 << 1000ull << 2.0 << 20000 << true << 333;
    QTest::newRow("array, side 5, threads") << 1.0 << disc << 2 << 1000ull << 1.0 << 2000 << true << 5;
}

void Test_point_batch::many_points_match_the_painter()
{
    // A whole redraw's worth of points, drawn as a batch, is the picture
    // that the painter draws one mark at a time, pixel for pixel.
    QFETCH(double, half);
    QFETCH(int, style);
    QFETCH(int, pen);
    QFETCH(qulonglong, alone);
    QFETCH(qreal, ratio);
    QFETCH(int, count);
    QFETCH(bool, array);
    QFETCH(int, side);

    using Point = VELK::Point_2<VELK::Cartesian<double>>;
    std::list<Point> points; // the point store's own kind of range
    QRandomGenerator random(11);
    for (int i = 0; i < count; ++i)
        points.emplace_back(random.bounded(2.4) - 1.2, random.bounded(2.4) - 1.2);

    const auto big = shown_canvas(side, side);
    big->set_pixel_ratio(ratio);
    big->set_window(-half, half, -half, half);
    *big << VELK::BLUE << VELK::LineWidth(pen) << VELK::PointSize(style == VELK::SQUARE ? 5 : 3)
         << VELK::PointStyle(style);
    big->get_painter().drawImage(QRect(0, 0, side, side), noise(side, side));
    Reference ref(*big);
    const int size = int(big->get_point_size());

    QVERIFY(VELK::Qt_widget::Point_batch(*big).lighting()); // not the painter's way
    const std::size_t before = VELK::Qt_widget::Point_batch::threads_from();
    VELK::Qt_widget::Point_batch::set_threads_from(std::size_t(alone));
    if (array) {
        struct Plain {
            double px, py;
            double x() const { return px; }
            double y() const { return py; }
        };
        std::vector<Plain> plain;
        for (const Point& p : points)
            plain.push_back({p.x(), p.y()});
        VELK::draw_points(*big, plain.begin(), plain.end(), plain.size());
    } else {
        VELK::draw_points(*big, points.begin(), points.end(), points.size());
    }
    VELK::Qt_widget::Point_batch::set_threads_from(before);

    for (const Point& p : points)
        reference_mark(ref.painter, style, size, big->x_pixel(p.x()), big->y_pixel(p.y()));
    const QImage got = big->get_pixmap().toImage();
    const QImage expected = ref.picture();
    QCOMPARE(got.size(), QSize(side, side) * ratio);
    if (got != expected)
        QFAIL(qPrintable(first_difference(got, expected)));
}

namespace {

// What draws in a redraw before the points do.
enum First { nothing_first, painter_first, mark_first, back_hook_first, no_points, xor_points };

// A layer that draws what it is given.
class Drawing_layer : public VELK::Qt_widget_layer {
public:
    std::function<void()> drawing;
    void draw() override { drawing(); }
};

} // namespace

void Test_point_batch::redraw_clears_under_the_marks_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<qulonglong>("alone"); // points lit before threads join; 0: none join
    QTest::addColumn<qreal>("ratio");

    QTest::newRow("points first, one thread") << int(nothing_first) << 0ull << 1.0;
    QTest::newRow("points first, threads") << int(nothing_first) << 1000ull << 1.0;
    QTest::newRow("points first, ratio 2, threads") << int(nothing_first) << 1000ull << 2.0;
    QTest::newRow("a layer's painter first") << int(painter_first) << 1000ull << 1.0;
    QTest::newRow("a layer's painter first, ratio 2") << int(painter_first) << 0ull << 2.0;
    QTest::newRow("a point mark first") << int(mark_first) << 1000ull << 1.0;
    QTest::newRow("the back hook draws first") << int(back_hook_first) << 1000ull << 1.0;
    QTest::newRow("no points: cleared all the same") << int(no_points) << 1000ull << 2.0;
    QTest::newRow("exclusive-or points, drawn as they come") << int(xor_points) << 0ull << 1.0;
}

void Test_point_batch::redraw_clears_under_the_marks()
{
    // A redraw starts from the background, whatever drew first: a redraw
    // whose points come first writes the background with their marks, and
    // anything that draws before them settles the clearing first. The
    // picture is the painter's: the background, what came first, then
    // each mark.
    QFETCH(int, first);
    QFETCH(qulonglong, alone);
    QFETCH(qreal, ratio);

    using Point = VELK::Point_2<VELK::Cartesian<double>>;
    std::list<Point> points;
    QRandomGenerator random(5);
    for (int i = 0; i < 20000; ++i)
        points.emplace_back(random.bounded(2.4) - 1.2, random.bounded(2.4) - 1.2);

    const auto c = shown_canvas(300, 200);
    c->set_pixel_ratio(ratio);
    // The points fill the middle; what comes first shows at the corner.
    c->set_window(-3, 3, -3, 3);
    c->get_painter().drawImage(QRect(0, 0, 300, 200), noise(300, 200)); // the last picture
    const QRect corner(5, 5, 40, 30);
    const QPoint mark_at(20, 170);

    Drawing_layer before, marks;
    before.drawing = [&] {
        if (first == painter_first)
            c->get_painter().fillRect(corner, Qt::green);
        if (first == mark_first) {
            *c << VELK::BLUE << VELK::LineWidth(2) << VELK::PointSize(3) << VELK::DISC;
            c->draw_point_mark(mark_at.x(), mark_at.y());
        }
    };
    marks.drawing = [&] {
        *c << VELK::BLUE << VELK::LineWidth(2) << VELK::PointSize(3) << VELK::DISC;
        if (first == xor_points)
            c->setRasterOp(QPainter::RasterOp_SourceXorDestination);
        if (first != no_points)
            VELK::draw_points(*c, points.begin(), points.end(), points.size());
        c->setRasterOp(QPainter::CompositionMode_SourceOver);
    };
    const QMetaObject::Connection hook = QObject::connect(c.get(), &VELK::Qt_widget::redraw_on_back, [&] {
        if (first == back_hook_first)
            c->get_painter().fillRect(corner, Qt::green);
    });
    c->attach(&before);
    c->attach(&marks);
    const std::size_t threads_before = VELK::Qt_widget::Point_batch::threads_from();
    VELK::Qt_widget::Point_batch::set_threads_from(std::size_t(alone));
    c->redraw();
    VELK::Qt_widget::Point_batch::set_threads_from(threads_before);
    QObject::disconnect(hook);

    const QImage got = c->get_pixmap().toImage();
    QImage expected(got.size(), got.format());
    expected.setDevicePixelRatio(ratio);
    {
        QPainter p(&expected);
        p.fillRect(QRect(0, 0, 300, 200), Qt::white);
        if (first == painter_first || first == back_hook_first)
            p.fillRect(corner, Qt::green);
        p.setPen(c->get_painter().pen());
        p.setBrush(c->get_painter().brush());
        if (first == mark_first)
            reference_mark(p, VELK::DISC, 3, mark_at.x(), mark_at.y());
        if (first == xor_points)
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        if (first != no_points)
            for (const Point& pt : points)
                reference_mark(p, VELK::DISC, 3, c->x_pixel(pt.x()), c->y_pixel(pt.y()));
    }
    if (got != expected)
        QFAIL(qPrintable(first_difference(got, expected)));
}

void Test_point_batch::marks_keep_their_logical_size_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pen");
    QTest::newRow("disc 3, pen 2 (the program's)") << int(VELK::DISC) << 3 << 2;
    QTest::newRow("filled square 4, pen 2") << int(VELK::FILLED_SQUARE) << 4 << 2;
    QTest::newRow("square 8, pen 1") << int(VELK::SQUARE) << 8 << 1;
    QTest::newRow("disc 9, pen 2") << int(VELK::DISC) << 9 << 2;
}

void Test_point_batch::marks_keep_their_logical_size()
{
    // At device pixel ratio 2 a mark is as large as at ratio 1 in logical
    // pixels: four times the device pixels, centred on the device pixel of
    // its logical centre.
    QFETCH(int, style);
    QFETCH(int, size);
    QFETCH(int, pen);
    const QPoint at(60, 45);
    QList<int> counts;
    QList<QPointF> centres;
    for (const qreal ratio : {1.0, 2.0}) {
        canvas->set_pixel_ratio(ratio);
        *canvas << VELK::BLUE << VELK::LineWidth(pen) << VELK::PointSize(unsigned(size)) << VELK::PointStyle(style);
        canvas->get_painter().fillRect(QRect(0, 0, W, H), Qt::white);
        {
            VELK::Point_stamp stamp;
            Point_run run(stamp, *canvas);
            run.draw(at.x(), at.y());
        }
        const QImage image = canvas->get_pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.size(), QSize(W, H) * ratio);
        int n = 0;
        double sx = 0, sy = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                    ++n;
                    sx += x + 0.5;
                    sy += y + 0.5;
                }
        QVERIFY(n > 0);
        counts << n;
        centres << QPointF(sx / n / ratio, sy / n / ratio);
    }
    canvas->set_pixel_ratio(1);
    QVERIFY2(std::abs(counts[1] - 4 * counts[0]) <= counts[0] / 2,
             qPrintable(QStringLiteral("%1 device pixels at ratio 2, %2 at ratio 1").arg(counts[1]).arg(counts[0])));
    // The same place in logical pixels, to half a pixel: a one-pixel
    // outline lies right of and below its line at ratio 1, across it at 2.
    QVERIFY(std::abs(centres[1].x() - centres[0].x()) <= 0.5);
    QVERIFY(std::abs(centres[1].y() - centres[0].y()) <= 0.5);
}

void Test_point_batch::draw_points_streams_world_points()
{
    // draw_points over a range of world points gives the picture that
    // streaming each point gives, and reaches the screen once.
    using Point = VELK::Point_2<VELK::Cartesian<double>>;
    canvas->set_window(-1, 1, -1, 1);
    std::vector<Point> points;
    QRandomGenerator random(7);
    for (int i = 0; i < 500; ++i)
        points.emplace_back(random.bounded(3.0) - 1.5, random.bounded(3.0) - 1.5);
    points.emplace_back(1e300, -1e300);

    *canvas << VELK::BLUE << VELK::LineWidth(2) << VELK::PointSize(3) << VELK::DISC;
    const QImage before = canvas->get_pixmap().toImage();
    canvas->lock();
    for (const Point& p : points)
        *canvas << p;
    const QImage streamed = canvas->get_pixmap().toImage();

    canvas->get_painter().drawImage(0, 0, before);
    Paint_counter paints(canvas.get());
    VELK::draw_points(*canvas, points.begin(), points.end());
    QCOMPARE(paints.count, 0); // still locked
    const QImage batched = canvas->get_pixmap().toImage();
    canvas->unlock();
    QCOMPARE(paints.count, 1);
    if (batched != streamed)
        QFAIL(qPrintable(first_difference(batched, streamed)));
}

VELK_TEST(Test_point_batch)
#include "test_point_batch.moc"

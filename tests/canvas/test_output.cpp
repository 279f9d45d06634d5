// Streaming points and lines into the canvas, checked pixel for pixel against
// the same figure drawn with a plain painter on a fresh image.
#include "canvas_fixtures.h"
#include "velk_test.h"

#include "canvas/qt_widget_output.h"
#include "kernel/line_2.h"
#include "kernel/point_2.h"

#include <QtTest>

#include <cmath>

using namespace canvas_test;
using K = VELK::Cartesian<double>;
using Point = VELK::Point_2<K>;
using Vector = VELK::Vector_2<K>;
using Line = VELK::Line_2<K>;

Q_DECLARE_METATYPE(Line)

namespace {

// A white image like the canvas's pixmap, with a painter that draws like the
// canvas's: same pen, same brush.
struct Reference {
    explicit Reference(VELK::Qt_widget& canvas)
        : image(canvas.get_pixmap().size(), canvas.get_pixmap().toImage().format())
    {
        image.fill(Qt::white);
        painter.begin(&image);
        painter.setPen(canvas.get_painter().pen());
        painter.setBrush(canvas.get_painter().brush());
    }
    QImage finish()
    {
        painter.end();
        return image.convertToFormat(QImage::Format_RGB32);
    }
    QImage image;
    QPainter painter;
};

int differing_pixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++n;
    return n;
}

bool all_white(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

// How far the drawing strays from the line through the pixel (x, y) along
// (dx, dy), given in long double: the largest distance of a dark pixel from
// it, and the largest gap along its part inside the image (the distance
// from a point of it to the nearest dark pixel, at 21 points).
struct Line_fit {
    double stray = 0, gap = 0;
    int dark = 0;
};

Line_fit measure_line(const QImage& img, long double x, long double y, long double dx, long double dy)
{
    const long double length = std::hypot(dx, dy);
    dx /= length;
    dy /= length;
    Line_fit f;
    QList<QPoint> dark;
    for (int row = 0; row < img.height(); ++row)
        for (int col = 0; col < img.width(); ++col)
            if (img.pixel(col, row) != qRgb(255, 255, 255)) {
                dark.append(QPoint(col, row));
                const long double ox = col + 0.5L - x, oy = row + 0.5L - y;
                f.stray = std::max(f.stray, double(std::fabs(ox * dy - oy * dx)));
            }
    f.dark = int(dark.size());
    // The part of the line inside the image.
    long double t0 = -1e30L, t1 = 1e30L;
    const long double o[2] = {x, y}, d[2] = {dx, dy}, hi[2] = {(long double)img.width(), (long double)img.height()};
    for (int i = 0; i < 2; ++i) {
        if (d[i] == 0)
            continue;
        long double a = (0 - o[i]) / d[i], b = (hi[i] - o[i]) / d[i];
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    for (int k = 0; k <= 20; ++k) {
        const long double t = t0 + (t1 - t0) * k / 20;
        const long double px = o[0] + t * d[0], py = o[1] + t * d[1];
        double nearest = 1e300;
        for (const QPoint& q : dark)
            nearest = std::min(nearest, double(std::hypot(q.x() + 0.5L - px, q.y() + 0.5L - py)));
        f.gap = std::max(f.gap, nearest);
    }
    return f;
}

const char* style_name(int style)
{
    static const char* names[] = {"PIXEL", "CROSS", "PLUS", "CIRCLE", "DISC", "SQUARE", "FILLED_SQUARE"};
    return names[style];
}

} // namespace

class Test_output : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void defaults_and_chaining();
    void point_marks_data();
    void point_marks();
    void unknown_style_draws_nothing_and_repaints();
    void marks_off_the_device();
    void lines_across_the_window_data();
    void lines_across_the_window();
    void far_or_degenerate_lines_data();
    void far_or_degenerate_lines();
    void line_with_far_ends_through_the_window();
    void lines_far_from_the_origin_data();
    void lines_far_from_the_origin();

private:
    std::unique_ptr<VELK::Qt_widget> canvas;
};

void Test_output::initTestCase()
{
    canvas = shown_canvas(500, 400);
    QCOMPARE(canvas->size(), QSize(500, 400));
}

void Test_output::cleanupTestCase() { canvas.reset(); }

void Test_output::init()
{
    canvas->set_window(-1, 1, -1, 1);
    *canvas << VELK::BackgroundColor(VELK::WHITE) << VELK::BLACK << VELK::LineWidth(2) << VELK::PointSize(4)
            << VELK::DISC;
    canvas->get_painter().setBrush(Qt::NoBrush);
}

void Test_output::defaults_and_chaining()
{
    VELK::Qt_widget fresh;
    QCOMPARE(fresh.get_point_size(), 4u);
    QCOMPARE(fresh.get_point_style(), VELK::DISC);

    VELK::Qt_widget& same = *canvas << VELK::BLUE << VELK::LineWidth(3) << VELK::PointSize(7) << VELK::PLUS
                                    << Point(0, 0) << Line(Point(0, 0), Vector(1, 2));
    QCOMPARE(&same, canvas.get());
    QCOMPARE(canvas->color(), QColor(0, 0, 255));
    QCOMPARE(canvas->lineWidth(), 3);
    QCOMPARE(canvas->get_point_size(), 7u);
    QCOMPARE(canvas->get_point_style(), VELK::PLUS);
    *canvas << VELK::DARK_BLUE;
    QCOMPARE(canvas->color(), QColor(10, 0, 100));
}

void Test_output::point_marks_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pen");

    for (int style = VELK::PIXEL; style <= VELK::FILLED_SQUARE; ++style)
        for (int size : {0, 1, 3, 4, 7, 12})
            for (int pen : {1, 2})
                QTest::addRow("%s size %d pen %d", style_name(style), size, pen) << style << size << pen;
}

void Test_output::point_marks()
{
    QFETCH(int, style);
    QFETCH(int, size);
    QFETCH(int, pen);

    // A brush of the caller's: the marks must leave it as they found it.
    const QBrush callers(Qt::green, Qt::Dense4Pattern);
    *canvas << VELK::BLUE << VELK::LineWidth(pen) << VELK::PointSize(unsigned(size)) << VELK::PointStyle(style);
    canvas->get_painter().setBrush(callers);
    Reference ref(*canvas);

    const Point p(0.1234, -0.3456);
    // 200 pixels per unit from (-1.25, 1): column 274, row 269.
    QCOMPARE(canvas->x_pixel(p.x()), 274);
    QCOMPARE(canvas->y_pixel(p.y()), 269);
    *canvas << p;

    reference_mark(ref.painter, style, size, 274, 269);
    const QImage expected = ref.finish();
    QCOMPARE(differing_pixels(pixmap_picture(*canvas), expected), 0);
    QCOMPARE(canvas->get_painter().brush(), callers);
    QCOMPARE(canvas->color(), QColor(0, 0, 255));
    // And the mark is on the screen.
    QCOMPARE(screen_picture(*canvas), pixmap_picture(*canvas));
}

void Test_output::unknown_style_draws_nothing_and_repaints()
{
    for (int style : {7, 100, -1}) {
        init();
        Paint_counter paints(canvas.get());
        *canvas << VELK::PointStyle(style) << Point(0, 0);
        QVERIFY2(all_white(pixmap_picture(*canvas)), qPrintable(QString::number(style)));
        QCOMPARE(paints.count, 1);
    }
}

void Test_output::marks_off_the_device()
{
    *canvas << VELK::PointSize(12) << VELK::FILLED_SQUARE;
    Paint_counter paints(canvas.get());
    // Far away and at the int limits: nothing shows, the call still repaints.
    for (const Point& p : {Point(1e300, 1e300), Point(-1e300, -1e300), Point(3, 0), Point(0, -5)}) {
        *canvas << p;
        QVERIFY(all_white(pixmap_picture(*canvas)));
    }
    QCOMPARE(paints.count, 4);

    // A mark across the left edge shows the part that is on the device.
    Reference ref(*canvas);
    const Point edge(-1.25 - 2.0 / 200, 0);
    const int px = canvas->x_pixel(edge.x()), py = canvas->y_pixel(edge.y());
    QVERIFY(px < 0);
    *canvas << edge;
    reference_mark(ref.painter, VELK::FILLED_SQUARE, 12, px, py);
    const QImage expected = ref.finish();
    QVERIFY(!all_white(expected));
    QCOMPARE(differing_pixels(pixmap_picture(*canvas), expected), 0);
}

void Test_output::lines_across_the_window_data()
{
    QTest::addColumn<Line>("line");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");

    // The effective window is -1.25..1.25 by -1..1 at 200 pixels per unit.
    // At 45 degrees the ends lie on the bottom and top edges.
    QTest::newRow("y = x") << Line(Point(0, 0), Vector(1, 1)) << QPoint(50, 400) << QPoint(450, 0);
    QTest::newRow("y = -x") << Line(Point(0, 0), Vector(1, -1)) << QPoint(450, 400) << QPoint(50, 0);
    QTest::newRow("horizontal y = 0.5") << Line(Point(0, 0.5), Vector(1, 0)) << QPoint(0, 100) << QPoint(500, 100);
    QTest::newRow("vertical x = 0.5") << Line(Point(0.5, 0), Vector(0, 1)) << QPoint(350, 400) << QPoint(350, 0);
    QTest::newRow("steep") << Line(Point(0, 0), Vector(1, 2)) << QPoint(150, 400) << QPoint(350, 0);
    QTest::newRow("flat") << Line(Point(0, 0), Vector(2, 1)) << QPoint(0, 325) << QPoint(500, 75);
    QTest::newRow("from coefficients") << Line(0, 2, -1) << QPoint(0, 100) << QPoint(500, 100);
    QTest::newRow("outside the window") << Line(Point(0, 5), Vector(1, 0)) << QPoint(0, -800) << QPoint(500, -800);
}

void Test_output::lines_across_the_window()
{
    QFETCH(Line, line);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);

    for (int pen : {1, 2, 5}) {
        init();
        *canvas << VELK::RED << VELK::LineWidth(pen);
        Reference ref(*canvas);
        Paint_counter paints(canvas.get());
        *canvas << line;
        ref.painter.drawLine(from, to);
        QCOMPARE(differing_pixels(pixmap_picture(*canvas), ref.finish()), 0);
        QCOMPARE(paints.count, 0);
    }
}

void Test_output::far_or_degenerate_lines_data()
{
    QTest::addColumn<Line>("line");
    QTest::addColumn<bool>("const_ranges");

    QTest::newRow("a = b = 0") << Line(0, 0, 1) << false;
    QTest::newRow("all zero") << Line(0, 0, 0) << false;
    QTest::newRow("a = b = 0, stretched") << Line(0, 0, 1) << true;
    QTest::newRow("vertical at 1e12") << Line(Point(1e12, 0), Vector(0, 1)) << false;
    QTest::newRow("steep at 1e12") << Line(Point(1e12, 0), Vector(1e-3, 1)) << false;
    QTest::newRow("steep at -1e12") << Line(Point(-1e12, 3), Vector(-0.5, 1)) << false;
    QTest::newRow("flat at 1e12") << Line(Point(0, 1e12), Vector(1, 0.25)) << false;
    QTest::newRow("flat at -1e300") << Line(Point(0, -1e300), Vector(1, 0)) << false;
    // Finite ends, but more pixels away than a double holds.
    QTest::newRow("45 degrees at 1e307") << Line(Point(1e307, 0), Vector(1, 1)) << false;
    QTest::newRow("flat at -1e307, stretched") << Line(Point(0, -1e307), Vector(1, 0.5)) << true;
}

void Test_output::far_or_degenerate_lines()
{
    QFETCH(Line, line);
    QFETCH(bool, const_ranges);

    canvas->set_window(-1, 1, -1, 1, const_ranges);
    *canvas << VELK::LineWidth(3) << line;
    QVERIFY(all_white(pixmap_picture(*canvas)));
}

void Test_output::line_with_far_ends_through_the_window()
{
    // Stretched: 2e11 pixels per unit upwards, so a line that is flat in the
    // world is nearly vertical on the device, its ends 1e11 rows away.
    canvas->set_window(-1, 1, -1e-9, 1e-9, true);
    *canvas << VELK::LineWidth(1) << Line(Point(0, 0), Vector(2, 1));
    const QImage img = pixmap_picture(*canvas);
    for (int y = 0; y < img.height(); ++y) {
        int dark_near = 0;
        for (int x = 0; x < img.width(); ++x) {
            const bool dark = img.pixel(x, y) != qRgb(255, 255, 255);
            if (dark && std::abs(x - 250) > 3)
                QFAIL(qPrintable(QStringLiteral("stray pixel at %1,%2").arg(x).arg(y)));
            dark_near += dark;
        }
        QVERIFY2(dark_near > 0, qPrintable(QStringLiteral("row %1 has no line").arg(y)));
    }
}

void Test_output::lines_far_from_the_origin_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("degrees");
    for (const double offset : {1.0, 1e10, 1e20, 1e100})
        for (const double degrees : {0.0, 10.0, 45.0, 46.2, 80.0, 90.0, -30.0, -89.5})
            QTest::addRow("%g at %g degrees", offset, degrees) << offset << degrees;
}

// A line through a point far from the origin, in a window as large as its
// distance (as View All shows such points): drawn along its own direction,
// across the whole canvas.
void Test_output::lines_far_from_the_origin()
{
    QFETCH(double, offset);
    QFETCH(double, degrees);
    const long double radians = degrees * 3.141592653589793238462643383279502884L / 180;
    const long double ux = degrees == 90 ? 0 : std::cos(radians), uy = std::sin(radians);
    const Point c(0.375 * offset, -0.225 * offset);
    canvas->set_window(c.x() - offset, c.x() + offset, c.y() - offset, c.y() + offset);
    *canvas << VELK::LineWidth(1) << Line(c, Vector(double(ux), double(uy)));

    const long double x = (c.x() - (long double)canvas->x_min()) * canvas->x_scale();
    const long double y = -(c.y() - (long double)canvas->y_max()) * canvas->y_scale();
    const Line_fit f = measure_line(pixmap_picture(*canvas), x, y, ux * canvas->x_scale(), -uy * canvas->y_scale());
    QVERIFY(f.dark > 0);
    QVERIFY2(f.stray <= 1.5, qPrintable(QStringLiteral("a pixel %1 px off the line").arg(f.stray)));
    QVERIFY2(f.gap <= 2, qPrintable(QStringLiteral("a gap of %1 px along the line").arg(f.gap)));
}

VELK_TEST(Test_output)
#include "test_output.moc"

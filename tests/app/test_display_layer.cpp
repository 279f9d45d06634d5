// What a main window's canvas shows of the point store: the points in blue
// and, from two points on, their least-squares line in red across the whole
// visible window.
#include "app_fixture.h"
#include "velk_test.h"

#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include "app/point_document.h"
#include "app/qt_layer_show_ch.h"
#include "kernel/disc_point_generator.h"
#include "kernel/linear_least_squares_fitting_2.h"
#include "kernel/random_source.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace app_test;

namespace {

// A line in world coordinates: through (px, py) along (dx, dy).
struct World_line {
    double px, py, dx, dy;
};

// The principal axis through the centroid, computed here on its own; a
// horizontal line when the two spreads are equal.
World_line expected_fit()
{
    double cx = 0, cy = 0;
    for (const Point& p : point_store) {
        cx += p.x();
        cy += p.y();
    }
    const double n = double(point_store.size());
    cx /= n;
    cy /= n;
    double sxx = 0, sxy = 0, syy = 0;
    for (const Point& p : point_store) {
        sxx += (p.x() - cx) * (p.x() - cx);
        sxy += (p.x() - cx) * (p.y() - cy);
        syy += (p.y() - cy) * (p.y() - cy);
    }
    const double angle = (sxy == 0 && sxx == syy) ? 0.0 : 0.5 * std::atan2(2 * sxy, sxx - syy);
    return {cx, cy, std::cos(angle), std::sin(angle)};
}

struct Pixel_line {
    double x, y, dx, dy; // in pixel space, (dx, dy) of unit length
};

Pixel_line to_pixels(MyWindow& w, const World_line& l)
{
    VELK::Qt_widget* c = w.get_canvas();
    const double x = (l.px - c->x_min()) * c->x_scale();
    const double y = -(l.py - c->y_max()) * c->y_scale();
    double dx = l.dx * c->x_scale(), dy = -l.dy * c->y_scale();
    const double len = std::hypot(dx, dy);
    return {x, y, dx / len, dy / len};
}

// The red line of the picture lies along l and reaches across the whole
// canvas: every red pixel is near l, and red shows all along the part of l
// inside the canvas.
void check_red_line(MyWindow& w, const QImage& img, const World_line& l)
{
    const Pixel_line pl = to_pixels(w, l);
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (is_red(img.pixel(x, y))) {
                ++red;
                const double ox = x + 0.5 - pl.x, oy = y + 0.5 - pl.y;
                const double off = std::fabs(ox * pl.dy - oy * pl.dx);
                QVERIFY2(off <= 3.0,
                         qPrintable(QString("red pixel (%1, %2) is %3 px off the line").arg(x).arg(y).arg(off)));
            }
    QVERIFY(red > 0);

    // The part of the line inside the canvas, clipped to [0, W) x [0, H).
    double t0 = -1e9, t1 = 1e9;
    const double lo[2] = {0, 0}, hi[2] = {double(img.width() - 1), double(img.height() - 1)};
    const double o[2] = {pl.x, pl.y}, d[2] = {pl.dx, pl.dy};
    for (int i = 0; i < 2; ++i) {
        if (d[i] == 0) {
            QVERIFY(o[i] >= lo[i] && o[i] <= hi[i]);
            continue;
        }
        double a = (lo[i] - o[i]) / d[i], b = (hi[i] - o[i]) / d[i];
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    QVERIFY(t0 < t1);
    for (int k = 0; k <= 20; ++k) {
        const double t = t0 + (t1 - t0) * k / 20.0;
        const QPoint at(int(o[0] + t * d[0]), int(o[1] + t * d[1]));
        QVERIFY2(any_near(img, at, 3, is_red), qPrintable(QString("no red near (%1, %2)").arg(at.x()).arg(at.y())));
    }
}

// Lets the window's own timer redraw the changed store.
void redraw_by_tick(MyWindow& w)
{
    ++change_count;
    QTRY_COMPARE(w.get_seen_change_count(), change_count);
}

// Whether two lines have the very same coefficients, bit for bit.
bool same_bits(const VELK::Line_2<Rep>& l, const VELK::Line_2<Rep>& m)
{
    const double a[3] = {l.a(), l.b(), l.c()}, b[3] = {m.a(), m.b(), m.c()};
    return std::memcmp(a, b, sizeof a) == 0;
}

void fill_disc(int n)
{
    VELK::Disc_point_generator<Rep> g(1.0, VELK::default_random_source);
    for (int i = 0; i < n; ++i)
        point_store.push_back(*g++);
}

// The store's change in each row of the tables below.
void change_the_store(int change)
{
    switch (change) {
    case 1:
        point_edit::add_point(Point(0.3, 0.9));
        break;
    case 2:
        point_store.back() = Point(0.5, -0.7);
        break;
    case 3: {
        const std::size_t n = point_store.size();
        point_store.clear();
        fill_disc(int(n));
        break;
    }
    case 4:
        point_edit::move_point(150, Point(-0.8, 0.85));
        break;
    default:
        break;
    }
}

void add_store_changes()
{
    QTest::addColumn<int>("change");
    QTest::newRow("nothing, as in a pan or zoom") << 0;
    QTest::newRow("a point added") << 1;
    QTest::newRow("the last point replaced, counter untouched") << 2;
    QTest::newRow("emptied and refilled with as many") << 3;
    QTest::newRow("a point in the middle moved") << 4;
}

VELK::Line_2<Rep> fit_of_the_store()
{
    VELK::Line_2<Rep> line;
    VELK::linear_least_squares_fitting_2(point_store.begin(), point_store.end(), line);
    return line;
}

// A shown canvas of 200 by 150 pixels that draws the store with its own
// display layer, set up as a main window sets up its own.
struct Store_canvas {
    explicit Store_canvas(qreal ratio)
    {
        canvas.resize(200, 150);
        canvas.set_pixel_ratio(ratio);
        canvas.show();
        canvas << VELK::LineWidth(2) << VELK::BackgroundColor(VELK::WHITE);
        canvas.set_smooth_lines(true);
        canvas.set_window(-1, 1, -1, 1);
        canvas.attach(&layer);
    }
    QImage picture() const { return canvas.get_pixmap().toImage(); }
    VELK::Qt_widget canvas;
    Qt_layer_show_ch layer;
};

} // namespace

class Test_display_layer : public QObject {
    Q_OBJECT

private slots:
    void init() { reset_shared_state(); }

    void cleanup() { qDeleteAll(stray_windows()); }

    void the_line_is_the_fit_of_the_store_data() { add_store_changes(); }

    void the_line_is_the_fit_of_the_store()
    {
        // The line drawn is the fit of the store as it is, bit for bit; it
        // is fitted again only when the store changed.
        // Large stores are fitted from a copy of their points, with the
        // same result: a copy made in several parts, on several threads.
        QFETCH(int, change);
        fill_disc(100000);
        for (const std::size_t copied_from : {std::size_t(0), std::size_t(2)}) {
            const Threads_from copied(copied_from);
            Qt_layer_show_ch layer;
            const VELK::Line_2<Rep> first = layer.fitted_line();
            QVERIFY(same_bits(first, fit_of_the_store()));
            change_the_store(change);
            const VELK::Line_2<Rep> again = layer.fitted_line();
            QCOMPARE(again.identical(first), change == 0);
            QVERIFY(same_bits(again, fit_of_the_store()));
        }
    }

    void the_points_drawn_are_the_store_as_it_is_data() { add_store_changes(); }

    void the_points_drawn_are_the_store_as_it_is()
    {
        // Large stores are drawn from a copy of their points, kept
        // while the store is unchanged: after any change the picture is
        // the one drawn from the store itself.
        QFETCH(int, change);
        fill_disc(300);
        MyWindow w(500, 500);
        show_and_settle(w);
        QImage kept;
        {
            const Threads_from copied(2);
            w.get_canvas()->redraw();
            change_the_store(change);
            w.get_canvas()->redraw();
            kept = screen(w);
        }
        const Threads_from listed(0);
        w.get_canvas()->redraw();
        const QImage from_the_store = screen(w);
        QVERIFY(count_pixels(from_the_store, is_blue) > 0);
        QVERIFY(kept == from_the_store);
        if (change == 4)
            QVERIFY(any_near(kept, pixel_of(w, -0.8, 0.85), 1, is_blue));
    }

    void appended_points_drawn_onto_the_kept_picture_data()
    {
        // The steps, one letter each: a append a point inside the view, e one
        // whose mark crosses the canvas's edge, o one outside the view, A
        // three at once, d delete the middle point, m move the first one,
        // u undo, r redo, z zoom in, p pan, w the pen's width changed, c a
        // colour drawn under the points (as a shown overlay draws).
        QTest::addColumn<int>("start");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QString>("steps");
        QTest::newRow("appends across the size of the copy") << 60 << 1.0 << "aaaaaaeaaoaAa";
        QTest::newRow("appends at a ratio of 2") << 62 << 2.0 << "aaeaAoaa";
        QTest::newRow("undo and redo of appends") << 70 << 1.0 << "aaAuuurrra";
        QTest::newRow("deletes and moves between appends") << 66 << 1.0 << "adamaudaumura";
        QTest::newRow("view changes between appends") << 70 << 1.0 << "azaapaaza";
        QTest::newRow("something drawn under the points") << 70 << 1.0 << "acaaca";
        QTest::newRow("the pen changed between appends") << 70 << 1.0 << "awaawa";
        QTest::newRow("deletes across the size of the copy") << 66 << 1.0 << "dddaadaa";
    }

    void appended_points_drawn_onto_the_kept_picture()
    {
        // After each step the canvas that keeps its picture shows the very
        // pixels of a canvas that draws every point, and it drew just the
        // appended points where only points were appended since its last
        // drawing from the copy (with nothing drawn under them).
        QFETCH(int, start);
        QFETCH(qreal, ratio);
        QFETCH(QString, steps);
        const std::size_t copy_from = 64;
        const Threads_from copied(copy_from);
        fill_disc(start);
        Store_canvas keeping(ratio), drawing(ratio);
        QVERIFY(QTest::qWaitForWindowExposed(&keeping.canvas) && QTest::qWaitForWindowExposed(&drawing.canvas));
        bool under = false;
        const auto draw_under = [&under](VELK::Qt_widget& c) {
            if (under)
                c.get_painter().fillRect(QRect(10, 10, 30, 30), QColor(240, 130, 0));
        };
        QObject::connect(&keeping.canvas, &VELK::Qt_widget::redraw_on_back, [&] { draw_under(keeping.canvas); });
        QObject::connect(&drawing.canvas, &VELK::Qt_widget::redraw_on_back, [&] { draw_under(drawing.canvas); });
        keeping.canvas.redraw();
        bool from_copy = point_store.size() >= copy_from;
        int k = 0, onto_kept = 0;
        for (int i = 0; i < steps.size(); ++i) {
            const QChar e = steps[i];
            const std::size_t before = point_store.size();
            // Whether only points were appended at the end since the last
            // drawing, and how many.
            bool appended = true;
            std::size_t count = 1;
            under = false;
            switch (e.toLatin1()) {
            case 'a':
                ++k;
                point_edit::add_point(Point(std::sin(k * 0.77) * 0.8, std::cos(k * 1.31) * 0.7));
                break;
            case 'e':
                // Half a pixel inside the left edge: the mark reaches past it.
                point_edit::add_point(Point(keeping.canvas.x_min() + 0.5 / keeping.canvas.x_scale(),
                                            (keeping.canvas.y_min() + keeping.canvas.y_max()) / 2));
                break;
            case 'o':
                point_edit::add_point(Point(3, 3));
                break;
            case 'A': {
                Point_list three{Point(0.1, 0.2), Point(-0.4, 0.5), Point(0.6, -0.6)};
                QVERIFY(point_edit::add_points(std::move(three), QStringLiteral("three")));
                count = 3;
                break;
            }
            case 'd':
                QVERIFY(point_edit::delete_point(point_store.size() / 2));
                appended = false;
                break;
            case 'm':
                QVERIFY(point_edit::move_point(0, Point(-0.9, -0.9)));
                appended = false;
                break;
            case 'u':
                // Every undo in the table takes back an append or an edit.
                point_undo_stack().undo();
                appended = false;
                break;
            case 'r':
                point_undo_stack().redo();
                appended = point_store.size() > before;
                count = point_store.size() - before;
                break;
            case 'z':
            case 'p':
                // The view's change redraws every point; the redraw after
                // it has nothing new to draw.
                for (Store_canvas* c : {&keeping, &drawing}) {
                    if (e == 'z')
                        c->canvas.zoom(2);
                    else
                        c->canvas.move_center(0.1, 0);
                }
                QCOMPARE(keeping.layer.points_drawn(), point_store.size());
                count = 0;
                break;
            case 'w':
                for (Store_canvas* c : {&keeping, &drawing})
                    c->canvas << VELK::LineWidth(c->canvas.lineWidth() == 2 ? 1 : 2);
                appended = false;
                count = 0;
                break;
            case 'c':
                under = true;
                appended = false;
                count = 0;
                break;
            default:
                QFAIL("no such step");
            }
            const QString step = steps.left(i + 1);
            keeping.canvas.redraw();
            drawing.layer.forget_picture();
            drawing.canvas.redraw();
            QVERIFY2(keeping.picture() == drawing.picture(), qPrintable(step + ": other pixels than a full drawing"));
            const bool onto = appended && from_copy && point_store.size() >= copy_from;
            const std::size_t expected = onto ? count : point_store.size();
            QVERIFY2(keeping.layer.points_drawn() == expected, qPrintable(QStringLiteral("%1: %2 points drawn, not %3")
                                                                              .arg(step)
                                                                              .arg(keeping.layer.points_drawn())
                                                                              .arg(expected)));
            onto_kept += onto ? 1 : 0;
            from_copy = point_store.size() >= copy_from && !under;
        }
        QVERIFY(onto_kept > 0);
        QVERIFY(count_pixels(keeping.picture().convertToFormat(QImage::Format_RGB32), is_blue) > 0);
    }

    void empty_store_shows_only_the_background()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        redraw_by_tick(w);
        const QImage img = screen(w);
        QCOMPARE(count_pixels(img, is_white), img.width() * img.height());
    }

    void one_point_is_blue_without_a_line()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        point_store.push_back(Point(0.25, -0.5));
        redraw_by_tick(w);
        const QImage img = screen(w);
        const QPoint at = pixel_of(w, 0.25, -0.5);
        QVERIFY(any_near(img, at, 1, is_blue));
        QCOMPARE(count_pixels(img, is_red), 0);
        // A small mark: nothing blue beyond a few pixels from the point.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (is_blue(img.pixel(x, y)))
                    QVERIFY(std::abs(x - at.x()) <= 4 && std::abs(y - at.y()) <= 4);
    }

    void two_points_and_their_line_data()
    {
        QTest::addColumn<double>("x1");
        QTest::addColumn<double>("y1");
        QTest::addColumn<double>("x2");
        QTest::addColumn<double>("y2");
        QTest::newRow("distinct, flat") << -0.5 << -0.25 << 0.5 << 0.25;
        QTest::newRow("distinct, steep") << 0.1 << -0.8 << -0.2 << 0.7;
        QTest::newRow("distinct, vertical") << 0.3 << -0.5 << 0.3 << 0.5;
        QTest::newRow("equal: horizontal line") << 0.3 << 0.4 << 0.3 << 0.4;
    }

    void two_points_and_their_line()
    {
        QFETCH(double, x1);
        QFETCH(double, y1);
        QFETCH(double, x2);
        QFETCH(double, y2);
        MyWindow w(500, 500);
        show_and_settle(w);
        point_store.push_back(Point(x1, y1));
        point_store.push_back(Point(x2, y2));
        redraw_by_tick(w);
        const QImage img = screen(w);
        QVERIFY(any_near(img, pixel_of(w, x1, y1), 4, is_blue));
        QVERIFY(any_near(img, pixel_of(w, x2, y2), 4, is_blue));
        const double dx = x2 - x1, dy = y2 - y1;
        const World_line expected = (dx == 0 && dy == 0) ? World_line{x1, y1, 1, 0} : World_line{x1, y1, dx, dy};
        check_red_line(w, img, expected);
        // The line lies on top of the points.
        QVERIFY(any_near(img, pixel_of(w, x1, y1), 1, is_red));
        QVERIFY(any_near(img, pixel_of(w, x2, y2), 1, is_red));
    }

    void points_far_from_the_origin_data()
    {
        QTest::addColumn<double>("scale");
        for (const double scale : {1.0, 1e10, 1e15, 1e20, 1e50, 1e100, 1e250})
            QTest::addRow("%g", scale) << scale;
    }

    // Four points at the given scale, shown by View All: the red line runs
    // through their centroid along their principal axis (46.2 degrees),
    // which the test finds from the points at scale 1, as the direction does
    // not depend on the scale.
    void points_far_from_the_origin()
    {
        QFETCH(double, scale);
        const double unit[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {0.5, 0.1}};
        for (const auto& p : unit)
            point_store.push_back(Point(p[0], p[1]));
        World_line fit = expected_fit();
        QVERIFY(std::fabs(std::atan2(fit.dy, fit.dx) * 180 / M_PI - 46.238) < 1e-3);
        fit.px *= scale;
        fit.py *= scale;
        point_store.clear();
        for (const auto& p : unit)
            point_store.push_back(Point(p[0] * scale, p[1] * scale));

        MyWindow w(500, 500);
        show_and_settle(w);
        ++change_count;
        choose(w, "&View", "&View All");
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        w.get_canvas()->redraw();
        const QImage img = screen(w);
        QVERIFY(count_pixels(img, is_blue) > 0);
        check_red_line(w, img, fit);
    }

    void points_wider_than_any_view_data()
    {
        QTest::addColumn<QString>("scale");
        for (const char* scale : {"1e305", "1e308"})
            QTest::newRow(scale) << QString::fromLatin1(scale);
    }

    // The same four points read from a file, so far out that no view holds
    // them all: the window opens on the widest view around their centroid,
    // which shows the line, and the status bar says that the points reach
    // beyond it.
    void points_wider_than_any_view()
    {
        QFETCH(QString, scale);
        const double unit[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {0.5, 0.1}};
        for (const auto& p : unit)
            point_store.push_back(Point(p[0], p[1]));
        World_line fit = expected_fit();
        point_store.clear();
        const double s = scale.toDouble();
        fit.px *= s;
        fit.py *= s;
        QTemporaryDir dir;
        QFile file(dir.filePath("far.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray text = "x,y\n";
        for (const auto& p : unit)
            text += QByteArray::number(p[0] * s, 'g', 17) + ',' + QByteArray::number(p[1] * s, 'g', 17) + '\n';
        QVERIFY(file.write(text) == text.size() && file.flush());
        file.close();

        MyWindow w(500, 500);
        show_and_settle(w);
        QVERIFY(w.open_files({file.fileName()}, false));
        QCOMPARE(point_store.size(), std::size_t(4));
        VELK::Qt_widget* c = w.get_canvas();
        QVERIFY(c->x_min() < fit.px && fit.px < c->x_max());
        QVERIFY(c->y_min() < fit.py && fit.py < c->y_max());
        QCOMPARE(w.statusBar()->currentMessage(), VELK::Qt_widget_standard_toolbar::too_wide_message());
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        w.get_canvas()->redraw();
        check_red_line(w, screen(w), fit);
        Point_document::instance().forget_file();
    }

    // 200 generated points: blue inside the disc, the red line through their
    // centroid along their principal axis, drawn afresh after a zoom.
    void generated_points()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        choose(w, "&Draw", "&Generate points");
        QTRY_COMPARE(w.get_seen_change_count(), change_count);

        for (int zoomed = 0; zoomed < 2; ++zoomed) {
            const QImage img = screen(w);
            VELK::Qt_widget* c = w.get_canvas();
            // Every blue pixel lies within the disc, give or take the mark.
            int blue = 0;
            const double margin = 4.0 / c->x_scale();
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (is_blue(img.pixel(x, y))) {
                        ++blue;
                        const double wx = c->x_real(x), wy = c->y_real(y);
                        QVERIFY(std::hypot(wx, wy) < 1.0 + margin);
                    }
            QVERIFY(blue > 200);
            const World_line fit = expected_fit();
            QVERIFY(any_near(img, pixel_of(w, fit.px, fit.py), 2, is_red));
            check_red_line(w, img, fit);
            // Zooming in redraws at once.
            QTest::mouseClick(standard_button(w, "Zoom in"), Qt::LeftButton);
        }
    }
};

VELK_TEST(Test_display_layer)
#include "test_display_layer.moc"

// What each overlay of the fit draws on a small fixture, smoothed or not,
// and the axes' ticks at every zoom.
#include "fit_view_fixtures.h"
#include "velk_test.h"

#include "app/overlay_layers.h"
#include "app/settings.h"

#include <QtTest>

#include <cmath>
#include <functional>

using namespace app_test;
using namespace fit_view_test;

namespace {

// How far p lies from c towards the white background: 0 for c itself, 1 for
// white, as a line's edge smoothed over the background has it; -1 when p
// is not between the two.
double towards_white(const QColor& c, QRgb p)
{
    double lo = 2, hi = -2;
    for (const auto& [mine, seen] : {std::pair{c.red(), qRed(p)}, {c.green(), qGreen(p)}, {c.blue(), qBlue(p)}}) {
        if (255 - mine < 60) {
            // Too close to white to tell how far: only near its own value.
            if (seen < mine - 12)
                return -1;
            continue;
        }
        const double t = double(seen - mine) / (255 - mine);
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    if (hi - lo > 0.08 || lo < -0.1)
        return -1;
    return std::max(0.0, (lo + hi) / 2);
}

// An overlay's colour, or its line's smoothed edge where at least 40 % of
// the pixel is covered.
std::function<bool(QRgb)> colour_of(const QColor& c)
{
    return [c](QRgb p) {
        const double t = towards_white(c, p);
        return t >= 0 && t <= 0.6;
    };
}

// A shade between the colour and the background, as only smoothing makes.
std::function<bool(QRgb)> shade_of(const QColor& c)
{
    return [c](QRgb p) {
        const double t = towards_white(c, p);
        return t > 0.15 && t < 0.85;
    };
}

bool is_dark(QRgb c) { return qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110; }

// Four points whose fit is the diagonal y = x and whose regression of y on x
// has slope 8/17, both through the origin.
const QList<QPointF> diagonal{{-0.5, -0.5}, {0.3, -0.3}, {-0.3, 0.3}, {0.5, 0.5}};

// Points off a slanted line, whose residuals and ellipses run at no
// multiple of 45°: lines along a pixel diagonal come out as whole pixels
// even when smoothed.
const QList<QPointF> slanted{{-0.7, -0.1}, {-0.2, 0.3}, {0.1, -0.35}, {0.4, 0.45}, {0.75, 0.1}};

} // namespace

class Test_fit_overlays : public QObject {
    Q_OBJECT

private slots:
    // The overlays' states are kept between windows: every test starts
    // with none kept.
    void init()
    {
        reset_shared_state();
        reset_settings();
    }
    void cleanup() { reset_settings(); }

    void overlays_start_off()
    {
        MyWindow w(500, 500);
        for (const char* entry :
             {"Show &Residuals", "Show &Ordinary Regression", "Show Spread &Ellipse", "Show &Axes"}) {
            QAction* a = view_entry(w, entry);
            QVERIFY2(a && a->isCheckable() && !a->isChecked(), entry);
        }
        Fit_overlays& o = w.get_fit_overlays();
        QVERIFY(!o.residuals.is_shown() && !o.ordinary.is_shown() && !o.ellipse.is_shown() && !o.axes.is_shown());
    }

    // Each overlay draws where it should, in its own colour (smoothed, as
    // Smooth Lines is on), under the points, and nothing when it is off.
    void residuals()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        set_points(w, cross);
        w.get_canvas()->set_window(-1, 1, -1, 1);
        const auto grey = colour_of(Residuals_layer::colour);
        QCOMPARE(count_pixels(screen(w), grey), 0);
        view_entry(w, "Show &Residuals")->trigger();
        const QImage img = screen(w);
        // From (0, ±0.4) down to the line y = 0; the points on the line have none.
        for (double y : {0.3, 0.2, 0.1, -0.1, -0.2, -0.3})
            QVERIFY2(any_near(img, pixel_of(w, 0, y), 1, grey), qPrintable(QString::number(y)));
        QVERIFY(!any_near(img, pixel_of(w, 0, 0.6), 3, grey));
        QVERIFY(!any_near(img, pixel_of(w, 0.3, 0.2), 3, grey));
        // Under the points: the point at (0, 0.4) is still blue.
        QVERIFY(is_blue(img.pixel(pixel_of(w, 0, 0.4))));
    }

    void ordinary_regression()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        set_points(w, diagonal);
        w.get_canvas()->set_window(-1, 1, -1, 1);
        const auto green = colour_of(Ordinary_regression_layer::colour);
        QCOMPARE(count_pixels(screen(w), green), 0);
        view_entry(w, "Show &Ordinary Regression")->trigger();
        const QImage img = screen(w);
        // Dashed along y = 8/17·x: green at most places, gaps between.
        int on = 0, off = 0;
        for (double x = -0.9; x <= 0.9; x += 0.005) {
            if (any_near(img, pixel_of(w, x, x * 8 / 17), 1, green))
                ++on;
            else
                ++off;
        }
        QVERIFY2(on > 150 && off > 30, qPrintable(QString("%1 on, %2 off").arg(on).arg(off)));
        // Nowhere off that line.
        QVERIFY(!any_near(img, pixel_of(w, 0.5, -0.2), 4, green));
        QVERIFY(!any_near(img, pixel_of(w, 0.6, 0.6), 4, green));
    }

    void spread_ellipse()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        set_points(w, cross);
        w.get_canvas()->set_window(-1, 1, -1, 1);
        const auto orange = colour_of(Spread_ellipse_layer::colour);
        QCOMPARE(count_pixels(screen(w), orange), 0);
        view_entry(w, "Show Spread &Ellipse")->trigger();
        const QImage img = screen(w);
        // Semi-axes √0.18 along x and √0.08 across, and twice that.
        const double a = std::sqrt(0.18), b = std::sqrt(0.08);
        for (double k : {1.0, 2.0}) {
            QVERIFY(any_near(img, pixel_of(w, 0, k * b), 1, orange));
            QVERIFY(any_near(img, pixel_of(w, 0, -k * b), 1, orange));
            QVERIFY(any_near(img, pixel_of(w, k * a * std::cos(0.8), k * b * std::sin(0.8)), 1, orange));
        }
        // Nothing at the centre, between the two, or beyond the outer one.
        QVERIFY(!any_near(img, pixel_of(w, 0, 0.1), 3, orange));
        QVERIFY(!any_near(img, pixel_of(w, 0, 1.5 * b), 3, orange));
        QVERIFY(!any_near(img, pixel_of(w, 0, 2.5 * b), 3, orange));
    }

    void axes_data()
    {
        QTest::addColumn<bool>("smooth");
        QTest::newRow("smooth") << true;
        QTest::newRow("not smooth") << false;
    }

    void axes()
    {
        QFETCH(bool, smooth);
        MyWindow w(500, 500);
        show_and_settle(w);
        QAction* smooth_lines = view_entry(w, "&Smooth Lines");
        if (smooth_lines->isChecked() != smooth)
            smooth_lines->trigger();
        w.get_canvas()->set_window(-1, 1, -1, 1);
        QCOMPARE(count_pixels(screen(w), is_dark), 0);
        view_entry(w, "Show &Axes")->trigger();
        QImage img = screen(w);
        // Both axes through the origin, a tick at 0.5 with its label below.
        const QPoint origin = pixel_of(w, 0, 0);
        QVERIFY(is_dark(img.pixel(origin.x(), 10)) && is_dark(img.pixel(10, origin.y())));
        const QPoint half = pixel_of(w, 0.5, 0);
        QVERIFY(is_dark(img.pixel(half.x(), half.y() - 3)) && is_dark(img.pixel(half.x(), half.y() + 3)));
        QVERIFY(!is_dark(img.pixel(half.x() + 8, half.y() - 3)));
        int label = 0;
        for (int y = half.y() + 5; y < half.y() + 25; ++y)
            for (int x = half.x() - 12; x <= half.x() + 12; ++x)
                label += is_dark(img.pixel(x, y));
        QVERIFY2(label > 10, qPrintable(QString::number(label)));

        // Smoothed or not, the axes run along whole pixels: nothing grey
        // beside them between the ticks.
        for (int beside : {-1, 1}) {
            QVERIFY(is_white(img.pixel(origin.x() + beside, origin.y() - 75)));
            QVERIFY(is_white(img.pixel(origin.x() + 60, origin.y() + beside)));
        }

        // Out of view, the axes run along the window's edges.
        w.get_canvas()->set_window(5, 7, 5, 7);
        img = screen(w);
        QVERIFY(is_dark(img.pixel(0, img.height() / 2)));
        QVERIFY(is_dark(img.pixel(img.width() / 2, img.height() - 1)));
    }

    // Smooth Lines smooths the overlays' lines as it does the fitted line:
    // with it on they have shades between their colour and the background,
    // with it off none.
    void overlays_follow_smooth_lines_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<bool>("smooth");
        for (bool smooth : {true, false}) {
            const char* state = smooth ? "smooth" : "not smooth";
            QTest::newRow(qPrintable(QString("residuals, %1").arg(state)))
                << "Show &Residuals" << Residuals_layer::colour << slanted << smooth;
            QTest::newRow(qPrintable(QString("ordinary regression, %1").arg(state)))
                << "Show &Ordinary Regression" << Ordinary_regression_layer::colour << slanted << smooth;
            QTest::newRow(qPrintable(QString("spread ellipse, %1").arg(state)))
                << "Show Spread &Ellipse" << Spread_ellipse_layer::colour << slanted << smooth;
        }
    }

    void overlays_follow_smooth_lines()
    {
        QFETCH(QString, entry);
        QFETCH(QColor, colour);
        QFETCH(QList<QPointF>, points);
        QFETCH(bool, smooth);
        MyWindow w(500, 500);
        show_and_settle(w);
        set_points(w, points);
        w.get_canvas()->set_window(-1, 1, -1, 1);
        QAction* smooth_lines = view_entry(w, "&Smooth Lines");
        if (smooth_lines->isChecked() != smooth)
            smooth_lines->trigger();
        view_entry(w, qPrintable(entry))->trigger();
        const QImage img = screen(w);
        const int full = count_pixels(img, colour_of(colour));
        const int shades = count_pixels(img, shade_of(colour));
        QVERIFY2(full > 50, qPrintable(QString::number(full)));
        QVERIFY2(smooth ? shades > 30 : shades == 0, qPrintable(QString("%1 shades").arg(shades)));
    }

    // Ticks at round numbers at least so many pixels apart, whatever the zoom.
    void tick_steps_data()
    {
        QTest::addColumn<double>("span");
        QTest::addColumn<double>("pixels");
        QTest::addColumn<double>("step");
        QTest::newRow("-1..1 in 500 px") << 2.0 << 500.0 << 0.5;
        QTest::newRow("20 in 500 px") << 20.0 << 500.0 << 5.0;
        QTest::newRow("exactly 1 a tick") << 6.25 << 500.0 << 1.0;
        QTest::newRow("2e-6 in 400 px") << 2e-6 << 400.0 << 5e-7;
        QTest::newRow("3e300 in 500 px") << 3e300 << 500.0 << 5e299;
        QTest::newRow("nothing shown") << 0.0 << 500.0 << 0.0;
    }

    void tick_steps()
    {
        QFETCH(double, span);
        QFETCH(double, pixels);
        QFETCH(double, step);
        const double got = Axes_layer::tick_step(span, pixels, 80);
        QVERIFY2(std::fabs(got - step) <= 1e-12 * step, qPrintable(QString::number(got, 'g', 17)));
        if (step > 0)
            QVERIFY(got * pixels / span >= 80 * (1 - 1e-12));
    }
};

VELK_TEST(Test_fit_overlays)
#include "test_fit_overlays.moc"

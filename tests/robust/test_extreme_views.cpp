#include "velk_test.h"

#include "robust_fixture.h"

#include <QImage>
#include <QTest>

#include <cfloat>
#include <cmath>

using robust_test::App_window;
using robust_test::history_fault;
using robust_test::pixel_fault;
using robust_test::view_fault;

namespace {

struct View {
    double x0, x1, y0, y1;
    bool operator==(const View& o) const { return x0 == o.x0 && x1 == o.x1 && y0 == o.y0 && y1 == o.y1; }
    bool operator!=(const View& o) const { return !(*this == o); }
};

View view_of(const VELK::Qt_widget* c) { return {c->x_min(), c->x_max(), c->y_min(), c->y_max()}; }

bool close_to(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); }

} // namespace

// Zooming, rubber bands and pans pushed far beyond any sensible view: the
// canvas keeps a finite, ordered window in which every pixel shows its own
// world coordinates, and the history leads back through all of it.
class Extreme_views_test : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void zoom_buttons_stop_at_the_limits_data();
    void zoom_buttons_stop_at_the_limits();
    void one_pixel_rubber_bands_stop_at_the_limit();
    void a_thousand_pans_data();
    void a_thousand_pans();
    void huge_points_draw_at_every_view();

private:
    // Every check of one step; fails the test (and returns false) on the first fault.
    bool view_is_sound(const char* what, int step);
    // Presses Back until it is disabled; every view on the way is sound and
    // the last one is the first view of the history.
    void step_back_to(const View& first, int expected_steps);
    void set_centre(double cx, double cy);

    std::unique_ptr<App_window> w;
};

void Extreme_views_test::init()
{
    point_store.clear();
    w = std::make_unique<App_window>();
}

void Extreme_views_test::cleanup()
{
    w.reset();
    point_store.clear();
}

bool Extreme_views_test::view_is_sound(const char* what, int step)
{
    const QString faults[] = {view_fault(w->canvas()), pixel_fault(w->canvas()), history_fault(*w)};
    for (const QString& f : faults)
        if (!f.isEmpty()) {
            QTest::qFail(qPrintable(QString("%1, step %2: %3").arg(what).arg(step).arg(f)), __FILE__, __LINE__);
            return false;
        }
    const VELK::Qt_widget* c = w->canvas();
    if (!(c->x_max() - c->x_min() <= 1e300) || !(c->y_max() - c->y_min() <= 1e300)) {
        QTest::qFail(qPrintable(QString("%1, step %2: window wider than 1e300").arg(what).arg(step)), __FILE__,
                     __LINE__);
        return false;
    }
    if (c->get_lock_count() != 0) {
        QTest::qFail(qPrintable(QString("%1, step %2: canvas left locked").arg(what).arg(step)), __FILE__, __LINE__);
        return false;
    }
    return true;
}

void Extreme_views_test::step_back_to(const View& first, int expected_steps)
{
    QToolButton* back = w->button("History Back");
    int steps = 0;
    while (back->isEnabled() && steps <= expected_steps) {
        back->click();
        ++steps;
        if (!view_is_sound("back", steps))
            return;
    }
    QCOMPARE(steps, expected_steps);
    QCOMPARE(w->history()->current_index(), 0);
    const View now = view_of(w->canvas());
    QVERIFY2(close_to(now.x0, first.x0) && close_to(now.x1, first.x1) && close_to(now.y0, first.y0)
                 && close_to(now.y1, first.y1),
             "the first view is back");
}

void Extreme_views_test::set_centre(double cx, double cy)
{
    // A fresh history that starts at a small view around the centre.
    w->canvas()->clear_history();
    w->canvas()->set_window(cx - 0.01, cx + 0.01, cy - 0.01, cy + 0.01);
}

void Extreme_views_test::zoom_buttons_stop_at_the_limits_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("presses");
    QTest::addColumn<double>("centre");
    QTest::addColumn<bool>("reaches_limit");
    // 200 halvings from a width of 2 are nowhere near 1e300.
    QTest::newRow("1/2, 200 times") << "Zoom out" << 200 << 0.0 << false;
    QTest::newRow("1/2 to the widest") << "Zoom out" << 1100 << 0.0 << true;
    // Near 1 a double has 2^-52 steps: some 40 doublings exhaust them.
    QTest::newRow("X2, 200 times near 1") << "Zoom in" << 200 << 1.0 << true;
    QTest::newRow("X2, 200 times near -1e6") << "Zoom in" << 200 << -1e6 << true;
    // Near 0 the steps are tiny; the pixel stays above 1e-300.
    QTest::newRow("X2 to the finest near 0") << "Zoom in" << 1100 << 0.0 << true;
}

void Extreme_views_test::zoom_buttons_stop_at_the_limits()
{
    QFETCH(QString, button);
    QFETCH(int, presses);
    QFETCH(double, centre);
    QFETCH(bool, reaches_limit);

    set_centre(centre, centre);
    const View first = view_of(w->canvas());
    const bool zoom_in = button == "Zoom in";
    int changes = 0;
    bool stopped = false;
    for (int i = 1; i <= presses; ++i) {
        const View before = view_of(w->canvas());
        const int views = int(w->history()->atoms().size());
        const double scale_before = w->canvas()->x_scale();
        w->click(qPrintable(button));
        const View after = view_of(w->canvas());
        if (!view_is_sound(qPrintable(button), i))
            return;
        if (after == before) {
            // At the limit the view stays and no view is added.
            QCOMPARE(int(w->history()->atoms().size()), views);
            stopped = true;
            continue;
        }
        QVERIFY2(!stopped, qPrintable(QString("press %1 zoomed again after the limit").arg(i)));
        ++changes;
        QCOMPARE(int(w->history()->atoms().size()), views + 1);
        // Inside the limits a press doubles or halves the scale and keeps
        // the centre to within a pixel.
        QCOMPARE(w->canvas()->x_scale(), scale_before * (zoom_in ? 2.0 : 0.5));
        const double moved = std::fabs((after.x0 + after.x1) / 2 - (before.x0 + before.x1) / 2);
        QVERIFY2(moved <= 1 / scale_before, qPrintable(QString("press %1 moved the centre by %2").arg(i).arg(moved)));
    }
    QCOMPARE(stopped, reaches_limit);
    if (reaches_limit && centre == 1.0)
        QVERIFY2(changes > 30 && changes < 50, qPrintable(QString("%1 doublings near 1").arg(changes)));
    step_back_to(first, changes);
}

void Extreme_views_test::one_pixel_rubber_bands_stop_at_the_limit()
{
    set_centre(1.0, 1.0);
    const View first = view_of(w->canvas());
    w->click("focus on region");
    const QPoint a(200, 150), b(201, 151);
    int changes = 0;
    bool stopped = false;
    for (int i = 1; i <= 60; ++i) {
        const View before = view_of(w->canvas());
        const int views = int(w->history()->atoms().size());
        const QImage picture = w->canvas()->get_pixmap().toImage();
        w->press(a);
        w->move(b);
        w->release(b);
        if (!view_is_sound("one-pixel band", i))
            return;
        if (view_of(w->canvas()) != before) {
            QVERIFY2(!stopped, "a band zoomed again after the limit");
            ++changes;
            QCOMPARE(int(w->history()->atoms().size()), views + 1);
            continue;
        }
        // Too deep: the drag is over, the band is gone and no view is added.
        stopped = true;
        QCOMPARE(int(w->history()->atoms().size()), views);
        QCOMPARE(w->canvas()->get_pixmap().toImage(), picture);
        w->move(QPoint(300, 300));
        QCOMPARE(w->canvas()->get_pixmap().toImage(), picture);
    }
    QVERIFY(stopped);
    // Each band magnifies by about the canvas's size in pixels.
    QVERIFY2(changes >= 3 && changes <= 8, qPrintable(QString("%1 zooms").arg(changes)));
    w->click("focus on region");
    step_back_to(first, changes);
}

void Extreme_views_test::a_thousand_pans_data()
{
    QTest::addColumn<QString>("zoom_first");
    QTest::newRow("at the start") << QString();
    QTest::newRow("zoomed out to the widest") << "Zoom out";
    QTest::newRow("zoomed in to the finest") << "Zoom in";
}

void Extreme_views_test::a_thousand_pans()
{
    QFETCH(QString, zoom_first);
    set_centre(1.0, 1.0);
    const View first = view_of(w->canvas());
    int views = 1;
    if (!zoom_first.isEmpty())
        for (int i = 0; i < 1100; ++i) {
            const View before = view_of(w->canvas());
            w->click(qPrintable(zoom_first));
            if (view_of(w->canvas()) == before)
                break;
            ++views;
        }
    w->click("handtool");
    const QPoint corner(0, 0), opposite(w->canvas()->width() - 1, w->canvas()->height() - 1);
    for (int i = 1; i <= 1000; ++i) {
        // Every pan drags the whole screen along its diagonal.
        if (i % 2)
            w->drag(corner, opposite);
        else
            w->drag(corner + QPoint(0, opposite.y()), QPoint(opposite.x(), 0));
        if (!view_is_sound("pan", i))
            return;
    }
    QCOMPARE(int(w->history()->atoms().size()), views + 1000);
    w->click("handtool");
    step_back_to(first, views - 1 + 1000);
}

void Extreme_views_test::huge_points_draw_at_every_view()
{
    // Finite points at the edge of the double range, among ordinary ones:
    // the marks far off the canvas are skipped and the fitted line, whatever
    // it comes to, is drawn without overflow.
    point_store.clear();
    const double big = 1e300;
    for (double x : {big, -big, DBL_MAX / 2})
        for (double y : {big, -big, 0.0})
            point_store.push_back(Point(x, y));
    point_store.push_back(Point(0.5, 0.5));
    point_store.push_back(Point(-0.5, 0.25));
    VELK::Qt_widget* c = w->canvas();
    c->redraw();
    QVERIFY(view_is_sound("start", 0));
    for (const char* button : {"Zoom out", "Zoom in"}) {
        c->set_window(-1, 1, -1, 1);
        for (int i = 1; i <= 1100; ++i) {
            const View before = view_of(c);
            w->click(button);
            if (!view_is_sound(button, i))
                return;
            if (view_of(c) == before)
                break;
        }
    }
    // Just the two ordinary points, then only the huge ones.
    point_store.clear();
    point_store.push_back(Point(big, big));
    point_store.push_back(Point(-big, -big));
    c->set_window(-1, 1, -1, 1);
    QVERIFY(view_is_sound("two huge points", 0));
    point_store.push_back(Point(big, -big));
    // Wider than any zoom goes, but a window the canvas can still show.
    c->set_window(-2 * big, 2 * big, -2 * big, 2 * big);
    QVERIFY2(view_fault(c).isEmpty(), qPrintable(view_fault(c)));
    QVERIFY2(pixel_fault(c).isEmpty(), qPrintable(pixel_fault(c)));
}

VELK_TEST(Extreme_views_test)
#include "test_extreme_views.moc"

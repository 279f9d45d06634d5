// The world window of the canvas: the scale rule, the conversions, the
// navigation operations, and what a hidden or resized canvas does.
#include "canvas_fixtures.h"
#include "velk_test.h"

#include "canvas/qt_widget_output.h"
#include "kernel/line_2.h"
#include "kernel/point_2.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace canvas_test;
using K = VELK::Cartesian<double>;

namespace {

// The four edges of an effective window, copied out as values, so that the view from before an
// operation can be held against the view after it.
struct Window {
    double xmin, xmax, ymin, ymax;
};

// The order of the four values must follow the fields of Window: all are doubles, so a swapped
// pair would still compile.
Window effective(const VELK::Qt_widget& c) { return {c.x_min(), c.x_max(), c.y_min(), c.y_max()}; }

// Looks for infinities and NaN only. It says nothing about the order of the edges, so callers that
// need min < max check it themselves.
bool finite(const Window& w)
{
    return std::isfinite(w.xmin) && std::isfinite(w.xmax) && std::isfinite(w.ymin) && std::isfinite(w.ymax);
}

} // namespace

// QtTest calls each slot ending in _data first and then runs the slot of the same name once per
// row. Every test builds its own canvas, so no window, scale or signal count carries over from one
// to the next.
class Test_viewport : public QObject {
    Q_OBJECT
private slots:
    void scale_rule_data();
    void scale_rule();
    void conversions_data();
    void conversions();
    void hidden_canvas_waits_for_show();
    void zero_size_widget_keeps_a_finite_window();
    void resize_keeps_the_requested_window_in_view();
    void zoom_halves_the_extent_about_the_centre();
    void move_center_shifts_both_windows();
    void history_requests_are_signals();
    void deep_zoom_stays_finite_and_centred_data();
    void deep_zoom_stays_finite_and_centred();
    void pixels_saturate_far_outside_the_window();
};

// Without const ranges both axes share the smaller of width / x extent and height / y extent, and
// the other axis is widened about its centre to fill the widget. The columns from "xscale" on are
// the expected results; scale_rule() reads them by name through QTEST.
void Test_viewport::scale_rule_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<double>("xmin");
    QTest::addColumn<double>("xmax");
    QTest::addColumn<double>("ymin");
    QTest::addColumn<double>("ymax");
    QTest::addColumn<bool>("const_ranges");
    QTest::addColumn<double>("xscale");
    QTest::addColumn<double>("yscale");
    QTest::addColumn<double>("exmin");
    QTest::addColumn<double>("exmax");
    QTest::addColumn<double>("eymin");
    QTest::addColumn<double>("eymax");

    // 500 / 2 = 250 and 400 / 2 = 200, so 200 is used. The width then shows 500 / 200 = 2.5 units,
    // 1.25 on each side of 0.
    QTest::newRow("square in a wide widget")
        << 500 << 400 << -1.0 << 1.0 << -1.0 << 1.0 << false << 200.0 << 200.0 << -1.25 << 1.25 << -1.0 << 1.0;
    // The same sum with the axes exchanged: x gives the smaller scale, 400 / 2 = 200, and the
    // height shows 500 / 200 = 2.5 units.
    QTest::newRow("square in a tall widget")
        << 400 << 500 << -1.0 << 1.0 << -1.0 << 1.0 << false << 200.0 << 200.0 << -1.0 << 1.0 << -1.25 << 1.25;
    // Each axis keeps a scale of its own, 500 / 2 and 400 / 2, so the effective window is exactly
    // the requested one.
    QTest::newRow("const ranges stretch")
        << 500 << 400 << -1.0 << 1.0 << -1.0 << 1.0 << true << 250.0 << 200.0 << -1.0 << 1.0 << -1.0 << 1.0;
    // 300 / 1000 = 0.3 and 300 / 500 = 0.6: even below one pixel per unit the two scales stay
    // apart and the window stays as asked.
    QTest::newRow("const ranges below one pixel")
        << 300 << 300 << 0.0 << 1000.0 << 0.0 << 500.0 << true << 0.3 << 0.6 << 0.0 << 1000.0 << 0.0 << 500.0;
    // s = 0.75: half extents trunc(300 / 0.75) / 2 = 200 whole units.
    QTest::newRow("below one pixel per unit")
        << 300 << 300 << 0.0 << 400.0 << 0.0 << 400.0 << false << 0.75 << 0.75 << 0.0 << 400.0 << 0.0 << 400.0;
    // s = 0.375; 301 / 0.375 = 802.67 is cut to 802 whole units, halved to 401.
    QTest::newRow("below one pixel, trimmed to whole units")
        << 301 << 150 << 0.0 << 400.0 << 0.0 << 400.0 << false << 0.375 << 0.375 << -201.0 << 601.0 << 0.0 << 400.0;
    // s exactly 1 takes the fractional rule: an odd width keeps its half pixel.
    QTest::newRow("exactly one pixel per unit, odd width")
        << 301 << 200 << 0.0 << 301.0 << 0.0 << 100.0 << false << 1.0 << 1.0 << 0.0 << 301.0 << -50.0 << 150.0;
    // Both axes give 400 / 4 = 100, so neither is widened.
    QTest::newRow("tie takes the x scale")
        << 400 << 400 << 10.0 << 14.0 << -2.0 << 2.0 << false << 100.0 << 100.0 << 10.0 << 14.0 << -2.0 << 2.0;
}

void Test_viewport::scale_rule()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(double, xmin);
    QFETCH(double, xmax);
    QFETCH(double, ymin);
    QFETCH(double, ymax);
    QFETCH(bool, const_ranges);

    auto canvas = shown_canvas(w, h);
    QCOMPARE(canvas->size(), QSize(w, h));
    // Made after the canvas is shown and before set_window(), so that the count below is of that
    // one call.
    QSignalSpy ranges(canvas.get(), &VELK::Qt_widget::rangesChanged);
    canvas->set_window(xmin, xmax, ymin, ymax, const_ranges);

    QCOMPARE(ranges.count(), 1);
    // The canvas is visible, so set_window() works out the scales at once instead of leaving them
    // for the show.
    QVERIFY(!canvas->get_scales_pending());
    // Doubles are compared with a relative tolerance, which shrinks to nothing around zero: an
    // edge expected at 0.0 must come out as exactly 0.
    QTEST(canvas->x_scale(), "xscale");
    QTEST(canvas->y_scale(), "yscale");
    QTEST(canvas->x_min(), "exmin");
    QTEST(canvas->x_max(), "exmax");
    QTEST(canvas->y_min(), "eymin");
    QTEST(canvas->y_max(), "eymax");
    // The requested window is kept as asked.
    QCOMPARE(canvas->req_x_min(), xmin);
    QCOMPARE(canvas->req_x_max(), xmax);
    QCOMPARE(canvas->req_y_min(), ymin);
    QCOMPARE(canvas->req_y_max(), ymax);
    // The top-left pixel shows the window's top-left corner.
    QCOMPARE(canvas->x_pixel(canvas->x_min()), 0);
    // Pixel rows count downwards while y grows upwards, so row 0 belongs to y_max, not y_min.
    QCOMPARE(canvas->y_pixel(canvas->y_max()), 0);
}

void Test_viewport::conversions_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    // Chooses the window: 0 stands for the square -1..1, another value for the square from 0 to
    // that side.
    QTest::addColumn<double>("side");
    QTest::addColumn<QString>("kind");
    // Holds a world coordinate for the x_pixel and y_pixel rows and a pixel index for the x_real
    // and y_real rows, where conversions() casts it to int.
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("expected");

    // 500x400 showing the square -1..1: both scales 200, x from -1.25 to 1.25.
    QTest::newRow("x_pixel of the centre") << 500 << 400 << 0.0 << "x_pixel" << 0.0 << 250.0;
    QTest::newRow("y_pixel of the centre") << 500 << 400 << 0.0 << "y_pixel" << 0.0 << 200.0;
    QTest::newRow("x_real of the centre column") << 500 << 400 << 0.0 << "x_real" << 250.0 << 0.0;
    QTest::newRow("y_real of the top row") << 500 << 400 << 0.0 << "y_real" << 0.0 << 1.0;
    // Row 400 is one past the last row, 399, and so lands on the bottom edge itself: 1 - 400 / 200
    // = -1.
    QTest::newRow("y_real of the row below the bottom") << 500 << 400 << 0.0 << "y_real" << 400.0 << -1.0;
    // One column is 1 / 200 = 0.005 units, hence -1.25 + 0.005.
    QTest::newRow("x_real of a fractional column") << 500 << 400 << 0.0 << "x_real" << 1.0 << -1.245;
    // (-1.2525 + 1.25) * 200 = -0.5, which truncation makes 0 where rounding down would give -1. A
    // point just outside the window can therefore share column 0 with points inside it.
    QTest::newRow("x_pixel truncates left of the window towards zero")
        << 500 << 400 << 0.0 << "x_pixel" << -1.2525 << 0.0;
    QTest::newRow("y_pixel truncates above the window towards zero") << 500 << 400 << 0.0 << "y_pixel" << 1.0025 << 0.0;
    // (0.0049 + 1.25) * 200 = 250.98: the fraction is dropped, not rounded up to 251.
    QTest::newRow("x_pixel truncates inside a pixel") << 500 << 400 << 0.0 << "x_pixel" << 0.0049 << 250.0;
    QTest::newRow("y_pixel truncates inside a pixel") << 500 << 400 << 0.0 << "y_pixel" << -0.0049 << 200.0;
    // 300x300 showing 0..400: 0.75 pixels per unit, whole-unit offsets.
    QTest::newRow("below one: x_real(2)") << 300 << 300 << 400.0 << "x_real" << 2.0 << 2.0;
    // 3 / 0.75 is 4 with nothing to cut, while column 2 in the row above gives 2.67, cut to 2.
    QTest::newRow("below one: x_real(3)") << 300 << 300 << 400.0 << "x_real" << 3.0 << 4.0;
    // The whole-unit offset is taken down from the top edge: 400 - 4 = 396.
    QTest::newRow("below one: y_real(3)") << 300 << 300 << 400.0 << "y_real" << 3.0 << 396.0;
    QTest::newRow("below one: y_real(2)") << 300 << 300 << 400.0 << "y_real" << 2.0 << 398.0;
    // 399.9 * 0.75 = 299.925, cut to the last column, 299.
    QTest::newRow("below one: x_pixel") << 300 << 300 << 400.0 << "x_pixel" << 399.9 << 299.0;
    QTest::newRow("below one: y_pixel of the bottom") << 300 << 300 << 400.0 << "y_pixel" << 0.0 << 300.0;
}

void Test_viewport::conversions()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(double, side);
    QFETCH(QString, kind);
    QFETCH(double, in);
    QFETCH(double, expected);

    auto canvas = shown_canvas(w, h);
    if (side == 0)
        canvas->set_window(-1, 1, -1, 1);
    else
        canvas->set_window(0, side, 0, side);

    double got = 0;
    if (kind == "x_pixel")
        got = canvas->x_pixel(in);
    else if (kind == "y_pixel")
        got = canvas->y_pixel(in);
    else if (kind == "x_real")
        got = canvas->x_real(int(in));
    else if (kind == "y_real")
        got = canvas->y_real(int(in));
    // The tolerance is absolute because several expected values are 0, where a relative one would
    // allow no rounding at all.
    QVERIFY2(std::fabs(got - expected) < 1e-12, qPrintable(QStringLiteral("%1(%2) = %3").arg(kind).arg(in).arg(got)));

    // The two-argument forms give the same values.
    double out = -99;
    if (kind == "x_real") {
        // No row expects the -99 that out starts with, so a call that left it unwritten would fail
        // here.
        canvas->x_real(int(in), out);
        QCOMPARE(out, got);
    } else if (kind == "y_real") {
        canvas->y_real(int(in), out);
        QCOMPARE(out, got);
    }
}

// Follows one canvas from before its first show, through the show, to being hidden again. The
// steps build on each other: the signal counts run on through the whole test and are not reset.
void Test_viewport::hidden_canvas_waits_for_show()
{
    VELK::Qt_widget canvas;
    canvas.resize(500, 400);
    QStringList log;
    // The log is declared before the layer so that it outlives the layer writing to it.
    Recording_layer layer("user", &log);
    canvas.attach(&layer);
    // Drops whatever attaching logged, so that the later check for an empty log speaks of redraw()
    // alone.
    log.clear();

    // Until the first show the effective window is the default square -1..1, not yet widened to
    // the shape of the widget.
    QVERIFY(canvas.get_scales_pending());
    QCOMPARE(canvas.x_min(), -1.0);
    QCOMPARE(canvas.x_max(), 1.0);
    QCOMPARE(canvas.y_min(), -1.0);
    QCOMPARE(canvas.y_max(), 1.0);

    QSignalSpy ranges(&canvas, &VELK::Qt_widget::rangesChanged);
    QSignalSpy back(&canvas, &VELK::Qt_widget::redraw_on_back);

    // Centring and zooming wait for the scales: no window change, no signal.
    canvas.set_center(5, 5);
    canvas.zoom(2);
    QCOMPARE(ranges.count(), 0);
    QCOMPARE(canvas.x_min(), -1.0);
    QCOMPARE(canvas.x_max(), 1.0);
    QCOMPARE(canvas.y_min(), -1.0);
    QCOMPARE(canvas.y_max(), 1.0);

    // A window change is stored and announced once, even while hidden.
    canvas.set_window(-1, 1, -1, 1);
    QCOMPARE(ranges.count(), 1);
    QVERIFY(canvas.get_scales_pending());
    QCOMPARE(canvas.req_x_min(), -1.0);

    // Redrawing a hidden canvas draws nothing yet.
    canvas.redraw();
    QCOMPARE(back.count(), 0);
    QVERIFY(log.isEmpty());

    // Showing runs the pending scale rule, without a signal, and then the
    // redraw asked for while hidden, once.
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    QVERIFY(!canvas.get_scales_pending());
    QCOMPARE(canvas.x_scale(), 200.0);
    QCOMPARE(canvas.x_min(), -1.25);
    QCOMPARE(canvas.x_max(), 1.25);
    QCOMPARE(canvas.y_min(), -1.0);
    QCOMPARE(canvas.y_max(), 1.0);
    // Still the one signal from set_window(), although the show has just widened x from -1..1 to
    // -1.25..1.25. A listener to rangesChanged does not hear of that change.
    QCOMPARE(ranges.count(), 1);
    QCOMPARE(back.count(), 1);
    QVERIFY2(log.count("user.draw") == 1, qPrintable(log.join(' ')));

    // Hidden again: redraw stays quiet, move_center still stores and emits.
    canvas.hide();
    canvas.redraw();
    QCOMPARE(back.count(), 1);
    canvas.move_center(1, 0);
    QCOMPARE(ranges.count(), 2);
    // Both windows move by 1 while hidden: the effective edge from -1.25 to -0.25, the requested
    // one from -1 to 0.
    QCOMPARE(canvas.x_min(), -0.25);
    QCOMPARE(canvas.req_x_min(), 0.0);
}

// With no width or height the plain scale rule would give a scale of 0 and, dividing by it, an
// infinite window.
void Test_viewport::zero_size_widget_keeps_a_finite_window()
{
    QWidget parent;
    parent.resize(200, 200);
    // The canvas belongs to the parent, which deletes it. Being a child also lets it count as
    // visible while it has no size.
    auto* canvas = new VELK::Qt_widget(&parent);
    canvas->setGeometry(0, 0, 0, 0);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // These two checks make sure the case is the intended one: shown, so the scales are really
    // computed, and truly 0 by 0.
    QVERIFY(canvas->isVisible());
    QCOMPARE(canvas->size(), QSize(0, 0));

    canvas->set_window(-1, 1, -1, 1);
    const Window w = effective(*canvas);
    QVERIFY(finite(w));
    QVERIFY(w.xmin < w.xmax);
    QVERIFY(w.ymin < w.ymax);
    QVERIFY(std::isfinite(canvas->x_scale()) && canvas->x_scale() > 0);
    // A pixmap of at least one pixel each way is one a painter can open, which the redraw() at the
    // end relies on.
    QVERIFY(canvas->get_pixmap().width() >= 1 && canvas->get_pixmap().height() >= 1);
    canvas->zoom(2);
    QVERIFY(finite(effective(*canvas)));
    canvas->redraw();
}

void Test_viewport::resize_keeps_the_requested_window_in_view()
{
    auto canvas = shown_canvas(500, 400);
    canvas->set_window(-1, 1, -1, 1);
    QSignalSpy ranges(canvas.get(), &VELK::Qt_widget::rangesChanged);
    QSignalSpy back(canvas.get(), &VELK::Qt_widget::redraw_on_back);

    // The scale comes again from the requested square: min(400 / 2, 500 / 2) = 200, and y shows
    // 500 / 200 = 2.5 units. Had it come from the effective -1.25..1.25, it would have been 400 /
    // 2.5 = 160, and each resize would shrink the picture further.
    QVERIFY(resize_shown(*canvas, 400, 500));
    QCOMPARE(canvas->x_min(), -1.0);
    QCOMPARE(canvas->x_max(), 1.0);
    QCOMPARE(canvas->y_min(), -1.25);
    QCOMPARE(canvas->y_max(), 1.25);
    QCOMPARE(canvas->req_y_min(), -1.0);
    QCOMPARE(canvas->req_y_max(), 1.0);
    QCOMPARE(canvas->get_pixmap().size(), QSize(400, 500));
    // The effective window changed without an announcement, but it redrew.
    QCOMPARE(ranges.count(), 0);
    // Only a lower bound, since the number of redraws a resize brings is not part of what is
    // promised.
    QVERIFY(back.count() >= 1);
}

void Test_viewport::zoom_halves_the_extent_about_the_centre()
{
    auto canvas = shown_canvas(500, 400);
    canvas->set_window(0, 2, 4, 6);
    // Scale 200 about the centre (1, 5): x runs from 1 - 1.25 to 1 + 1.25.
    QCOMPARE(canvas->x_min(), -0.25);
    QSignalSpy ranges(canvas.get(), &VELK::Qt_widget::rangesChanged);

    canvas->zoom(2);
    QCOMPARE(ranges.count(), 1);
    QCOMPARE(canvas->x_scale(), 400.0);
    QCOMPARE(canvas->y_scale(), 400.0);
    // At scale 400 the widget shows 500 / 400 = 1.25 by 400 / 400 = 1 units, still about (1, 5).
    QCOMPARE(canvas->x_min(), 0.375);
    QCOMPARE(canvas->x_max(), 1.625);
    QCOMPARE(canvas->y_min(), 4.5);
    QCOMPARE(canvas->y_max(), 5.5);
    // The zoomed view becomes the requested window ...
    QCOMPARE(canvas->req_x_min(), 0.375);
    QCOMPARE(canvas->req_x_max(), 1.625);
    QCOMPARE(canvas->req_y_min(), 4.5);
    QCOMPARE(canvas->req_y_max(), 5.5);

    // ... so a resize keeps it in view: 400 / 1.25 = 320 pixels per unit.
    QVERIFY(resize_shown(*canvas, 400, 500));
    QCOMPARE(canvas->x_scale(), 320.0);
    QCOMPARE(canvas->x_min(), 0.375);
    QCOMPARE(canvas->x_max(), 1.625);
    // The height now shows 500 / 320 = 1.5625 units, half of it on each side of 5.
    QCOMPARE(canvas->y_min(), 5 - 0.78125);
    QCOMPARE(canvas->y_max(), 5 + 0.78125);

    canvas->zoom(0.5);
    QCOMPARE(canvas->x_scale(), 160.0);
    // At 160 pixels per unit, 400 / 160 = 2.5 units fit in the width.
    QCOMPARE(canvas->x_min(), 1 - 1.25);
    QCOMPARE(canvas->x_max(), 1 + 1.25);
}

void Test_viewport::move_center_shifts_both_windows()
{
    auto canvas = shown_canvas(500, 400);
    canvas->set_window(-1, 1, -1, 1);
    QSignalSpy ranges(canvas.get(), &VELK::Qt_widget::rangesChanged);
    QSignalSpy back(canvas.get(), &VELK::Qt_widget::redraw_on_back);

    // The distance is in world units, not in pixels or parts of the window. Two moves of 0.5 add
    // up to exactly 1, and each of them announces and redraws once.
    canvas->move_center(0.5, 0);
    canvas->move_center(0.5, 0);
    QCOMPARE(ranges.count(), 2);
    QCOMPARE(back.count(), 2);
    QCOMPARE(canvas->x_min(), -0.25);
    QCOMPARE(canvas->x_max(), 2.25);
    QCOMPARE(canvas->y_min(), -1.0);
    QCOMPARE(canvas->y_max(), 1.0);
    QCOMPARE(canvas->req_x_min(), 0.0);
    QCOMPARE(canvas->req_x_max(), 2.0);
    QCOMPARE(canvas->req_y_min(), -1.0);
    // A move leaves the scale alone; only the edges shift.
    QCOMPARE(canvas->x_scale(), 200.0);
}

void Test_viewport::history_requests_are_signals()
{
    auto canvas = shown_canvas(500, 400);
    QSignalSpy back(canvas.get(), &VELK::Qt_widget::internal_back);
    QSignalSpy forth(canvas.get(), &VELK::Qt_widget::internal_forth);
    QSignalSpy clear(canvas.get(), &VELK::Qt_widget::internal_clear_history);

    QVERIFY(canvas->back());
    QVERIFY(canvas->forth());
    // Going forth twice and back once keeps the two counts apart, so signals wired to the wrong
    // request would show.
    QVERIFY(canvas->forth());
    canvas->clear_history();
    QCOMPARE(back.count(), 1);
    QCOMPARE(forth.count(), 2);
    QCOMPARE(clear.count(), 1);
    QCOMPARE(canvas->sizeHint(), QSize(500, 400));
}

// The ratios are 0.5 and 2 because their reciprocals and products are exact in binary. The centre
// matters too: doubles lie ever closer together towards 0, but around 3 their spacing is fixed and
// limits how far a zoom in can go.
void Test_viewport::deep_zoom_stays_finite_and_centred_data()
{
    QTest::addColumn<double>("cx");
    QTest::addColumn<double>("cy");
    QTest::addColumn<double>("first");

    QTest::newRow("out then in, at the origin") << 0.0 << 0.0 << 0.5;
    QTest::newRow("in then out, at the origin") << 0.0 << 0.0 << 2.0;
    QTest::newRow("out then in, off the origin") << 3.0 << -2.0 << 0.5;
    QTest::newRow("in then out, off the origin") << 3.0 << -2.0 << 2.0;
}

void Test_viewport::deep_zoom_stays_finite_and_centred()
{
    QFETCH(double, cx);
    QFETCH(double, cy);
    QFETCH(double, first);

    auto canvas = shown_canvas(500, 400);
    // Something is drawn on every step, so the drawing sees the extreme
    // scales too.
    Recording_layer layer("user", nullptr);
    // Two lines crossing at the centre and a point beside it. The lines stay in view at every
    // scale, while the point leaves it when zoomed in.
    layer.on_draw = [&] {
        *canvas << VELK::Line_2<K>(VELK::Point_2<K>(cx, cy), VELK::Vector_2<K>(1, 0.7))
                << VELK::Line_2<K>(VELK::Point_2<K>(cx, cy), VELK::Vector_2<K>(0.2, -1))
                << VELK::Point_2<K>(cx + 0.1, cy + 0.1);
    };
    canvas->attach(&layer);
    canvas->set_window(cx - 1, cx + 1, cy - 1, cy + 1);
    const Window start = effective(*canvas);
    const double s0 = canvas->x_scale();
    QSignalSpy ranges(canvas.get(), &VELK::Qt_widget::rangesChanged);

    // Counts, for each phase, the zooms that took effect. Refused ones are left out, since only
    // the others have to be undone to get back to the first scale.
    int applied[2] = {0, 0};
    for (int phase = 0; phase < 2; ++phase) {
        const double ratio = phase == 0 ? first : 1 / first;
        for (int step = 0; step < 64; ++step) {
            const Window before = effective(*canvas);
            const double before_scale = canvas->x_scale();
            const int signals_before = ranges.count();
            const double bx = before.xmin + (before.xmax - before.xmin) * 0.5;
            const double by = before.ymin + (before.ymax - before.ymin) * 0.5;
            canvas->zoom(ratio);
            const Window w = effective(*canvas);
            const QString where = QStringLiteral("zoom(%1) step %2: s %3, x %4..%5 y %6..%7")
                                      .arg(ratio)
                                      .arg(step)
                                      .arg(canvas->x_scale())
                                      .arg(w.xmin, 0, 'g', 17)
                                      .arg(w.xmax, 0, 'g', 17)
                                      .arg(w.ymin, 0, 'g', 17)
                                      .arg(w.ymax, 0, 'g', 17);
            // No ratio here is 1, so an unchanged scale can only mean that the zoom was refused.
            if (canvas->x_scale() == before_scale) {
                // At the edge of double precision a zoom leaves the view
                // exactly as it was, unannounced.
                QVERIFY2(w.xmin == before.xmin && w.xmax == before.xmax && w.ymin == before.ymin
                             && w.ymax == before.ymax,
                         qPrintable(where));
                QCOMPARE(ranges.count(), signals_before);
                continue;
            }
            ++applied[phase];
            // Compared with == on purpose: multiplying by a power of two changes only the
            // exponent, so there is no rounding to allow for.
            QVERIFY2(canvas->x_scale() == before_scale * ratio && canvas->y_scale() == before_scale * ratio,
                     qPrintable(where));
            QCOMPARE(ranges.count(), signals_before + 1);
            QVERIFY2(finite(w), qPrintable(where));
            QVERIFY2(w.xmin < w.xmax && w.ymin < w.ymax, qPrintable(where));
            const double x = w.xmin + (w.xmax - w.xmin) * 0.5;
            const double y = w.ymin + (w.ymax - w.ymin) * 0.5;
            // The allowed drift of the centre grows with the largest number involved, the centre
            // or either extent. Zoomed out 64 times the window is about 4.6e19 units wide, and the
            // 4.6e7 allowed then is still far less than one pixel.
            const double tol_x = 1e-12 * std::max({1.0, std::fabs(bx), before.xmax - before.xmin, w.xmax - w.xmin});
            const double tol_y = 1e-12 * std::max({1.0, std::fabs(by), before.ymax - before.ymin, w.ymax - w.ymin});
            QVERIFY2(std::fabs(x - bx) <= tol_x && std::fabs(y - by) <= tol_y, qPrintable(where));
            // Neighbouring pixels still show different places.
            QVERIFY2(canvas->x_real(1) > canvas->x_real(0) && canvas->y_real(1) < canvas->y_real(0), qPrintable(where));
            QVERIFY2(std::isfinite(canvas->x_real(499)) && std::isfinite(canvas->y_real(399)), qPrintable(where));
            // A zoom that took effect also makes its view the requested window, at every depth.
            QCOMPARE(canvas->req_x_min(), w.xmin);
            QCOMPARE(canvas->req_y_max(), w.ymax);
            // Undoing every zoom that took effect gives the scales back:
            // powers of two are exact.
            if (phase == 1 && applied[1] == applied[0])
                QVERIFY2(canvas->x_scale() == s0 && canvas->y_scale() == s0, qPrintable(where));
        }
    }
    // Zooming in around 3, a pixel starts as 1 / 200 unit and doubles lie 2^-51 apart, which
    // leaves about 43 doublings before neighbouring columns fall together. More than 30 is thus
    // within reach off the origin too.
    QVERIFY(applied[0] > 30);
    // The way back may take effect more often than the way out: if 43 of 64 zooms worked, the
    // second phase returns to the first scale at its 43rd and carries on past it. That is why the
    // loop compares with s0 at the moment the counts are equal, not at the end.
    QVERIFY(applied[1] >= applied[0]);
    if (cx == 0 && cy == 0) {
        // About the origin no zoom hits a limit and nothing is lost.
        QCOMPARE(applied[0], 64);
        QCOMPARE(applied[1], 64);
        const Window w = effective(*canvas);
        QCOMPARE(w.xmin, start.xmin);
        QCOMPARE(w.xmax, start.xmax);
        QCOMPARE(w.ymin, start.ymin);
        QCOMPARE(w.ymax, start.ymax);
    }
}

void Test_viewport::pixels_saturate_far_outside_the_window()
{
    auto canvas = shown_canvas(500, 400);
    canvas->set_window(2, 4, -3, -1);
    // Converting a double beyond the range of int is undefined in C++, so the conversion has to be
    // limited first.
    QCOMPARE(canvas->x_pixel(1e300), INT_MAX);
    QCOMPARE(canvas->x_pixel(-1e300), INT_MIN);
    QCOMPARE(canvas->y_pixel(-1e300), INT_MAX);
    // The low limit for y is -INT_MAX, not the INT_MIN of x: it is a value that can be negated
    // without overflow.
    QCOMPARE(canvas->y_pixel(1e300), -INT_MAX);

    // Deeply zoomed in, a point a million units away is far beyond the int
    // range of pixels.
    canvas->set_window(-1, 1, -1, 1);
    for (int i = 0; i < 64; ++i)
        canvas->zoom(2);
    // 200 * 2^64 is about 3.7e21, so none of the 64 zooms about the origin may have been refused.
    QVERIFY(canvas->x_scale() > 1e21);
    QCOMPARE(canvas->x_pixel(1e6), INT_MAX);
    QCOMPARE(canvas->x_pixel(-1e6), INT_MIN);
    QCOMPARE(canvas->y_pixel(-1e6), INT_MAX);
    QCOMPARE(canvas->y_pixel(1e6), -INT_MAX);
    // The centre still maps inside the widget.
    const int px = canvas->x_pixel(0);
    const int py = canvas->y_pixel(0);
    // The bounds take in 500 and 400, one past the last column and row, as y_pixel of the bottom
    // edge does.
    QVERIFY2(px >= 0 && px <= 500 && py >= 0 && py <= 400, qPrintable(QStringLiteral("%1,%2").arg(px).arg(py)));
}

VELK_TEST(Test_viewport)
#include "test_viewport.moc"

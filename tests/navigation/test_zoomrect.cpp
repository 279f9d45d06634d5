/*
 * Drives the zoom rectangle with synthetic mouse and key events and checks the window requested,
 * the number of range signals and the canvas pixels. A press fixes the first corner, moves redraw
 * a band over the picture, and a release with some width and height asks for the new window. Each
 * row starts on a new window with the tool already on and a picture taken before any drag.
 * Whenever the band should be gone, the canvas must equal such a picture pixel for pixel.
 */
#include "velk_test.h"

#include "nav_fixture.h"
#include "navigation/qt_widget_history.h"
#include "navigation/qt_widget_zoomrect.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

using nav_test::Nav_window;
using VELK::Qt_widget;
using VELK::Qt_widget_zoomrect;

namespace {

// An absolute tolerance, because some expected edges are 0, where a relative comparison such as
// qFuzzyCompare is of no use. It suits edges of about 1 in size.
bool near(double a, double b) { return std::fabs(a - b) < 1e-12; }

// Looks at the requested window because the one shown may be larger: the canvas widens one
// direction to keep the scales equal.
bool requested_window_is(const Qt_widget* c, double x0, double x1, double y0, double y1)
{
    return near(c->req_x_min(), x0) && near(c->req_x_max(), x1) && near(c->req_y_min(), y0) && near(c->req_y_max(), y1);
}

} // namespace

// On the 500 by 500 canvas from -1 to 1 a pixel is 1/250 of a world unit:
// the rectangle from pixel (100, 150) to (300, 250) is x from -0.6 to 0.2 and
// y from 0 to 0.4.
class Test_zoomrect : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void every_drag_direction_gives_the_same_window_data();
    void every_drag_direction_gives_the_same_window();
    void release_on_the_press_row_or_column_keeps_the_drag_data();
    void release_on_the_press_row_or_column_keeps_the_drag();
    void other_presses_start_nothing_data();
    void other_presses_start_nothing();
    void escape_abandons_the_drag();
    void leaving_erases_the_band_and_keeps_the_drag();
    void redrawing_the_band_erases_it_exactly_data();
    void redrawing_the_band_erases_it_exactly();
    void switching_off_during_a_drag_restores_the_canvas();
    void a_rectangle_below_double_precision_keeps_the_view();

private:
    std::unique_ptr<Nav_window> w;
    Qt_widget_zoomrect* tool = nullptr;
    // Taken in init once the tool is on. A test that changes the window or the pixel ratio needs a
    // new picture, since this one no longer matches.
    QImage before;
};

void Test_zoomrect::init()
{
    w = nav_test::make_window();
    w->click("focus on region");
    tool = w->layer<Qt_widget_zoomrect>("zoomrectlayer");
    QVERIFY(tool && tool->is_active());
    before = w->picture();
}

void Test_zoomrect::cleanup() { w.reset(); }

void Test_zoomrect::every_drag_direction_gives_the_same_window_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("down and right") << QPoint(100, 150) << QPoint(300, 250);
    QTest::newRow("up and left") << QPoint(300, 250) << QPoint(100, 150);
    QTest::newRow("down and left") << QPoint(300, 150) << QPoint(100, 250);
    QTest::newRow("up and right") << QPoint(100, 250) << QPoint(300, 150);
}

void Test_zoomrect::every_drag_direction_gives_the_same_window()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    const size_t views = w->toolbar->history()->atoms().size();
    QSignalSpy ranges(w->canvas, &Qt_widget::rangesChanged);

    w->press(from);
    w->move((from + to) / 2);
    w->move(to);
    w->release(to);

    QCOMPARE(ranges.count(), 1);
    QVERIFY(requested_window_is(w->canvas, -0.6, 0.2, 0.0, 0.4));
    // Equal scales: the window widens along y to fit the square canvas.
    QVERIFY(near(w->canvas->y_min(), -0.2) && near(w->canvas->y_max(), 0.6));
    QVERIFY(!tool->is_dragging());
    QCOMPARE(w->toolbar->history()->atoms().size(), views + 1);
}

void Test_zoomrect::release_on_the_press_row_or_column_keeps_the_drag_data()
{
    QTest::addColumn<QPoint>("to");
    QTest::newRow("same column") << QPoint(100, 200);
    QTest::newRow("same row") << QPoint(200, 100);
    QTest::newRow("same pixel") << QPoint(100, 100);
}

void Test_zoomrect::release_on_the_press_row_or_column_keeps_the_drag()
{
    QFETCH(QPoint, to);
    QSignalSpy ranges(w->canvas, &Qt_widget::rangesChanged);
    w->press(QPoint(100, 100));
    w->move(to);
    w->release(to);
    QCOMPARE(ranges.count(), 0);
    // A rectangle without width or height cannot become a window, so the release is passed over
    // and the first corner stays fixed.
    QVERIFY(tool->is_dragging());

    // The band still follows the pointer; a later release completes the
    // rectangle from the first corner.
    w->move(QPoint(300, 300), Qt::NoButton);
    QVERIFY(w->picture() != before);
    w->release(QPoint(300, 300));
    QCOMPARE(ranges.count(), 1);
    // No second press was sent, so the corner (100, 100) from the first one counts: y runs from 1
    // - 300/250 = -0.2 to 1 - 100/250 = 0.6.
    QVERIFY(requested_window_is(w->canvas, -0.6, 0.2, -0.2, 0.6));
}

void Test_zoomrect::other_presses_start_nothing_data() { nav_test::add_non_plain_press_rows(); }

void Test_zoomrect::other_presses_start_nothing()
{
    QFETCH(int, modifiers);
    QFETCH(int, button);
    QSignalSpy ranges(w->canvas, &Qt_widget::rangesChanged);
    const auto mods = Qt::KeyboardModifiers(modifiers);
    const auto b = Qt::MouseButton(button);

    w->press(QPoint(100, 100), mods, b);
    w->move(QPoint(300, 300), b);
    QVERIFY(!tool->is_dragging());
    QCOMPARE(w->picture(), before);
    w->release(QPoint(300, 300), mods, b);
    // A plain release without a drag is ignored too.
    w->release(QPoint(300, 300));
    QCOMPARE(ranges.count(), 0);
    QCOMPARE(w->picture(), before);
}

void Test_zoomrect::escape_abandons_the_drag()
{
    QSignalSpy ranges(w->canvas, &Qt_widget::rangesChanged);
    // Escape with no drag under way must leave the canvas as it is. Below, a letter key must not
    // end a drag either.
    QTest::keyClick(w->canvas, Qt::Key_Escape);
    QCOMPARE(w->picture(), before);

    w->press(QPoint(100, 150));
    w->move(QPoint(200, 200));
    w->move(QPoint(300, 250));
    QVERIFY(w->picture() != before);
    QTest::keyClick(w->canvas, Qt::Key_A);
    QVERIFY(tool->is_dragging());

    QTest::keyClick(w->canvas, Qt::Key_Escape);
    QCOMPARE(w->picture(), before);
    QVERIFY(!tool->is_dragging());
    // After Escape the first corner is forgotten, so this release completes nothing, unlike one
    // that follows a release on the press row or column.
    w->release(QPoint(300, 250));
    QCOMPARE(ranges.count(), 0);
}

void Test_zoomrect::leaving_erases_the_band_and_keeps_the_drag()
{
    w->press(QPoint(100, 150));
    w->move(QPoint(300, 250));
    w->leave();
    // Leaving takes away only the band. The corner is kept, so coming back draws it again and the
    // release gives the same window as an unbroken drag.
    QCOMPARE(w->picture(), before);
    QVERIFY(tool->is_dragging());

    w->move(QPoint(250, 200));
    QVERIFY(w->picture() != before);
    w->move(QPoint(300, 250));
    w->release(QPoint(300, 250));
    QVERIFY(requested_window_is(w->canvas, -0.6, 0.2, 0.0, 0.4));
}

void Test_zoomrect::redrawing_the_band_erases_it_exactly_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("ratio 1") << 1.0;
    QTest::newRow("ratio 2") << 2.0; // drawn at twice the pixels, erased as exactly
}

void Test_zoomrect::redrawing_the_band_erases_it_exactly()
{
    QFETCH(qreal, ratio);
    w->canvas->set_pixel_ratio(ratio);
    QCOMPARE(w->canvas->get_pixmap().devicePixelRatio(), ratio);
    // Taken after the ratio is set, because the picture from init belongs to the earlier ratio.
    const QImage clean = w->picture();
    w->press(QPoint(100, 100));
    w->move(QPoint(300, 200));
    const QImage band_at_a = w->picture();
    QVERIFY(band_at_a != clean);
    // The band goes below the first corner, then above and left of it, then back to where it was.
    // Traces left by either detour would make the picture differ from band_at_a.
    w->move(QPoint(150, 400));
    w->move(QPoint(30, 20));
    w->move(QPoint(300, 200));
    QCOMPARE(w->picture(), band_at_a);
    QTest::keyClick(w->canvas, Qt::Key_Escape);
    QCOMPARE(w->picture(), clean);
    // Filling stays off once a band has been drawn.
    QCOMPARE(w->canvas->get_painter().brush().style(), Qt::NoBrush);
}

void Test_zoomrect::switching_off_during_a_drag_restores_the_canvas()
{
    // With this policy the canvas can take keyboard focus, which Escape needs. Switching off has
    // to put back NoFocus even in the middle of a drag; the cross cursor is the same before and
    // after.
    QCOMPARE(w->canvas->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(w->canvas->cursor().shape(), Qt::CrossCursor);
    w->press(QPoint(100, 150));
    w->move(QPoint(300, 250));

    w->click("nolayer");
    QVERIFY(!tool->is_active());
    QVERIFY(!tool->is_dragging());
    QCOMPARE(w->picture(), before);
    QCOMPARE(w->canvas->focusPolicy(), Qt::NoFocus);
    QCOMPARE(w->canvas->cursor().shape(), Qt::CrossCursor);
}

void Test_zoomrect::a_rectangle_below_double_precision_keeps_the_view()
{
    // A pixel here is 2e-15, a few units in the last place of 1; a rectangle
    // of 200 pixels would make a pixel smaller than that.
    w->canvas->set_window(1, 1 + 1e-12, 1, 1 + 1e-12);
    before = w->picture();
    QSignalSpy ranges(w->canvas, &Qt_widget::rangesChanged);
    w->press(QPoint(100, 100));
    w->move(QPoint(300, 300));
    w->release(QPoint(300, 300));
    QCOMPARE(ranges.count(), 0);
    // The refused rectangle ends the drag, unlike one without width or height, which keeps it
    // going.
    QVERIFY(!tool->is_dragging());
    QCOMPARE(w->picture(), before);
}

VELK_TEST(Test_zoomrect)
#include "test_zoomrect.moc"

// The view moved by the wheel, the keys and the middle button whatever tool
// is on, and "View All": where the view goes, and how many views the
// history gains.
#include "nav_fixture.h"
#include "velk_test.h"

#include "navigation/qt_widget_handtool.h"
#include "navigation/qt_widget_history.h"
#include "navigation/qt_widget_zoomrect.h"
#include "navigation/qt_widget_view_navigation.h"

#include <QAction>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>
#include <cstdint>
#include <functional>

using nav_test::Nav_window;
using VELK::Qt_widget;
using VELK::World_box;

namespace {

// Edges in the order that set_window and World_box take them here, so rows can be written as plain
// lists: View{0, 10, 0, 4} is x from 0 to 10 and y from 0 to 4.
struct View {
    double x_min, x_max, y_min, y_max;
};

} // namespace

// QTest::addColumn and QFETCH carry values in a QVariant, which needs the type declared. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespaces.
Q_DECLARE_METATYPE(View)

namespace {

// Copies the edges shown, not the requested ones, so a result kept before a step can be compared
// with the canvas after it.
View view_of(const Qt_widget& c) { return {c.x_min(), c.x_max(), c.y_min(), c.y_max()}; }

} // namespace

// Qt Test runs init before and cleanup after each data row, so a row begins with a new window: one
// view in the history, x and y from -1 to 1 at 250 pixels per unit, and the clock at 1000. The
// expected counts and edges below rest on that start.
class Test_view_navigation : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void wheel_zooms_about_the_pointer_data();
    void wheel_zooms_about_the_pointer();
    void a_burst_of_steps_is_one_view();
    void wheel_zooms_whatever_tool_is_on_data();
    void wheel_zooms_whatever_tool_is_on();
    void touchpad_parts_add_up();
    void wheel_stops_at_the_limits();
    void keys_data();
    void keys();
    void middle_button_pans_live_data();
    void middle_button_pans_live();
    void view_all_window_data();
    void view_all_window();
    void view_all_is_one_new_view();
    void keys_wait_for_a_drag_data();
    void keys_wait_for_a_drag();
    void wheel_waits_for_a_drag_data();
    void wheel_waits_for_a_drag();

private:
    // The drags that move the view: the zoom rectangle's, the pan tool's,
    // the middle button's. `during` runs between the drag's move and its
    // release.
    void drag(const QString& kind, const std::function<void()>& during);
    void wheel(QPoint at, int delta);
    // Counts the starting view too: 1 means nothing was recorded, 2 means one new view. The count
    // can also fall, when a new view replaces those ahead of the current one after stepping back.
    int views() const { return int(w->toolbar->history()->atoms().size()); }

    std::unique_ptr<Nav_window> w;
    // Borrowed from the toolbar inside w, so it is valid only until cleanup resets w; init fetches
    // it again.
    VELK::Qt_widget_view_navigation* layer = nullptr;
    std::int64_t now = 0;
};

void Test_view_navigation::init()
{
    w = nav_test::make_window();
    layer = w->toolbar->view_navigation();
    QVERIFY(layer);
    now = 1000;
    // The layer reads the time through this hook, so a test makes a pause by adding to `now` and
    // never has to sleep. The lambda reads the member at each call, so later changes to `now` take
    // effect.
    layer->clock = [this] { return now; };
}

void Test_view_navigation::cleanup() { w.reset(); }

void Test_view_navigation::wheel(QPoint at, int delta)
{
    // The pixel delta is left null and the turn is given only as an angle delta, where 120 is one
    // notch of a common wheel. sendEvent delivers before it returns, so callers can check the view
    // straight away.
    QWheelEvent e(QPointF(at), QPointF(w->canvas->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w->canvas, &e);
}

void Test_view_navigation::wheel_zooms_about_the_pointer_data()
{
    QTest::addColumn<View>("start");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("delta");
    const View unit{-1, 1, -1, 1};
    QTest::newRow("in at the centre") << unit << QPoint(250, 250) << 120;
    QTest::newRow("in near a corner") << unit << QPoint(13, 471) << 120;
    QTest::newRow("out near an edge") << unit << QPoint(499, 37) << -120;
    QTest::newRow("two steps in one event") << unit << QPoint(100, 300) << 240;
    // 4000 units over 500 pixels is a scale of 0.125, which checks that nothing depends on the
    // scale being at least 1.
    QTest::newRow("below one pixel per unit") << View{0, 4000, 0, 4000} << QPoint(333, 111) << 120;
    // Near 1e12 neighbouring doubles are about 0.00012 apart, while a pixel here is 0.002 units.
    // Rounding is therefore visible but still well below the one pixel the test allows.
    QTest::newRow("far from the origin") << View{1e12, 1e12 + 1, 5e11, 5e11 + 1} << QPoint(77, 401) << -120;
}

void Test_view_navigation::wheel_zooms_about_the_pointer()
{
    QFETCH(View, start);
    QFETCH(QPoint, at);
    QFETCH(int, delta);
    Qt_widget* c = w->canvas;
    c->set_window(start.x_min, start.x_max, start.y_min, start.y_max);
    // The world point under the pointer must be worked out before the wheel turns. Pixel rows grow
    // downwards, hence the subtraction from y_max: at (13, 471) with scale 250 the point is x = -1
    // + 0.052 = -0.948 and y = 1 - 1.884 = -0.884.
    const double wx = c->x_min() + at.x() / c->x_scale();
    const double wy = c->y_max() - at.y() / c->y_scale();
    const double scale = c->x_scale();
    wheel(at, delta);
    // Integer division is exact because the rows use whole multiples of 120: 240 gives two steps
    // and a factor of 1.5625, -120 gives -1 and a factor of 0.8.
    QVERIFY(qFuzzyCompare(c->x_scale(), scale * std::pow(1.25, delta / 120)));
    QCOMPARE(c->y_scale(), c->x_scale());
    // The world point under the pointer stays under it, within a pixel.
    QVERIFY2(std::abs(c->x_pixel(wx) - at.x()) <= 1, qPrintable(QString::number(c->x_pixel(wx))));
    QVERIFY2(std::abs(c->y_pixel(wy) - at.y()) <= 1, qPrintable(QString::number(c->y_pixel(wy))));
    // The requested window is the one shown, so a resize keeps it.
    QCOMPARE(c->req_x_min(), c->x_min());
    QCOMPARE(c->req_y_max(), c->y_max());
}

void Test_view_navigation::a_burst_of_steps_is_one_view()
{
    QCOMPARE(views(), 1);
    const View first = view_of(*w->canvas);
    // The steps fall at 1000, 1390, 1780 and 2170. They span 1170 yet make one view, so the pause
    // is measured from the latest step and not from the first.
    for (int i = 0; i < 4; ++i) {
        wheel(QPoint(100, 100), 120);
        now += 390;
    }
    const View burst = view_of(*w->canvas);
    QCOMPARE(views(), 2);
    QVERIFY(w->button("History Back")->isEnabled());

    // After a pause the next step is a new view.
    now += 20;
    // This step comes at 2580, 410 after the last one at 2170. With the gaps of 390 above it
    // brackets the pause that ends a burst.
    wheel(QPoint(400, 400), -120);
    QCOMPARE(views(), 3);
    // Another view change ends a burst too.
    now += 10;
    w->click("Zoom in");
    now += 10;
    wheel(QPoint(400, 400), 120);
    // The button adds the fourth view and the wheel the fifth. Only 20 has passed since the
    // previous wheel step, so it is the view change between them that ends the burst, not the
    // time.
    QCOMPARE(views(), 5);

    w->click("History Back");
    w->click("History Back");
    w->click("History Back");
    // Three steps back from the fifth view reach the second. It must hold the window as the burst
    // left it, not as its first step did.
    QCOMPARE(view_of(*w->canvas).x_min, burst.x_min);
    QCOMPARE(view_of(*w->canvas).y_max, burst.y_max);
    w->click("History Back");
    QCOMPARE(view_of(*w->canvas).x_min, first.x_min);
    QVERIFY(!w->button("History Back")->isEnabled());
    // Stepping through the history ends a burst: the next step is a new
    // view after the one on show.
    wheel(QPoint(250, 250), 120);
    // The clock has not moved since the last wheel step, so time alone would join this one to the
    // old burst. It is recorded after the first view instead and the four later ones are dropped:
    // 1 + 1 = 2.
    QCOMPARE(views(), 2);
}

void Test_view_navigation::wheel_zooms_whatever_tool_is_on_data()
{
    // The strings are the names that click() takes for the toolbar's buttons. The tests that read
    // them treat "nolayer" as a row where nothing is clicked.
    QTest::addColumn<QString>("tool");
    QTest::newRow("no tool") << "nolayer";
    QTest::newRow("zoom rectangle") << "focus on region";
    QTest::newRow("focus") << "focus";
    QTest::newRow("pan") << "handtool";
}

void Test_view_navigation::wheel_zooms_whatever_tool_is_on()
{
    QFETCH(QString, tool);
    if (tool != "nolayer")
        w->click(qPrintable(tool));
    const double scale = w->canvas->x_scale();
    wheel(QPoint(200, 200), 120);
    QVERIFY(qFuzzyCompare(w->canvas->x_scale(), scale * 1.25));
    // Exactly one more than at the start, so switching a tool on adds no view of its own.
    QCOMPARE(views(), 2);
}

void Test_view_navigation::touchpad_parts_add_up()
{
    const double scale = w->canvas->x_scale();
    // Three parts of 30 make 90, short of the 120 of a full step, so the scale must not move yet;
    // the fourth part completes it.
    for (int i = 0; i < 3; ++i)
        wheel(QPoint(250, 250), 30);
    QCOMPARE(w->canvas->x_scale(), scale);
    wheel(QPoint(250, 250), 30);
    QVERIFY(qFuzzyCompare(w->canvas->x_scale(), scale * 1.25));
    // Parts the other way start afresh: half a step back and forth is none.
    wheel(QPoint(250, 250), -60);
    // The turn to 60 drops the -60 before it, so the sums are 60, 90 and then 120, which is a
    // step. Had the parts merely cancelled, the last event would bring the sum to 60 and the final
    // check would fail.
    wheel(QPoint(250, 250), 60);
    wheel(QPoint(250, 250), 30);
    QVERIFY(qFuzzyCompare(w->canvas->x_scale(), scale * 1.25));
    wheel(QPoint(250, 250), 30);
    QVERIFY(qFuzzyCompare(w->canvas->x_scale(), scale * 1.25 * 1.25));
}

void Test_view_navigation::wheel_stops_at_the_limits()
{
    Qt_widget* c = w->canvas;
    // Inwards first, then outwards from where that stopped, so the second pass has to cross the
    // whole allowed range. 4000 factors of 1.25 come to about 1e387, more than a double can hold,
    // so without a limit the edges could not stay finite and apart.
    for (int direction : {1, -1}) {
        double last = c->x_scale();
        int changes = 0;
        for (int i = 0; i < 4000; ++i) {
            // A gap of 1000 is longer than the pause that ends a burst, so each step stands alone.
            now += 1000;
            wheel(QPoint(123, 321), direction * 120);
            QVERIFY(std::isfinite(c->x_min()) && std::isfinite(c->x_max()));
            QVERIFY(c->x_min() < c->x_max() && c->y_min() < c->y_max());
            // An exact comparison is right here: a refused step leaves the scale untouched, while
            // an accepted one changes it by a quarter or a fifth.
            if (c->x_scale() != last)
                ++changes;
            last = c->x_scale();
        }
        // Stopped well before the steps ran out, inside the limits.
        QVERIFY2(changes < 3500, qPrintable(QString::number(changes)));
        QVERIFY(c->scales_within_limits(c->x_scale(), c->y_scale(), (c->x_min() + c->x_max()) / 2,
                                        (c->y_min() + c->y_max()) / 2));
    }
}

void Test_view_navigation::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<View>("expected");
    // Plus halves the extent about the centre and minus doubles it. An arrow moves the window, not
    // the picture, by a tenth of its extent: 0.2 of 2, so left turns -1 to 1 into -1.2 to 0.8.
    QTest::newRow("+") << int(Qt::Key_Plus) << 0 << "nolayer" << View{-0.5, 0.5, -0.5, 0.5};
    QTest::newRow("= as +") << int(Qt::Key_Equal) << 0 << "nolayer" << View{-0.5, 0.5, -0.5, 0.5};
    QTest::newRow("-") << int(Qt::Key_Minus) << 0 << "nolayer" << View{-2, 2, -2, 2};
    QTest::newRow("left") << int(Qt::Key_Left) << 0 << "nolayer" << View{-1.2, 0.8, -1, 1};
    QTest::newRow("right") << int(Qt::Key_Right) << 0 << "nolayer" << View{-0.8, 1.2, -1, 1};
    QTest::newRow("up") << int(Qt::Key_Up) << 0 << "nolayer" << View{-1, 1, -0.8, 1.2};
    QTest::newRow("down") << int(Qt::Key_Down) << 0 << "nolayer" << View{-1, 1, -1.2, 0.8};
    QTest::newRow("down with the pan tool on") << int(Qt::Key_Down) << 0 << "handtool" << View{-1, 1, -1.2, 0.8};
    QTest::newRow("+ with the zoom rectangle on")
        << int(Qt::Key_Plus) << 0 << "focus on region" << View{-0.5, 0.5, -0.5, 0.5};
    QTest::newRow("control + is not ours")
        << int(Qt::Key_Plus) << int(Qt::ControlModifier) << "nolayer" << View{-1, 1, -1, 1};
    QTest::newRow("a letter is not ours") << int(Qt::Key_A) << 0 << "nolayer" << View{-1, 1, -1, 1};
}

void Test_view_navigation::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, tool);
    QFETCH(View, expected);
    if (tool != "nolayer")
        w->click(qPrintable(tool));
    // Created after the tool is clicked, so that only signals caused by the key are counted.
    QSignalSpy ranges(w->canvas, &Qt_widget::rangesChanged);
    QTest::keyClick(w->canvas, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    const View v = view_of(*w->canvas);
    // A row that expects the starting square is taken as a key that must be ignored, so no signal
    // and no new view are allowed. A new row whose key works but ends on that same square would be
    // misjudged here.
    const bool moved = !(expected.x_min == -1 && expected.x_max == 1 && expected.y_min == -1 && expected.y_max == 1);
    QCOMPARE(ranges.count(), moved ? 1 : 0);
    QCOMPARE(views(), moved ? 2 : 1);
    const double tol = 1e-12;
    QVERIFY2(std::abs(v.x_min - expected.x_min) < tol && std::abs(v.x_max - expected.x_max) < tol
                 && std::abs(v.y_min - expected.y_min) < tol && std::abs(v.y_max - expected.y_max) < tol,
             qPrintable(QString("%1 %2 %3 %4").arg(v.x_min).arg(v.x_max).arg(v.y_min).arg(v.y_max)));
}

void Test_view_navigation::middle_button_pans_live_data() { wheel_zooms_whatever_tool_is_on_data(); }

void Test_view_navigation::middle_button_pans_live()
{
    QFETCH(QString, tool);
    if (tool != "nolayer")
        w->click(qPrintable(tool));
    Qt_widget* c = w->canvas;
    QSignalSpy ranges(c, &Qt_widget::rangesChanged);
    // The world point under the press, (-0.2, 0.2). Moving to (250, 230) drags it 50 pixels right
    // and 30 down, which takes x_min to -1.2 and y_max to 1.12.
    const double grabbed_x = c->x_real(200), grabbed_y = c->y_real(200);

    w->press(QPoint(200, 200), Qt::NoModifier, Qt::MiddleButton);
    w->move(QPoint(250, 230), Qt::MiddleButton);
    // The view follows the pointer at once, and is not yet a new view.
    QCOMPARE(c->x_pixel(grabbed_x), 250);
    QCOMPARE(c->y_pixel(grabbed_y), 230);
    QCOMPARE(ranges.count(), 0);
    // The left-button tools' own drags do not start.
    QVERIFY(!w->layer<VELK::Qt_widget_zoomrect>("zoomrectlayer")->is_dragging());
    QVERIFY(!w->layer<VELK::Qt_widget_handtool>("handtoollayer")->is_dragging());
    // With no tool on, the middle press still reaches the fixture's pattern; with a tool on, it
    // does not.
    QCOMPARE(w->pattern.presses, tool == "nolayer" ? 1 : 0);
    w->move(QPoint(180, 260), Qt::MiddleButton);
    // Released at a point no move has reported, so the checks below hold only if the release
    // position itself is applied, not just the last move to (180, 260).
    w->release(QPoint(150, 275), Qt::NoModifier, Qt::MiddleButton);
    QCOMPARE(c->x_pixel(grabbed_x), 150);
    QCOMPARE(c->y_pixel(grabbed_y), 275);
    QCOMPARE(ranges.count(), 1);
    QCOMPARE(views(), 2);
    QVERIFY(!layer->is_panning());
    QCOMPARE(c->x_scale(), 250.0);

    // A middle click that does not move is no view.
    w->press(QPoint(100, 100), Qt::NoModifier, Qt::MiddleButton);
    w->release(QPoint(100, 100), Qt::NoModifier, Qt::MiddleButton);
    QCOMPARE(ranges.count(), 1);
    // The pan tool's read-out never showed.
    QCOMPARE(w->status().contains("dx="), false);
}

void Test_view_navigation::view_all_window_data()
{
    QTest::addColumn<bool>("has_points");
    QTest::addColumn<View>("box");
    QTest::addColumn<View>("expected");
    QTest::newRow("no points") << false << View{} << View{-1, 1, -1, 1};
    // The margin is a twentieth of each side's own extent: 0.5 for 10 and 0.2 for 4.
    QTest::newRow("a box") << true << View{0, 10, 0, 4} << View{-0.5, 10.5, -0.2, 4.2};
    // With no extent at all, the point gets 1 on each side and then the margin: 2 - 1 - 0.1 = 0.9.
    // A line instead borrows its length for the flat side, so 10 long at y = 5 gives 0 to 10, then
    // -0.5 to 10.5.
    QTest::newRow("one point") << true << View{2, 2, 3, 3} << View{0.9, 3.1, 1.9, 4.1};
    QTest::newRow("a horizontal line") << true << View{0, 10, 5, 5} << View{-0.5, 10.5, -0.5, 10.5};
    QTest::newRow("a vertical line") << true << View{-1, -1, -2, 2} << View{-3.2, 1.2, -2.2, 2.2};
    // Adding 1 to 1e300 changes nothing in a double, so the half width has to grow with the
    // coordinate: a millionth of it is 1e294, and the margin makes that 1.1e294.
    QTest::newRow("one point at 1e300") << true << View{1e300, 1e300, -1e300, -1e300}
                                        << View{1e300 - 1.1e294, 1e300 + 1.1e294, -1e300 - 1.1e294, -1e300 + 1.1e294};
    // Too wide for a view, so the result is capped at 4e299 across, about the centre. In the next
    // row even the extent overflows, as 1.7e308 + 1.7e308 is infinite, and the same capped window
    // must come out.
    QTest::newRow("points 2e300 apart") << true << View{-1e300, 1e300, 0, 0} << View{-2e299, 2e299, -2e299, 2e299};
    QTest::newRow("the largest doubles") << true << View{-1.7e308, 1.7e308, -1.7e308, 1.7e308}
                                         << View{-2e299, 2e299, -2e299, 2e299};
}

void Test_view_navigation::view_all_window()
{
    QFETCH(bool, has_points);
    QFETCH(View, box);
    QFETCH(View, expected);
    const std::optional<World_box> points =
        has_points ? std::optional<World_box>(World_box{box.x_min, box.x_max, box.y_min, box.y_max}) : std::nullopt;
    const World_box v = VELK::view_all_window(points);
    // Relative to the largest edge, with a floor of 1e-12. At 1e300 it is 1e288, still far below
    // the 1.1e294 being tested.
    const double tol = 1e-12
                       * std::max({1.0, std::abs(expected.x_min), std::abs(expected.x_max), std::abs(expected.y_min),
                                   std::abs(expected.y_max)});
    QVERIFY2(std::abs(v.x_min - expected.x_min) <= tol && std::abs(v.x_max - expected.x_max) <= tol
                 && std::abs(v.y_min - expected.y_min) <= tol && std::abs(v.y_max - expected.y_max) <= tol,
             qPrintable(QString("%1 %2 %3 %4").arg(v.x_min).arg(v.x_max).arg(v.y_min).arg(v.y_max)));

    // On the canvas: one new view, every edge finite, the points in it
    // unless they spread wider than a view can.
    w->toolbar->set_points_box([points] { return points; });
    w->click("View All");
    Qt_widget* c = w->canvas;
    // Holds for "no points" as well, where the window asked for equals the one on show: View All
    // still adds a view.
    QCOMPARE(views(), 2);
    QVERIFY(std::isfinite(c->x_min()) && std::isfinite(c->x_max()) && std::isfinite(c->y_min())
            && std::isfinite(c->y_max()));
    // Skips the rows capped above. Their x extents, 2e300 and infinity, both fail this test. The
    // others are checked for containment, not equality, because the canvas widens one direction to
    // keep the scales equal.
    if (has_points && box.x_max - box.x_min < 1e299) {
        QVERIFY(c->x_min() <= box.x_min && box.x_max <= c->x_max());
        QVERIFY(c->y_min() <= box.y_min && box.y_max <= c->y_max());
    }
}

void Test_view_navigation::view_all_is_one_new_view()
{
    w->toolbar->set_points_box([] { return std::optional<World_box>(World_box{10, 20, 10, 20}); });
    QSignalSpy ranges(w->canvas, &Qt_widget::rangesChanged);
    w->toolbar->view_all();
    QCOMPARE(ranges.count(), 1);
    QCOMPARE(views(), 2);
    QCOMPARE(w->canvas->x_min(), 9.5);
    QCOMPARE(w->canvas->y_max(), 20.5);
    // Without a box the view is the square from -1 to 1.
    w->toolbar->set_points_box({});
    w->toolbar->view_all();
    QCOMPARE(w->canvas->x_min(), -1.0);
    QCOMPARE(w->canvas->y_max(), 1.0);
    QCOMPARE(views(), 3);
}

// Only the button depends on `kind`; the caller must already have switched on the tool it names.
// The last move ends at the release point, so `during` sees the drag in its final position. A
// failed check inside `during` returns from that lambda alone, so the release is still sent.
void Test_view_navigation::drag(const QString& kind, const std::function<void()>& during)
{
    const Qt::MouseButton button = kind == "middle button" ? Qt::MiddleButton : Qt::LeftButton;
    const QPoint from(100, 100), to(220, 180);
    w->press(from, Qt::NoModifier, button);
    w->move(QPoint(160, 150), button);
    w->move(to, button);
    during();
    w->release(to, Qt::NoModifier, button);
}

void Test_view_navigation::keys_wait_for_a_drag_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("kind");
    const std::pair<const char*, int> keys[] = {
        {"+", Qt::Key_Plus},      {"= as +", Qt::Key_Equal}, {"-", Qt::Key_Minus},   {"left", Qt::Key_Left},
        {"right", Qt::Key_Right}, {"up", Qt::Key_Up},        {"down", Qt::Key_Down}, {"Home", Qt::Key_Home},
    };
    for (const char* kind : {"zoom rectangle", "pan tool", "middle button"})
        for (const auto& [name, key] : keys)
            QTest::addRow("%s during a %s drag", name, kind) << key << QString(kind);
}

void Test_view_navigation::keys_wait_for_a_drag()
{
    // A key that moves the view does nothing while a drag holds it: the
    // drag ends as it would have without the key, one new view, and the
    // key works again after the release.
    QFETCH(int, key);
    QFETCH(QString, kind);
    if (kind == "zoom rectangle")
        w->click("focus on region");
    else if (kind == "pan tool")
        w->click("handtool");
    // Home is the main window's "View All", as in the program.
    w->toolbar->set_points_box([] { return std::optional<World_box>(World_box{10, 20, 10, 20}); });
    // The window is the action's parent and so owns it; it goes when cleanup destroys the window.
    auto* view_all = new QAction(QStringLiteral("View All"), &w->window);
    view_all->setShortcut(QKeySequence(Qt::Key_Home));
    w->window.addAction(view_all);
    connect(view_all, &QAction::triggered, w->toolbar, &VELK::Qt_widget_standard_toolbar::view_all);
    w->window.activateWindow();
    // A shortcut fires only in an active window. Without this wait Home could do nothing, and the
    // checks during the drag would then pass for the wrong reason.
    QVERIFY(QTest::qWaitForWindowActive(&w->window));
    Qt_widget* c = w->canvas;
    const View start = view_of(*c);

    // The same drag without the key, then back to the start.
    drag(kind, [] {});
    // The undisturbed drag supplies the expected result, so the test need not work out where each
    // kind of drag ends. Stepping back afterwards lets the second drag start from the same window.
    const View dragged = view_of(*c);
    QCOMPARE(views(), 2);
    w->toolbar->back();
    QCOMPARE(view_of(*c).x_min, start.x_min);

    QSignalSpy ranges(c, &Qt_widget::rangesChanged);
    drag(kind, [&] {
        // Read inside the drag because a pan has already moved the view by now, while the zoom
        // rectangle has not.
        const View before = view_of(*c);
        QTest::keyClick(c, Qt::Key(key));
        const View after = view_of(*c);
        QCOMPARE(after.x_min, before.x_min);
        QCOMPARE(after.x_max, before.x_max);
        QCOMPARE(after.y_min, before.y_min);
        QCOMPARE(after.y_max, before.y_max);
        QCOMPARE(ranges.count(), 0);
    });
    const View v = view_of(*c);
    QCOMPARE(v.x_min, dragged.x_min);
    QCOMPARE(v.x_max, dragged.x_max);
    QCOMPARE(v.y_min, dragged.y_min);
    QCOMPARE(v.y_max, dragged.y_max);
    QCOMPARE(ranges.count(), 1);
    // Still 2: the second drag's view replaces the first one's, which the step back had left
    // ahead.
    QCOMPARE(views(), 2);

    // Released, the key moves the view again.
    QVERIFY(!w->toolbar->view_held());
    QTest::keyClick(c, Qt::Key(key));
    QCOMPARE(ranges.count(), 2);
    // Either edge may be the one that changes: left and right leave y alone, up and down leave x
    // alone.
    QVERIFY(view_of(*c).x_min != dragged.x_min || view_of(*c).y_min != dragged.y_min);
}

void Test_view_navigation::wheel_waits_for_a_drag_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("zoom rectangle") << "zoom rectangle";
    QTest::newRow("pan tool") << "pan tool";
    QTest::newRow("middle button") << "middle button";
}

void Test_view_navigation::wheel_waits_for_a_drag()
{
    // As the keys: the wheel leaves the view to the drag until its release.
    QFETCH(QString, kind);
    if (kind == "zoom rectangle")
        w->click("focus on region");
    else if (kind == "pan tool")
        w->click("handtool");
    Qt_widget* c = w->canvas;
    drag(kind, [] {});
    const View dragged = view_of(*c);
    w->toolbar->back();
    drag(kind, [&] {
        const double scale = c->x_scale();
        wheel(QPoint(200, 200), 120);
        QCOMPARE(c->x_scale(), scale);
    });
    QCOMPARE(view_of(*c).x_min, dragged.x_min);
    QCOMPARE(view_of(*c).y_max, dragged.y_max);
    QCOMPARE(views(), 2);
    const double scale = c->x_scale();
    wheel(QPoint(200, 200), 120);
    // One step only. Had the wheel turn made during the drag been saved up, the factor would be
    // 1.5625.
    QVERIFY(qFuzzyCompare(c->x_scale(), scale * 1.25));
}

VELK_TEST(Test_view_navigation)
#include "test_view_navigation.moc"

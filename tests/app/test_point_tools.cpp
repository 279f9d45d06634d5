// Editing the points on the canvas: "Move Point" and "Delete Point", the
// Edit menu's Undo and Redo, and "Generate points..." with its dialog.
#include "app_fixture.h"
#include "velk_test.h"

#include "app/generator_dialog.h"
#include "app/point_tools.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QSpinBox>
#include <QUndoStack>
#include <QtTest>

#include <cmath>

using namespace app_test;

namespace {

// The event goes straight to the canvas through sendEvent, so its handlers have run by the time
// this returns and a test can check the points on the next line. Qt wants the button that changed
// in b and the buttons down after the event in held, which is why a press passes the left button
// twice and a release passes it once.
void send_mouse(MyWindow& w, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held)
{
    VELK::Qt_widget* c = w.get_canvas();
    QMouseEvent e(type, QPointF(p), QPointF(c->mapToGlobal(p)), b, held, Qt::NoModifier);
    QApplication::sendEvent(c, &e);
}

void press(MyWindow& w, QPoint p) { send_mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
// A move changes no button, so b is NoButton, while held still has the left one: that is what
// makes it a drag and not a hover.
void move(MyWindow& w, QPoint p) { send_mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
void release(MyWindow& w, QPoint p) { send_mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }

// The canvas runs from -1 to 1 both ways; the points lie 0.5 apart.
void put_fixture_points()
{
    // The store is filled directly, not through an edit, so the undo stack stays empty and the
    // tests can count steps from 0. The order matters too: the tests take the points by index, 0
    // to 2 from left to right, with the middle one as 1.
    point_store.clear();
    for (double x : {-0.5, 0.0, 0.5})
        point_store.push_back(Point(x, 0.25));
}

QString undo_entry(MyWindow& w) { return menu(w, "&Edit")->actions().value(0)->text(); }
// Entry 0 is Undo and entry 1 is Redo. They are found by place because their text changes with the
// step they would undo or redo.
QAction* edit_entry(MyWindow& w, int i) { return menu(w, "&Edit")->actions().value(i); }

} // namespace

// The points and the undo stack are shared by all windows and outlive them, so the tests often act
// in one window and check the result in another. Checks of the store follow at once, while checks
// of pixels wait for the repaint.
class Test_point_tools : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the points or steps of the one before. The points go in after the reset, which therefore
    // cannot disturb them.
    void init()
    {
        reset_shared_state();
        put_fixture_points();
    }

    void cleanup() { qDeleteAll(stray_windows()); }

    // Offsets from the middle point's pixel; reach ends at 6 pixels, and of
    // two points in reach the nearer one is taken.
    void nearest_point_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<int>("expected");
        QTest::newRow("on it") << QPoint(0, 0) << 1;
        QTest::newRow("6 right") << QPoint(6, 0) << 1;
        QTest::newRow("7 right") << QPoint(7, 0) << -1;
        // Reach is a straight-line distance, not a square: 4 and 4 is sqrt(32), about 5.7 pixels,
        // and hits; 5 and 4 is sqrt(41), about 6.4, and misses.
        QTest::newRow("4 and 4") << QPoint(4, 4) << 1;
        QTest::newRow("5 and 4: beyond 6") << QPoint(5, 4) << -1;
        QTest::newRow("6 below") << QPoint(0, 6) << 1;
        QTest::newRow("far away") << QPoint(200, 200) << -1;
    }

    void nearest_point()
    {
        QFETCH(QPoint, offset);
        QFETCH(int, expected);
        MyWindow w(500, 500);
        show_and_settle(w);
        // No point has index 99, so a call that reports success without setting the index fails
        // the comparison. A miss is turned into -1 to fit the expected column.
        std::size_t index = 99;
        // The leading :: is needed: inside the class the plain name means this test slot, which
        // hides the free function.
        const bool found = ::nearest_point(*w.get_canvas(), pixel_of(w, 0.0, 0.25) + offset, index);
        QCOMPARE(found ? int(index) : -1, expected);
    }

    void nearest_of_two_in_reach()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        const QPoint at = pixel_of(w, 0.0, 0.25);
        // The new point, index 3, lies 4 pixels right of the middle one, so both are in reach of
        // each press below. At 3 pixels the distances are 3 and 1 and the new point wins; at 1
        // pixel they are 1 and 3 and the old one does. Neither the first nor the last point in the
        // store is simply preferred.
        point_store.push_back(Point(w.get_canvas()->x_real(at.x() + 4), 0.25));
        std::size_t index = 99;
        QVERIFY(::nearest_point(*w.get_canvas(), at + QPoint(3, 0), index));
        QCOMPARE(int(index), 3);
        QVERIFY(::nearest_point(*w.get_canvas(), at + QPoint(1, 0), index));
        QCOMPARE(int(index), 1);
    }

    // A drag moves the point with the pointer, every window shows it, and
    // the whole drag is undone at once; a press out of reach or without a
    // move changes nothing.
    void move_point_data()
    {
        QTest::addColumn<QPoint>("grab");
        QTest::addColumn<bool>("moves");
        QTest::newRow("on the point") << QPoint(0, 0) << true;
        QTest::newRow("5 pixels off") << QPoint(3, -4) << true;
        QTest::newRow("out of reach") << QPoint(0, 7) << false;
    }

    void move_point()
    {
        QFETCH(QPoint, grab);
        QFETCH(bool, moves);
        MyWindow w1(500, 500);
        MyWindow w2(500, 500);
        show_and_settle(w1);
        show_and_settle(w2);
        QTest::mouseClick(tools_button(w1, "movetool"), Qt::LeftButton);
        QVERIFY(w1.get_tools_toolbar()->move_tool().is_active());
        QVERIFY(!w1.get_tools_toolbar()->point_input().is_active());

        const QPoint from = pixel_of(w1, 0.0, 0.25) + grab;
        const QPoint to = pixel_of(w1, 0.6, -0.4);
        press(w1, from);
        move(w1, (from + to) / 2);
        // The last move stops one pixel away from the release, so the checks below hold only if
        // the release position itself is taken.
        move(w1, to + QPoint(1, 1));
        release(w1, to);
        QCOMPARE(int(point_store.size()), 3);
        const Point& middle = *std::next(point_store.begin());
        if (!moves) {
            QCOMPARE(middle.x(), 0.0);
            QCOMPARE(point_undo_stack().count(), 0);
            return;
        }
        // The expected value is worked back from the pixel, since 0.6 need not fall on a whole
        // one. The point lands under the pointer itself: the 3 and -4 pixels by which it was
        // grabbed off centre are not kept.
        QCOMPARE(middle.x(), w1.get_canvas()->x_real(to.x()));
        QCOMPARE(middle.y(), w1.get_canvas()->y_real(to.y()));
        // Two moves and a release still make a single step.
        QCOMPARE(point_undo_stack().count(), 1);
        QCOMPARE(undo_entry(w2), QStringLiteral("&Undo Move Point"));
        QTRY_VERIFY(any_near(screen(w2), pixel_of(w2, 0.6, -0.4), 3, is_blue));

        choose(w2, "&Edit", "&Undo Move Point");
        QCOMPARE(std::next(point_store.begin())->x(), 0.0);
        QCOMPARE(std::next(point_store.begin())->y(), 0.25);
        QTRY_VERIFY(!any_near(screen(w1), pixel_of(w1, 0.6, -0.4), 3, is_blue));
    }

    void press_without_a_move_is_no_step()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        QTest::mouseClick(tools_button(w, "movetool"), Qt::LeftButton);
        // The press is about 2.8 pixels off the point, so it does grab it. If the release alone
        // counted as a move, the point would jump to the pointer and leave a step behind.
        const QPoint at = pixel_of(w, 0.5, 0.25) + QPoint(2, 2);
        press(w, at);
        release(w, at);
        QCOMPARE(std::prev(point_store.end())->x(), 0.5);
        QCOMPARE(point_undo_stack().count(), 0);
    }

    // A click deletes the nearest point in reach, one step each; a click
    // out of reach deletes nothing.
    void delete_point_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<int>("left");
        QTest::newRow("first") << -0.5 << QPoint(0, 0) << 2;
        QTest::newRow("last, 6 off") << 0.5 << QPoint(0, -6) << 2;
        QTest::newRow("out of reach") << 0.5 << QPoint(-6, -6) << 3;
    }

    void delete_point()
    {
        QFETCH(double, x);
        QFETCH(QPoint, offset);
        QFETCH(int, left);
        MyWindow w1(500, 500);
        MyWindow w2(500, 500);
        show_and_settle(w1);
        show_and_settle(w2);
        QTest::mouseClick(tools_button(w1, "deletetool"), Qt::LeftButton);
        QVERIFY(w1.get_tools_toolbar()->delete_tool().is_active());
        QTest::mouseClick(w1.get_canvas(), Qt::LeftButton, Qt::NoModifier, pixel_of(w1, x, 0.25) + offset);
        QCOMPARE(int(point_store.size()), left);
        // One step for a deleted point, none for a miss: 3 - 2 is 1 and 3 - 3 is 0.
        QCOMPARE(point_undo_stack().count(), 3 - left);
        for (const Point& p : point_store)
            QVERIFY(left == 3 || p.x() != x);
        if (left == 3)
            return;
        QTRY_VERIFY(!any_near(screen(w2), pixel_of(w2, x, 0.25), 2, is_blue));
        QCOMPARE(undo_entry(w2), QStringLiteral("&Undo Delete Point"));
        choose(w2, "&Edit", "&Undo Delete Point");
        QCOMPARE(int(point_store.size()), 3);
        QTRY_VERIFY(any_near(screen(w1), pixel_of(w1, x, 0.25), 2, is_blue));
    }

    // The Edit menu's entries follow the shared stack in every window:
    // enabled exactly when there is a step, named after it.
    void undo_and_redo_entries()
    {
        MyWindow w1(500, 500);
        MyWindow w2(500, 500);
        show_and_settle(w1);
        show_and_settle(w2);
        for (MyWindow* w : {&w1, &w2}) {
            QCOMPARE(edit_entry(*w, 0)->shortcut(), QKeySequence("Ctrl+Z"));
            QCOMPARE(edit_entry(*w, 1)->shortcut(), QKeySequence("Ctrl+Shift+Z"));
            QVERIFY(!edit_entry(*w, 0)->isEnabled());
            QVERIFY(!edit_entry(*w, 1)->isEnabled());
        }
        // This entry adds 200 points to the 3 already there.
        choose(w1, "&Draw", "&Generate points");
        QCOMPARE(int(point_store.size()), 203);
        for (MyWindow* w : {&w1, &w2}) {
            QCOMPARE(edit_entry(*w, 0)->text(), QStringLiteral("&Undo Generate points"));
            QVERIFY(edit_entry(*w, 0)->isEnabled());
            QVERIFY(!edit_entry(*w, 1)->isEnabled());
        }
        choose(w2, "&File", "&New");
        QCOMPARE(undo_entry(w1), QStringLiteral("&Undo New"));
        // The keys, in the other window.
        QTest::keyClick(&w1, Qt::Key_Z, Qt::ControlModifier);
        // New is a step like any other, so the first Ctrl+Z brings back the 203 points and the
        // second takes away the 200 generated ones.
        QCOMPARE(int(point_store.size()), 203);
        QTest::keyClick(&w1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(int(point_store.size()), 3);
        QVERIFY(!edit_entry(w2, 0)->isEnabled());
        QCOMPARE(edit_entry(w2, 1)->text(), QStringLiteral("&Redo Generate points"));
        QTest::keyClick(&w2, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(int(point_store.size()), 203);
        QCOMPARE(edit_entry(w1, 1)->text(), QStringLiteral("&Redo New"));
        // A click drops what lay ahead.
        QTest::mouseClick(w1.get_canvas(), Qt::LeftButton, Qt::NoModifier, pixel_of(w1, 0.1, 0.1));
        // The redo of Generate points left 203 points with New still ahead. No tool was picked in
        // this window, so the click adds a point, and that new step discards New: Redo is disabled
        // and loses its name.
        QCOMPARE(int(point_store.size()), 204);
        QCOMPARE(undo_entry(w2), QStringLiteral("&Undo Add Point"));
        QVERIFY(!edit_entry(w2, 1)->isEnabled());
        QCOMPARE(edit_entry(w2, 1)->text(), QStringLiteral("&Redo"));
        QTRY_COMPARE(w1.get_seen_change_count(), change_count);
        QTRY_COMPARE(w2.get_seen_change_count(), change_count);
    }

    // What the dialog gives back is what was set in it.
    void dialog_choices()
    {
        Generator_choices start;
        start.count = 50;
        start.shape = Generator_choices::normal_scatter;
        start.spread_ratio = 3;
        start.angle_degrees = -20;
        Generator_dialog d(start);
        Generator_choices c = d.choices();
        QCOMPARE(c.count, 50);
        QCOMPARE(c.shape, Generator_choices::normal_scatter);
        QCOMPARE(c.spread_ratio, 3.0);
        QCOMPARE(c.angle_degrees, -20.0);

        // All three numbers lie outside their boxes' ranges, and a spin box brings a set value to
        // its nearest limit: 0.5 becomes 1 and 120 becomes 90. The boxes are found by object name,
        // so renaming one in the dialog breaks this test.
        d.findChild<QSpinBox*>("count")->setValue(2000000);
        d.findChild<QComboBox*>("shape")->setCurrentIndex(0);
        d.findChild<QDoubleSpinBox*>("spread ratio")->setValue(0.5);
        d.findChild<QDoubleSpinBox*>("angle")->setValue(120);
        c = d.choices();
        QCOMPARE(c.count, Generator_choices::max_count);
        QCOMPARE(c.shape, Generator_choices::uniform_disc);
        QCOMPARE(c.spread_ratio, 1.0);
        QCOMPARE(c.angle_degrees, 90.0);
    }

    // The points have the chosen number, shape, spread ratio and angle:
    // the principal axis of their covariance and the ratio of its spreads.
    void generated_shape_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("angle");
        QTest::newRow("disc, round") << 0 << 1.0 << 0.0;
        QTest::newRow("disc, 4 at 30") << 0 << 4.0 << 30.0;
        QTest::newRow("disc, 10 at -75") << 0 << 10.0 << -75.0;
        QTest::newRow("normal, round") << 1 << 1.0 << 0.0;
        QTest::newRow("normal, 4 at 60") << 1 << 4.0 << 60.0;
        QTest::newRow("normal, 16 at 90") << 1 << 16.0 << 90.0;
    }

    void generated_shape()
    {
        QFETCH(int, shape);
        QFETCH(double, ratio);
        QFETCH(double, angle);
        Generator_choices c;
        c.count = 4000;
        c.shape = Generator_choices::Shape(shape);
        c.spread_ratio = ratio;
        c.angle_degrees = angle;
        const Point_list pts = generate_points(c);
        QCOMPARE(int(pts.size()), 4000);
        double sx = 0, sy = 0;
        for (const Point& p : pts) {
            QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
            if (shape == 0)
                QVERIFY(p.x() * p.x() + p.y() * p.y() < 1.0);
            sx += p.x();
            sy += p.y();
        }
        const double mx = sx / 4000, my = sy / 4000;
        // These sums are left undivided by the count, as the factor cancels in both the ratio and
        // the angle.
        double xx = 0, xy = 0, yy = 0;
        for (const Point& p : pts) {
            xx += (p.x() - mx) * (p.x() - mx);
            xy += (p.x() - mx) * (p.y() - my);
            yy += (p.y() - my) * (p.y() - my);
        }
        // mean + half and mean - half are the eigenvalues of the matrix xx, xy, xy, yy: the
        // variances along and across the principal axis, whose root gives the ratio of spreads.
        // For spreads 4 and 1 at 30 degrees, xx is 12.25, yy 4.75 and xy about 6.5, so mean is
        // 8.5, half 7.5, and sqrt(16 / 1) is 4.
        const double mean = (xx + yy) / 2, half = std::hypot((xx - yy) / 2, xy);
        const double seen_ratio = std::sqrt((mean + half) / (mean - half));
        QVERIFY2(std::abs(seen_ratio / ratio - 1) < 0.1, qPrintable(QString::number(seen_ratio)));
        // A round cloud has no principal axis, so its angle would be arbitrary.
        if (ratio > 1) {
            double seen_angle = 0.5 * std::atan2(2 * xy, xx - yy) * 180 / 3.141592653589793;
            // An axis at 90 degrees is also one at -90, and half of atan2 can come out at either
            // end. A seen -89.5 becomes 90.5, which is within the 3 degrees allowed.
            if (angle == 90.0 && seen_angle < 0)
                seen_angle += 180;
            QVERIFY2(std::abs(seen_angle - angle) < 3, qPrintable(QString::number(seen_angle)));
        }
    }

    void out_of_range_choices_are_brought_inside()
    {
        Generator_choices c;
        c.count = -5;
        QVERIFY(generate_points(c).empty());
        c.count = 10;
        // A NaN that reached the coordinates would fail the check below, since NaN < 1.0 is false.
        c.spread_ratio = std::nan("");
        c.angle_degrees = 1e300;
        for (const Point& p : generate_points(c))
            QVERIFY(p.x() * p.x() + p.y() * p.y() < 1.0);
    }

    // The Draw menu's entry opens the dialog; OK adds the points as one
    // step and resets the view as "Generate points" does; Cancel adds none.
    void generate_with_choices_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void generate_with_choices()
    {
        QFETCH(bool, ok);
        MyWindow w(500, 500);
        show_and_settle(w);
        // Zooming first gives the view history a second entry, so a reset, which leaves 1, can be
        // told from an untouched view, which leaves 2.
        QTest::mouseClick(standard_button(w, "Zoom in"), Qt::LeftButton);
        bool seen = false;
        // The menu entry below blocks until the dialog is closed, so the answer has to be queued
        // beforehand; the timer fires inside the dialog's own event loop. If no dialog came up,
        // seen stays false and the test fails there.
        QTimer::singleShot(0, &w, [&] {
            auto* d = qobject_cast<Generator_dialog*>(QApplication::activeModalWidget());
            seen = d != nullptr;
            if (!d)
                return;
            // The values are changed in the Cancel row as well, which shows that a cancelled
            // dialog's choices are dropped.
            d->findChild<QSpinBox*>("count")->setValue(37);
            d->findChild<QComboBox*>("shape")->setCurrentIndex(1);
            if (ok)
                d->accept();
            else
                d->reject();
        });
        choose(w, "&Draw", "Generate points...");
        QVERIFY(seen);
        // 3 points and the 37 chosen make 40.
        QCOMPARE(int(point_store.size()), ok ? 40 : 3);
        QCOMPARE(point_undo_stack().count(), ok ? 1 : 0);
        QCOMPARE(history_size(w), ok ? 1 : 2);
        if (ok) {
            QCOMPARE(w.get_canvas()->req_x_min(), -1.1);
            QCOMPARE(undo_entry(w), QStringLiteral("&Undo Generate points"));
        }
    }
};

VELK_TEST(Test_point_tools)
#include "test_point_tools.moc"

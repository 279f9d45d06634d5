// The commands that change the shared point store: "Generate points",
// "New" and the point delivered by a click.
#include "app_fixture.h"
#include "velk_test.h"

#include "kernel/line_2.h"
#include "kernel/object.h"
#include "kernel/vector_2.h"

#include <QSignalSpy>
#include <QtTest>

#include <set>
#include <utility>

using namespace app_test;

namespace {

// Checks that the view asked of w's canvas runs from lo to hi along both axes. A mismatch ends
// just this helper, because QCOMPARE returns from the function it stands in: the case is marked
// failed, but its caller goes on to the next check.
void compare_requested(MyWindow& w, double lo, double hi)
{
    VELK::Qt_widget* c = w.get_canvas();
    QCOMPARE(c->req_x_min(), lo);
    QCOMPARE(c->req_x_max(), hi);
    QCOMPARE(c->req_y_min(), lo);
    QCOMPARE(c->req_y_max(), hi);
}

} // namespace

// The windows of a case share one store and one change_count, so the cases read the counter before
// a command and check its growth, not its absolute value. Cases that need known points write them
// straight into point_store, which leaves the counter alone.
class Test_point_store : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each case and again before each data row, so no row sees points
    // left by another.
    void init() { reset_shared_state(); }

    // Also runs after a failed case. The windows declared inside a case are gone by then, as they
    // are destroyed when its function returns.
    void cleanup() { qDeleteAll(stray_windows()); }

    void generate_twice_gives_400_points_inside_the_disc()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        const int before = change_count;
        choose(w, "&Draw", "&Generate points");
        QCOMPARE(int(point_store.size()), 200);
        choose(w, "&Draw", "&Generate points");
        QCOMPARE(int(point_store.size()), 400);
        // One command is one change, however many points it adds: 400 points, but the counter is
        // up by 2.
        QCOMPARE(change_count, before + 2);

        std::set<std::pair<double, double>> distinct;
        for (const Point& p : point_store) {
            // The bound is strict: a point on the unit circle itself fails.
            QVERIFY2(p.x() * p.x() + p.y() * p.y() < 1.0, qPrintable(QString("(%1, %2)").arg(p.x()).arg(p.y())));
            distinct.insert({p.x(), p.y()});
        }
        // Leaves room for a few chance duplicates, yet a second batch that repeated the first
        // would give at most 200 distinct points.
        QVERIFY(distinct.size() > 390);
    }

    // Generating resets the view of the window that was asked, whatever it
    // had zoomed to, and leaves that one view in its history; the store is
    // added to, and other windows keep their views and histories.
    void generate_resets_only_this_view()
    {
        MyWindow w1(500, 500);
        MyWindow w2(500, 500);
        show_and_settle(w1);
        show_and_settle(w2);
        for (MyWindow* w : {&w1, &w2}) {
            QTest::mouseClick(standard_button(*w, "Zoom in"), Qt::LeftButton);
            QTest::mouseClick(standard_button(*w, "Zoom in"), Qt::LeftButton);
            // The view at the start and the two zooms make three entries.
            QCOMPARE(history_size(*w), 3);
        }
        const double w2_xmin = w2.get_canvas()->req_x_min();
        // Three equal points: duplicates must survive, so the size becomes 3 + 200 = 203, and the
        // old points must stay at the front.
        point_store.assign(3, Point(0.5, 0.5));

        choose(w1, "&Draw", "&Generate points");
        QCOMPARE(int(point_store.size()), 203);
        QCOMPARE(point_store.front().x(), 0.5);
        compare_requested(w1, -1.1, 1.1);
        // With a single entry there is nothing to go back to, hence the disabled button below.
        QCOMPARE(history_size(w1), 1);
        QVERIFY(!standard_button(w1, "History Back")->isEnabled());

        QCOMPARE(w2.get_canvas()->req_x_min(), w2_xmin);
        QCOMPARE(history_size(w2), 3);
        QVERIFY(standard_button(w2, "History Back")->isEnabled());
    }

    void new_on_an_empty_store_still_resets()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        QTest::mouseClick(standard_button(w, "Zoom in"), Qt::LeftButton);
        QCOMPARE(history_size(w), 2);
        // Set up after the zoom, so the spy counts just the signals the command itself sends.
        QSignalSpy cleared(w.get_canvas(), &VELK::Qt_widget::internal_clear_history);
        const int before = change_count;

        choose(w, "&File", "&New");
        QVERIFY(point_store.empty());
        QCOMPARE(cleared.count(), 1);
        // The command counts as a change even though the store was already empty.
        QCOMPARE(change_count, before + 1);
        compare_requested(w, -1.1, 1.1);
        QCOMPARE(history_size(w), 1);
        QVERIFY(!standard_button(w, "History Back")->isEnabled());
        // A lock still held here would mean that the command had not released what it took.
        QCOMPARE(w.get_canvas()->get_lock_count(), 0u);
    }

    // "New" in one window empties the store for all: every window shows an
    // empty canvas at its next tick.
    void new_empties_the_store_for_all_windows()
    {
        MyWindow w1(500, 500);
        MyWindow w2(500, 500);
        show_and_settle(w1);
        show_and_settle(w2);
        choose(w1, "&Draw", "&Generate points");
        // Both windows must show points first; otherwise the white canvases checked below would
        // prove nothing.
        QTRY_VERIFY(count_pixels(screen(w1), is_blue) > 0);
        QTRY_VERIFY(count_pixels(screen(w2), is_blue) > 0);

        choose(w2, "&File", "&New");
        QVERIFY(point_store.empty());
        // Takes a fresh image at each call, since QTRY_VERIFY repeats its expression until it
        // holds or time runs out. One pixel of another colour is enough to make it false.
        const auto all_white = [](MyWindow& w) {
            const QImage img = screen(w);
            return count_pixels(img, is_white) == img.width() * img.height();
        };
        QTRY_VERIFY(all_white(w1));
        QTRY_VERIFY(all_white(w2));
    }

    // The canvas's new objects: only a point is taken into the store.
    void new_object_takes_only_points_data()
    {
        QTest::addColumn<VELK::Object>("object");
        QTest::addColumn<int>("added");
        QTest::newRow("point") << VELK::make_object(Point(0.25, -0.5)) << 1;
        QTest::newRow("empty object") << VELK::Object() << 0;
        QTest::newRow("int") << VELK::make_object(7) << 0;
        // Has the same coordinates as the point row, so the type must decide, not the numbers.
        QTest::newRow("vector") << VELK::make_object(VELK::Vector_2<Rep>(0.25, -0.5)) << 0;
        QTest::newRow("line") << VELK::make_object(VELK::Line_2<Rep>(1, 2, 3)) << 0;
    }

    void new_object_takes_only_points()
    {
        QFETCH(VELK::Object, object);
        QFETCH(int, added);
        MyWindow w(500, 500);
        point_store.assign(2, Point(0.5, 0.5));
        const int before = change_count;
        w.get_canvas()->new_object(object);
        // The added column gives both the growth of the store and that of the counter: an object
        // that is turned down must not count as a change.
        QCOMPARE(int(point_store.size()), 2 + added);
        QCOMPARE(change_count, before + added);
        if (added) {
            QCOMPARE(point_store.back().x(), 0.25);
            QCOMPARE(point_store.back().y(), -0.5);
        }
    }

    void click_appends_one_point_at_the_end()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        point_store.assign(2, Point(0.5, 0.5));
        const int before = change_count;
        VELK::Qt_widget* canvas = w.get_canvas();
        // Fixed before the click, so that the same pixel serves for the click, the expected
        // coordinates and the search for blue.
        const QPoint at(canvas->width() / 3, canvas->height() / 4);

        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(int(point_store.size()), 3);
        QCOMPARE(change_count, before + 1);
        QCOMPARE(point_store.front().x(), 0.5);
        // The expected value comes from the canvas's own pixel conversion after the click, so this
        // also relies on the click leaving the view as it was.
        QCOMPARE(point_store.back().x(), canvas->x_real(at.x()));
        QCOMPARE(point_store.back().y(), canvas->y_real(at.y()));
        // It shows at the next tick.
        QTRY_VERIFY(any_near(screen(w), at, 3, is_blue));
    }
};

VELK_TEST(Test_point_store)
#include "test_point_store.moc"

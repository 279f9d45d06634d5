/*
 * Checks the list of views behind the back and forward buttons: what an operation shows on the
 * canvas, what it stores and what it signals. The fixture joins a canvas to a history. A new
 * window on the canvas is reported to the history, which saves it, so the tests build their state
 * with show_view() and do not call save(). backward() and forward() put a stored view back on the
 * canvas, and the log keeps the availability signals in the order they were sent.
 */
#include "velk_test.h"

#include "canvas/qt_widget.h"
#include "navigation/qt_widget_history.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <memory>

using VELK::Qt_widget;
using VELK::Qt_widget_history;

namespace {

// View k shows the square of half extent 2^k around the origin: values that
// the 500 by 500 canvas keeps exactly through its scale rule.
double half_extent(int k) { return double(1 << k); }

// The lambdas capture this, so a fixture has to stay where it was built, as the local variables in
// the tests do.
struct History_fixture {
    std::unique_ptr<Qt_widget> canvas;
    Qt_widget_history* history = nullptr;
    QStringList log;

    History_fixture()
    {
        canvas = std::make_unique<Qt_widget>(nullptr, "canvas");
        canvas->resize(500, 500);
        canvas->show();
        // The history is created after the canvas is on screen, so a view set while the canvas
        // starts up is not saved and the list begins empty.
        QVERIFY(QTest::qWaitForWindowExposed(canvas.get()));
        history = new Qt_widget_history(canvas.get(), "history");
        QObject::connect(history, &Qt_widget_history::backwardAvaillable,
                         [this](bool on) { log << (on ? "back on" : "back off"); });
        QObject::connect(history, &Qt_widget_history::forwardAvaillable,
                         [this](bool on) { log << (on ? "forward on" : "forward off"); });
    }

    // Goes through the canvas alone; the atom appears because the canvas reports its new window.
    void show_view(int k)
    {
        const double h = half_extent(k);
        canvas->set_window(-h, h, -h, h);
    }
    // Which view k the canvas shows, or -1 for none of them.
    int view_on_show() const
    {
        for (int k = 0; k < 8; ++k) {
            const double h = half_extent(k);
            // Exact comparison works because the edges are powers of two: view 3 runs from -8 to 8
            // at 500/16 = 31.25 pixels per unit, without rounding.
            if (canvas->x_min() == -h && canvas->x_max() == h && canvas->y_min() == -h && canvas->y_max() == h)
                return k;
        }
        return -1;
    }
};

} // namespace

class Test_history : public QObject {
    Q_OBJECT
private slots:
    void emissions_data();
    void emissions();
    void new_view_drops_the_views_ahead();
    void equal_views_are_appended_twice();
    void restore_adds_no_atom();
    void canvas_signals_drive_the_history();
};

void Test_history::emissions_data()
{
    // views 0..n-1 are saved, then steps_back backward() calls; the operation
    // runs on that state. "save" shows view n, which the canvas reports.
    QTest::addColumn<int>("views");
    QTest::addColumn<int>("steps_back");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("index_after");
    QTest::addColumn<int>("atoms_after");

    // A first view has nothing behind it, so no signal about going back is sent.
    QTest::newRow("save, first view") << 0 << 0 << "save" << QStringList{"forward off"} << 0 << 1;
    QTest::newRow("save, second view") << 1 << 0 << "save" << QStringList{"back on", "forward off"} << 1 << 2;
    // Views 0, 1 and 2 with one step back stand at index 1. Saving view 3 drops view 2, which
    // leaves 0, 1, 3 and index 2.
    QTest::newRow("save after a step back") << 3 << 1 << "save" << QStringList{"back on", "forward off"} << 2 << 3;
    // Index 1 has a view on either side. Going forward is announced, while going back was possible
    // before and is not repeated.
    QTest::newRow("backward to an inner view") << 3 << 0 << "backward" << QStringList{"forward on"} << 1 << 3;
    QTest::newRow("backward to the first view")
        << 2 << 0 << "backward" << QStringList{"forward on", "back off"} << 0 << 2;
    // At the end of the list neither the index nor the view changes, yet both signals are sent
    // again.
    QTest::newRow("backward at the first view")
        << 2 << 1 << "backward" << QStringList{"forward on", "back off"} << 0 << 2;
    // An empty history has index -1 and sends the same signals as one that stands at its first
    // view.
    QTest::newRow("backward on an empty history")
        << 0 << 0 << "backward" << QStringList{"forward on", "back off"} << -1 << 0;
    QTest::newRow("forward to an inner view") << 3 << 2 << "forward" << QStringList{"back on"} << 1 << 3;
    QTest::newRow("forward to the last view") << 3 << 1 << "forward" << QStringList{"back on", "forward off"} << 2 << 3;
    QTest::newRow("forward at the last view") << 2 << 0 << "forward" << QStringList{"back on", "forward off"} << 1 << 2;
    // Here both directions are reported off, unlike for backward() on an empty history, and in the
    // same order as for clear().
    QTest::newRow("forward on an empty history")
        << 0 << 0 << "forward" << QStringList{"back off", "forward off"} << -1 << 0;
    QTest::newRow("clear") << 3 << 1 << "clear" << QStringList{"back off", "forward off"} << -1 << 0;
}

void Test_history::emissions()
{
    QFETCH(int, views);
    QFETCH(int, steps_back);
    QFETCH(QString, operation);
    QFETCH(QStringList, expected);
    QFETCH(int, index_after);
    QFETCH(int, atoms_after);

    History_fixture f;
    for (int k = 0; k < views; ++k)
        f.show_view(k);
    for (int i = 0; i < steps_back; ++i)
        f.history->backward();
    // Kept for the operations that must leave the canvas alone: clear(), and a step on an empty
    // history.
    const int view_before = f.view_on_show();
    // Building the state has logged signals too; the expected lists cover the operation by itself.
    f.log.clear();

    if (operation == "save")
        f.show_view(views);
    else if (operation == "backward")
        f.history->backward();
    else if (operation == "forward")
        f.history->forward();
    else
        f.history->clear();

    QCOMPARE(f.log, expected);
    QCOMPARE(f.history->current_index(), index_after);
    QCOMPARE(int(f.history->atoms().size()), atoms_after);
    // After a save the index can differ from the number of the view: in the row with a step back,
    // view 3 ends up at index 2. The rows that step have dropped nothing, so there the two numbers
    // agree.
    if (operation == "save")
        QCOMPARE(f.view_on_show(), views);
    else if (operation == "clear" || index_after < 0)
        QCOMPARE(f.view_on_show(), view_before);
    else
        QCOMPARE(f.view_on_show(), index_after);
}

void Test_history::new_view_drops_the_views_ahead()
{
    History_fixture f;
    f.show_view(0);
    f.show_view(1);
    f.show_view(2);
    f.history->backward();
    f.show_view(3);

    QCOMPARE(f.history->atoms().size(), size_t(3));
    // View 3 has taken the place of view 2, so the right edge of the last atom is 8 and not 4.
    QCOMPARE(f.history->atoms().back().x_max, half_extent(3));
    QCOMPARE(f.history->current_index(), 2);
    // View 2 is gone for good: forward stays at the last view.
    f.history->forward();
    QCOMPARE(f.view_on_show(), 3);
    // View 1 was on show when view 3 was saved, so it is the one that lies behind it.
    f.history->backward();
    QCOMPARE(f.view_on_show(), 1);
}

void Test_history::equal_views_are_appended_twice()
{
    History_fixture f;
    f.show_view(1);
    // Nothing changes on the canvas, and the history still takes it as a new view.
    f.show_view(1);
    QCOMPARE(f.history->atoms().size(), size_t(2));
    QCOMPARE(f.log.last(), QString("forward off"));
    QVERIFY(f.log.contains("back on"));

    f.log.clear();
    f.history->backward();
    // The step can be seen in the index and the signals alone, since both atoms hold view 1.
    QCOMPARE(f.history->current_index(), 0);
    QCOMPARE(f.view_on_show(), 1);
    QCOMPARE(f.log, (QStringList{"forward on", "back off"}));
}

void Test_history::restore_adds_no_atom()
{
    History_fixture f;
    // Saved with independent scales; the restore asks for the same four
    // values with the aspect kept, and the canvas fits them to its shape.
    f.canvas->set_window(-2, 2, -1, 1, true);
    f.show_view(2);
    QSignalSpy ranges(f.canvas.get(), &Qt_widget::rangesChanged);

    f.history->backward();
    // A restore changes the canvas once and must not be saved as a new view: that would drop the
    // views ahead and leave forward() nothing to return to.
    QCOMPARE(ranges.count(), 1);
    QCOMPARE(f.history->atoms().size(), size_t(2));
    QCOMPARE(f.canvas->req_x_min(), -2.0);
    QCOMPARE(f.canvas->req_x_max(), 2.0);
    QCOMPARE(f.canvas->req_y_min(), -1.0);
    QCOMPARE(f.canvas->req_y_max(), 1.0);
    QVERIFY(!f.canvas->get_const_ranges());
    // With the aspect kept on a square canvas, y gets the same 4 units as x, so the asked -1 to 1
    // becomes -2 to 2. The requested values checked above stay as they were saved.
    QCOMPARE(f.canvas->y_min(), -2.0);

    f.history->forward();
    QCOMPARE(ranges.count(), 2);
    QCOMPARE(f.history->atoms().size(), size_t(2));
    QCOMPARE(f.view_on_show(), 2);

    // The link to save() is back after the restore.
    f.show_view(3);
    QCOMPARE(f.history->atoms().size(), size_t(3));
    QCOMPARE(f.history->current_index(), 2);
}

void Test_history::canvas_signals_drive_the_history()
{
    History_fixture f;
    f.show_view(0);
    f.show_view(1);
    // The canvas does not know the stored views; its back() and forth() reach the history, which
    // takes the step.
    f.canvas->back();
    QCOMPARE(f.view_on_show(), 0);
    f.canvas->forth();
    QCOMPARE(f.view_on_show(), 1);

    // Asks for a save without a change of window, so view 1 is stored a second time.
    emit f.canvas->internal_add_to_history();
    QCOMPARE(f.history->atoms().size(), size_t(3));

    f.log.clear();
    f.canvas->clear_history();
    QVERIFY(f.history->atoms().empty());
    QCOMPARE(f.log, (QStringList{"back off", "forward off"}));
}

VELK_TEST(Test_history)
#include "test_history.moc"

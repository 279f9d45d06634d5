// Every change of the point store as one step of the shared undo stack:
// what each step does, undoes and redoes, the names the Edit menu shows,
// and that every window follows.
#include "app_fixture.h"
#include "velk_test.h"

#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <vector>

using namespace app_test;

namespace {

using Points = std::vector<std::pair<double, double>>;

// Copies the shared point_store into plain number pairs, in store order, so that QCOMPARE checks
// the points, their count and their order at once.
Points store()
{
    Points out;
    for (const Point& p : point_store)
        out.push_back({p.x(), p.y()});
    return out;
}

// The reverse of store(): the order of the pairs becomes the order of the points, which the steps
// by index rely on.
Point_list list_of(const Points& pts)
{
    Point_list out;
    for (auto [x, y] : pts)
        out.push_back(Point(x, y));
    return out;
}

// One edit to run against the start store. The name labels the test row, and the position in the
// table is what that row passes on to the test.
struct Step {
    const char* name;
    std::function<void()> act;
};

// Each step starts from the store (1,1) (2,2) (3,3).
const std::vector<Step>& steps()
{
    // The data function below names these entries by index, 0 to 9, so an entry put in the middle
    // shifts the expected text and points of those after it.
    static const std::vector<Step> table = {
        {"click", [] { point_edit::add_point(Point(4, 4)); }},
        {"generate",
         [] {
             point_edit::add_points(list_of({{5, 5}, {6, 6}}), point_edit::generate_name);
         }},
        {"paste",
         [] {
             point_edit::add_points(list_of({{7, 7}}), QStringLiteral("Paste Points"));
         }},
        {"new", [] { point_edit::replace_points({}, point_edit::new_name); }},
        {"open",
         [] {
             point_edit::replace_points(list_of({{9, 9}}), QStringLiteral("Open Points"));
         }},
        {"move", [] { point_edit::move_point(1, Point(-2, -2)); }},
        {"drag",
         [] {
             // Three moves share one drag id, so they must end up as one step: undo goes from (8,
             // 8) straight back to (1, 1), not to 2.75 or 2.5.
             const int drag = point_edit::new_drag();
             for (double x : {2.5, 2.75, 8.0})
                 point_edit::move_point(0, Point(x, x), drag);
         }},
        {"delete first", [] { point_edit::delete_point(0); }},
        {"delete middle", [] { point_edit::delete_point(1); }},
        {"delete last", [] { point_edit::delete_point(2); }},
    };
    return table;
}

// The expected points of each step are written out against these three, and undo must lead back to
// them exactly.
const Points start = {{1, 1}, {2, 2}, {3, 3}};

// A thousand points on the vertical line x = k.
Point_list column(int k)
{
    Point_list out;
    for (int i = 0; i < 1000; ++i)
        out.push_back(Point(k, i));
    return out;
}

// Looks at the size and the two end points only. That is enough to tell the columns apart, since
// the points of one column share the same x.
bool store_is_column(int k)
{
    return point_store.size() == 1000 && point_store.front().x() == k && point_store.back().x() == k;
}

// Gives each open a file name of its own, f1 for k = 1, so a test can check that undo brings back
// the file along with the points.
void open_column(int k) { point_edit::replace_points(column(k), QStringLiteral("Open Points"), QString("f%1").arg(k)); }

} // namespace

// The tests share one store, one undo stack and one budget, so init and cleanup, which Qt Test
// runs around each data row, have to put these back.
class Test_point_edit : public QObject {
    Q_OBJECT

    const std::size_t first_budget = point_edit::history_budget();

private slots:
    void init()
    {
        reset_shared_state();
        // Assigned directly and not through point_edit, so that it makes no undo step: the tests
        // expect a count of 1 after their first edit.
        point_store = list_of(start);
    }

    void cleanup()
    {
        qDeleteAll(stray_windows());
        // Two tests lower the budget. Restoring it here and not at their end also covers a test
        // that a failed check has left early.
        point_edit::set_history_budget(first_budget);
    }

    void every_step_undoes_and_redoes_in_every_window_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Points>("after");
        const auto row = [](int i, const char* text, const Points& after) {
            // The row takes its label from the table, so a failure names the step that really ran
            // at that index.
            QTest::newRow(steps()[std::size_t(i)].name) << i << QString::fromLatin1(text) << after;
        };
        row(0, "Add Point", {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
        row(1, "Generate points", {{1, 1}, {2, 2}, {3, 3}, {5, 5}, {6, 6}});
        row(2, "Paste Points", {{1, 1}, {2, 2}, {3, 3}, {7, 7}});
        row(3, "New", {});
        row(4, "Open Points", {{9, 9}});
        row(5, "Move Point", {{1, 1}, {-2, -2}, {3, 3}});
        row(6, "Move Point", {{8, 8}, {2, 2}, {3, 3}});
        row(7, "Delete Point", {{2, 2}, {3, 3}});
        row(8, "Delete Point", {{1, 1}, {3, 3}});
        row(9, "Delete Point", {{1, 1}, {2, 2}});
    }

    void every_step_undoes_and_redoes_in_every_window()
    {
        QFETCH(int, step);
        QFETCH(QString, text);
        QFETCH(Points, after);
        MyWindow w1(300, 300);
        MyWindow w2(300, 300);
        show_and_settle(w1);
        show_and_settle(w2);
        // Made after both windows are shown, so signals sent while they were opening are not
        // counted.
        QSignalSpy notified(&Point_store_notifier::instance(), &Point_store_notifier::changed);
        QUndoStack& stack = point_undo_stack();
        int count = change_count;

        steps()[std::size_t(step)].act();
        QCOMPARE(store(), after);
        QCOMPARE(stack.count(), 1);
        QCOMPARE(stack.undoText(), text);
        QVERIFY(change_count != count);
        // At least one signal and not exactly one, because the drag entry calls move_point three
        // times. The exact count is asked of undo and redo below.
        QVERIFY(notified.count() >= 1);

        // Undo and redo are one change each, and both windows catch up.
        const auto check_one_change = [&](const Points& expected) {
            // Compares with the count and the spy as the previous call left them, then moves both
            // on, so each call measures a single undo or redo.
            QCOMPARE(store(), expected);
            QCOMPARE(change_count, count + 1);
            QCOMPARE(notified.count(), 1);
            // The windows may catch up only when events are processed, so this runs the event loop
            // and retries until the counts agree or the time runs out.
            QTRY_COMPARE(w1.get_seen_change_count(), change_count);
            QTRY_COMPARE(w2.get_seen_change_count(), change_count);
            count = change_count;
            notified.clear();
        };
        // Drops the changes the step itself made, which may be several, before undo is measured.
        count = change_count;
        notified.clear();
        stack.undo();
        check_one_change(start);
        QVERIFY(!stack.canUndo());
        QCOMPARE(stack.redoText(), text);
        stack.redo();
        check_one_change(after);
        // A second undo, after the redo, shows that redoing left the step able to go back again.
        stack.undo();
        check_one_change(start);
    }

    // A drag is one step however many moves it makes; two drags of the same
    // point, or plain moves, are a step each.
    void drags_are_one_step_each()
    {
        const int first = point_edit::new_drag();
        point_edit::move_point(2, Point(0, 0), first);
        point_edit::move_point(2, Point(0, 1), first);
        const int second = point_edit::new_drag();
        // The ids must differ, or the second drag would merge with the first, as both move point 2
        // with nothing in between.
        QVERIFY(second != first && second != 0);
        point_edit::move_point(2, Point(0, 2), second);
        point_edit::move_point(2, Point(0, 3), second);
        // Without a drag id the two moves stay apart. With the two drags that makes four steps
        // from six moves.
        point_edit::move_point(2, Point(0, 4));
        point_edit::move_point(2, Point(0, 5));
        QCOMPARE(point_undo_stack().count(), 4);
        // What each undo uncovers, newest first: the plain move to (0, 4), then the last position
        // of each drag, (0, 3) and (0, 1). The positions in between, (0, 2) and (0, 0), do not
        // come back.
        const Points seen[] = {{{1, 1}, {2, 2}, {0, 4}}, {{1, 1}, {2, 2}, {0, 3}}, {{1, 1}, {2, 2}, {0, 1}}, start};
        for (const Points& expected : seen) {
            point_undo_stack().undo();
            QCOMPARE(store(), expected);
        }
    }

    // Nothing to do is no step: an index past the end, nothing to add, an
    // empty store emptied.
    void nothing_to_do_is_no_step()
    {
        QVERIFY(!point_edit::move_point(3, Point(0, 0)));
        QVERIFY(!point_edit::delete_point(3));
        // The largest index there is. A bounds check that adds 1 to the index would wrap to 0 and
        // let it through.
        QVERIFY(!point_edit::delete_point(std::size_t(-1)));
        QVERIFY(!point_edit::add_points({}, point_edit::generate_name));
        QCOMPARE(store(), start);
        // The first emptying removes three points and is a step; the second finds nothing to
        // remove. The count of 1 also shows that the refused calls above left no step.
        QVERIFY(point_edit::replace_points({}, point_edit::new_name));
        QVERIFY(!point_edit::replace_points({}, point_edit::new_name));
        QCOMPARE(point_undo_stack().count(), 1);
    }

    // A store changed behind the stack's back must not make a step walk
    // past its end.
    void steps_survive_a_store_changed_elsewhere()
    {
        point_edit::add_points(list_of({{4, 4}, {5, 5}}), point_edit::generate_name);
        point_edit::delete_point(4);
        point_edit::move_point(3, Point(0, 0));
        // The steps now refer to indices 3 and 4 of a store that has become empty.
        point_store.clear();
        while (point_undo_stack().canUndo())
            point_undo_stack().undo();
        while (point_undo_stack().canRedo())
            point_undo_stack().redo();
        // No exact contents are asked for, only that the store does not outgrow the five points it
        // had at its largest, 3 + 2.
        QVERIFY(point_store.size() <= 5);
    }

    // The history holds at most its budget of memory. Twelve opens of a
    // thousand points each, under a budget of three and a half opens'
    // points: the three newest stay, each undo bringing back its points and
    // its file; the older ones are gone, and the points they held with them.
    void a_small_budget_drops_the_oldest_steps()
    {
        QVERIFY(first_budget > 0 && first_budget <= std::size_t(1) << 30);
        point_store = column(0);
        // Starts with an empty history, so the bytes read after the next open are the cost of that
        // one step.
        point_edit::forget_steps();
        open_column(1);
        const std::size_t one_open = point_edit::history_bytes();
        QVERIFY(one_open >= 1000 * 2 * sizeof(double));
        // Three and a half opens: three steps fit and a fourth does not, with half an open to
        // spare for the small drag step at the end.
        point_edit::set_history_budget(one_open * 7 / 2);
        for (int k = 2; k <= 12; ++k) {
            open_column(k);
            QVERIFY(point_edit::history_bytes() <= point_edit::history_budget());
        }
        QUndoStack& stack = point_undo_stack();
        QCOMPARE(stack.count(), 3);
        QCOMPARE(point_edit::history_bytes(), 3 * one_open);
        // The steps left are the opens of 10, 11 and 12, so undoing them shows columns 11, 10 and
        // 9. Each is a file as it was opened, hence not changed since saved.
        for (int k = 11; k >= 9; --k) {
            QVERIFY(stack.canUndo());
            stack.undo();
            QVERIFY(store_is_column(k));
            QCOMPARE(point_edit::document_file(), QString("f%1").arg(k));
            QVERIFY(!point_edit::changed_since_saved());
        }
        QVERIFY(!stack.canUndo());
        QVERIFY(point_edit::older_steps_dropped());
        // Undone steps still count against the budget, because they are kept for redo.
        QCOMPARE(point_edit::history_bytes(), 3 * one_open);
        while (stack.canRedo())
            stack.redo();
        QVERIFY(store_is_column(12));
        QCOMPARE(point_edit::document_file(), QString("f12"));
        QVERIFY(!point_edit::changed_since_saved());
        // Steps go on as before: a drag is still one step.
        const int drag = point_edit::new_drag();
        point_edit::move_point(0, Point(-1, -1), drag);
        point_edit::move_point(0, Point(-2, -2), drag);
        // Three opens and one drag. The drag is small enough to fit in the spare half, so no open
        // is dropped for it.
        QCOMPARE(stack.count(), 4);
        QVERIFY(point_edit::changed_since_saved());
        stack.undo();
        QVERIFY(store_is_column(12));
        QVERIFY(!point_edit::changed_since_saved());
        point_edit::forget_steps();
        QCOMPARE(point_edit::history_bytes(), std::size_t(0));
    }

    // Once nothing older is left to undo, the Undo entry says why rather
    // than only greying out.
    void the_undo_entry_says_when_older_steps_were_dropped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("undos");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("nothing dropped") << "clicks" << 2 << false;
        QTest::newRow("over the budget") << "opens" << 1 << true;
        QTest::newRow("one step beyond the budget") << "one big open" << 0 << true;
        // One click more than the stack's limit is made, so the number of undos here has to equal
        // that limit.
        QTest::newRow("over the step limit") << "many clicks" << 1000 << true;
    }

    void the_undo_entry_says_when_older_steps_were_dropped()
    {
        QFETCH(QString, how);
        QFETCH(int, undos);
        QFETCH(bool, dropped);
        MyWindow w(300, 300);
        QAction* undo = menu(w, "&Edit")->actions().value(0);
        QVERIFY(undo);
        if (how == "clicks") {
            point_edit::add_point(Point(4, 4));
            point_edit::add_point(Point(5, 5));
        } else if (how == "opens") {
            // A thousand points to begin with, so both opens replace as many points as they bring.
            // One and a half times the first then holds one step but not two.
            point_store = column(0);
            open_column(1);
            point_edit::set_history_budget(point_edit::history_bytes() * 3 / 2);
            open_column(2);
        } else if (how == "one big open") {
            // Far less than one open needs. The open must still take effect, though its step
            // cannot be kept and there is nothing to undo.
            point_edit::set_history_budget(100);
            open_column(1);
            QVERIFY(store_is_column(1));
            QCOMPARE(point_edit::document_file(), QString("f1"));
        } else {
            for (int i = 0; i <= point_undo_stack().undoLimit(); ++i)
                point_edit::add_point(Point(i, i));
        }
        for (int i = 0; i < undos; ++i) {
            QVERIFY(undo->isEnabled());
            // The space after Undo means that a step's name follows; the bare entry without one is
            // expected only when nothing is left.
            QVERIFY(undo->text().startsWith("&Undo "));
            undo->trigger();
        }
        QVERIFY(!undo->isEnabled());
        QCOMPARE(point_edit::older_steps_dropped(), dropped);
        if (dropped) {
            QCOMPARE(undo->text(), QString("&Undo (older steps dropped)"));
            QVERIFY2(undo->statusTip().contains("dropped"), qPrintable(undo->statusTip()));
        } else {
            QCOMPARE(undo->text(), QString("&Undo"));
            QCOMPARE(undo->statusTip(), QString());
            // Checked only where nothing was dropped: in the other cases the undos cannot reach
            // the points the test began with.
            QCOMPARE(store(), start);
        }
    }
};

VELK_TEST(Test_point_edit)
#include "test_point_edit.moc"

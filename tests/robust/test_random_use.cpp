#include "velk_test.h"

#include "robust_fixture.h"

#include "app/fit_panel.h"
#include "app/generator_dialog.h"
#include "app/point_edit.h"
#include "app/tools_toolbar.h"
#include "navigation/navigation_images.h"
#include "navigation/qt_widget_handtool.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QSpinBox>
#include <QUndoStack>
#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <vector>

using robust_test::App_window;
using robust_test::history_fault;
using robust_test::store_fault;
using robust_test::view_fault;

namespace {

// The pictures of the cursors a tool may put on its canvas.
struct Cursor_pictures {
    QImage open_hand, closed_hand;
    std::vector<QImage> focus_frames;

    static QImage picture(const QCursor& c) { return c.pixmap().toImage().convertToFormat(QImage::Format_ARGB32); }

    Cursor_pictures()
        : open_hand(picture(VELK::Qt_widget_handtool::open_hand_cursor())),
          closed_hand(picture(VELK::Qt_widget_handtool::closed_hand_cursor()))
    {
        const char* const* frames[][2] = {{VELK::focus_frame1_xpm, VELK::focus_frame1_mask_xpm},
                                          {VELK::focus_frame2_xpm, VELK::focus_frame2_mask_xpm},
                                          {VELK::focus_frame3_xpm, VELK::focus_frame3_mask_xpm}};
        for (auto& f : frames) {
            QPixmap p(f[0]);
            p.setMask(QBitmap::fromImage(QImage(f[1])));
            focus_frames.push_back(p.toImage().convertToFormat(QImage::Format_ARGB32));
        }
    }

    // "cross", "open hand", "closed hand", "focus frame" or the shape number.
    QString name_of(const QCursor& c) const
    {
        if (c.shape() == Qt::CrossCursor)
            return "cross";
        if (c.shape() != Qt::BitmapCursor)
            return QString("shape %1").arg(int(c.shape()));
        const QImage p = picture(c);
        if (p == open_hand)
            return "open hand";
        if (p == closed_hand)
            return "closed hand";
        for (const QImage& f : focus_frames)
            if (p == f)
                return "focus frame";
        return "unknown picture";
    }
};

// What identifies the store's contents: their number and a hash of every
// coordinate's bits, in order.
struct Store_print {
    std::size_t size = 0;
    std::uint64_t hash = 0;
    bool operator==(const Store_print& o) const { return size == o.size && hash == o.hash; }
};

Store_print store_print()
{
    Store_print s;
    s.size = point_store.size();
    std::uint64_t h = 1469598103934665603ull;
    for (const Point& p : point_store)
        for (double v : {p.x(), p.y()}) {
            std::uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
    s.hash = h;
    return s;
}

int env_int(const char* name, long long fallback)
{
    bool ok = false;
    const long long v = qEnvironmentVariable(name).toLongLong(&ok);
    return ok && v >= 0 ? int(v) : int(fallback);
}

} // namespace

// Long random sequences of what a user can do to the main windows (mouse,
// wheel, keys, every toolbar button, the menu commands, undo and redo,
// the generator dialog, further windows, timer ticks), checking after
// every step what must always hold, and that an undo or redo brings back
// exactly the points the stack had at that step.
// VELK_SOAK_STEPS and VELK_SOAK_SEED choose the length and the seed
// (scripts/soak runs long ones); the seed is printed, also on failure.
class Random_use_test : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void storm();
    void further_windows_go_when_the_event_loop_ends();
    void point_input_across_a_tool_leaves_no_stale_cursor_data();
    void point_input_across_a_tool_leaves_no_stale_cursor();

private:
    void step();
    void user_event(MyWindow* w);
    void toolbar_click(MyWindow* w);
    void menu_command(MyWindow* w);
    void undo_or_redo(MyWindow* w);
    void generate_with_choices(MyWindow* w);
    QString undo_fault();
    void adopt_new_windows();
    QString fault_of(MyWindow* w) const;
    std::vector<MyWindow*> windows() const;

    std::unique_ptr<App_window> first, second;
    std::deque<QPointer<MyWindow>> extra;
    std::unique_ptr<Cursor_pictures> cursors;
    std::mt19937 rng;
    std::deque<QString> recent;
    // The store's contents seen after each step of the undo stack, by the
    // step on top (none for the bottom); an undo or redo must bring back
    // exactly what was there.
    std::map<const QUndoCommand*, Store_print> seen_at;
    bool last_was_undo_or_redo = false;

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }
    void note(const QString& what)
    {
        recent.push_back(what);
        if (recent.size() > 12)
            recent.pop_front();
    }
};

void Random_use_test::init()
{
    point_store.clear();
    point_edit::forget_steps();
    seen_at.clear();
    last_was_undo_or_redo = false;
    first = std::make_unique<App_window>();
    second = std::make_unique<App_window>();
    cursors = std::make_unique<Cursor_pictures>();
}

void Random_use_test::cleanup()
{
    for (QPointer<MyWindow>& w : extra)
        delete w.data();
    extra.clear();
    second.reset();
    first.reset();
    point_store.clear();
    point_edit::forget_steps();
}

std::vector<MyWindow*> Random_use_test::windows() const
{
    std::vector<MyWindow*> all{first->window.get(), second->window.get()};
    for (const QPointer<MyWindow>& w : extra)
        if (w)
            all.push_back(w.data());
    return all;
}

void Random_use_test::adopt_new_windows()
{
    const std::vector<MyWindow*> known = windows();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (MyWindow* w = qobject_cast<MyWindow*>(top))
            if (std::find(known.begin(), known.end(), w) == known.end())
                extra.push_back(w);
    // At most three further windows at a time: the oldest ones go.
    while (extra.size() > 3) {
        delete extra.front().data();
        extra.pop_front();
    }
}

void Random_use_test::user_event(MyWindow* win)
{
    VELK::Qt_widget* c = win->get_canvas();
    // Mostly inside the canvas, now and then on or beyond its edges; often
    // within the editing tools' reach of a point.
    QPoint p(std::uniform_int_distribution<int>(-20, c->width() + 20)(rng),
             std::uniform_int_distribution<int>(-20, c->height() + 20)(rng));
    if (!point_store.empty() && chance(0.3)) {
        const Point& near = *std::next(point_store.begin(), pick(int(std::min<std::size_t>(point_store.size(), 50))));
        p = QPoint(c->x_pixel(near.x()) + pick(15) - 7, c->y_pixel(near.y()) + pick(15) - 7);
    }
    const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::LeftButton, Qt::LeftButton, Qt::RightButton,
                                       Qt::MiddleButton};
    const Qt::MouseButton b = buttons[pick(5)];
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    if (chance(0.1)) {
        const Qt::KeyboardModifier m[] = {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier};
        mods = m[pick(4)];
    }
    const QPointF global(c->mapToGlobal(p));
    switch (pick(10)) {
    case 0:
    case 1: {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), global, b, b, mods);
        QApplication::sendEvent(c, &e);
        note(QString("press %1 at (%2, %3)").arg(int(b)).arg(p.x()).arg(p.y()));
        break;
    }
    case 2:
    case 3:
    case 4: {
        // Now and then with the middle button held: a live pan.
        const Qt::MouseButtons held =
            chance(0.5) ? Qt::MouseButtons(chance(0.8) ? Qt::LeftButton : Qt::MiddleButton) : Qt::NoButton;
        QMouseEvent e(QEvent::MouseMove, QPointF(p), global, Qt::NoButton, held, mods);
        QApplication::sendEvent(c, &e);
        note(QString("move to (%1, %2)").arg(p.x()).arg(p.y()));
        break;
    }
    case 5:
    case 6: {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(p), global, b, Qt::NoButton, mods);
        QApplication::sendEvent(c, &e);
        note(QString("release %1 at (%2, %3)").arg(int(b)).arg(p.x()).arg(p.y()));
        break;
    }
    case 7: {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(p), global, b, b, mods);
        QApplication::sendEvent(c, &e);
        note(QString("double click at (%1, %2)").arg(p.x()).arg(p.y()));
        break;
    }
    case 8: {
        // Whole steps of a mouse wheel, two at once, and a touchpad's parts.
        const int deltas[] = {120, -120, 240, 30, -40};
        const int delta = deltas[pick(int(std::size(deltas)))];
        QWheelEvent e(QPointF(p), global, QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(c, &e);
        note(QString("wheel %1 at (%2, %3)").arg(delta).arg(p.x()).arg(p.y()));
        break;
    }
    case 9: {
        if (chance(0.5)) {
            const int keys[] = {Qt::Key_Escape, Qt::Key_Escape, Qt::Key_A,     Qt::Key_Z,
                                Qt::Key_Left,   Qt::Key_Right,  Qt::Key_Up,    Qt::Key_Down,
                                Qt::Key_Plus,   Qt::Key_Minus,  Qt::Key_Equal, Qt::Key_Home};
            const int key = keys[pick(int(std::size(keys)))];
            // Control with a letter is a menu shortcut: Ctrl+A opens the
            // modal About box.
            mods &= ~Qt::ControlModifier;
            QKeyEvent press(QEvent::KeyPress, key, mods);
            QApplication::sendEvent(c, &press);
            QKeyEvent release(QEvent::KeyRelease, key, mods);
            QApplication::sendEvent(c, &release);
            note(QString("key %1").arg(key, 0, 16));
        } else if (chance(0.5)) {
            QEnterEvent e{QPointF(p), QPointF(p), global};
            QApplication::sendEvent(c, &e);
            note("enter");
        } else {
            QEvent e(QEvent::Leave);
            QApplication::sendEvent(c, &e);
            note("leave");
        }
        break;
    }
    }
}

void Random_use_test::toolbar_click(MyWindow* win)
{
    static const char* const names[] = {
        "History Back", "History Forward", "Zoom in",          "Zoom out",  "nolayer",  "focus on region", "focus",
        "handtool",     "mouse",           "deactivate layer", "pointtool", "movetool", "deletetool",      "View All"};
    const char* name = names[pick(int(std::size(names)))];
    QAbstractButton* b = win->findChild<QAbstractButton*>(name);
    QVERIFY2(b, name);
    b->click();
    note(QString("button \"%1\"").arg(name));
}

void Random_use_test::menu_command(MyWindow* win)
{
    QString text;
    switch (pick(10)) {
    case 8:
        generate_with_choices(win);
        return;
    case 9: {
        // The fit panel or one of the fit's overlays, on or off, or View All.
        const char* const entries[] = {"&Fit Panel",           "Show &Residuals", "Show &Ordinary Regression",
                                       "Show Spread &Ellipse", "Show &Axes",      "&View All"};
        text = QString::fromUtf8(entries[pick(int(std::size(entries)))]);
        break;
    }
    case 0:
        text = "&New";
        break;
    case 1:
    case 2:
        // A store that grew large is emptied instead.
        text = point_store.size() > 3000 ? "&New" : "&Generate points";
        break;
    case 3:
    case 4:
        text = "New &Window";
        break;
    case 5:
        text = "&Close";
        break;
    case 6:
        win->show();
        note("show");
        return;
    default:
        win->resize(std::uniform_int_distribution<int>(150, 900)(rng),
                    std::uniform_int_distribution<int>(150, 900)(rng));
        note(QString("resize to %1 x %2").arg(win->width()).arg(win->height()));
        return;
    }
    for (QAction* a : win->findChildren<QAction*>())
        if (a->text() == text) {
            a->trigger();
            note(QString("menu \"%1\"").arg(text));
            adopt_new_windows();
            return;
        }
    QFAIL(qPrintable("no menu command " + text));
}

// The Edit menu's first or second entry, as a user chooses it: nothing
// happens when it is disabled.
void Random_use_test::undo_or_redo(MyWindow* win)
{
    QMenu* edit = nullptr;
    for (QMenu* m : win->findChildren<QMenu*>())
        if (m->title() == "&Edit")
            edit = m;
    QVERIFY(edit);
    QAction* a = edit->actions().value(pick(2));
    QVERIFY(a);
    note(QString("menu \"%1\"%2").arg(a->text(), a->isEnabled() ? "" : " (disabled)"));
    if (a->isEnabled())
        a->trigger();
    last_was_undo_or_redo = true;
}

// "Generate points..." with a few random choices, OK or Cancel.
void Random_use_test::generate_with_choices(MyWindow* win)
{
    const int count = pick(300);
    const int shape = pick(2);
    // A store that grew large gets no more.
    const bool ok = chance(0.8) && point_store.size() <= 3000;
    bool answered = false;
    QTimer::singleShot(0, win, [&] {
        auto* d = qobject_cast<Generator_dialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        d->findChild<QSpinBox*>("count")->setValue(count);
        d->findChild<QComboBox*>("shape")->setCurrentIndex(shape);
        answered = true;
        ok ? d->accept() : d->reject();
    });
    for (QAction* a : win->findChildren<QAction*>())
        if (a->text() == "Generate points...") {
            a->trigger();
            break;
        }
    QVERIFY2(answered, "no dialog from Generate points...");
    note(QString("Generate points... %1 of shape %2, %3").arg(count).arg(shape).arg(ok ? "OK" : "Cancel"));
}

QString Random_use_test::undo_fault()
{
    const QUndoStack& stack = point_undo_stack();
    const int index = stack.index(), count = stack.count();
    if (index < 0 || index > count)
        return QString("undo stack index %1 of %2 steps").arg(index).arg(count);
    if (stack.undoLimit() > 0 && count > stack.undoLimit())
        return QString("%1 steps on the undo stack, above its limit %2").arg(count).arg(stack.undoLimit());
    if (stack.canUndo() != (index > 0) || stack.canRedo() != (index < count))
        return QString("can undo %1, can redo %2 at index %3 of %4")
            .arg(stack.canUndo())
            .arg(stack.canRedo())
            .arg(index)
            .arg(count);
    // Once the limit drops the oldest steps, the bottom is no longer the
    // empty start.
    if (stack.undoLimit() > 0 && count == stack.undoLimit())
        seen_at.erase(nullptr);
    const QUndoCommand* top = index > 0 ? stack.command(index - 1) : nullptr;
    const Store_print now = store_print();
    if (last_was_undo_or_redo) {
        last_was_undo_or_redo = false;
        const auto it = seen_at.find(top);
        if (it != seen_at.end() && !(it->second == now))
            return QString("after undo or redo at index %1 the store (%2 points) differs from what it was at "
                           "that step (%3 points)")
                .arg(index)
                .arg(now.size)
                .arg(it->second.size);
    }
    seen_at[top] = now;
    return {};
}

void Random_use_test::step()
{
    const std::vector<MyWindow*> all = windows();
    MyWindow* win = all[pick(int(all.size()))];
    const int kind = pick(100);
    if (kind < 70)
        user_event(win);
    else if (kind < 88)
        toolbar_click(win);
    else if (kind < 92)
        menu_command(win);
    else if (kind < 96)
        undo_or_redo(win);
    else if (kind < 99) {
        QCoreApplication::processEvents();
        note("process events");
    } else {
        const int ms = std::uniform_int_distribution<int>(1, 50)(rng);
        QTest::qWait(ms);
        note(QString("wait %1 ms").arg(ms));
    }
}

QString Random_use_test::fault_of(MyWindow* w) const
{
    VELK::Qt_widget* c = w->get_canvas();
    const QString view = view_fault(c);
    if (!view.isEmpty())
        return view;
    if (c->get_lock_count() != 0)
        return QString("lock count %1 outside a drawing batch").arg(c->get_lock_count());

    // The cursor is the point input's and navigation's cross, or the picture
    // of a navigation tool that is active now, never one of a tool gone.
    VELK::Qt_widget_standard_toolbar* st = w->get_standard_toolbar();
    auto active = [st](const char* layer) { return st->findChild<VELK::Qt_widget_layer*>(layer)->is_active(); };
    const QString cursor = cursors->name_of(c->cursor());
    const bool hand = active("handtoollayer"), focus = active("focuslayer");
    const bool fits = cursor == "cross" || (hand && cursor.endsWith("hand")) || (focus && cursor == "focus frame");
    if (!fits)
        return QString("cursor %1 with hand tool %2, focus tool %3, zoom rectangle %4, point input %5")
            .arg(cursor)
            .arg(hand ? "on" : "off")
            .arg(focus ? "on" : "off")
            .arg(active("zoomrectlayer") ? "on" : "off")
            .arg(w->get_tools_toolbar()->point_input().is_active() ? "on" : "off");

    return history_fault(w);
}

void Random_use_test::storm()
{
    const int steps = env_int("VELK_SOAK_STEPS", 10000);
    const unsigned seed = unsigned(env_int("VELK_SOAK_SEED", 20261221));
    rng.seed(seed);
    qInfo("random use: seed %u, %d steps (VELK_SOAK_SEED, VELK_SOAK_STEPS)", seed, steps);
    for (int i = 1; i <= steps; ++i) {
        step();
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QString("seed %1, step %2").arg(seed).arg(i)));
        QString fault = store_fault();
        if (fault.isEmpty())
            fault = undo_fault();
        for (MyWindow* w : windows()) {
            if (!fault.isEmpty())
                break;
            fault = fault_of(w);
        }
        // Now and then: a redraw shows the numbers of the points in the
        // store, in the fit panel and the status bar.
        if (fault.isEmpty() && i % 199 == 0)
            for (MyWindow* w : windows())
                if (w->get_canvas()->isVisible()) {
                    w->get_canvas()->redraw();
                    const std::size_t shown = w->get_fit_panel()->points();
                    if (shown != point_store.size())
                        fault = QString("the fit panel shows %1 points of %2").arg(shown).arg(point_store.size());
                    else if (!w->get_fit_summary()->text().startsWith(QString("n = %1").arg(qulonglong(shown))))
                        fault = "the status bar's summary says " + w->get_fit_summary()->text();
                    if (!fault.isEmpty())
                        break;
                }
        if (!fault.isEmpty()) {
            QStringList last(recent.begin(), recent.end());
            QFAIL(qPrintable(
                QString("seed %1, step %2: %3\n   last steps: %4").arg(seed).arg(i).arg(fault, last.join("; "))));
        }
    }
}

void Random_use_test::further_windows_go_when_the_event_loop_ends()
{
    for (QAction* a : first->window->findChildren<QAction*>())
        if (a->text() == "New &Window")
            a->trigger();
    adopt_new_windows();
    QCOMPARE(int(extra.size()), 1);
    QPointer<MyWindow> other = extra.front();
    QVERIFY(other->isVisible());
    // Ends the event loop without closing any window, as the end of the
    // program does after its first window closed.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    QVERIFY(other.isNull());
    QVERIFY(first->window->isVisible());
}

void Random_use_test::point_input_across_a_tool_leaves_no_stale_cursor_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("off");
    QTest::newRow("pan tool, switched off by its own button") << "handtool"
                                                              << "handtool";
    QTest::newRow("pan tool, switched off by another tool") << "handtool"
                                                            << "focus on region";
    QTest::newRow("focus tool, switched off by nolayer") << "focus"
                                                         << "nolayer";
}

// The point input comes on while a tool shows its cursor; the tool goes
// first, then the point input: the canvas ends with the cross, not with
// the cursor of the tool that is gone.
void Random_use_test::point_input_across_a_tool_leaves_no_stale_cursor()
{
    QFETCH(QString, tool);
    QFETCH(QString, off);
    // The point input starts on without its button: switch it off first.
    first->click("pointtool");
    first->click("deactivate layer");
    first->click(qPrintable(tool));
    // The focus tool's first frame and the hand's refresh come from their
    // timers: wait for the tool's cursor, however long the machine takes.
    QTRY_VERIFY_WITH_TIMEOUT(cursors->name_of(first->canvas()->cursor()) != "cross", 60000);
    const QString tool_cursor = cursors->name_of(first->canvas()->cursor());
    first->click("pointtool");
    first->click(qPrintable(off));
    first->click("deactivate layer");
    QVERIFY(!first->window->get_tools_toolbar()->point_input().is_active());
    QCOMPARE(cursors->name_of(first->canvas()->cursor()), QString("cross"));
    // And the other way round: the tool's own cursor while it is still on.
    first->click("nolayer");
    first->click(qPrintable(tool));
    QTRY_COMPARE_WITH_TIMEOUT(cursors->name_of(first->canvas()->cursor()), tool_cursor, 60000);
    first->click("pointtool");
    first->click("deactivate layer");
    QCOMPARE(cursors->name_of(first->canvas()->cursor()), tool_cursor);
}

VELK_TEST(Random_use_test)
#include "test_random_use.moc"

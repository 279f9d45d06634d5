// Layers and event dispatch: which layers see an event, in what order, and
// how activation works.
#include "canvas_fixtures.h"
#include "velk_test.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

using namespace canvas_test;

namespace {

// Builds layers from short names: users are attached with attach(), standard
// layers with attach_standard(). A leading '-' deactivates the layer after
// attaching; a leading '~' clears its eats_events flag.
struct Layer_set {
    // Users are attached before the standard layers, each group in list order, so log entries
    // follow the order of the names given. Attaching activates the layers, which already writes to
    // the log; callers clear it before the part they check. The canvas gets raw pointers while
    // this set owns the objects, so the tests declare the set after the canvas and it is destroyed
    // first.
    Layer_set(VELK::Qt_widget& canvas, const QStringList& users, const QStringList& standards, QStringList* log)
    {
        for (const QString& u : users)
            add(canvas, u, false, log);
        for (const QString& s : standards)
            add(canvas, s, true, log);
    }
    // Names are stored without their prefixes, so a layer given as "-s1" is found as "s1". An
    // unknown name gives a null pointer; with duplicates the one attached first wins.
    Recording_layer* find(const QString& name) const
    {
        for (const auto& l : layers)
            if (l->objectName() == name)
                return l.get();
        return nullptr;
    }
    // The vector may reallocate while it grows, but that moves just the owning pointers. The
    // layers stay at their addresses, so the pointers held by the canvas and those returned by
    // find() remain valid.
    std::vector<std::unique_ptr<Recording_layer>> layers;

private:
    // The spec is taken by value because the prefixes are cut off it before it becomes the layer's
    // name.
    void add(VELK::Qt_widget& canvas, QString spec, bool standard, QStringList* log)
    {
        bool inactive = false, clear_eats = false;
        // Prefixes may be combined in either order: "~-m" sets both flags and leaves "m". The
        // conditional expression yields one of the two variables itself, so the assignment goes to
        // the flag that belongs to the current character.
        while (spec.startsWith('-') || spec.startsWith('~')) {
            (spec.startsWith('-') ? inactive : clear_eats) = true;
            spec.remove(0, 1);
        }
        auto layer = std::make_unique<Recording_layer>(spec, log);
        layer->setObjectName(spec);
        if (standard)
            canvas.attach_standard(layer.get());
        else
            canvas.attach(layer.get());
        // This has to follow attach_standard(), which turns the eating flag on; cleared earlier,
        // the flag would be set again by the attachment.
        if (clear_eats)
            layer->set_eats_events(false);
        // Attaching activates an inactive layer, so the deactivation has to come last or it would
        // be undone.
        if (inactive)
            layer->deactivate();
        layers.push_back(std::move(layer));
    }
};

// Logs the canvas's announcements of one kind of event.
void log_signals(VELK::Qt_widget& canvas, QStringList& log, QEvent::Type type)
{
    // The type filter keeps announcements of unrelated events, such as a paint or focus change
    // arriving in between, out of a log that is compared entry by entry.
    QObject::connect(&canvas, &VELK::Qt_widget::s_event, [&log, type](QEvent* e) {
        if (e->type() == type)
            log << "s_event";
    });
    QObject::connect(&canvas, &VELK::Qt_widget::s_mousePressEvent, [&log] { log << "s_mousePressEvent"; });
}

// Keeps the entries that end in the suffix, in their order. The dot in ".event" matters:
// "u1.event" matches, while "s_event" and "u1.keyPressEvent" do not. Filtering also drops the
// entries that activation changes write, such as "u2.activating(active=1,eats=0)".
QStringList only(const QStringList& log, const QString& suffix)
{
    QStringList out;
    for (const QString& s : log)
        if (s.endsWith(suffix))
            out << s;
    return out;
}

} // namespace

// Stands in for a window that contains the canvas and counts the key presses that come up to it
// from its children. The count rises before the base handler runs, so it does not depend on
// whether the base accepts the event.
class Key_counting_parent : public QWidget {
public:
    int key_presses = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        ++key_presses;
        QWidget::keyPressEvent(e);
    }
};

// Qt Test runs the private slots in declaration order, and a slot whose name ends in _data fills
// the table for the slot it is named after, which then runs once per row. The class has no data
// members, so tests pass nothing to one another and each one builds the canvas and layers it
// needs.
class Test_dispatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void press_reaches_layers_by_the_eating_rule_data();
    void press_reaches_layers_by_the_eating_rule();
    void every_handler_announces_and_dispatches_data();
    void every_handler_announces_and_dispatches();
    void activation_during_a_press_data();
    void activation_during_a_press();
    void deactivating_the_eating_layer_gives_users_the_next_event();
    void activate_and_deactivate();
    void attach_activates_inside_the_call();
    void key_press_does_not_reach_the_parent();
    void destroyed_layer_leaves_the_canvas();
    void deferred_delete_of_the_canvas_is_not_dispatched();
    void events_reach_layers_by_kind_data();
    void events_reach_layers_by_kind();
    void calls_to_the_canvas_run_once_data();
    void calls_to_the_canvas_run_once();
};

// QSignalSpy stores signal arguments as variants and needs their types known to the meta-type
// system. This slot runs once before the tests, so the pointer types are registered before a spy
// is connected.
void Test_dispatch::initTestCase()
{
    // The canvas's announcements carry event pointers.
    qRegisterMetaType<QMouseEvent*>();
    qRegisterMetaType<QWheelEvent*>();
    qRegisterMetaType<QKeyEvent*>();
    qRegisterMetaType<QEvent*>();
}

// Each expected list is the complete log of one press: first the two announcements, then the press
// handler of every layer that sees it, then the generic event for those layers. The handlers of
// all layers come before the first generic event, so with two users the order is u1, u2, u1, u2
// and not u1, u1, u2, u2.
void Test_dispatch::press_reaches_layers_by_the_eating_rule_data()
{
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QStringList>("standards");
    QTest::addColumn<QStringList>("expected");

    // The announcements are made whatever layers exist, so every row starts with them, and a row
    // without an active layer expects nothing more.
    const QStringList head{"s_event", "s_mousePressEvent"};
    QTest::newRow("no layers") << QStringList() << QStringList() << head;
    QTest::newRow("user layers in attach order")
        << QStringList{"u1", "u2"} << QStringList()
        << head + QStringList{"u1.mousePressEvent", "u2.mousePressEvent", "u1.event", "u2.event"};
    QTest::newRow("inactive user skipped")
        << QStringList{"-u1", "u2"} << QStringList() << head + QStringList{"u2.mousePressEvent", "u2.event"};
    // s1 is attached as a standard layer and so eats events; while it is active, u1 gets neither
    // the press nor the generic event.
    QTest::newRow("eating standard takes the press")
        << QStringList{"u1"} << QStringList{"s1"} << head + QStringList{"s1.mousePressEvent", "s1.event"};
    // Eating counts just while the layer is active: s1 still has its flag set here, yet u1 is
    // served as if s1 were absent.
    QTest::newRow("deactivated eating standard lets users see it")
        << QStringList{"u1"} << QStringList{"-s1"} << head + QStringList{"u1.mousePressEvent", "u1.event"};
    // "~m" is active but does not eat, so the users are served first and m follows them in both
    // rounds.
    QTest::newRow("non-eating standard after the users")
        << QStringList{"u1", "u2"} << QStringList{"~m"}
        << head + QStringList{"u1.mousePressEvent", "u2.mousePressEvent", "m.mousePressEvent",
                              "u1.event",           "u2.event",           "m.event"};
    // m does not eat, but s1 does, and one active eating layer is enough to skip u1. Among the
    // standard layers eating shuts nobody out: m and s1 both see the press, and s2 is missing
    // simply because it is inactive.
    QTest::newRow("one eating standard keeps users out, all active standards see it")
        << QStringList{"u1"} << QStringList{"~m", "s1", "-s2"}
        << head + QStringList{"m.mousePressEvent", "s1.mousePressEvent", "m.event", "s1.event"};
    QTest::newRow("only inactive layers") << QStringList{"-u1"} << QStringList{"-s1"} << head;
}

void Test_dispatch::press_reaches_layers_by_the_eating_rule()
{
    QFETCH(QStringList, users);
    QFETCH(QStringList, standards);
    QFETCH(QStringList, expected);

    auto canvas = shown_canvas();
    QStringList log;
    Layer_set set(*canvas, users, standards, &log);
    log_signals(*canvas, log, QEvent::MouseButtonPress);
    // Drops the activation entries written while the set was attached; otherwise the log could not
    // equal the expected list.
    log.clear();

    QVERIFY(press(canvas.get(), QPoint(100, 100)));
    // The whole log is compared, so a missing, additional or misplaced entry fails the row.
    QCOMPARE(log, expected);
}

void Test_dispatch::every_handler_announces_and_dispatches_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("handler");
    const char* handlers[] = {"mousePressEvent", "mouseReleaseEvent", "mouseDoubleClickEvent",
                              "mouseMoveEvent",  "wheelEvent",        "keyPressEvent",
                              "keyReleaseEvent", "enterEvent",        "leaveEvent"};
    // The index is what ties the tables together: it must name the same event in this list, in
    // signal_names and in the switch of send(). Index 4, for example, is wheelEvent here,
    // s_wheelEvent there and case 4 in the switch. A new handler needs an entry in all three and a
    // higher loop limit.
    for (int i = 0; i < 9; ++i)
        QTest::newRow(handlers[i]) << i << QString::fromLatin1(handlers[i]);
}

void Test_dispatch::every_handler_announces_and_dispatches()
{
    QFETCH(int, kind);
    QFETCH(QString, handler);

    auto canvas = shown_canvas();
    // Case 3 sends a move with no button held, and Qt delivers such a move to a widget only when
    // mouse tracking is on.
    canvas->setMouseTracking(true);
    QStringList log;
    Layer_set set(*canvas, {"u1"}, {"~m", "s1"}, &log);
    VELK::Qt_widget* c = canvas.get();
    const char* signal_names[] = {"s_mousePressEvent", "s_mouseReleaseEvent", "s_mouseDoubleClickEvent",
                                  "s_mouseMoveEvent",  "s_wheelEvent",        "s_keyPressEvent",
                                  "s_keyReleaseEvent", "s_enterEvent",        "s_leaveEvent"};
    QSignalSpy* spy = nullptr;
    std::unique_ptr<QSignalSpy> holder;
    const QMetaObject* mo = c->metaObject();
    // Which signal to watch is known only at run time, so it is looked up by name in the
    // meta-object. Starting at methodOffset() skips the methods inherited from the base classes.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
        if (mo->method(i).name() == signal_names[kind]) {
            holder = std::make_unique<QSignalSpy>(c, mo->method(i));
            spy = holder.get();
        }
    // The spy stays null when no method has the name, which would otherwise show up as a crash at
    // the first count.
    QVERIFY(spy && spy->isValid());

    const QPoint pos(120, 80);
    // Sends the event chosen by kind straight to the canvas, bypassing the event loop. The events
    // can live on the stack because sendEvent() delivers before it returns and does not take
    // ownership. The result is what the canvas reported for the event, which the callers require
    // to be true.
    auto send = [&] {
        const QPointF local(pos), global(c->mapToGlobal(pos));
        switch (kind) {
        case 0:
            return send_mouse(c, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {}, pos);
        case 1:
            return send_mouse(c, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {}, pos);
        case 2:
            return send_mouse(c, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {}, pos);
        case 3:
            return send_mouse(c, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {}, pos);
        case 4: {
            // The angle delta is in eighths of a degree, so 120 is 15 degrees, one step of a
            // common mouse wheel. The pixel delta is left empty.
            QWheelEvent e(local, global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
            return QApplication::sendEvent(c, &e);
        }
        case 5: {
            QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
            return QApplication::sendEvent(c, &e);
        }
        case 6: {
            QKeyEvent e(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
            return QApplication::sendEvent(c, &e);
        }
        case 7: {
            QEnterEvent e(local, local, global);
            return QApplication::sendEvent(c, &e);
        }
        // Reached for kind 8, the leave event, which carries no position and needs no class of its
        // own.
        default: {
            QEvent e(QEvent::Leave);
            return QApplication::sendEvent(c, &e);
        }
        }
    };

    // The eating standard layer keeps the user layer out.
    log.clear();
    QVERIFY(send());
    // The spy is never cleared, so its count runs 1, 2, 3 over the three sends, one announcement
    // for each.
    QCOMPARE(spy->count(), 1);
    QCOMPARE(only(log, handler), (QStringList{"m." + handler, "s1." + handler}));
    QCOMPARE(only(log, ".event"), (QStringList{"m.event", "s1.event"}));

    // Without it, the user layer comes first and the non-eating one after.
    set.find("s1")->deactivate();
    log.clear();
    QVERIFY(send());
    QCOMPARE(spy->count(), 2);
    QCOMPARE(only(log, handler), (QStringList{"u1." + handler, "m." + handler}));
    QCOMPARE(only(log, ".event"), (QStringList{"u1.event", "m.event"}));

    // With no active layer the announcement still comes.
    set.find("u1")->deactivate();
    set.find("m")->deactivate();
    log.clear();
    QVERIFY(send());
    QCOMPARE(spy->count(), 3);
    // The announcements are watched by the spy and not written to this log, so with every layer
    // off the log has to be empty even though the signal was emitted.
    QVERIFY2(log.isEmpty(), qPrintable(log.join(' ')));
}

// Presses and generic events have separate columns because the eating rule is applied anew for
// each round: a switch made inside a press handler can change who gets the generic event of that
// same press.
void Test_dispatch::activation_during_a_press_data()
{
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QStringList>("standards");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("activate");
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QStringList>("events");

    // u1 switches the target when the press reaches it.
    QTest::newRow("a later user layer switched on gets the press")
        << QStringList{"u1", "-u2"} << QStringList() << "u2" << true
        << QStringList{"u1.mousePressEvent", "u2.mousePressEvent"} << QStringList{"u1.event", "u2.event"};
    // u2 is still in the list when the press arrives, but whether it is active is looked at when
    // its turn comes, after u1 has switched it off.
    QTest::newRow("a later user layer switched off misses the press")
        << QStringList{"u1", "u2"} << QStringList() << "u2" << false << QStringList{"u1.mousePressEvent"}
        << QStringList{"u1.event"};
    // The users' turn was decided before u1 ran, so u2 still gets the
    // press; the standard list is looked at afterwards and sees s1 on.
    // From then on s1 eats: the generic event goes to it alone.
    QTest::newRow("an eating standard layer switched on")
        << QStringList{"u1", "u2"} << QStringList{"-s1"} << "s1" << true
        << QStringList{"u1.mousePressEvent", "u2.mousePressEvent", "s1.mousePressEvent"} << QStringList{"s1.event"};
    // m does not eat, so u1 gets its turn first and switches m off. By the time the standard
    // layers are served, m is inactive and misses both the press and the generic event.
    QTest::newRow("the only standard layer switched off")
        << QStringList{"u1"} << QStringList{"~m"} << "m" << false << QStringList{"u1.mousePressEvent"}
        << QStringList{"u1.event"};
}

void Test_dispatch::activation_during_a_press()
{
    QFETCH(QStringList, users);
    QFETCH(QStringList, standards);
    QFETCH(QString, target);
    QFETCH(bool, activate);
    QFETCH(QStringList, presses);
    QFETCH(QStringList, events);

    auto canvas = shown_canvas();
    QStringList log;
    Layer_set set(*canvas, users, standards, &log);
    Recording_layer* t = set.find(target);
    QVERIFY(t);
    // The target is captured as a pointer by value, and the layer behind it is owned by the set,
    // which lives to the end of the test. The callback runs while the canvas is still handing out
    // the press.
    set.find("u1")->on_press = [t, activate](QMouseEvent*) {
        if (activate)
            t->activate();
        else
            t->deactivate();
    };
    log.clear();

    QVERIFY(press(canvas.get(), QPoint(10, 10)));
    QCOMPARE(only(log, "mousePressEvent"), presses);
    QCOMPARE(only(log, ".event"), events);
}

void Test_dispatch::deactivating_the_eating_layer_gives_users_the_next_event()
{
    auto canvas = shown_canvas();
    QStringList log;
    Layer_set set(*canvas, {"u1"}, {"s1"}, &log);
    log.clear();
    QVERIFY(press(canvas.get(), QPoint(5, 5)));
    // The starting point: with s1 active and eating, u1 sees no press at all.
    QCOMPARE(only(log, "mousePressEvent"), QStringList{"s1.mousePressEvent"});

    // The eating layer switches itself off on its press: the users' turn
    // for this press was already decided.
    set.find("s1")->on_press = [&](QMouseEvent*) { set.find("s1")->deactivate(); };
    log.clear();
    QVERIFY(press(canvas.get(), QPoint(5, 5)));
    QCOMPARE(only(log, "mousePressEvent"), QStringList{"s1.mousePressEvent"});
    // By the time the generic event is handed out s1 is off, so nothing eats any more and u1
    // receives it, although it missed the press.
    QCOMPARE(only(log, ".event"), QStringList{"u1.event"});

    // s1 is inactive from the start of this press, so its callback does not run again and u1 gets
    // the handler call.
    log.clear();
    QVERIFY(press(canvas.get(), QPoint(5, 5)));
    QCOMPARE(only(log, "mousePressEvent"), QStringList{"u1.mousePressEvent"});
}

// Both calls return true only when they change the state. A change runs the layer's own hook
// first, with the active flag already at its new value, and emits the signal after it; a call that
// changes nothing does neither.
void Test_dispatch::activate_and_deactivate()
{
    auto canvas = shown_canvas();
    QStringList log;
    Recording_layer layer("l", &log);
    canvas->attach(&layer);
    // The spies are made after attach(), which has already activated the layer, so their counts
    // start from that point at 0.
    QSignalSpy on(&layer, &VELK::Qt_widget_layer::activated);
    QSignalSpy off(&layer, &VELK::Qt_widget_layer::deactivated);
    connect(&layer, &VELK::Qt_widget_layer::activated, [&] { log << "activated"; });
    connect(&layer, &VELK::Qt_widget_layer::deactivated, [&] { log << "deactivated"; });
    log.clear();

    QVERIFY(!layer.activate());
    QVERIFY(log.isEmpty());
    QVERIFY(layer.deactivate());
    QVERIFY(!layer.is_active());
    QCOMPARE(log, (QStringList{"l.deactivating(active=0)", "deactivated"}));
    QCOMPARE(off.count(), 1);
    QCOMPARE(off.at(0).at(0).value<VELK::Qt_widget_layer*>(), &layer);
    log.clear();
    QVERIFY(!layer.deactivate());
    QVERIFY(log.isEmpty());
    QVERIFY(layer.activate());
    QCOMPARE(log, (QStringList{"l.activating(active=1,eats=0)", "activated"}));
    QCOMPARE(on.count(), 1);
    QCOMPARE(on.at(0).at(0).value<VELK::Qt_widget_layer*>(), &layer);

    // A toggle button's states: 2 on, 0 off, anything else nothing.
    log.clear();
    // Of the nine stateChanged() calls below, just the first 0 and the final 2 change anything,
    // hence four log entries: a hook and a signal for each. The other values are tried both while
    // the layer is on and while it is off, to show that they neither set nor clear the state.
    layer.stateChanged(2);
    layer.stateChanged(1);
    layer.stateChanged(7);
    layer.stateChanged(-2);
    QVERIFY(layer.is_active());
    QVERIFY(log.isEmpty());
    layer.stateChanged(0);
    QVERIFY(!layer.is_active());
    layer.stateChanged(0);
    layer.stateChanged(1);
    layer.stateChanged(7);
    QVERIFY(!layer.is_active());
    layer.stateChanged(2);
    QVERIFY(layer.is_active());
    QCOMPARE(log,
             (QStringList{"l.deactivating(active=0)", "deactivated", "l.activating(active=1,eats=0)", "activated"}));

    // Switched by signal text, as a toolbar button does.
    QVERIFY(QMetaObject::invokeMethod(&layer, "stateChanged", Q_ARG(int, 0)));
    QVERIFY(!layer.is_active());
    bool result = false;
    // Within one thread this is a direct call, so the result is filled in when invokeMethod()
    // returns. It starts as false, so true can only have come from activate().
    QVERIFY(QMetaObject::invokeMethod(&layer, "activate", Q_RETURN_ARG(bool, result)));
    QVERIFY(result);
    // Recording_layer has no meta-object of its own, so the lookups by name above were answered by
    // that of VELK::Qt_widget_layer.
    QCOMPARE(QString(layer.metaObject()->className()), QString("VELK::Qt_widget_layer"));
}

void Test_dispatch::attach_activates_inside_the_call()
{
    auto canvas = shown_canvas();
    QStringList log;
    Recording_layer user("user", &log), standard("standard", &log);
    // A new layer starts inactive, not eating and without a canvas; attaching is what changes
    // this.
    QVERIFY(!user.is_active());
    QVERIFY(!user.does_eat_events());
    QVERIFY(!user.canvas());
    connect(&user, &VELK::Qt_widget_layer::activated, [&] { log << "user activated"; });
    connect(&standard, &VELK::Qt_widget_layer::activated, [&] { log << "standard activated"; });

    canvas->attach(&user);
    QCOMPARE(log, (QStringList{"user.activating(active=1,eats=0)", "user activated"}));
    QCOMPARE(user.canvas(), canvas.get());
    QVERIFY(!user.does_eat_events());
    QVERIFY(!user.activate());

    // The eating flag is set after the activation.
    log.clear();
    canvas->attach_standard(&standard);
    // The hook still reports eats=0 although the flag is on once attach_standard() returns, so
    // code in an activating hook cannot read the final value there.
    QCOMPARE(log, (QStringList{"standard.activating(active=1,eats=0)", "standard activated"}));
    QVERIFY(standard.does_eat_events());

    // A layer that is already active is recorded without a second activation.
    Recording_layer again("again", &log);
    // A layer can be activated before it has a canvas. Its entries are cleared next, so anything
    // in the log afterwards would have come from attach().
    again.activate();
    log.clear();
    canvas->attach(&again);
    QVERIFY(log.isEmpty());
    QCOMPARE(again.canvas(), canvas.get());
}

void Test_dispatch::key_press_does_not_reach_the_parent()
{
    Key_counting_parent parent;
    parent.resize(300, 300);
    // The parent owns this canvas and deletes it. The layer is declared after the parent, so it is
    // destroyed first and leaves a canvas that still exists.
    auto* canvas = new VELK::Qt_widget(&parent);
    canvas->setGeometry(0, 0, 200, 200);
    QStringList log;
    Recording_layer layer("user", &log);
    canvas->attach(&layer);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    log.clear();

    // Qt offers a key event that a widget leaves unaccepted to its parent. The count of 0 below
    // therefore shows that the canvas accepts the press, even though it also passed it to the
    // layer.
    QKeyEvent e(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    QVERIFY(QApplication::sendEvent(canvas, &e));
    QCOMPARE(only(log, "keyPressEvent"), QStringList{"user.keyPressEvent"});
    QCOMPARE(parent.key_presses, 0);

    // A plain child would have passed it on: the parent does count.
    auto* plain = new QWidget(&parent);
    plain->setGeometry(200, 200, 50, 50);
    plain->show();
    QKeyEvent e2(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    QApplication::sendEvent(plain, &e2);
    QCOMPARE(parent.key_presses, 1);
}

// A layer may be attached more than once and then has one entry per attachment: doomed twice and
// kept once make 3. Destroying doomed removes both of its entries, leaving 1.
void Test_dispatch::destroyed_layer_leaves_the_canvas()
{
    auto canvas = shown_canvas();
    QStringList log;
    auto doomed = std::make_unique<Recording_layer>("doomed", &log);
    Recording_layer kept("kept", &log);
    canvas->attach(doomed.get());
    canvas->attach(&kept);
    canvas->attach(doomed.get());
    QCOMPARE(canvas->user_layers().size(), size_t(3));
    doomed.reset();
    QCOMPARE(canvas->user_layers().size(), size_t(1));
    log.clear();
    // A press and a redraw both walk the list of layers, so either would run into an entry left
    // behind for the destroyed layer.
    QVERIFY(press(canvas.get(), QPoint(3, 3)));
    canvas->redraw();
    QCOMPARE(only(log, "mousePressEvent") + only(log, "draw"), (QStringList{"kept.mousePressEvent", "kept.draw"}));

    // A canvas that goes first leaves its layers unattached.
    canvas.reset();
    QVERIFY(!kept.canvas());
}

void Test_dispatch::deferred_delete_of_the_canvas_is_not_dispatched()
{
    QStringList log;
    Recording_layer user("user", &log), standard("standard", &log);
    // Ownership is released because the deferred deletion destroys the canvas; a smart pointer
    // would delete it a second time. QPointer becomes null on destruction, which is how the test
    // sees that it happened.
    QPointer<VELK::Qt_widget> canvas = shown_canvas().release();
    canvas->attach(&user);
    canvas->attach_standard(&standard);
    // With the standard layer not eating, both layers would be served if the event were
    // dispatched, so the empty log covers both kinds.
    standard.set_eats_events(false);
    log.clear();

    // The base deletes the canvas inside event(): no layer may be handed
    // the request, and nothing may touch the canvas afterwards.
    canvas->deleteLater();
    // Deferred deletions are not carried out by plain event processing at this level, so they are
    // requested by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(canvas.isNull());
    QVERIFY2(log.isEmpty(), qPrintable(log.join(' ')));
    QVERIFY(!user.canvas());
    QVERIFY(!standard.canvas());
}

void Test_dispatch::events_reach_layers_by_kind_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("reaches");

    struct Row {
        const char* name;
        QEvent::Type type;
        bool reaches;
    };
    // What a user causes, and what the window system does to the widget,
    // reach the layers; what addresses the canvas object itself does not.
    const Row rows[] = {
        {"focus in", QEvent::FocusIn, true},
        {"focus out", QEvent::FocusOut, true},
        {"show", QEvent::Show, true},
        {"hide", QEvent::Hide, true},
        {"resize", QEvent::Resize, true},
        {"paint", QEvent::Paint, true},
        {"hover move", QEvent::HoverMove, true},
        {"timer", QEvent::Timer, false},
        {"child added", QEvent::ChildAdded, false},
        {"child removed", QEvent::ChildRemoved, false},
        {"dynamic property", QEvent::DynamicPropertyChange, false},
        {"queued call", QEvent::MetaCall, false},
        {"deferred delete", QEvent::DeferredDelete, false},
        {"custom event", QEvent::Type(QEvent::User + 7), false},
    };
    for (const Row& r : rows)
        QTest::newRow(r.name) << int(r.type) << r.reaches;
}

void Test_dispatch::events_reach_layers_by_kind()
{
    QFETCH(int, type);
    QFETCH(bool, reaches);
    // The predicate is checked for every row, including those that return early below without
    // sending an event.
    QCOMPARE(VELK::Qt_widget::reaches_layers(QEvent::Type(type)), reaches);

    // Sent for real where the event can be built on its own.
    auto canvas = shown_canvas(200, 150);
    Recording_layer user("user", nullptr), standard("standard", nullptr);
    canvas->attach(&user);
    canvas->attach_standard(&standard);
    // An eating standard layer would keep the user layer out, and the rows that expect both layers
    // to see the event would fail.
    standard.set_eats_events(false);
    // Serves as the object named in the child events; it is not really a child of the canvas.
    QObject child;
    std::unique_ptr<QEvent> e;
    switch (type) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        e = std::make_unique<QFocusEvent>(QEvent::Type(type), Qt::OtherFocusReason);
        break;
    case QEvent::Timer:
        e = std::make_unique<QTimerEvent>(12345);
        break;
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        e = std::make_unique<QChildEvent>(QEvent::Type(type), &child);
        break;
    case QEvent::DynamicPropertyChange:
        e = std::make_unique<QDynamicPropertyChangeEvent>("velk");
        break;
    case QEvent::User + 7:
        e = std::make_unique<QEvent>(QEvent::Type(type));
        break;
    default:
        return; // made only by the toolkit, or tested below
    }
    // Forgets whatever the layers saw since they were attached, so the counts below belong to the
    // event sent here.
    user.seen_types.clear();
    standard.seen_types.clear();
    QApplication::sendEvent(canvas.get(), e.get());
    QCOMPARE(user.seen_types.count(QEvent::Type(type)), reaches ? 1 : 0);
    QCOMPARE(standard.seen_types.count(QEvent::Type(type)), reaches ? 1 : 0);
}

void Test_dispatch::calls_to_the_canvas_run_once_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("queued redraw") << 0;
    QTest::newRow("queued lambda") << 1;
    QTest::newRow("zero-time single shot") << 2;
    QTest::newRow("single shot by slot name") << 3;
}

// A queued call reaches the canvas as an event, and handing that event to the base class twice
// would run the call twice. Each row raises just one of two counters, runs or redraws, so their
// sum has to be 1 whichever way the call was made.
void Test_dispatch::calls_to_the_canvas_run_once()
{
    QFETCH(int, how);
    auto canvas = shown_canvas(200, 150);
    QStringList log;
    Layer_set set(*canvas, {"u1", "u2"}, {"~m"}, &log);
    // The signal is emitted once per redraw, so its count stands for the number of redraws.
    QSignalSpy redraws(canvas.get(), &VELK::Qt_widget::redraw_on_back);
    int runs = 0;
    VELK::Qt_widget* c = canvas.get();
    switch (how) {
    case 0:
        QVERIFY(QMetaObject::invokeMethod(c, &VELK::Qt_widget::redraw, Qt::QueuedConnection));
        break;
    case 1:
        QVERIFY(QMetaObject::invokeMethod(
            c, [&runs] { ++runs; }, Qt::QueuedConnection));
        break;
    case 2:
        QTimer::singleShot(0, c, [&runs] { ++runs; });
        break;
    default:
        QTimer::singleShot(0, c, SLOT(redraw()));
        break;
    }
    // The zero-delay call arrives once, whenever the event loop gets to it.
    QTRY_COMPARE_WITH_TIMEOUT(runs + int(redraws.count()), 1, 60000);
    // The wait above stops as soon as the sum is 1; one more round of the event loop gives a
    // repeated call the chance to arrive before the final check.
    QCoreApplication::processEvents();
    QCOMPARE(runs + int(redraws.count()), 1);
    // Each layer drew once, on the one redraw, or not at all.
    QCOMPARE(log.count("u1.draw"), int(redraws.count()));
    // In the lambda rows both sides are 0, in the redraw rows both are 1.
    QCOMPARE(log.count("m.draw"), int(redraws.count()));
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
VELK_TEST(Test_dispatch)
#include "test_dispatch.moc"

// The point-input layer: which presses become points, where the points lie,
// and the cursor it shows while active.
#include "canvas_fixtures.h"
#include "velk_test.h"

#include "canvas/qt_widget_get_point.h"
#include "kernel/object.h"
#include "kernel/point_2.h"

#include <QtTest>

#include <vector>

using namespace canvas_test;
using K = VELK::Cartesian<double>;
using Point = VELK::Point_2<K>;
using Get_point = VELK::Qt_widget_get_point<K>;

// Receives new objects the way the main window does: connected by the
// signature text.
class Object_receiver : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival; the tests take its size as the number of points delivered so far.
    std::vector<VELK::Object> objects;
public slots:
    // The text inside SIGNAL and SLOT is matched with this signature at run time. Changing the
    // parameter type here still compiles, but the connection then fails.
    void get_new_object(VELK::Object obj) { objects.push_back(obj); }
};

namespace {

// Members are destroyed in reverse order, so the receiver and the layer go while the canvas they
// are tied to still exists. Keep the canvas first.
struct Input_fixture {
    Input_fixture(int w = 500, int h = 400) : canvas(shown_canvas(w, h))
    {
        // The 400 rows cover 2 units, which gives 200 pixels per unit. The 500 columns then cover
        // 2.5 units, so x really runs from -1.25 to 1.25.
        canvas->set_window(-1, 1, -1, 1);
        canvas->attach(&layer);
        connected = QObject::connect(canvas.get(), SIGNAL(new_velk_object(VELK::Object)), &receiver,
                                     SLOT(get_new_object(VELK::Object)));
    }
    std::unique_ptr<VELK::Qt_widget> canvas;
    Get_point layer{QCursor(Qt::CrossCursor)};
    Object_receiver receiver;
    // Result of the run-time connect. Without a check of it, the rows that expect no point would
    // pass on a dead connection.
    bool connected = false;
};

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data fills the table
// for the test of the same name, which then runs once per row.
class Test_get_point : public QObject {
    Q_OBJECT
private slots:
    void which_presses_deliver_data();
    void which_presses_deliver();
    void delivered_point_is_the_clicked_place_data();
    void delivered_point_is_the_clicked_place();
    void double_click_delivers_one_point();
    void inactive_layer_delivers_nothing();
    void cursor_while_active();
};

void Test_get_point::which_presses_deliver_data()
{
    QTest::addColumn<int>("button");
    // All buttons down at the time of the event, including the one just pressed; "button" is the
    // one that caused it.
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("points");

    const int left = Qt::LeftButton, right = Qt::RightButton, middle = Qt::MiddleButton;
    QTest::newRow("plain left") << left << left << int(Qt::NoModifier) << 1;
    QTest::newRow("shift") << left << left << int(Qt::ShiftModifier) << 0;
    QTest::newRow("control") << left << left << int(Qt::ControlModifier) << 0;
    QTest::newRow("alt") << left << left << int(Qt::AltModifier) << 0;
    // Meta alone lets a press through, but it does not cancel the effect of shift.
    QTest::newRow("shift and meta") << left << left << int(Qt::ShiftModifier | Qt::MetaModifier) << 0;
    QTest::newRow("meta is not examined") << left << left << int(Qt::MetaModifier) << 1;
    QTest::newRow("keypad is not examined") << left << left << int(Qt::KeypadModifier) << 1;
    QTest::newRow("left with the right button held") << left << (left | right) << int(Qt::NoModifier) << 1;
    QTest::newRow("right") << right << right << int(Qt::NoModifier) << 0;
    QTest::newRow("middle") << middle << middle << int(Qt::NoModifier) << 0;
    // The mirror of the earlier row with both buttons down: the held state is the same, so the
    // button that caused the event decides.
    QTest::newRow("right with the left button held") << right << (left | right) << int(Qt::NoModifier) << 0;
}

void Test_get_point::which_presses_deliver()
{
    QFETCH(int, button);
    QFETCH(int, held);
    QFETCH(int, modifiers);
    QFETCH(int, points);

    Input_fixture f;
    QVERIFY(f.connected);
    QVERIFY(send_mouse(f.canvas.get(), QEvent::MouseButtonPress, Qt::MouseButton(button), Qt::MouseButtons(held),
                       Qt::KeyboardModifiers(modifiers), QPoint(200, 100)));
    QCOMPARE(int(f.receiver.objects.size()), points);
    // A release never delivers.
    QVERIFY(send_mouse(f.canvas.get(), QEvent::MouseButtonRelease, Qt::MouseButton(button), Qt::NoButton,
                       Qt::KeyboardModifiers(modifiers), QPoint(200, 100)));
    QCOMPARE(int(f.receiver.objects.size()), points);
}

void Test_get_point::delivered_point_is_the_clicked_place_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    // Zero keeps the fixture's window; any other value selects a square window from 0 to side.
    QTest::addColumn<double>("side");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<qreal>("ratio");

    // 500x400 on -1..1: x from -1.25, 200 pixels per unit.
    QTest::newRow("centre") << 500 << 400 << 0.0 << QPoint(250, 200) << 0.0 << 0.0 << 1.0;
    QTest::newRow("top-left") << 500 << 400 << 0.0 << QPoint(0, 0) << -1.25 << 1.0 << 1.0;
    // Column 137 gives -1.25 + 137 / 200 = -0.565. Rows count downwards from y = 1, so row 61
    // gives 1 - 61 / 200 = 0.695.
    QTest::newRow("off-centre") << 500 << 400 << 0.0 << QPoint(137, 61) << -0.565 << 0.695 << 1.0;
    // 300x300 on 0..400: 0.75 pixels per unit, whole-unit offsets.
    QTest::newRow("below one pixel per unit") << 300 << 300 << 400.0 << QPoint(3, 2) << 4.0 << 398.0 << 1.0;
    // Drawn at twice the pixels, the canvas maps its logical pixels alike.
    QTest::newRow("off-centre, ratio 2") << 500 << 400 << 0.0 << QPoint(137, 61) << -0.565 << 0.695 << 2.0;
    // 3 / 0.75 is exactly 4. 2 / 0.75 is 2.67, of which the whole 2 units count, so y is 400 - 2 =
    // 398.
    QTest::newRow("below one pixel per unit, ratio 2") << 300 << 300 << 400.0 << QPoint(3, 2) << 4.0 << 398.0 << 2.0;
}

void Test_get_point::delivered_point_is_the_clicked_place()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(double, side);
    QFETCH(QPoint, pos);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(qreal, ratio);

    Input_fixture f(w, h);
    f.canvas->set_pixel_ratio(ratio);
    if (side != 0)
        f.canvas->set_window(0, side, 0, side);
    // Sent directly: the test library would move a click at (0, 0) to the
    // middle of the widget.
    QVERIFY(press(f.canvas.get(), pos));
    // A failed check leaves the function, so the accesses to objects[0] below never meet an empty
    // vector.
    QCOMPARE(int(f.receiver.objects.size()), 1);

    Point p;
    QVERIFY(VELK::assign(p, f.receiver.objects[0]));
    // Agreement with the canvas's own conversion is not enough, as both could be wrong alike; the
    // table's values check the result independently.
    QCOMPARE(p.x(), f.canvas->x_real(pos.x()));
    QCOMPARE(p.y(), f.canvas->y_real(pos.y()));
    // The tolerance is absolute because some expected values are 0, where a relative one would
    // shrink to nothing.
    QVERIFY(std::fabs(p.x() - x) < 1e-12);
    QVERIFY(std::fabs(p.y() - y) < 1e-12);
    // The receiver holds the only other reference.
    QCOMPARE(f.receiver.objects[0].use_count(), 1);
}

void Test_get_point::double_click_delivers_one_point()
{
    Input_fixture f;
    // Through the window system, as a person's double click arrives.
    QTest::mouseDClick(f.canvas->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 60));
    QCOMPARE(int(f.receiver.objects.size()), 1);
    // The double-click event on its own delivers nothing.
    QVERIFY(
        send_mouse(f.canvas.get(), QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {}, QPoint(50, 60)));
    // QWidget's default double-click handler calls mousePressEvent, so a canvas relying on it
    // could count the click twice.
    QCOMPARE(int(f.receiver.objects.size()), 1);
}

void Test_get_point::inactive_layer_delivers_nothing()
{
    Input_fixture f;
    QVERIFY(f.layer.deactivate());
    QTest::mouseClick(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QVERIFY(f.receiver.objects.empty());
    QVERIFY(f.layer.activate());
    // The same click as before, now with the layer active, shows that the earlier silence came
    // from deactivation and not from the position.
    QTest::mouseClick(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(int(f.receiver.objects.size()), 1);
}

void Test_get_point::cursor_while_active()
{
    // The shared fixture attaches its layer on construction, but here the canvas needs its own
    // cursor before that happens.
    auto canvas = shown_canvas();
    canvas->setCursor(Qt::PointingHandCursor);
    Get_point layer{QCursor(Qt::CrossCursor)};
    // moc does not support class templates, so the layer reports the class name of its
    // non-template base.
    QCOMPARE(QString(layer.metaObject()->className()), QString("VELK::Qt_widget_layer"));

    canvas->attach(&layer);
    // No call to activate is needed: attaching alone brings in the layer's cursor.
    QCOMPARE(canvas->cursor().shape(), Qt::CrossCursor);
    layer.deactivate();
    QCOMPARE(canvas->cursor().shape(), Qt::PointingHandCursor);
    // The slot switches both ways: 2 brings the layer's cursor back and 0 restores the canvas's
    // own.
    layer.stateChanged(2);
    QCOMPARE(canvas->cursor().shape(), Qt::CrossCursor);
    layer.stateChanged(0);
    QCOMPARE(canvas->cursor().shape(), Qt::PointingHandCursor);

    // A canvas without a cursor of its own shows its parent's; that is
    // what comes back.
    QWidget parent;
    parent.setCursor(Qt::WaitCursor);
    // The parent owns the child and deletes it. The layer below is declared after the parent, so
    // it is destroyed while the child still exists.
    auto* child = new VELK::Qt_widget(&parent);
    parent.resize(100, 100);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    Get_point other{QCursor(Qt::CrossCursor)};
    child->attach(&other);
    QCOMPARE(child->cursor().shape(), Qt::CrossCursor);
    other.deactivate();
    QCOMPARE(child->cursor().shape(), Qt::WaitCursor);
}

VELK_TEST(Test_get_point)
#include "test_get_point.moc"

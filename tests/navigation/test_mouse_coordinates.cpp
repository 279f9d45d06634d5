#include "velk_test.h"

#include "nav_fixture.h"
#include "navigation/qt_widget_show_mouse_coordinates.h"

#include <QTest>

using nav_test::Nav_window;

class Test_mouse_coordinates : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void text_at_the_top_left_pixel();
    void wide_value_is_shown_whole();
    void switching_off_clears_and_stops_the_read_out();
    void user_layers_still_get_the_events();
    void a_zoom_refreshes_the_read_out();

private:
    std::unique_ptr<Nav_window> w;
};

void Test_mouse_coordinates::init()
{
    w = nav_test::make_window();
}

void Test_mouse_coordinates::cleanup()
{
    w.reset();
}

void Test_mouse_coordinates::text_at_the_top_left_pixel()
{
    w->move(QPoint(0, 0), Qt::NoButton);
    QCOMPARE(w->status(), "x=-1" + QString(18, ' ') + " y=1" + QString(19, ' '));
    // Leaving the canvas takes them away; another message would stay.
    w->leave();
    QVERIFY(w->status().isEmpty());
    w->move(QPoint(0, 0), Qt::NoButton);
    w->window.statusBar()->showMessage("someone else's");
    w->leave();
    QCOMPARE(w->status(), QString("someone else's"));
}

void Test_mouse_coordinates::wide_value_is_shown_whole()
{
    // With independent scales the window is shown as asked, so the left edge
    // is exactly this value.
    w->canvas->set_window(-1.234567890123456e-300, 1, -1, 1, true);
    w->move(QPoint(0, 0), Qt::NoButton);
    QCOMPARE(w->status(), "x=-1.23456789012346e-300 y=1" + QString(19, ' '));
}

void Test_mouse_coordinates::switching_off_clears_and_stops_the_read_out()
{
    w->click("handtool");
    w->move(QPoint(250, 250), Qt::NoButton);
    QVERIFY(w->status().startsWith("x=0 "));

    w->click("mouse");
    QVERIFY(w->status().isEmpty());
    w->move(QPoint(375, 125), Qt::NoButton);
    QVERIFY(w->status().isEmpty());
    QVERIFY(w->layer("handtoollayer")->is_active());

    w->click("mouse");
    QVERIFY(w->status().isEmpty());
    w->move(QPoint(375, 125), Qt::NoButton);
    QVERIFY(w->status().startsWith("x=0.5 "));
    QVERIFY(w->layer("handtoollayer")->is_active());
}

void Test_mouse_coordinates::user_layers_still_get_the_events()
{
    w->press(QPoint(100, 100));
    w->release(QPoint(100, 100));
    w->move(QPoint(125, 125), Qt::NoButton);
    QCOMPARE(w->pattern.presses, 1);
    QCOMPARE(w->pattern.moves, 1);
    QVERIFY(w->status().startsWith("x=-0.5 "));

    // A tool that eats events keeps them from the user layers, not from the
    // coordinates.
    w->click("focus");
    w->move(QPoint(375, 125), Qt::NoButton);
    QCOMPARE(w->pattern.moves, 1);
    QVERIFY(w->status().startsWith("x=0.5 "));
}

void Test_mouse_coordinates::a_zoom_refreshes_the_read_out()
{
    w->move(QPoint(125, 375), Qt::NoButton);
    QVERIFY(w->status().startsWith("x=-0.5 "));
    w->click("Zoom in");
    QCOMPARE(w->status(), VELK::mouse_coordinates_text(-0.25, -0.25));
    QTest::keyClick(w->canvas, Qt::Key_Right);
    QCOMPARE(w->status(), VELK::mouse_coordinates_text(-0.15, -0.25));
}

VELK_TEST(Test_mouse_coordinates)
#include "test_mouse_coordinates.moc"

/*
 * Checks the coordinates that the status bar shows for the pointer, first in a window and then
 * through the formatting functions alone. In the window, moves, zooms, keys and button clicks act
 * on the canvas and the text is read back with status(). The tables call mouse_coordinate() with a
 * value and the size of a pixel in world units, which decides how many digits appear.
 */
#include "velk_test.h"

#include "nav_fixture.h"
#include "navigation/qt_widget_show_mouse_coordinates.h"

#include <QTest>

#include <cmath>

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
    void digits_follow_the_scale_data();
    void digits_follow_the_scale();
    void neighbouring_pixels_differ_data();
    void neighbouring_pixels_differ();

private:
    std::unique_ptr<Nav_window> w;
};

void Test_mouse_coordinates::init() { w = nav_test::make_window(); }

void Test_mouse_coordinates::cleanup() { w.reset(); }

void Test_mouse_coordinates::text_at_the_top_left_pixel()
{
    w->move(QPoint(0, 0), Qt::NoButton);
    // A number is padded to 20 characters: -1 takes 2 and gets 18 blanks, 1 gets 19.
    const QString top_left = "x=-1" + QString(18, ' ') + " y=1" + QString(19, ' ');
    QCOMPARE(w->status(), top_left);
    // Leaving the canvas keeps the last coordinates, also through a zoom:
    // they are those of the place the pointer left.
    w->leave();
    QCOMPARE(w->status(), top_left);
    w->click("Zoom in");
    QCOMPARE(w->status(), top_left);
}

void Test_mouse_coordinates::wide_value_is_shown_whole()
{
    // With independent scales the window is shown as asked, so the left edge
    // is exactly this value; its pixels are 1e285 wide, so it needs 16 digits.
    w->canvas->set_window(1.234567890123456e300, 1.234567890123456e300 + 500 * 1e285, -1, 1, true);
    w->move(QPoint(0, 0), Qt::NoButton);
    // A value near 1e300 with pixels of 1e285 needs 300 - 285 + 1 = 16 digits, which make 22
    // characters with the exponent. The field grows beyond its 20 and no digit is lost.
    QCOMPARE(w->status(), "x=1.234567890123456e+300 y=1" + QString(19, ' '));
}

void Test_mouse_coordinates::switching_off_clears_and_stops_the_read_out()
{
    // A tool is on throughout, to show that the coordinates button stands apart from the choice of
    // a tool.
    w->click("handtool");
    w->move(QPoint(250, 250), Qt::NoButton);
    QVERIFY(w->status().startsWith("x=0 "));

    w->click("mouse");
    QVERIFY(w->status().isEmpty());
    w->move(QPoint(375, 125), Qt::NoButton);
    QVERIFY(w->status().isEmpty());
    QVERIFY(w->layer("handtoollayer")->is_active());

    w->click("mouse");
    // Switching on does not bring the old text back; it takes the next move to fill the status
    // bar.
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
    // The pattern counts the events that get through to the user's layer; the coordinates have
    // seen the same move without taking it away.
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
    // The pointer has stayed at pixel (125, 375). The window is now -0.5 to 0.5 at 500 pixels per
    // unit, so x = -0.5 + 125/500 = -0.25 and y = 0.5 - 375/500 = -0.25.
    QCOMPARE(w->status(), "x=-0.25" + QString(15, ' ') + " y=-0.25" + QString(15, ' '));
    // The key moves the view by 0.1, a tenth of its width, and the text has to follow without a
    // mouse event.
    QTest::keyClick(w->canvas, Qt::Key_Right);
    QCOMPARE(w->status(), "x=-0.15" + QString(15, ' ') + " y=-0.25" + QString(15, ' '));
}

// Each number shows the digits that tell its pixel from the next one, in
// the general format: no more, and never a group separator or a negative
// zero.
void Test_mouse_coordinates::digits_follow_the_scale_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("pixel");
    QTest::addColumn<QString>("text");
    // The last digit stands at the largest power of ten that is not above the pixel: 0.004 gives
    // steps of 0.001, 4e-5 gives 0.00001, and 100 gives hundreds.
    QTest::newRow("-1 at the default scale") << -1.0 << 0.004 << "-1";
    QTest::newRow("15 digits cut to 3") << 0.525970873786408 << 0.004 << "0.526";
    // Steps of 0.0001 round the value to 0.5260, and the trailing zero is dropped.
    QTest::newRow("a 4th digit needs a closer view") << 0.525970873786408 << 0.0004 << "0.526";
    QTest::newRow("5 digits") << 0.525970873786408 << 4e-5 << "0.52597";
    QTest::newRow("a pixel of exactly a hundredth") << 0.4567 << 0.01 << "0.46";
    QTest::newRow("less than half a step from 0") << 1.2e-5 << 0.004 << "0";
    // The value rounds to zero from below, where a plain conversion would keep the minus sign.
    QTest::newRow("no negative zero") << -0.0004 << 0.004 << "0";
    QTest::newRow("one step below 0") << -0.0006 << 0.004 << "-0.001";
    QTest::newRow("no group separator") << 1234567.89 << 0.3 << "1234567.9";
    QTest::newRow("pixels of 100") << 123456789.0 << 100.0 << "123456800";
    // The rule for the step also holds in exponent form: steps of 1e17 leave four digits of a
    // value near 1e20.
    QTest::newRow("exponent form far out") << 1.23456e20 << 1e17 << "1.235e+20";
    QTest::newRow("small view near 0") << -1.2345678e-300 << 4.5e-303 << "-1.235e-300";
    QTest::newRow("16 digits") << 1.234567890123456e300 << 1e285 << "1.234567890123456e+300";
    // The digits stop at 17, which is enough to tell any two doubles apart.
    QTest::newRow("deeper than a double") << 0.1 << 1e-30 << "0.10000000000000001";
}

void Test_mouse_coordinates::digits_follow_the_scale()
{
    QFETCH(double, value);
    QFETCH(double, pixel);
    QFETCH(QString, text);
    QCOMPARE(VELK::mouse_coordinate(value, pixel), text);
    // The sign of the pixel size makes no difference, so an axis that runs the other way gives the
    // same text.
    QCOMPARE(VELK::mouse_coordinate(value, -pixel), text);
    // The read-out pads each number to 20 characters and cuts none.
    const QString line = VELK::mouse_coordinates_text(value, 0.5, pixel, 0.004);
    // leftJustified() pads a short text but does not cut a long one, so the 22 characters of the
    // widest row stay whole.
    QCOMPARE(line, "x=" + text.leftJustified(20) + " y=0.5" + QString(17, ' '));
}

void Test_mouse_coordinates::neighbouring_pixels_differ_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("pixel");
    QTest::newRow("default view") << -1.0 << 2.0 / 499;
    // Steps of 0.01 would be too coarse: 100 pixels of 0.0099 cover 99 such steps, so two
    // neighbours would share a text. The step has to be 0.001.
    QTest::newRow("a pixel just under a hundredth") << -0.3 << 0.0099;
    QTest::newRow("far from the origin") << 123456.789 << 3.7e-9;
    QTest::newRow("large pixels") << -5e6 << 250.0;
    QTest::newRow("tiny view near zero") << -1e-300 << 3.3e-303;
    QTest::newRow("huge values") << 1e300 << 7e290;
}

void Test_mouse_coordinates::neighbouring_pixels_differ()
{
    QFETCH(double, from);
    QFETCH(double, pixel);
    QString before = VELK::mouse_coordinate(from, pixel);
    // A long run of pixels is needed because a slight mismatch between pixel and step builds up
    // slowly and repeats a text only now and then.
    for (int i = 1; i <= 600; ++i) {
        const QString next = VELK::mouse_coordinate(from + i * pixel, pixel);
        QVERIFY2(next != before, qPrintable(QString("pixel %1: %2 twice").arg(i).arg(next)));
        // Refuses a lone -0, while a number such as -0.29 is longer than two characters and
        // passes.
        QVERIFY2(!next.startsWith("-0") || next.size() > 2, qPrintable(next));
        before = next;
    }
}

VELK_TEST(Test_mouse_coordinates)
#include "test_mouse_coordinates.moc"

/*
 * Checks that a plain left press with the focus tool on moves the centre of the view to the
 * pressed point, and that the tool animates the canvas cursor until it is switched off. Qt Test
 * runs init() before each row and cleanup() after it, so a row starts from a fresh window with no
 * tool chosen. The tests therefore click the tool's button themselves before they press on the
 * canvas.
 */
#include "velk_test.h"

#include "nav_fixture.h"
#include "navigation/qt_widget_focus.h"
#include "navigation/qt_widget_history.h"

#include <QAbstractEventDispatcher>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using nav_test::Nav_window;
using VELK::Qt_widget;
using VELK::Qt_widget_focus;

namespace {

// World coordinates such as -0.9 have no exact double, so edges are compared within 1e-12.
bool near(double a, double b) { return std::fabs(a - b) < 1e-12; }

// Images compare pixel by pixel. A cursor with a stock shape has no pixmap and gives a null image.
QImage image_of(const QCursor& c) { return c.pixmap().toImage(); }

} // namespace

class Test_focus : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void click_recentres_data();
    void click_recentres();
    void second_click_on_the_same_pixel_moves_again();
    void other_presses_do_nothing_data();
    void other_presses_do_nothing();
    void frames_cycle_and_the_cursor_is_restored();

private:
    std::unique_ptr<Nav_window> w;
    Qt_widget_focus* tool = nullptr;
};

void Test_focus::init()
{
    w = nav_test::make_window();
    tool = w->layer<Qt_widget_focus>("focuslayer");
    QVERIFY(tool);
}

void Test_focus::cleanup() { w.reset(); }

void Test_focus::click_recentres_data()
{
    // On the canvas from -1 to 1 a pixel is 1/250 of a world unit.
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<double>("cx");
    QTest::addColumn<double>("cy");
    QTest::newRow("centre pixel") << QPoint(250, 250) << 0.0 << 0.0;
    // Pixel y grows downwards: x = -1 + 375/250 = 0.5 and y = 1 - 125/250 = 0.5.
    QTest::newRow("upper right") << QPoint(375, 125) << 0.5 << 0.5;
    QTest::newRow("near the top left corner") << QPoint(25, 25) << -0.9 << 0.9;
}

void Test_focus::click_recentres()
{
    QFETCH(QPoint, pixel);
    QFETCH(double, cx);
    QFETCH(double, cy);
    w->click("focus");
    const size_t views = w->toolbar->history()->atoms().size();
    QSignalSpy ranges(w->canvas, &Qt_widget::rangesChanged);
    w->press(pixel);
    QCOMPARE(ranges.count(), 1);
    QVERIFY(near(w->canvas->x_min(), cx - 1) && near(w->canvas->x_max(), cx + 1));
    QVERIFY(near(w->canvas->y_min(), cy - 1) && near(w->canvas->y_max(), cy + 1));
    QCOMPARE(w->canvas->x_scale(), 250.0);
    QCOMPARE(w->toolbar->history()->atoms().size(), views + 1);
    // The view changes on the press alone.
    w->release(pixel);
    QCOMPARE(ranges.count(), 1);
}

void Test_focus::second_click_on_the_same_pixel_moves_again()
{
    w->click("focus");
    QTest::mouseClick(w->canvas, Qt::LeftButton, Qt::NoModifier, QPoint(375, 125));
    QTest::mouseClick(w->canvas, Qt::LeftButton, Qt::NoModifier, QPoint(375, 125));
    // The first click leaves -0.5 to 1.5 on both axes, where the same pixel is now the point (1,
    // 1). The second click centres on that, giving 0 to 2.
    QVERIFY(near(w->canvas->x_min(), 0.0) && near(w->canvas->y_max(), 2.0));
}

void Test_focus::other_presses_do_nothing_data() { nav_test::add_non_plain_press_rows(); }

void Test_focus::other_presses_do_nothing()
{
    QFETCH(int, modifiers);
    QFETCH(int, button);
    w->click("focus");
    QSignalSpy ranges(w->canvas, &Qt_widget::rangesChanged);
    QTest::mouseClick(w->canvas, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers), QPoint(375, 125));
    QCOMPARE(ranges.count(), 0);
}

void Test_focus::frames_cycle_and_the_cursor_is_restored()
{
    QList<QImage> shown;
    QObject::connect(w->canvas, &Qt_widget::s_event, w->canvas, [&](QEvent* e) {
        if (e->type() == QEvent::CursorChange)
            shown << image_of(w->canvas->cursor());
    });
    w->click("focus");
    // The cursor keeps its look until the first tick.
    QCOMPARE(w->canvas->cursor().shape(), Qt::CrossCursor);
    QVERIFY(shown.isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 4, 5000);
    // Frames are numbered from 1. The fourth picture, i = 3, has to be frame 1 again, which proves
    // the wrap-around.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(shown[i], image_of(tool->frame(i % 3 + 1)));
    // With equal frames the loop above would also pass for a cursor that stands still.
    QVERIFY(image_of(tool->frame(1)) != image_of(tool->frame(2)));
    QVERIFY(image_of(tool->frame(2)) != image_of(tool->frame(3)));
    QCOMPARE(tool->frame(1).hotSpot(), QPoint(16, 16));

    w->click("nolayer");
    QCOMPARE(w->canvas->cursor().shape(), Qt::CrossCursor);
    // Counted after the click, because putting the cross back is itself a cursor change that the
    // lambda records.
    const int changes = shown.size();
    // Switched off, the tool keeps no timer, so no later tick can change
    // the cursor; whatever was queued has run.
    QVERIFY(QAbstractEventDispatcher::instance()->registeredTimers(tool).isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(shown.size(), changes);
}

VELK_TEST(Test_focus)
#include "test_focus.moc"

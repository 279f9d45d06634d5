/*
 * Covers the hand tool in two parts: the text of its read-out, and the drag that moves the canvas.
 * The first suite calls hand_tool_readout() by itself under two locales. The second starts with a
 * window whose hand tool is already on, sends it presses, moves and releases, and compares the
 * canvas edges, the saved views, the drawn pixels and the cursor. The release that ends a drag
 * saves one view, even when the pointer has not moved.
 */
#include "velk_test.h"

#include "nav_fixture.h"
#include "navigation/qt_widget_handtool.h"
#include "navigation/qt_widget_history.h"

#include <QAbstractEventDispatcher>
#include <QSignalSpy>
#include <QTest>

#include <QLocale>

#include <clocale>
#include <cmath>

using nav_test::Nav_window;
using VELK::hand_tool_readout;
using VELK::Qt_widget;
using VELK::Qt_widget_handtool;

namespace {

QImage image_of(const QCursor& c) { return c.pixmap().toImage(); }

// Compares pictures rather than QCursor objects, since two cursors built from equal pixmaps need
// not compare equal. The shape test rules out stock cursors, which have no pixmap to compare.
bool shows(const QCursor& on_canvas, const QCursor& expected)
{
    return on_canvas.shape() == Qt::BitmapCursor && image_of(on_canvas) == image_of(expected);
}

// Shifted edges such as -1.4 are rounded doubles, hence the small tolerance.
bool near(double a, double b) { return std::fabs(a - b) < 1e-12; }

} // namespace

class Test_hand_tool_readout : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void never_longer_than_49_characters();
};

namespace {

// Sets the C library's number locale and Qt's default locale for as long as
// it lives, as a user's environment would; false when the system lacks the
// locale (scripts/install-deps generates it).
class Numeric_locale {
public:
    // The name of the current locale is copied at once: the next setlocale() call, made in the
    // body, may overwrite the string that this one returns.
    explicit Numeric_locale(const QByteArray& name) : saved(std::setlocale(LC_NUMERIC, nullptr)), saved_qt(QLocale())
    {
        // A null result means that the system does not know the locale and the old one is still
        // set. The caller has to look at ok before it relies on the change.
        ok = std::setlocale(LC_NUMERIC, name.constData()) != nullptr;
        // Qt gets the name without its encoding: de_DE.UTF-8 is cut to de_DE, while C stays C.
        QLocale::setDefault(QLocale(QString::fromLatin1(name.left(5))));
    }
    // Runs also when a failed check leaves the test function early, so a comma locale does not
    // leak into later rows.
    ~Numeric_locale()
    {
        std::setlocale(LC_NUMERIC, saved.constData());
        QLocale::setDefault(saved_qt);
    }
    bool ok = false;

private:
    QByteArray saved;
    QLocale saved_qt;
};

} // namespace

// Every row in the C locale and again in a locale whose decimal mark is a
// comma: the read-out stays the same.
void Test_hand_tool_readout::text_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<QString>("expected");
    // A number has six decimals and is right-aligned in 20 characters: 12 blanks and the 8 of
    // 0.000000. With the labels the line is 4 + 20 + 5 + 20 = 49 characters. In the wide row 1e20
    // takes 28, so 4 + 28 + 5 leaves 12 for the dy field, all of them blanks.
    const QString pad12(12, ' ');
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // Puts the locale into the row's name, which keeps the names of the two passes apart, and
        // fills the first column. It hands back a pointer because the deduced return type of a
        // lambda would drop the reference and ask for a copy of the row.
        const auto row = [locale](const char* name) {
            return &(QTest::newRow(qPrintable(QString::fromLatin1(name) + ", " + locale)) << QByteArray(locale));
        };
        *row("at the press point") << 0.0 << 0.0 << " dx=" + pad12 + "0.000000, dy=" + pad12 + "0.000000";
        *row("negative, rounded") << 0.2 << -1.5000004
                                  << " dx=" + pad12 + "0.200000, dy=" + QString(11, ' ') + "-1.500000";
        *row("half") << 0.5 << 1234.5 << " dx=" + pad12 + "0.500000, dy=" + QString(9, ' ') + "1234.500000";
        // A number wider than its field pushes the rest out at 49 characters.
        *row("wide dx") << 1e20 << 1.0 << " dx=100000000000000000000.000000, dy=" + pad12;
    }
}

void Test_hand_tool_readout::text()
{
    QFETCH(QByteArray, locale);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(QString, expected);
    Numeric_locale in(locale);
    QVERIFY2(in.ok, "the locale is not installed: run scripts/install-deps");
    QCOMPARE(hand_tool_readout(dx, dy), expected);
}

void Test_hand_tool_readout::never_longer_than_49_characters()
{
    // Both numbers have 301 digits before the decimal mark, so the cut falls inside dx and the dy
    // label is not reached.
    const QString huge = hand_tool_readout(-1e300, 1e300);
    QCOMPARE(huge.size(), 49);
    QVERIFY(huge.startsWith(" dx=-10000000000000000"));
}

class Test_handtool : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readout_signs_data();
    void readout_signs();
    void release_shifts_the_window_data();
    void release_shifts_the_window();
    void press_and_release_on_one_pixel_saves_an_equal_view();
    void redrawing_the_feedback_erases_it_exactly_data();
    void redrawing_the_feedback_erases_it_exactly();
    void modified_press_starts_nothing();
    void cursors_follow_the_drag_and_are_restored();
    void cursor_comes_back_after_something_else_changed_it();

private:
    std::unique_ptr<Nav_window> w;
    Qt_widget_handtool* tool = nullptr;
};

void Test_handtool::init()
{
    // Unlike a bare window, the one used here has the tool chosen already, so the tests can press
    // on the canvas at once.
    w = nav_test::make_window();
    w->click("handtool");
    tool = w->layer<Qt_widget_handtool>("handtoollayer");
    QVERIFY(tool && tool->is_active());
}

void Test_handtool::cleanup() { w.reset(); }

void Test_handtool::readout_signs_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    // 50 pixels are 0.2 world units. Up on the screen counts as positive dy, although pixel y
    // falls from 250 to 200.
    QTest::newRow("right and up") << QPoint(300, 200) << 0.2 << 0.2;
    QTest::newRow("left and down") << QPoint(200, 300) << -0.2 << -0.2;
    QTest::newRow("at the press point") << QPoint(250, 250) << 0.0 << 0.0;
}

void Test_handtool::readout_signs()
{
    QFETCH(QPoint, pointer);
    QFETCH(double, dx);
    QFETCH(double, dy);
    w->press(QPoint(250, 250));
    // readout() measures from the press to the pixel it is given, so no move event is needed here.
    QCOMPARE(tool->readout(pointer.x(), pointer.y()), hand_tool_readout(dx, dy));
    w->release(QPoint(250, 250));
}

void Test_handtool::release_shifts_the_window_data()
{
    // On the canvas from -1 to 1 a pixel is 1/250 of a world unit.
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<double>("x_min");
    QTest::addColumn<double>("y_min");
    // The window moves against the drag, which keeps the grabbed point under the pointer: 100
    // pixels to the right are 0.4 units, and x_min goes from -1 to -1.4.
    QTest::newRow("right by 100 pixels") << QPoint(250, 250) << QPoint(350, 250) << -1.4 << -1.0;
    QTest::newRow("up by 50 pixels") << QPoint(250, 250) << QPoint(250, 200) << -1.0 << -1.2;
    QTest::newRow("right by a screen width") << QPoint(0, 250) << QPoint(500, 250) << -3.0 << -1.0;
    // 100 pixels to the left give x_min = -1 + 0.4 = -0.6, and 250 pixels down give y_min = -1 + 1
    // = 0.
    QTest::newRow("left and down") << QPoint(300, 100) << QPoint(200, 350) << -0.6 << 0.0;
}

void Test_handtool::release_shifts_the_window()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(double, x_min);
    QFETCH(double, y_min);
    const size_t views = w->toolbar->history()->atoms().size();
    w->press(from);
    // A stop halfway makes the tool replace feedback that it has already drawn; the shift still
    // has to be the whole way from press to release.
    w->move((from + to) / 2);
    w->move(to);
    w->release(to);

    QVERIFY2(near(w->canvas->x_min(), x_min), qPrintable(QString::number(w->canvas->x_min())));
    QVERIFY2(near(w->canvas->y_min(), y_min), qPrintable(QString::number(w->canvas->y_min())));
    // A pan keeps the width, so this check also settles x_max without a column for it.
    QVERIFY(near(w->canvas->x_max() - w->canvas->x_min(), 2.0));
    QCOMPARE(w->toolbar->history()->atoms().size(), views + 1);
    QVERIFY(!tool->is_dragging());
    // The line and read-out were drawn in green last, and the pen keeps it.
    QCOMPARE(w->canvas->color(), QColor(0, 255, 0));
}

void Test_handtool::press_and_release_on_one_pixel_saves_an_equal_view()
{
    // Without a move no feedback is drawn in green, so the pen has to end as it began, unlike
    // after a real drag.
    const QColor pen = w->canvas->color();
    const size_t views = w->toolbar->history()->atoms().size();
    QSignalSpy ranges(w->canvas, &Qt_widget::rangesChanged);
    w->press(QPoint(120, 80));
    w->release(QPoint(120, 80));
    QCOMPARE(ranges.count(), 1);
    // Compared exactly: a shift by zero must not move an edge by even a rounding error.
    QCOMPARE(w->canvas->x_min(), -1.0);
    QCOMPARE(w->canvas->y_max(), 1.0);
    QCOMPARE(w->toolbar->history()->atoms().size(), views + 1);
    QCOMPARE(w->canvas->color(), pen);
}

void Test_handtool::redrawing_the_feedback_erases_it_exactly_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("ratio 1") << 1.0;
    QTest::newRow("ratio 2") << 2.0; // drawn at twice the pixels, erased as exactly
}

void Test_handtool::redrawing_the_feedback_erases_it_exactly()
{
    QFETCH(qreal, ratio);
    // Set before the first picture is taken, so that the pictures compared below have the same
    // size in pixels.
    w->canvas->set_pixel_ratio(ratio);
    QCOMPARE(w->canvas->get_pixmap().devicePixelRatio(), ratio);
    const QImage before = w->picture();
    w->press(QPoint(100, 100));
    w->move(QPoint(300, 200));
    const QImage at_a = w->picture();
    // Without this check the test would pass for a tool that draws nothing.
    QVERIFY(at_a != before);
    // A detour over two other places, then back to (300, 200). One pixel left over from any of the
    // steps would make the last picture differ from the first one taken there.
    w->move(QPoint(120, 420));
    w->move(QPoint(40, 30));
    w->move(QPoint(300, 200));
    QCOMPARE(w->picture(), at_a);
}

void Test_handtool::modified_press_starts_nothing()
{
    const QImage before = w->picture();
    QSignalSpy ranges(w->canvas, &Qt_widget::rangesChanged);
    w->press(QPoint(100, 100), Qt::ShiftModifier);
    QVERIFY(!tool->is_dragging());
    // The closed hand goes with a drag, so a press that starts none has to leave the open hand.
    QVERIFY(shows(w->canvas->cursor(), Qt_widget_handtool::open_hand_cursor()));
    w->move(QPoint(300, 200));
    QCOMPARE(w->picture(), before);
    w->release(QPoint(300, 200), Qt::ShiftModifier);
    // A plain release without a drag moves nothing.
    w->release(QPoint(300, 200));
    QCOMPARE(ranges.count(), 0);
}

void Test_handtool::cursors_follow_the_drag_and_are_restored()
{
    const QCursor open = Qt_widget_handtool::open_hand_cursor();
    QVERIFY(shows(w->canvas->cursor(), open));
    QCOMPARE(w->canvas->cursor().hotSpot(), QPoint(16, 16));
    w->press(QPoint(100, 100));
    QVERIFY(shows(w->canvas->cursor(), Qt_widget_handtool::closed_hand_cursor()));
    w->release(QPoint(100, 100));
    QVERIFY(shows(w->canvas->cursor(), open));

    w->click("nolayer");
    // The cross is the cursor that the canvas had before the tool was chosen.
    QCOMPARE(w->canvas->cursor().shape(), Qt::CrossCursor);
}

void Test_handtool::cursor_comes_back_after_something_else_changed_it()
{
    // Plays the part of other code that sets the cursor while the tool is on. The hand comes back
    // later, from the event loop, which is why the check below retries.
    w->canvas->setCursor(Qt::WaitCursor);
    QTRY_VERIFY(shows(w->canvas->cursor(), Qt_widget_handtool::open_hand_cursor()));
    // In the middle of a drag it is the closed hand that has to come back.
    w->press(QPoint(100, 100));
    w->canvas->setCursor(Qt::WaitCursor);
    QTRY_VERIFY(shows(w->canvas->cursor(), Qt_widget_handtool::closed_hand_cursor()));
    w->release(QPoint(100, 100));

    // Switched off, the tool leaves the cursor alone: it keeps no timer
    // that could set it later, and whatever was queued has run.
    w->click("nolayer");
    // Set after the tool is off, so a tool that still acted would replace it with a hand.
    w->canvas->setCursor(Qt::WaitCursor);
    QVERIFY(QAbstractEventDispatcher::instance()
                ->registeredTimers(w->layer<Qt_widget_handtool>("handtoollayer"))
                .isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(w->canvas->cursor().shape(), Qt::WaitCursor);
}

VELK_TEST(Test_hand_tool_readout)
VELK_TEST(Test_handtool)
#include "test_handtool.moc"

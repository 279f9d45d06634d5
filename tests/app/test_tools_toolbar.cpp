// The tools toolbar: "Input Point" and "Deactivate Layer" switch the point
// input on and off; the navigation tools take the clicks while they are on.
#include "app_fixture.h"
#include "velk_test.h"

#include <QButtonGroup>
#include <QHelpEvent>
#include <QToolTip>
#include <QtTest>

#include <memory>

using namespace app_test;

namespace {

// Clicks the middle of the canvas and tells whether a point was added.
bool click_adds_point(MyWindow& w)
{
    // The count is taken before the click and compared for exactly one more, so the result depends
    // neither on points already stored nor on an empty store. No new point and two new points both
    // give false. A point that was added stays in the store.
    const std::size_t before = point_store.size();
    VELK::Qt_widget* c = w.get_canvas();
    // The middle comes from the canvas's current size, 400 by 300 giving (200, 150), so the window
    // has to be laid out before this is called.
    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(c->width() / 2, c->height() / 2));
    return point_store.size() == before + 1;
}

} // namespace

// Qt Test runs the private slots one by one, with init before and cleanup after each test function
// and each data row. The test functions each build their own window, so button states never carry
// over; what lives outside the window has to be reset.
class Test_tools_toolbar : public QObject {
    Q_OBJECT

private slots:
    // navigation_tools_take_the_clicks expects an empty point_store, so no point of an earlier
    // test may be left when it starts.
    void init() { reset_shared_state(); }

    // Runs after a failed test too. The tests' own windows are locals, already destroyed when the
    // test function returned, so they cannot be deleted a second time here.
    void cleanup() { qDeleteAll(stray_windows()); }

    void buttons_and_place()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        Tools_toolbar* tools = w.get_tools_toolbar();
        // The meta-object reports the class only if it has its own Q_OBJECT; without that the name
        // of a base class would appear.
        QCOMPARE(tools->metaObject()->className(), "Tools_toolbar");
        QCOMPARE(tools->objectName(), QStringLiteral("NT"));
        QCOMPARE(w.get_standard_toolbar()->objectName(), QStringLiteral("ST"));

        QToolButton* off = tools_button(w, "deactivate layer");
        QToolButton* on = tools_button(w, "pointtool");
        // A failed QVERIFY returns from the test, so the pointers are not used below when a button
        // is missing.
        QVERIFY(off && on);
        QCOMPARE(off->text(), QStringLiteral("Deactivate Layer"));
        QCOMPARE(on->text(), QStringLiteral("Input Point"));
        // "Input Point" is on from the start, as the point input is.
        QVERIFY(!off->isChecked());
        QVERIFY(on->isChecked());
        for (QToolButton* b : {off, on}) {
            QVERIFY(b->isCheckable());
            QVERIFY(!b->icon().isNull());
            // A widget counts as visible only once its window is shown, hence show_and_settle
            // first.
            QVERIFY(b->isVisible());
        }
        // In an exclusive group, checking one button unchecks the others, and a click on the
        // checked one leaves it checked. The tests of switching rely on both.
        QVERIFY(tools->group()->exclusive());
        QToolButton* move = tools_button(w, "movetool");
        QToolButton* del = tools_button(w, "deletetool");
        QVERIFY(move && del);
        QCOMPARE(move->text(), QStringLiteral("Move Point"));
        QCOMPARE(del->text(), QStringLiteral("Delete Point"));
        for (QToolButton* b : {move, del}) {
            QVERIFY(b->isCheckable());
            QVERIFY(!b->isChecked());
            QVERIFY(!b->icon().isNull());
            QVERIFY(b->isVisible());
        }
        // QRect::right() is left + width - 1, so touching buttons pass: one at x 0 with width 30
        // ends at 29, and the next may start at 30.
        QVERIFY(on->geometry().right() < move->geometry().left());
        QVERIFY(move->geometry().right() < del->geometry().left());
        QToolButton* exclude = tools_button(w, "excludetool");
        QToolButton* include = tools_button(w, "includetool");
        QVERIFY(exclude && include);
        QCOMPARE(exclude->text(), QStringLiteral("Exclude Points"));
        QCOMPARE(include->text(), QStringLiteral("Include Points"));
        for (QToolButton* b : {exclude, include}) {
            QVERIFY(b->isCheckable());
            QVERIFY(!b->isChecked());
            QVERIFY(!b->icon().isNull());
            QVERIFY(b->isVisible());
        }
        QVERIFY(del->geometry().right() < exclude->geometry().left());
        QVERIFY(exclude->geometry().right() < include->geometry().left());
        // Comparing the whole list fixes the order in the group and also fails if a further button
        // joins it.
        QCOMPARE(tools->group()->buttons(), QList<QAbstractButton*>({off, on, move, del, exclude, include}));

        // "Deactivate Layer" then "Input Point", and the standard toolbar
        // left of the tools toolbar in the same row.
        QVERIFY(off->geometry().right() < on->geometry().left());
        const QRect st = w.get_standard_toolbar()->geometry();
        const QRect nt = tools->geometry();
        QCOMPARE(st.top(), nt.top());
        QVERIFY(st.right() < nt.left());
    }

    void input_is_on_at_start()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        QCOMPARE(w.get_canvas()->cursor().shape(), Qt::CrossCursor);
        QVERIFY(click_adds_point(w));
    }

    // The first press of "Deactivate Layer" switches the input off.
    void deactivate_right_after_start_switches_input_off()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        // "Input Point" is deliberately not pressed first: the input that is on from the start
        // must go off as well.
        QTest::mouseClick(tools_button(w, "deactivate layer"), Qt::LeftButton);
        QVERIFY(tools_button(w, "deactivate layer")->isChecked());
        QVERIFY(!tools_button(w, "pointtool")->isChecked());
        QVERIFY(!click_adds_point(w));
    }

    // The toolbars' own context menu names them as a user reads them; the
    // object names stay.
    void toolbar_titles()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        QCOMPARE(w.get_standard_toolbar()->windowTitle(), QStringLiteral("Navigation"));
        QCOMPARE(w.get_tools_toolbar()->windowTitle(), QStringLiteral("Tools"));
        // createPopupMenu hands ownership of the menu to its caller.
        std::unique_ptr<QMenu> popup(w.createPopupMenu());
        QVERIFY(popup);
        QStringList entries;
        for (QAction* a : popup->actions())
            if (!a->isSeparator())
                entries << a->text();
        // The window's docks come first, then its toolbars.
        QCOMPARE(entries, QStringList({"&Fit Panel", "Navigation", "Tools"}));
    }

    // "Deactivate Layer" after "Input Point" stops the input and gives the
    // canvas back the cursor it had when the input went on.
    void switching_the_input_off_and_on()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        QToolButton* off = tools_button(w, "deactivate layer");
        QToolButton* on = tools_button(w, "pointtool");
        VELK::Qt_widget* canvas = w.get_canvas();
        const Qt::CursorShape at_start = canvas->cursor().shape();

        // The input is on already, so this press must leave it on and not upset the switching off
        // that follows.
        QTest::mouseClick(on, Qt::LeftButton);
        QVERIFY(on->isChecked());
        QTest::mouseClick(off, Qt::LeftButton);
        QVERIFY(off->isChecked());
        QVERIFY(!on->isChecked());
        QVERIFY(!click_adds_point(w));
        QCOMPARE(canvas->cursor().shape(), at_start);

        // Set while the input is off, and different from the cross, so the change to the cross and
        // the return to this cursor can both be seen.
        canvas->setCursor(Qt::PointingHandCursor);
        QTest::mouseClick(on, Qt::LeftButton);
        QVERIFY(on->isChecked());
        QVERIFY(!off->isChecked());
        QCOMPARE(canvas->cursor().shape(), Qt::CrossCursor);
        QVERIFY(click_adds_point(w));

        QTest::mouseClick(off, Qt::LeftButton);
        QCOMPARE(canvas->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!click_adds_point(w));
    }

    void a_button_that_is_on_stays_on_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("input_on");
        QTest::newRow("Input Point") << "pointtool" << true;
        QTest::newRow("Deactivate Layer after Input Point") << "deactivate layer" << false;
    }

    void a_button_that_is_on_stays_on()
    {
        QFETCH(QString, name);
        QFETCH(bool, input_on);
        MyWindow w(500, 500);
        show_and_settle(w);
        QTest::mouseClick(tools_button(w, "pointtool"), Qt::LeftButton);
        QToolButton* b = tools_button(w, qPrintable(name));
        // Two presses, because a button that merely toggled would go on with the first and off
        // with the second.
        QTest::mouseClick(b, Qt::LeftButton);
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(b->isChecked());
        QCOMPARE(click_adds_point(w), input_on);
    }

    // While a navigation tool is on, it takes the clicks: no points, even
    // with "Input Point" on; without a tool the clicks add points again.
    void navigation_tools_take_the_clicks_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("Focus on region") << "focus on region";
        QTest::newRow("Focus on point") << "focus";
        QTest::newRow("Pan tool") << "handtool";
    }

    void navigation_tools_take_the_clicks()
    {
        QFETCH(QString, tool);
        MyWindow w(500, 500);
        show_and_settle(w);
        // With the input on, a click that the navigation tool let through would add a point.
        QTest::mouseClick(tools_button(w, "pointtool"), Qt::LeftButton);
        QTest::mouseClick(standard_button(w, qPrintable(tool)), Qt::LeftButton);
        QVERIFY(standard_button(w, qPrintable(tool))->isChecked());
        QVERIFY(!click_adds_point(w));
        // click_adds_point is also false when two points are added; the empty store rules that
        // out.
        QVERIFY(point_store.empty());

        // "Input Point" is not pressed again, so the input must have stayed on beneath the tool.
        QTest::mouseClick(standard_button(w, "nolayer"), Qt::LeftButton);
        QVERIFY(click_adds_point(w));
    }

    void tool_tips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tip");
        QTest::newRow("Deactivate Layer") << "deactivate layer"
                                          << "Deactivate Layer";
        QTest::newRow("Input Point") << "pointtool"
                                     << "Input Point";
        QTest::newRow("Move Point") << "movetool"
                                    << "Move Point";
        QTest::newRow("Delete Point") << "deletetool"
                                      << "Delete Point";
        // Here the tip says more than the button's text, so it cannot simply be taken from that
        // text.
        QTest::newRow("Exclude Points") << "excludetool"
                                        << "Exclude Points: drag a rectangle, or with Shift a freehand outline";
        QTest::newRow("Include Points") << "includetool"
                                        << "Include Points: drag a rectangle, or with Shift a freehand outline";
    }

    void tool_tips()
    {
        QFETCH(QString, name);
        QFETCH(QString, tip);
        MyWindow w(500, 500);
        show_and_settle(w);
        QToolButton* b = tools_button(w, qPrintable(name));
        QCOMPARE(b->toolTip(), tip);
        // What hovering shows.
        const QPoint at = b->rect().center();
        // Sending the event directly spares the wait for the hover delay. It carries the same spot
        // twice, in the button's and in screen coordinates.
        QHelpEvent hover(QEvent::ToolTip, at, b->mapToGlobal(at));
        QApplication::sendEvent(b, &hover);
        // Retries for a while, as the tip need not be up at once.
        QTRY_COMPARE(QToolTip::text(), tip);
        // The tip belongs to the whole application, not to this window, so it is dismissed before
        // the next row.
        QToolTip::hideText();
    }
};

VELK_TEST(Test_tools_toolbar)
#include "test_tools_toolbar.moc"

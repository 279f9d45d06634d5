/*
 * Drives the toolbar in a window: its buttons, the choice of one tool at a time, zooming, the
 * history and View All. A click goes through the toolbar to a layer, the canvas or the history,
 * and the tests read the result from the layers' states, the canvas edges and the saved views.
 * Tool buttons have ids, with 0 for no tool; the toolbar remembers the last one, so that a second
 * click on a tool switches it off. The View All tests also call view_all_window() by itself, with
 * boxes too wide for a canvas to show.
 */
#include "velk_test.h"

#include "nav_fixture.h"
#include "navigation/qt_widget_history.h"

#include <QButtonGroup>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>

using nav_test::Nav_window;
using VELK::Qt_widget;
using VELK::Qt_widget_layer;
using VELK::Qt_widget_standard_toolbar;
using VELK::World_box;
using VELK::World_point;

namespace {

// Object names by which the layers are looked up. The first three belong to tools that exclude one
// another; the last shows the coordinates and is on from the start.
const char* const tool_layers[] = {"zoomrectlayer", "focuslayer", "handtoollayer", "showcoordlayer"};

// Records the layers' activations and deactivations in order.
QStringList* watch_layers(const Nav_window& w)
{
    // On the heap, because the lambdas keep its address after this function has returned. The
    // caller takes ownership.
    auto* log = new QStringList;
    for (const char* name : tool_layers) {
        Qt_widget_layer* layer = w.layer(name);
        // A copy goes into both lambdas, so they do not depend on the loop variable.
        const QString n = QString::fromLatin1(name);
        QObject::connect(layer, &Qt_widget_layer::activated, layer, [log, n] { *log << "on " + n; });
        QObject::connect(layer, &Qt_widget_layer::deactivated, layer, [log, n] { *log << "off " + n; });
    }
    return log;
}

// Signatures in the order of their declaration. Starting at methodOffset() leaves out what the
// base classes bring, such as QObject's deleteLater().
QStringList methods_of(const QMetaObject* m, QMetaMethod::MethodType type)
{
    QStringList out;
    for (int i = m->methodOffset(); i < m->methodCount(); ++i)
        if (m->method(i).methodType() == type)
            out << QString::fromLatin1(m->method(i).methodSignature());
    return out;
}

// The four corners of a box, as a table's cell.
struct Box {
    // The default values also make the type default-constructible, which the meta-type system asks
    // of a column type.
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};

// The box of four points as far out as 1e305, far wider than any view, and
// their centroid.
const World_box wide_box{-1e305, 1e305, -1e305, 1e305};
// Lies away from the middle of the box, (0, 0), on both axes, so a view centred on the wrong one
// of the two is noticed.
const World_point wide_centroid{3.75e304, -2.25e304};

} // namespace

// Table columns need their types declared to the meta-type system. The macro has to stand outside
// any namespace and ahead of the first use of the type.
Q_DECLARE_METATYPE(Box)
Q_DECLARE_METATYPE(std::optional<World_point>)

class Test_standard_toolbar : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void buttons_data();
    void buttons();
    void state_after_construction();
    void choosing_a_tool_switches_the_old_one_off_first();
    void clicking_the_active_tool_again_switches_it_off();
    void deactivate_button_stays_on_and_switches_tools_off();
    void zoom_in_then_out_returns_to_the_same_view();
    void back_and_forward_follow_the_history();
    void two_toolbars_keep_their_own_last_click();
    void toolbar_without_a_main_window_has_no_coordinates();
    void meta_objects();
    void view_all_window_of_points_wider_than_the_widest_data();
    void view_all_window_of_points_wider_than_the_widest();
    void view_all_shows_points_wider_than_any_view_where_they_are_data();
    void view_all_shows_points_wider_than_any_view_where_they_are();

private:
    std::unique_ptr<Nav_window> w;
};

void Test_standard_toolbar::init() { w = nav_test::make_window(); }

void Test_standard_toolbar::cleanup() { w.reset(); }

void Test_standard_toolbar::buttons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tool_tip");
    QTest::addColumn<bool>("checkable");
    // The first text is the object name by which the tests find a button; the second is both its
    // label and its tool tip. Buttons that act once are not checkable, while the tools and the
    // coordinates show whether they are on.
    QTest::newRow("back") << "History Back"
                          << "History Back" << false;
    QTest::newRow("forward") << "History Forward"
                             << "History Forward" << false;
    QTest::newRow("zoom in") << "Zoom in"
                             << "Scaling factor X2" << false;
    QTest::newRow("zoom out") << "Zoom out"
                              << "Scaling factor 1/2" << false;
    QTest::newRow("no tool") << "nolayer"
                             << "Deactivate Standard Layer" << true;
    QTest::newRow("zoom rectangle") << "focus on region"
                                    << "Focus on region" << true;
    QTest::newRow("focus") << "focus"
                           << "Focus on point" << true;
    QTest::newRow("pan") << "handtool"
                         << "Pan tool" << true;
    QTest::newRow("coordinates") << "mouse"
                                 << "Mouse Coordinates" << true;
    QTest::newRow("view all") << "View All"
                              << "View All" << false;
}

void Test_standard_toolbar::buttons()
{
    QFETCH(QString, name);
    QFETCH(QString, tool_tip);
    QFETCH(bool, checkable);
    QToolButton* b = w->button(qPrintable(name));
    QVERIFY(b);
    QCOMPARE(b->text(), tool_tip);
    QCOMPARE(b->toolTip(), tool_tip);
    QCOMPARE(b->isCheckable(), checkable);
    QVERIFY(!b->icon().isNull());
    // Fails also when the toolbar is too narrow, since Qt then hides the buttons that do not fit.
    QVERIFY(b->isVisible());
}

void Test_standard_toolbar::state_after_construction()
{
    QStringList order;
    // Turns the toolbar into a list of names with a bar for a separator, so that one comparison
    // covers both the order and the grouping.
    for (QAction* a : w->toolbar->actions())
        order << (a->isSeparator() ? QString("|") : w->toolbar->widgetForAction(a)->objectName());
    QCOMPARE(order, (QStringList{"History Back", "History Forward", "|", "Zoom in", "Zoom out", "|", "nolayer",
                                 "focus on region", "focus", "handtool", "|", "mouse", "View All"}));
    QCOMPARE(w->toolbar->windowTitle(), QString("Navigation"));
    QCOMPARE(w->window.toolBarArea(w->toolbar), Qt::TopToolBarArea);

    QVERIFY(w->button("nolayer")->isChecked());
    QVERIFY(w->button("mouse")->isChecked());
    for (const char* tool : {"focus on region", "focus", "handtool"})
        QVERIFY(!w->button(tool)->isChecked());
    for (const char* name : {"zoomrectlayer", "focuslayer", "handtoollayer"}) {
        QVERIFY(!w->layer(name)->is_active());
        // A tool that is on keeps its events from the user's layers. The coordinates layer,
        // checked below, just watches and lets them pass.
        QVERIFY(w->layer(name)->does_eat_events());
    }
    QVERIFY(w->layer("showcoordlayer")->is_active());
    QVERIFY(!w->layer("showcoordlayer")->does_eat_events());
    // Id 0 is the nolayer button. The button group and the toolbar's own record have to agree from
    // the start.
    QCOMPARE(w->toolbar->tool_group()->checkedId(), 0);
    QCOMPARE(w->toolbar->get_last_clicked_id(), 0);

    // The first view is the only one: both history buttons stay disabled.
    QCOMPARE(w->toolbar->history()->atoms().size(), size_t(1));
    QVERIFY(!w->button("History Back")->isEnabled());
    QVERIFY(!w->button("History Forward")->isEnabled());

    QCOMPARE(w->canvas->cursor().shape(), Qt::CrossCursor);
    QCOMPARE(w->canvas->focusPolicy(), Qt::NoFocus);
    // The coordinates need moves without a pressed button, which Qt delivers to a widget with
    // mouse tracking on.
    QVERIFY(w->canvas->hasMouseTracking());
    // The four tools' layers and the one of the wheel, keys and middle button.
    QCOMPARE(w->canvas->get_standard_layers().size(), size_t(5));
}

void Test_standard_toolbar::choosing_a_tool_switches_the_old_one_off_first()
{
    std::unique_ptr<QStringList> log(watch_layers(*w));
    w->click("focus on region");
    // The nolayer button was the one checked before, and it has no layer to report as switched
    // off.
    QCOMPARE(*log, QStringList{"on zoomrectlayer"});
    QCOMPARE(w->canvas->focusPolicy(), Qt::StrongFocus);

    log->clear();
    w->click("handtool");
    // Off has to come before on. The old tool puts back what it changed on the canvas, and in the
    // other order that could undo the settings of the new one, such as the hand cursor checked
    // below.
    QCOMPARE(*log, (QStringList{"off zoomrectlayer", "on handtoollayer"}));
    QCOMPARE(w->canvas->focusPolicy(), Qt::NoFocus);
    QCOMPARE(w->canvas->cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(w->toolbar->get_last_clicked_id(), 3);

    log->clear();
    w->click("focus");
    QCOMPARE(*log, (QStringList{"off handtoollayer", "on focuslayer"}));
    // The focus tool shows its first frame on a later tick, so the cross seen here is the one that
    // the hand tool put back.
    QCOMPARE(w->canvas->cursor().shape(), Qt::CrossCursor);
}

void Test_standard_toolbar::clicking_the_active_tool_again_switches_it_off()
{
    // Clicked before the log is connected, so the list holds nothing but the effect of the second
    // click.
    w->click("handtool");
    std::unique_ptr<QStringList> log(watch_layers(*w));
    // An exclusive button group leaves its checked button down on a second click. The toolbar
    // tells a repeat from a first click by the last id, here 3, and falls back to the nolayer
    // button.
    w->click("handtool");
    QCOMPARE(*log, QStringList{"off handtoollayer"});
    QVERIFY(!w->button("handtool")->isChecked());
    QVERIFY(w->button("nolayer")->isChecked());
    QCOMPARE(w->toolbar->get_last_clicked_id(), 0);
    QCOMPARE(w->canvas->cursor().shape(), Qt::CrossCursor);

    // And a third click chooses it again.
    w->click("handtool");
    // The last id went back to 0 with the second click, so id 3 counts as a new choice and not as
    // another repeat.
    QVERIFY(w->layer("handtoollayer")->is_active());
}

void Test_standard_toolbar::deactivate_button_stays_on_and_switches_tools_off()
{
    std::unique_ptr<QStringList> log(watch_layers(*w));
    // A repeated click on this button is no toggle: unlike a tool it stays checked, and no layer
    // hears of it.
    w->click("nolayer");
    QVERIFY(w->button("nolayer")->isChecked());
    QCOMPARE(w->toolbar->get_last_clicked_id(), 0);
    QVERIFY(log->isEmpty());

    w->click("focus");
    log->clear();
    w->click("nolayer");
    QCOMPARE(*log, QStringList{"off focuslayer"});
    QVERIFY(w->button("nolayer")->isChecked());
    QVERIFY(!w->button("focus")->isChecked());
    QCOMPARE(w->toolbar->get_last_clicked_id(), 0);
}

void Test_standard_toolbar::zoom_in_then_out_returns_to_the_same_view()
{
    w->click("Zoom in");
    // Twice the scale around the same centre: 500 pixels at 500 per unit show one unit, from -0.5
    // to 0.5.
    QCOMPARE(w->canvas->x_scale(), 500.0);
    QCOMPARE(w->canvas->x_min(), -0.5);
    QCOMPARE(w->canvas->y_max(), 0.5);
    w->click("Zoom out");
    // Scaling by 2 and back is exact in doubles, so the old edges are expected without a
    // tolerance.
    QCOMPARE(w->canvas->x_scale(), 250.0);
    QCOMPARE(w->canvas->y_scale(), 250.0);
    QCOMPARE(w->canvas->x_min(), -1.0);
    QCOMPARE(w->canvas->x_max(), 1.0);
    QCOMPARE(w->canvas->y_min(), -1.0);
    QCOMPARE(w->canvas->y_max(), 1.0);
    // The view at the start, the zoom in and the zoom out. Coming back to an equal view is stored
    // like any other change.
    QCOMPARE(w->toolbar->history()->atoms().size(), size_t(3));
}

void Test_standard_toolbar::back_and_forward_follow_the_history()
{
    QToolButton* back = w->button("History Back");
    QToolButton* forward = w->button("History Forward");
    w->click("Zoom in");
    // The zoom is the second of two views and the last one, so there is a view behind it and none
    // ahead.
    QVERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());

    w->click("History Back");
    QCOMPARE(w->canvas->x_min(), -1.0);
    QCOMPARE(w->canvas->x_max(), 1.0);
    QVERIFY(!back->isEnabled());
    QVERIFY(forward->isEnabled());

    w->click("History Forward");
    QCOMPARE(w->canvas->x_min(), -0.5);
    QVERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());

    // The toolbar's own slots reach the same history.
    w->toolbar->back();
    QCOMPARE(w->canvas->x_min(), -1.0);
    w->toolbar->clear_history();
    QVERIFY(w->toolbar->history()->atoms().empty());
    QVERIFY(!back->isEnabled());
    QVERIFY(!forward->isEnabled());
}

void Test_standard_toolbar::two_toolbars_keep_their_own_last_click()
{
    Nav_window other;
    w->click("handtool");
    // If the toolbars shared their last id it would be 3 by now, and this first click in the
    // second window would be taken for a repeat and switch its tool off.
    other.click("handtool");
    QVERIFY(other.layer("handtoollayer")->is_active());
    QCOMPARE(other.toolbar->get_last_clicked_id(), 3);
    QVERIFY(w->layer("handtoollayer")->is_active());

    w->click("handtool");
    QVERIFY(!w->layer("handtoollayer")->is_active());
    QVERIFY(other.layer("handtoollayer")->is_active());
    QCOMPARE(other.toolbar->get_last_clicked_id(), 3);
}

void Test_standard_toolbar::toolbar_without_a_main_window_has_no_coordinates()
{
    Qt_widget canvas(nullptr, "bare canvas");
    canvas.resize(300, 300);
    // Null stands in the place of the main window. Without one there is no status bar to write to,
    // so the toolbar makes no coordinates layer.
    auto toolbar = std::make_unique<Qt_widget_standard_toolbar>(&canvas, nullptr, "bare");
    QCOMPARE(toolbar->objectName(), QString("bare"));
    QVERIFY(!toolbar->findChild<Qt_widget_layer*>("showcoordlayer"));
    // The three tools and the layer of the wheel, keys and middle button. With a main window there
    // is a fifth, showcoordlayer.
    QCOMPARE(canvas.get_standard_layers().size(), size_t(4));
    QVERIFY(!canvas.hasMouseTracking());

    QToolButton* mouse = toolbar->findChild<QToolButton*>("mouse");
    // The button exists and starts checked as in a full window. Its clicks have no layer to
    // switch, so they change its own state and must not add a layer.
    QVERIFY(mouse->isChecked());
    mouse->click();
    QVERIFY(!mouse->isChecked());
    mouse->click();
    QVERIFY(mouse->isChecked());
    QCOMPARE(canvas.get_standard_layers().size(), size_t(4));

    // A toolbar destroyed before its canvas takes its layers off the canvas.
    toolbar.reset();
    // The canvas lives on to the end of this function, so an entry left in its list would outlast
    // the toolbar that put it there.
    QVERIFY(canvas.get_standard_layers().empty());
}

void Test_standard_toolbar::meta_objects()
{
    const QMetaObject* tb = &Qt_widget_standard_toolbar::staticMetaObject;
    QCOMPARE(tb->className(), "VELK::Qt_widget_standard_toolbar");
    // Code that connects by name depends on these exact signatures, so a renamed slot or a changed
    // parameter has to show up here.
    QCOMPARE(methods_of(tb, QMetaMethod::Slot),
             (QStringList{"back()", "forward()", "clear_history()", "zoomin()", "zoomout()", "group_clicked(int)"}));
    QVERIFY(methods_of(tb, QMetaMethod::Signal).isEmpty());

    const QMetaObject* h = &VELK::Qt_widget_history::staticMetaObject;
    QCOMPARE(h->className(), "VELK::Qt_widget_history");
    QCOMPARE(methods_of(h, QMetaMethod::Slot), (QStringList{"backward()", "forward()", "save()", "clear()"}));
    // The spelling is part of the interface: a connection made with strings fails at run time, not
    // when compiling, if it changes.
    QCOMPARE(methods_of(h, QMetaMethod::Signal), (QStringList{"backwardAvaillable(bool)", "forwardAvaillable(bool)"}));

    // metaObject() reports the nearest class that has Q_OBJECT, so the tools' own classes, which
    // carry none, appear as plain layers.
    for (const char* name : tool_layers)
        QCOMPARE(w->layer(name)->metaObject()->className(), "VELK::Qt_widget_layer");
}

void Test_standard_toolbar::view_all_window_of_points_wider_than_the_widest_data()
{
    QTest::addColumn<Box>("box");
    QTest::addColumn<std::optional<World_point>>("centre");
    // How far a window may reach to either side of its centre, so 2e299 allows a full width of
    // 4e299.
    QTest::addColumn<double>("widest");
    QTest::addColumn<Box>("expected");
    const double c_x = wide_centroid.x, c_y = wide_centroid.y;
    const Box wide{wide_box.x_min, wide_box.x_max, wide_box.y_min, wide_box.y_max};
    // Both half widths of 1e305 are over the limit, so the window is cut to 2e299 on either side
    // of the centroid, not of the middle of the box.
    QTest::newRow("both axes around the centroid") << wide << std::optional<World_point>(wide_centroid) << 2e299
                                                   << Box{c_x - 2e299, c_x + 2e299, c_y - 2e299, c_y + 2e299};
    QTest::newRow("without a centre, the middle of the box")
        << wide << std::optional<World_point>() << 2e299 << Box{-2e299, 2e299, -2e299, 2e299};
    // A NaN would spread from the centre to the edges of the window, so the middle of the box, 0,
    // is used instead.
    QTest::newRow("a centre that is not a number is no centre")
        << wide << std::optional<World_point>(World_point{NAN, 1}) << 2e299 << Box{-2e299, 2e299, -2e299, 2e299};
    // The axes are treated apart. x is cut around the centre's 5e304. y fits and stays around its
    // own middle, 5, not the centre's 4; a twentieth of its length, 0.5, is added at either end.
    QTest::newRow("x too wide, y the box with its margin")
        << Box{-1e305, 1e305, 0, 10} << std::optional<World_point>(World_point{5e304, 4}) << 2e299
        << Box{5e304 - 2e299, 5e304 + 2e299, -0.5, 10.5};
    QTest::newRow("y too wide, x the box with its margin")
        << Box{0, 10, -1e305, 1e305} << std::optional<World_point>(World_point{4, -5e304}) << 2e299
        << Box{-0.5, 10.5, -5e304 - 2e299, -5e304 + 2e299};
    // A half width of 1e300 is over this limit of 1e299, so x runs from 3e299 - 1e299 to 3e299 +
    // 1e299. In y the box of length 2 gets a margin of 0.1.
    QTest::newRow("a narrower widest") << Box{-1e300, 1e300, -1, 1} << std::optional<World_point>(World_point{3e299, 0})
                                       << 1e299 << Box{2e299, 4e299, -1.1, 1.1};
    // The width of 3.4e308 is above the largest double, about 1.8e308, so subtracting the edges
    // would overflow to infinity. The result has to be finite all the same.
    QTest::newRow("the largest doubles") << Box{-1.7e308, 1.7e308, -1.7e308, 1.7e308}
                                         << std::optional<World_point>(World_point{1e308, -1e308}) << 2e299
                                         << Box{1e308 - 2e299, 1e308 + 2e299, -1e308 - 2e299, -1e308 + 2e299};
    // The centre (9, 1) plays no part when the box fits: x stays around 5 and y around 2.
    QTest::newRow("a box the widest holds keeps its middle")
        << Box{0, 10, 0, 4} << std::optional<World_point>(World_point{9, 1}) << 2e299 << Box{-0.5, 10.5, -0.2, 4.2};
    // A single point has no width of its own. The window still gets one, 1.1e299 to either side,
    // which is under the limit, so the centre (0, 0) is not used.
    QTest::newRow("one point far out keeps its middle")
        << Box{1e305, 1e305, 1e305, 1e305} << std::optional<World_point>(World_point{0, 0}) << 2e299
        << Box{1e305 - 1.1e299, 1e305 + 1.1e299, 1e305 - 1.1e299, 1e305 + 1.1e299};
}

void Test_standard_toolbar::view_all_window_of_points_wider_than_the_widest()
{
    QFETCH(Box, box);
    QFETCH(std::optional<World_point>, centre);
    QFETCH(double, widest);
    QFETCH(Box, expected);
    const World_box v = VELK::view_all_window(World_box{box.x_min, box.x_max, box.y_min, box.y_max}, centre, widest);
    // The tolerance grows with the expected edge, because neighbouring doubles near 1e308 lie
    // about 2e292 apart. The floor of 1.0 keeps it useful for edges near zero. An edge that is NaN
    // or infinite fails the comparison.
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b)); };
    QVERIFY2(near(v.x_min, expected.x_min) && near(v.x_max, expected.x_max) && near(v.y_min, expected.y_min)
                 && near(v.y_max, expected.y_max),
             qPrintable(QString("%1 %2 %3 %4").arg(v.x_min).arg(v.x_max).arg(v.y_min).arg(v.y_max)));
}

void Test_standard_toolbar::view_all_shows_points_wider_than_any_view_where_they_are_data()
{
    QTest::addColumn<QSize>("canvas_size");
    QTest::newRow("square canvas") << QSize(500, 500);
    // A shape far from square gives the two axes very different ranges at equal scales, so a
    // window that one axis can show may be too much for the other.
    QTest::newRow("wide canvas") << QSize(1000, 100);
    QTest::newRow("tall canvas") << QSize(100, 1000);
}

// On any shape of canvas: one new view, which the canvas can show, with the
// points' centroid in it, and the status bar says that the points reach
// beyond it. Points that fit take the message away again.
void Test_standard_toolbar::view_all_shows_points_wider_than_any_view_where_they_are()
{
    QFETCH(QSize, canvas_size);
    Qt_widget* c = w->canvas;
    c->setFixedSize(canvas_size);
    // The new size arrives through the event loop, so wait for it before the view is computed from
    // it.
    QTRY_COMPARE(c->size(), canvas_size);
    w->toolbar->set_points_box([] { return std::optional<World_box>(wide_box); });
    int asked = 0;
    w->toolbar->set_points_centre([&asked] {
        ++asked;
        return std::optional<World_point>(wide_centroid);
    });
    // Created after the resize, so that a change of range caused by the new size is not counted.
    QSignalSpy ranges(c, &Qt_widget::rangesChanged);
    w->click("View All");
    QCOMPARE(ranges.count(), 1);
    // The view is far narrower than the 3.75e304 between the centroid and the middle of the box,
    // so a view around that middle would not contain it.
    QVERIFY(c->x_min() < wide_centroid.x && wide_centroid.x < c->x_max());
    QVERIFY(c->y_min() < wide_centroid.y && wide_centroid.y < c->y_max());
    // The middle of the view is passed along with the scales, since whether a scale can be used
    // depends on how far out the view lies.
    QVERIFY(c->scales_within_limits(c->x_scale(), c->y_scale(), (c->x_min() + c->x_max()) / 2,
                                    (c->y_min() + c->y_max()) / 2));
    // As wide as the canvas allows, give or take a halving.
    QVERIFY(std::max(c->x_max() - c->x_min(), c->y_max() - c->y_min()) > 2e299);
    QCOMPARE(w->status(), Qt_widget_standard_toolbar::too_wide_message());
    QCOMPARE(asked, 1);

    // Points that fit: their box, no centre asked for, no message.
    w->toolbar->set_points_box([] { return std::optional<World_box>(World_box{0, 10, 0, 4}); });
    w->click("View All");
    QCOMPARE(ranges.count(), 2);
    // Inequalities, because fitting the box to the shape of the canvas can widen an axis: on a
    // square canvas 10 by 4 points get more room in y.
    QVERIFY(c->x_min() <= 0 && 10 <= c->x_max() && c->y_min() <= 0 && 4 <= c->y_max());
    QCOMPARE(w->status(), QString());
    QCOMPARE(asked, 1);
}

VELK_TEST(Test_standard_toolbar)
#include "test_standard_toolbar.moc"

// Leaving points out of the fit on the canvas: "Exclude Points" and
// "Include Points" with a rectangle, a freehand outline (Shift) and a
// click, Ctrl+E on the point under the pointer, the Edit menu's entries,
// the shape shown while dragging, the excluded points' marks, and the
// status bar's and the panel's "n = 12 of 25".
#include "app_fixture.h"
#include "velk_test.h"

#include "app/fit_panel.h"
#include "app/fit_summary.h"
#include "app/point_extras.h"
#include "app/point_tools_exclude.h"
#include "app/qt_layer_show_ch.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

using namespace app_test;

namespace {

using World = QPointF;

void send_mouse(MyWindow& w, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held,
                Qt::KeyboardModifiers modifiers)
{
    VELK::Qt_widget* c = w.get_canvas();
    QMouseEvent e(type, QPointF(p), QPointF(c->mapToGlobal(p)), b, held, modifiers);
    QApplication::sendEvent(c, &e);
}

QPoint pixel(MyWindow& w, World p) { return pixel_of(w, p.x(), p.y()); }

// Presses at the first corner, moves along every edge in steps of a few
// pixels, through the corners in turn, and releases at the last; with Shift
// held from the press for an outline.
void drag_through(MyWindow& w, const std::vector<World>& corners, Qt::KeyboardModifiers modifiers)
{
    const QPoint first = pixel(w, corners.front());
    send_mouse(w, QEvent::MouseButtonPress, first, Qt::LeftButton, Qt::LeftButton, modifiers);
    QPoint at = first;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const QPoint to = pixel(w, corners[i]);
        const int steps = std::max(1, (to - at).manhattanLength() / 4);
        for (int k = 1; k <= steps; ++k)
            send_mouse(w, QEvent::MouseMove, at + (to - at) * k / steps, Qt::NoButton, Qt::LeftButton, modifiers);
        at = to;
    }
    send_mouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
}

void drag_rectangle(MyWindow& w, World from, World to) { drag_through(w, {from, to}, Qt::NoModifier); }

// A closed outline: back to its first corner at the end.
void drag_outline(MyWindow& w, std::vector<World> corners)
{
    corners.push_back(corners.front());
    drag_through(w, corners, Qt::ShiftModifier);
}

void click(MyWindow& w, World p)
{
    const QPoint at = pixel(w, p);
    send_mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    send_mouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
}

// 25 points on a grid, 0.3 apart, from -0.6 to 0.6 both ways, row by row
// from the bottom; the canvas shows -1 to 1.
const double grid[] = {-0.6, -0.3, 0.0, 0.3, 0.6};

void put_grid()
{
    point_store.clear();
    for (double y : grid)
        for (double x : grid)
            point_store.push_back(Point(x, y));
}

std::vector<Point> grid_points()
{
    std::vector<Point> all;
    for (double y : grid)
        for (double x : grid)
            all.push_back(Point(x, y));
    return all;
}

// Coordinates to compare, of any sequence of points.
template <class Points>
std::vector<std::pair<double, double>> xy(const Points& points)
{
    std::vector<std::pair<double, double>> out;
    for (const Point& p : points)
        out.emplace_back(p.x(), p.y());
    return out;
}

std::set<std::pair<double, double>> excluded_set()
{
    std::set<std::pair<double, double>> s;
    for (const Excluded_point& e : excluded_points)
        s.insert({e.p.x(), e.p.y()});
    return s;
}

// Every point of the data, in the data's order, as (x, y, excluded).
std::vector<std::tuple<double, double, bool>> data_points()
{
    std::vector<std::tuple<double, double, bool>> all;
    for_each_data_point(
        [&](const Point& p, const Point_extra&, bool excluded) { all.emplace_back(p.x(), p.y(), excluded); });
    return all;
}

void choose_tool(MyWindow& w, const char* name)
{
    QTest::mouseClick(tools_button(w, name), Qt::LeftButton);
    QVERIFY(tools_button(w, name)->isChecked());
}

QAction* exclude_entry(MyWindow& w, const QString& text)
{
    QAction* sub = menu_action(w, "&Edit", "E&xclude");
    if (!sub || !sub->menu())
        return nullptr;
    for (QAction* a : sub->menu()->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

bool is_black(QRgb c) { return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60; }
bool is_grey(QRgb c) { return std::abs(qRed(c) - 150) < 40 && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); }

// Every shortcut of the menus, submenus among them, with its entry.
void collect_shortcuts(QMenu* m, QList<std::pair<QKeySequence, QString>>& out)
{
    for (QAction* a : m->actions()) {
        if (a->menu())
            collect_shortcuts(a->menu(), out);
        else if (!a->shortcut().isEmpty())
            out.append({a->shortcut(), a->text()});
    }
}

} // namespace

class Test_exclude_tool : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        reset_shared_state();
        excluded_points.clear();
        point_extras.clear();
        point_source.reset();
        put_grid();
    }

    void cleanup()
    {
        qDeleteAll(stray_windows());
        excluded_points.clear();
        point_extras.clear();
    }

    // The rectangle takes the points whose marks lie inside it, whichever
    // way it was dragged; a rectangle round no point is no step.
    void rectangle_data()
    {
        QTest::addColumn<World>("from");
        QTest::addColumn<World>("to");
        QTest::addColumn<int>("excluded");
        QTest::newRow("one point") << World(0.2, 0.2) << World(0.4, 0.4) << 1;
        QTest::newRow("the bottom row") << World(-0.7, -0.7) << World(0.7, -0.5) << 5;
        QTest::newRow("right to left, top to bottom") << World(0.45, 0.7) << World(-0.15, -0.15) << 6;
        QTest::newRow("all") << World(-0.9, 0.9) << World(0.9, -0.9) << 25;
        QTest::newRow("between the points") << World(0.05, 0.05) << World(0.25, 0.25) << 0;
    }

    void rectangle()
    {
        QFETCH(World, from);
        QFETCH(World, to);
        QFETCH(int, excluded);
        MyWindow w(500, 500);
        show_and_settle(w);
        choose_tool(w, "excludetool");
        QVERIFY(w.get_tools_toolbar()->exclude_tool().is_active());
        drag_rectangle(w, from, to);
        QCOMPARE(int(excluded_points.size()), excluded);
        QCOMPARE(int(point_store.size()), 25 - excluded);
        QCOMPARE(point_undo_stack().count(), excluded ? 1 : 0);
        const double x_lo = std::min(from.x(), to.x()), x_hi = std::max(from.x(), to.x());
        const double y_lo = std::min(from.y(), to.y()), y_hi = std::max(from.y(), to.y());
        for (const Excluded_point& e : excluded_points)
            QVERIFY(e.p.x() > x_lo && e.p.x() < x_hi && e.p.y() > y_lo && e.p.y() < y_hi);
        for (const Point& p : point_store)
            QVERIFY(!(p.x() > x_lo && p.x() < x_hi && p.y() > y_lo && p.y() < y_hi));
        // The points stay in the data, in their order.
        const std::vector<Point> all = grid_points();
        const auto data = data_points();
        QCOMPARE(data.size(), all.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            QCOMPARE(std::get<0>(data[i]), all[i].x());
            QCOMPARE(std::get<1>(data[i]), all[i].y());
        }
    }

    // A concave outline, a U round the grid's two outer columns and its
    // bottom row: the points in its notch stay in the fit, where the
    // outline's bounding box or its convex hull would take them all.
    void concave_outline()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        choose_tool(w, "excludetool");
        drag_outline(w, {{-0.8, 0.8},
                         {-0.8, -0.8},
                         {0.8, -0.8},
                         {0.8, 0.8},
                         {0.45, 0.8},
                         {0.45, -0.45},
                         {-0.45, -0.45},
                         {-0.45, 0.8}});
        std::set<std::pair<double, double>> expected;
        for (double y : grid)
            for (double x : grid)
                if (std::fabs(x) > 0.5 || y < -0.5)
                    expected.insert({x, y});
        QCOMPARE(int(expected.size()), 13);
        QCOMPARE(excluded_set(), expected);
        QCOMPARE(int(point_store.size()), 12);
        for (const Point& p : point_store)
            QVERIFY(std::fabs(p.x()) < 0.5 && p.y() > -0.5);
        // One step, undone at once.
        QCOMPARE(point_undo_stack().count(), 1);
        QCOMPARE(menu(w, "&Edit")->actions().value(0)->text(), QStringLiteral("&Undo Exclude Points"));
        choose(w, "&Edit", "&Undo Exclude Points");
        QVERIFY(excluded_points.empty());
        QCOMPARE(int(point_store.size()), 25);
        QCOMPARE(xy(point_store), xy(grid_points()));
        point_undo_stack().redo();
        QCOMPARE(excluded_set(), expected);
    }

    // Without Shift the same drag is a rectangle, its first and last
    // corners: the outline's corners between do not count.
    void without_shift_a_rectangle()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        choose_tool(w, "excludetool");
        drag_through(w, {{-0.8, 0.8}, {0.8, 0.8}, {0.8, -0.8}, {-0.2, -0.2}}, Qt::NoModifier);
        // From (-0.8, 0.8) to (-0.2, -0.2): two columns of three.
        QCOMPARE(int(excluded_points.size()), 6);
    }

    // "Include Points" brings back the excluded points inside, and no
    // others; with nothing excluded there, it is no step.
    void include_by_rectangle_and_outline()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        choose_tool(w, "excludetool");
        drag_rectangle(w, {-0.9, 0.9}, {0.9, -0.9});
        QCOMPARE(int(excluded_points.size()), 25);
        choose_tool(w, "includetool");
        QVERIFY(w.get_tools_toolbar()->include_tool().is_active());
        QVERIFY(!w.get_tools_toolbar()->exclude_tool().is_active());
        drag_rectangle(w, {-0.7, -0.7}, {0.7, -0.5});
        QCOMPARE(int(point_store.size()), 5);
        for (const Point& p : point_store)
            QCOMPARE(p.y(), -0.6);
        // A triangle round the top right corner's three points.
        drag_outline(w, {{0.1, 0.75}, {0.75, 0.75}, {0.75, 0.1}});
        QCOMPARE(int(point_store.size()), 8);
        QCOMPARE(point_undo_stack().count(), 3);
        QCOMPARE(menu(w, "&Edit")->actions().value(0)->text(), QStringLiteral("&Undo Include Points"));
        // The included points take their places in the data again.
        std::vector<Point> in_order;
        for (const Point& p : grid_points())
            if (p.y() == -0.6 || (p.x() >= 0.3 && p.y() >= 0.3 && p.x() + p.y() > 0.85))
                in_order.push_back(p);
        QCOMPARE(xy(point_store), xy(in_order));
        drag_rectangle(w, {-0.7, -0.7}, {0.7, -0.5});
        QCOMPARE(point_undo_stack().count(), 3);
    }

    // A click without a drag takes the point under the pointer: "Exclude
    // Points" the included one, "Include Points" the excluded one.
    void click_takes_one_point()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        choose_tool(w, "excludetool");
        click(w, {0.3, 0.0});
        QCOMPARE(excluded_set(), (std::set<std::pair<double, double>>{{0.3, 0.0}}));
        QCOMPARE(menu(w, "&Edit")->actions().value(0)->text(), QStringLiteral("&Undo Exclude Point"));
        click(w, {0.15, 0.15});
        QCOMPARE(point_undo_stack().count(), 1);
        // The excluded point is not the exclude tool's to take again.
        click(w, {0.3, 0.0});
        QCOMPARE(point_undo_stack().count(), 1);
        choose_tool(w, "includetool");
        click(w, {0.0, 0.0});
        QCOMPARE(point_undo_stack().count(), 1);
        click(w, {0.3, 0.0});
        QVERIFY(excluded_points.empty());
        QCOMPARE(menu(w, "&Edit")->actions().value(0)->text(), QStringLiteral("&Undo Include Point"));
    }

    // Ctrl+E, with any tool on, moves the point under the pointer to the
    // other side; away from every point it does nothing.
    void ctrl_e_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("Input Point") << "pointtool";
        QTest::newRow("Move Point") << "movetool";
        QTest::newRow("Exclude Points") << "excludetool";
    }

    void ctrl_e()
    {
        QFETCH(QString, tool);
        MyWindow w(500, 500);
        show_and_settle(w);
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        choose_tool(w, qPrintable(tool));
        VELK::Qt_widget* c = w.get_canvas();
        const auto press_ctrl_e_at = [&](World p, QPoint offset) {
            QCursor::setPos(c->mapToGlobal(pixel(w, p) + offset));
            QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
        };
        press_ctrl_e_at({0.0, 0.3}, QPoint(3, -2));
        QCOMPARE(excluded_set(), (std::set<std::pair<double, double>>{{0.0, 0.3}}));
        QCOMPARE(menu(w, "&Edit")->actions().value(0)->text(), QStringLiteral("&Undo Exclude Point"));
        press_ctrl_e_at({-0.6, -0.6}, QPoint(0, 0));
        QCOMPARE(int(excluded_points.size()), 2);
        // On an excluded point: back into the fit.
        press_ctrl_e_at({0.0, 0.3}, QPoint(-2, 2));
        QCOMPARE(excluded_set(), (std::set<std::pair<double, double>>{{-0.6, -0.6}}));
        QCOMPARE(menu(w, "&Edit")->actions().value(0)->text(), QStringLiteral("&Undo Include Point"));
        QCOMPARE(point_undo_stack().count(), 3);
        // Between points, and outside the canvas.
        press_ctrl_e_at({0.15, 0.15}, QPoint(0, 0));
        QCursor::setPos(c->mapToGlobal(QPoint(-20, -20)));
        QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(point_undo_stack().count(), 3);
        // Every step undone, one at a time.
        point_undo_stack().undo();
        QCOMPARE(int(excluded_points.size()), 2);
        point_undo_stack().undo();
        point_undo_stack().undo();
        QVERIFY(excluded_points.empty());
        QCOMPARE(xy(point_store), xy(grid_points()));
    }

    // Of an included and an excluded point under the pointer, the nearer
    // one is taken.
    void toggle_takes_the_nearer()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        VELK::Qt_widget* c = w.get_canvas();
        const QPoint at = pixel(w, {0.0, 0.0});
        QVERIFY(point_edit::exclude_points({12}));
        QCOMPARE(excluded_points.front().p.x(), 0.0);
        point_edit::add_point(Point(c->x_real(at.x() + 4), c->y_real(at.y())));
        QVERIFY(toggle_point_at(*c, at + QPoint(1, 0)));
        QVERIFY(excluded_points.empty());
        QVERIFY(toggle_point_at(*c, at + QPoint(3, 0)));
        QCOMPARE(int(excluded_points.size()), 1);
        QCOMPARE(excluded_points.front().p.x(), c->x_real(at.x() + 4));
        QVERIFY(!toggle_point_at(*c, at + QPoint(0, 20)));
    }

    // The Edit menu's Ctrl+E is no other entry's shortcut, and no two
    // entries share one.
    void ctrl_e_is_its_own()
    {
        MyWindow w(500, 500);
        QList<std::pair<QKeySequence, QString>> shortcuts;
        for (QAction* a : w.menuBar()->actions())
            collect_shortcuts(a->menu(), shortcuts);
        QAction* toggle = exclude_entry(w, "&Toggle Point Under Pointer");
        QVERIFY(toggle);
        QCOMPARE(toggle->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
        for (int i = 0; i < shortcuts.size(); ++i)
            for (int j = i + 1; j < shortcuts.size(); ++j)
                QVERIFY2(shortcuts[i].first != shortcuts[j].first,
                         qPrintable(shortcuts[i].second + " and " + shortcuts[j].second));
    }

    // The submenu's tool entries switch the tools on and show which is on;
    // "Include All Points" brings every excluded point back in one step.
    void menu_entries()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        QAction* exclude = exclude_entry(w, "&Exclude Points");
        QAction* include = exclude_entry(w, "&Include Points");
        QVERIFY(exclude && include);
        QVERIFY(!exclude->isChecked() && !include->isChecked());
        exclude->trigger();
        QVERIFY(tools_button(w, "excludetool")->isChecked());
        QVERIFY(w.get_tools_toolbar()->exclude_tool().is_active());
        QVERIFY(!w.get_tools_toolbar()->point_input().is_active());
        QVERIFY(exclude->isChecked());
        include->trigger();
        QVERIFY(w.get_tools_toolbar()->include_tool().is_active());
        QVERIFY(!w.get_tools_toolbar()->exclude_tool().is_active());
        QVERIFY(include->isChecked() && !exclude->isChecked());
        // Unchecked: no tool is on.
        include->trigger();
        QVERIFY(!include->isChecked());
        QVERIFY(tools_button(w, "deactivate layer")->isChecked());
        QVERIFY(!w.get_tools_toolbar()->include_tool().is_active());
        choose_tool(w, "movetool");
        QVERIFY(!include->isChecked() && !exclude->isChecked());

        QVERIFY(point_edit::exclude_points({0, 3, 7}));
        exclude_entry(w, "Include &All Points")->trigger();
        QVERIFY(excluded_points.empty());
        QCOMPARE(xy(point_store), xy(grid_points()));
        QCOMPARE(point_undo_stack().count(), 2);
        QCOMPARE(menu(w, "&Edit")->actions().value(0)->text(), QStringLiteral("&Undo Include All Points"));
        exclude_entry(w, "Include &All Points")->trigger();
        QCOMPARE(point_undo_stack().count(), 2);
    }

    // While the drag goes on its rectangle or outline shows in black on the
    // white canvas; Escape takes it away to the pixel and changes nothing,
    // as does switching to another tool.
    void shape_while_dragging_data()
    {
        QTest::addColumn<bool>("lasso");
        QTest::addColumn<bool>("by_escape");
        QTest::newRow("rectangle, Escape") << false << true;
        QTest::newRow("outline, Escape") << true << true;
        QTest::newRow("outline, another tool") << true << false;
    }

    void shape_while_dragging()
    {
        QFETCH(bool, lasso);
        QFETCH(bool, by_escape);
        MyWindow w(500, 500);
        show_and_settle(w);
        choose_tool(w, "excludetool");
        const QImage before = screen(w);
        QCOMPARE(count_pixels(before, is_black), 0);
        const Qt::KeyboardModifiers mods = lasso ? Qt::ShiftModifier : Qt::NoModifier;
        const QPoint a = pixel(w, {-0.75, 0.75}), b = pixel(w, {0.75, 0.75}), c = pixel(w, {0.75, -0.05});
        send_mouse(w, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, mods);
        for (int k = 1; k <= 10; ++k)
            send_mouse(w, QEvent::MouseMove, a + (b - a) * k / 10, Qt::NoButton, Qt::LeftButton, mods);
        for (int k = 1; k <= 10; ++k)
            send_mouse(w, QEvent::MouseMove, b + (c - b) * k / 10, Qt::NoButton, Qt::LeftButton, mods);
        Point_exclude_layer& tool = w.get_tools_toolbar()->exclude_tool();
        QVERIFY(tool.is_dragging());
        QCOMPARE(tool.is_lasso(), lasso);
        const QImage during = screen(w);
        // The top edge, and for the outline its closing line from c back
        // to a, half way; for the rectangle its left edge there.
        QVERIFY(any_near(during, (a + b) / 2, 1, is_black));
        const QPoint closing = lasso ? (a + c) / 2 : QPoint(a.x(), (a.y() + c.y()) / 2);
        QVERIFY(any_near(during, closing, 1, is_black));
        QVERIFY(count_pixels(during, is_black) > 400);
        if (by_escape) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(w.get_canvas(), &esc);
        } else {
            choose_tool(w, "movetool");
        }
        QVERIFY(!tool.is_dragging());
        QCOMPARE(screen(w), before);
        QVERIFY(excluded_points.empty());
        QCOMPARE(point_undo_stack().count(), 0);
        // The release of the abandoned drag takes nothing.
        send_mouse(w, QEvent::MouseButtonRelease, c, Qt::LeftButton, Qt::NoButton, mods);
        QVERIFY(excluded_points.empty());
    }

    // An outline keeps at most max_corners corners, its last one following
    // the pointer beyond them, and still takes the points inside it: here
    // a circle, gone round a dozen times, a pixel or so a move, and closed
    // at the point the pointer is let go.
    void outline_of_many_corners()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        choose_tool(w, "excludetool");
        const QPoint centre = pixel(w, {0.0, 0.0});
        const int radius = pixel(w, {0.45, 0.0}).x() - centre.x();
        const int moves = Point_exclude_layer::max_corners + 1000;
        const auto on_circle = [&](int k) {
            const double a = 24 * M_PI * k / moves;
            return centre + QPoint(int(std::lround(radius * std::cos(a))), int(std::lround(radius * std::sin(a))));
        };
        send_mouse(w, QEvent::MouseButtonPress, on_circle(0), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
        for (int k = 1; k <= moves; ++k)
            send_mouse(w, QEvent::MouseMove, on_circle(k), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
        Point_exclude_layer& tool = w.get_tools_toolbar()->exclude_tool();
        QCOMPARE(int(tool.shape().size()), Point_exclude_layer::max_corners);
        QCOMPARE(tool.shape().last(), on_circle(moves));
        send_mouse(w, QEvent::MouseButtonRelease, on_circle(moves), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
        // The nine points within 0.45 of the middle, (0, 0) and those 0.3
        // away along the axes and diagonally (0.42).
        QCOMPARE(int(excluded_points.size()), 9);
        for (const Excluded_point& e : excluded_points)
            QVERIFY(std::hypot(e.p.x(), e.p.y()) < 0.45);
    }

    // Excluded points are hollow grey rings, included ones blue discs; an
    // outline's many corners beyond max_corners are not kept.
    void excluded_marks()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        QVERIFY(point_edit::exclude_points({0, 24}));
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        const QImage img = screen(w);
        for (World p : {World(-0.6, -0.6), World(0.6, 0.6)}) {
            const QPoint at = pixel(w, p);
            QVERIFY(is_white(img.pixel(at)));
            QVERIFY(any_near(img, at, 3, is_grey));
            QVERIFY(!any_near(img, at, 3, is_blue));
        }
        QVERIFY(any_near(img, pixel(w, {0.0, 0.0}), 1, is_blue));
        QVERIFY(!any_near(img, pixel(w, {0.0, 0.0}), 4, is_grey));
        // Included again: blue, no grey left.
        point_undo_stack().undo();
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        const QImage again = screen(w);
        QVERIFY(any_near(again, pixel(w, {-0.6, -0.6}), 1, is_blue));
        QCOMPARE(count_pixels(again, is_grey), 0);
    }

    // With points excluded the display still puts back its kept picture
    // and draws only an appended point, and shows the very pixels of a
    // drawing of every point, the excluded rings over them.
    void kept_picture_with_points_excluded()
    {
        const Threads_from copied(8);
        VELK::Qt_widget keeping, drawing;
        Qt_layer_show_ch keeping_layer, drawing_layer;
        for (auto [canvas, layer] : {std::pair{&keeping, &keeping_layer}, std::pair{&drawing, &drawing_layer}}) {
            canvas->resize(200, 150);
            canvas->show();
            *canvas << VELK::LineWidth(2) << VELK::BackgroundColor(VELK::WHITE);
            canvas->set_window(-1, 1, -1, 1);
            canvas->attach(layer);
        }
        QVERIFY(QTest::qWaitForWindowExposed(&keeping) && QTest::qWaitForWindowExposed(&drawing));
        QVERIFY(point_edit::exclude_points({2, 11, 20}));
        keeping.redraw();
        QCOMPARE(keeping_layer.points_drawn(), std::size_t(22));
        point_edit::add_point(Point(0.15, -0.45));
        keeping.redraw();
        drawing_layer.forget_picture();
        drawing.redraw();
        QCOMPARE(keeping_layer.points_drawn(), std::size_t(1));
        QCOMPARE(keeping.get_pixmap().toImage(), drawing.get_pixmap().toImage());
        const QImage shown = keeping.get_pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(count_pixels(shown, is_grey) > 0);
        // Another exclusion rewrites the points: every one is drawn again.
        QVERIFY(point_edit::exclude_points({0}));
        keeping.redraw();
        QCOMPARE(keeping_layer.points_drawn(), std::size_t(22));
    }

    // View All shows the points left out too, even when they are all
    // there is.
    void view_all_shows_the_excluded()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        point_store.push_back(Point(5, 4));
        QVERIFY(point_edit::exclude_points({25}));
        QVERIFY(point_edit::exclude_points({0, 1, 2, 3, 4}));
        VELK::Qt_widget* c = w.get_canvas();
        c->set_window(10, 12, 10, 12);
        w.get_standard_toolbar()->view_all();
        QVERIFY(c->x_min() <= -0.6 && c->x_max() >= 5 && c->y_min() <= -0.6 && c->y_max() >= 4);
        std::vector<std::size_t> rest(point_store.size());
        for (std::size_t i = 0; i < rest.size(); ++i)
            rest[i] = i;
        QVERIFY(point_edit::exclude_points(rest));
        QVERIFY(point_store.empty());
        c->set_window(10, 12, 10, 12);
        w.get_standard_toolbar()->view_all();
        QVERIFY(c->x_min() <= -0.6 && c->x_max() >= 5 && c->y_min() <= -0.6 && c->y_max() >= 4);
    }

    // The fit leaves the excluded points out; the status bar and the panel
    // say how many of all were fitted.
    void status_text()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        w.get_fit_panel()->show();
        QVERIFY(w.get_fit_summary()->text().startsWith(QStringLiteral("n = 25 ")));
        QVERIFY(w.get_fit_panel()->text().contains(QStringLiteral("Points: 25\n")));
        choose_tool(w, "excludetool");
        drag_rectangle(w, {-0.9, 0.9}, {0.9, 0.45});
        QCOMPARE(int(point_store.size()), 20);
        QTRY_VERIFY(w.get_fit_summary()->text().startsWith(QStringLiteral("n = 20 of 25 ")));
        QTRY_VERIFY(w.get_fit_panel()->text().contains(QStringLiteral("Points: 20 of 25\n")));
        QCOMPARE(Store_cache::shared().statistics().n, std::size_t(20));
        point_undo_stack().undo();
        QTRY_VERIFY(w.get_fit_summary()->text().startsWith(QStringLiteral("n = 25 ")));
        QTRY_VERIFY(w.get_fit_panel()->text().contains(QStringLiteral("Points: 25\n")));
    }

    // "New" takes the points left out too, even when every point was; its
    // undo brings them back left out.
    void new_removes_the_excluded_data()
    {
        QTest::addColumn<int>("excluded");
        QTest::newRow("some") << 4;
        QTest::newRow("all") << 25;
    }

    void new_removes_the_excluded()
    {
        QFETCH(int, excluded);
        MyWindow w(500, 500);
        show_and_settle(w);
        std::vector<std::size_t> first(std::size_t(excluded), 0);
        for (std::size_t i = 0; i < first.size(); ++i)
            first[i] = i;
        QVERIFY(point_edit::exclude_points(first));
        choose(w, "&File", "&New");
        QVERIFY(point_store.empty());
        QVERIFY(excluded_points.empty());
        QTRY_VERIFY(w.get_fit_summary()->text().startsWith(QStringLiteral("n = 0:")));
        point_undo_stack().undo();
        QCOMPARE(int(excluded_points.size()), excluded);
        QCOMPARE(int(point_store.size()), 25 - excluded);
    }
};

VELK_TEST(Test_exclude_tool)
#include "test_exclude_tool.moc"

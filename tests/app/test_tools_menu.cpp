// The Tools menu and the View menu's zoom and history entries: in step with
// the toolbar buttons both ways, with shortcuts that collide with nothing;
// + on the canvas zooms once. The canvas's focus frame shows on the screen
// only, and its accessible description follows the points.
#include "app_fixture.h"
#include "velk_test.h"

#include "app/canvas_accessibility.h"
#include "app/program_files.h"
#include "app/tools_menu.h"

#include <QAccessible>
#include <QFile>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

using namespace app_test;

Q_DECLARE_METATYPE(std::vector<Point>)

namespace {

Tools_menu* tools_menu(MyWindow& w) { return w.findChild<Tools_menu*>(QStringLiteral("tools menu")); }

// Every shortcut of every entry of the menu bar's menus, submenus among
// them, with its entry's text; the alternative keys of an entry too.
void all_shortcuts(QMenu* m, QList<std::pair<QKeySequence, QString>>& out)
{
    for (QAction* a : m->actions()) {
        if (a->menu())
            all_shortcuts(a->menu(), out);
        for (const QKeySequence& k : a->shortcuts())
            out.append({k, a->text()});
    }
}

// Shows w, makes it the active window and gives the canvas the focus.
void focus_canvas(MyWindow& w)
{
    show_and_settle(w);
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.get_canvas()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(w.get_canvas()->hasFocus());
}

// Every entry of the menu and its submenus that has a key, as
// "Menu > Entry: Key" with the '&' of the mnemonics dropped.
void entry_keys(QMenu* m, const QString& path, QSet<QString>& out)
{
    for (QAction* a : m->actions()) {
        const QString entry = path + " > " + QString(a->text()).remove(QLatin1Char('&'));
        if (a->menu())
            entry_keys(a->menu(), entry, out);
        else if (!a->shortcut().isEmpty())
            out << entry + ": " + a->shortcut().toString(QKeySequence::PortableText);
    }
}

// The rows of the help's table of a window's keys (the section at the
// anchor: main, help), in the same form.
QSet<QString> help_entry_keys(const QString& anchor)
{
    QFile f(qEnvironmentVariable("VELK_SOURCE_DIR") + "/help/keys.html");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString page = QString::fromUtf8(f.readAll());
    const qsizetype from = page.indexOf(QStringLiteral("<a name=\"%1\">").arg(anchor));
    if (from < 0)
        return {};
    const qsizetype to = page.indexOf(QStringLiteral("<h2>"), from);
    page = page.mid(from, to < 0 ? -1 : to - from);
    page.replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&minus;"), QStringLiteral("-"));
    QSet<QString> rows;
    const QRegularExpression row(QStringLiteral("<tr><td>([^<]+)</td><td>([^<]+)</td>"));
    for (auto m = row.globalMatch(page); m.hasNext();) {
        const QRegularExpressionMatch r = m.next();
        rows << r.captured(2).simplified() + ": " + r.captured(1).simplified();
    }
    return rows;
}

} // namespace

class Test_tools_menu : public QObject {
    Q_OBJECT

private slots:
    void init() { reset_shared_state(); }

    void cleanup() { qDeleteAll(stray_windows()); }

    // Between View and Help, each toolbar's tools in the toolbar's order,
    // with their keys.
    void entries_and_keys()
    {
        MyWindow w(500, 500);
        Tools_menu* m = tools_menu(w);
        QVERIFY(m);
        QCOMPARE(m->title(), QStringLiteral("&Tools"));
        QStringList titles;
        for (QAction* a : w.menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles.indexOf("&Tools"), titles.indexOf("&View") + 1);
        QCOMPARE(titles.last(), QStringLiteral("&Help"));
        QStringList texts, keys, buttons;
        for (const auto& [a, button] : m->tool_entries()) {
            texts << a->text();
            keys << a->shortcut().toString();
            buttons << button->objectName();
            QVERIFY(a->isCheckable());
        }
        QCOMPARE(texts, QStringList({"Deactivate &Standard Layer", "Focus on &Region", "&Focus on Point", "&Pan Tool",
                                     "Mouse &Coordinates", "&Deactivate Layer", "&Input Point", "&Move Point",
                                     "D&elete Point", "E&xclude Points", "I&nclude Points"}));
        QCOMPARE(keys, QStringList({"Ctrl+0", "Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4", "Alt+0", "Alt+1", "Alt+2",
                                    "Alt+3", "Alt+4", "Alt+5"}));
        QCOMPARE(buttons, QStringList({"nolayer", "focus on region", "focus", "handtool", "mouse", "deactivate layer",
                                       "pointtool", "movetool", "deletetool", "excludetool", "includetool"}));
        QStringList view_keys;
        for (const auto& [a, button] : m->view_entries())
            view_keys << a->text() + " " + a->shortcut().toString();
        QCOMPARE(view_keys,
                 QStringList({"Zoom &In +", "Zoom O&ut -", "History &Back Ctrl+Left", "History For&ward Ctrl+Right"}));
        QAction* all = menu_action(w, "&View", "&View All");
        QVERIFY(all);
        QCOMPARE(all->shortcut(), QKeySequence(Qt::Key_Home));
    }

    // The help's tables of keys list every entry that has one, with the
    // key the entry has, and nothing else: the main window's and the help
    // window's.
    void help_lists_the_keys_data()
    {
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<int>("at_least");
        QTest::newRow("main window") << "main" << 30;
        QTest::newRow("help window") << "help" << 4;
    }

    void help_lists_the_keys()
    {
        QFETCH(QString, anchor);
        QFETCH(int, at_least);
        std::unique_ptr<QMainWindow> w;
        if (anchor == "main") {
            w = std::make_unique<MyWindow>(500, 500);
        } else {
            const Help_location where = help_location();
            w = std::make_unique<VELK::Qt_help_window>(where.home, where.search_path, nullptr, "help viewer");
        }
        QSet<QString> program;
        for (QAction* a : w->menuBar()->actions())
            if (a->menu())
                entry_keys(a->menu(), QString(a->text()).remove(QLatin1Char('&')), program);
        const QSet<QString> help = help_entry_keys(anchor);
        QVERIFY(help.size() >= at_least);
        QStringList unlisted = QSet<QString>(program).subtract(help).values();
        QStringList wrong = QSet<QString>(help).subtract(program).values();
        unlisted.sort();
        wrong.sort();
        QVERIFY2(unlisted.isEmpty() && wrong.isEmpty(),
                 qPrintable("not in the help: " + unlisted.join(", ") + "; in the help only: " + wrong.join(", ")));
    }

    // No key chooses two entries, in any menu, alternative keys among them;
    // the keys the entries had before stay theirs.
    void shortcuts_collide_with_nothing()
    {
        MyWindow w(500, 500);
        QList<std::pair<QKeySequence, QString>> shortcuts;
        for (QAction* a : w.menuBar()->actions())
            if (a->menu())
                all_shortcuts(a->menu(), shortcuts);
        QVERIFY(shortcuts.size() > 30);
        for (int i = 0; i < shortcuts.size(); ++i)
            for (int j = i + 1; j < shortcuts.size(); ++j)
                QVERIFY2(shortcuts[i].first != shortcuts[j].first,
                         qPrintable(shortcuts[i].second + " and " + shortcuts[j].second + ": "
                                    + shortcuts[i].first.toString()));
        for (const char* key : {"Ctrl+N", "Ctrl+W", "Ctrl+P", "Ctrl+X", "Ctrl+Q", "Ctrl+G", "Ctrl+A", "F1", "F2",
                                "Home", "Ctrl+E", "Ctrl+Z"}) {
            int owners = 0;
            for (const auto& [k, text] : shortcuts)
                owners += k == QKeySequence(QString::fromLatin1(key));
            QVERIFY2(owners == 1, key);
        }
    }

    // Choosing an entry clicks its button: the button's state and the
    // entries' check marks follow, as after a click on the button.
    void entries_follow_the_buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("zoom rectangle") << "focus on region";
        QTest::newRow("focus") << "focus";
        QTest::newRow("pan") << "handtool";
        QTest::newRow("move") << "movetool";
        QTest::newRow("delete") << "deletetool";
        QTest::newRow("exclude") << "excludetool";
        QTest::newRow("include") << "includetool";
        QTest::newRow("deactivate layer") << "deactivate layer";
    }

    void entries_follow_the_buttons()
    {
        QFETCH(QString, button);
        MyWindow w(500, 500);
        show_and_settle(w);
        Tools_menu* m = tools_menu(w);
        QAction* entry = m->entry_for(button);
        QVERIFY(entry);
        const auto in_step = [m] {
            for (const auto& [a, b] : m->tool_entries())
                if (a->isChecked() != b->isChecked())
                    return false;
            return true;
        };
        QVERIFY(in_step());
        QToolButton* b = nullptr;
        for (const auto& [a, tool] : m->tool_entries())
            if (a == entry)
                b = tool;
        QVERIFY(b && !b->isChecked());

        // The entry switches the tool on, its button shows it, and the
        // tool that was on before in the same toolbar goes off.
        entry->trigger();
        QVERIFY(b->isChecked());
        QVERIFY(entry->isChecked());
        QVERIFY(in_step());

        // The other way: a click on another button of the toolbar moves
        // the mark in the menu.
        const bool navigation = b->parent() == w.get_standard_toolbar();
        QToolButton* other = navigation ? standard_button(w, "nolayer") : tools_button(w, "pointtool");
        other->click();
        QVERIFY(!b->isChecked());
        QVERIFY(!entry->isChecked());
        QVERIFY(m->entry_for(other->objectName())->isChecked());
        QVERIFY(in_step());

        // Chosen again while on, as a second click on its button does: a
        // navigation tool goes off, an editing tool stays on.
        entry->trigger();
        entry->trigger();
        QCOMPARE(b->isChecked(), !navigation);
        QCOMPARE(entry->isChecked(), !navigation);
        if (navigation) {
            QVERIFY(standard_button(w, "nolayer")->isChecked());
            QCOMPARE(w.get_standard_toolbar()->get_last_clicked_id(), 0);
        }
        QVERIFY(in_step());
    }

    // The entries switch the layers themselves, not only the marks.
    void entries_switch_the_tools()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        Tools_menu* m = tools_menu(w);
        m->entry_for("movetool")->trigger();
        QVERIFY(w.get_tools_toolbar()->move_tool().is_active());
        QVERIFY(!w.get_tools_toolbar()->point_input().is_active());
        m->entry_for("mouse")->trigger();
        QVERIFY(!standard_button(w, "mouse")->isChecked());
        QVERIFY(!m->entry_for("mouse")->isChecked());
        m->entry_for("mouse")->trigger();
        QVERIFY(standard_button(w, "mouse")->isChecked());
    }

    // The keys reach the entries while the window is active.
    void keys_choose_the_tools_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("button");
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << int(Qt::ControlModifier) << "focus on region";
        QTest::newRow("Ctrl+3") << int(Qt::Key_3) << int(Qt::ControlModifier) << "handtool";
        QTest::newRow("Alt+2") << int(Qt::Key_2) << int(Qt::AltModifier) << "movetool";
        QTest::newRow("Alt+5") << int(Qt::Key_5) << int(Qt::AltModifier) << "includetool";
        QTest::newRow("Alt+0") << int(Qt::Key_0) << int(Qt::AltModifier) << "deactivate layer";
    }

    void keys_choose_the_tools()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, button);
        MyWindow w(500, 500);
        focus_canvas(w);
        QTest::keyClick(w.get_canvas(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QToolButton* b = w.get_standard_toolbar()->findChild<QToolButton*>(button);
        if (!b)
            b = w.get_tools_toolbar()->findChild<QToolButton*>(button);
        QVERIFY(b);
        QVERIFY(b->isChecked());
        QVERIFY(tools_menu(w)->entry_for(button)->isChecked());
    }

    // + and - on the canvas zoom by two once: the entries take the keys
    // before the canvas does, and do what the canvas did with them.
    void plus_zooms_once_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("ratio");
        QTest::newRow("+") << int(Qt::Key_Plus) << 2.0;
        QTest::newRow("-") << int(Qt::Key_Minus) << 0.5;
        // The + key without Shift: the canvas's own key, no entry's.
        QTest::newRow("=") << int(Qt::Key_Equal) << 2.0;
    }

    void plus_zooms_once()
    {
        QFETCH(int, key);
        QFETCH(double, ratio);
        MyWindow w(500, 500);
        focus_canvas(w);
        VELK::Qt_widget* c = w.get_canvas();
        const double scale = c->x_scale();
        const int views = history_size(w);
        QTest::keyClick(c, Qt::Key(key));
        QCOMPARE(c->x_scale(), scale * ratio);
        QCOMPARE(history_size(w), views + 1);
    }

    // The View entries click the zoom and history buttons; Back and Forward
    // are enabled while there is a view to go to.
    void view_entries()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        Tools_menu* m = tools_menu(w);
        QAction* in = m->entry_for("Zoom in");
        QAction* out = m->entry_for("Zoom out");
        QAction* back = m->entry_for("History Back");
        QAction* forward = m->entry_for("History Forward");
        QVERIFY(in && out && back && forward);
        QVERIFY(!back->isEnabled());
        QVERIFY(!forward->isEnabled());
        const double scale = w.get_canvas()->x_scale();
        in->trigger();
        QCOMPARE(w.get_canvas()->x_scale(), scale * 2);
        QVERIFY(back->isEnabled());
        back->trigger();
        QCOMPARE(w.get_canvas()->x_scale(), scale);
        QVERIFY(!back->isEnabled());
        QVERIFY(forward->isEnabled());
        forward->trigger();
        QCOMPARE(w.get_canvas()->x_scale(), scale * 2);
        out->trigger();
        QCOMPARE(w.get_canvas()->x_scale(), scale);
    }

    // The canvas takes the focus by Tab and by a click, and shows a frame
    // while it has it, on the screen only: the picture that printing and
    // the exports draw stays the same.
    void focus_frame_on_the_screen_only()
    {
        MyWindow w(500, 500);
        focus_canvas(w);
        VELK::Qt_widget* c = w.get_canvas();
        QCOMPARE(c->focusPolicy(), Qt::StrongFocus);
        const QColor frame = c->palette().color(QPalette::Active, QPalette::Highlight);
        const auto shown = [c] { return c->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        QImage focused = shown();
        for (const QPoint p : {QPoint(0, 0), QPoint(1, c->height() / 2), QPoint(c->width() - 1, c->height() - 1),
                               QPoint(c->width() / 2, c->height() - 2)})
            QCOMPARE(QColor(focused.pixel(p)), frame);
        QVERIFY(is_white(focused.pixel(2, c->height() / 2)));
        const QImage picture_focused = w.picture();

        c->clearFocus();
        QTRY_VERIFY(!c->hasFocus());
        QVERIFY(is_white(shown().pixel(0, 0)));
        QVERIFY(is_white(shown().pixel(1, c->height() / 2)));
        QCOMPARE(w.picture(), picture_focused);
        QCOMPARE(c->get_pixmap().toImage().pixel(0, 0), QColor(Qt::white).rgb());

        // A click gives it the focus again.
        QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(c->width() / 2, c->height() / 2));
        QTRY_VERIFY(c->hasFocus());
        QCOMPARE(QColor(shown().pixel(0, 0)), frame);
    }

    void tab_reaches_the_canvas()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        VELK::Qt_widget* c = w.get_canvas();
        c->clearFocus();
        w.setFocus();
        bool reached = false;
        for (int i = 0; i < 30 && !reached; ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Tab);
            reached = c->hasFocus();
        }
        QVERIFY(reached);
    }

    // The description of the points and their line, in words.
    void description_data()
    {
        QTest::addColumn<std::vector<Point>>("points");
        QTest::addColumn<int>("left_out");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << std::vector<Point>{} << 0 << "Canvas: no points";
        QTest::newRow("one") << std::vector<Point>{Point(0.5, 0.5)} << 0 << "Canvas: 1 point, no fitted line";
        QTest::newRow("two") << std::vector<Point>{Point(0, 0), Point(1, 1)} << 0
                             << "Canvas: 2 points, fitted line at 45.0°";
        QTest::newRow("equal") << std::vector<Point>{Point(0.25, 0.5), Point(0.25, 0.5), Point(0.25, 0.5)} << 0
                               << "Canvas: 3 points, no fitted line: the points are all at one place";
        QTest::newRow("a line") << std::vector<Point>{Point(0, 0), Point(1, 0.5), Point(2, 1.0), Point(3, 1.5),
                                                      Point(4, 2.0)}
                                << 0 << "Canvas: 5 points, fitted line at 26.6°";
        // A square's corners: any direction is as good.
        QTest::newRow("no direction") << std::vector<Point>{Point(0, 0), Point(1, 0), Point(1, 1), Point(0, 1),
                                                            Point(0.5, 0.6)}
                                      << 0 << "";
        QTest::newRow("left out") << std::vector<Point>{Point(0, 0), Point(1, -1), Point(2, -2), Point(5, 5)} << 1
                                  << "Canvas: 4 points, 1 of them left out of the fit, fitted line at -45.0°";
    }

    void description()
    {
        QFETCH(std::vector<Point>, points);
        QFETCH(int, left_out);
        QFETCH(QString, expected);
        point_store.assign(points.begin(), points.end() - left_out);
        for (auto p = points.end() - left_out; p != points.end(); ++p)
            excluded_points.push_back({*p, Point_extra{}, point_store.size()});
        ++change_count;
        const Fit_stats& s = Store_cache::shared().statistics();
        const QString text = canvas_description(s, all_points_count(), 0.05, QLocale::c());
        if (expected.isEmpty()) {
            QVERIFY2(text.endsWith(", no preferred direction"), qPrintable(text));
            QVERIFY2(text.startsWith("Canvas: 5 points, fitted line at "), qPrintable(text));
        } else {
            QCOMPARE(text, expected);
        }
    }

    void description_in_the_users_numbers()
    {
        point_store.assign({Point(0, 0), Point(1, 0.5), Point(2, 1.0)});
        ++change_count;
        QCOMPARE(canvas_description(Store_cache::shared().statistics(), 2000, 0.05, QLocale(QLocale::German)),
                 QStringLiteral("Canvas: 2000 points, 1997 of them left out of the fit, fitted line at 26,6°"));
    }

    // The canvas's name and role, and a description that follows the points
    // (the AT-SPI window test hears each change announced).
    void description_follows_the_points()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        VELK::Qt_widget* c = w.get_canvas();
        QCOMPARE(c->accessibleName(), QStringLiteral("Canvas"));
        QCOMPARE(c->accessibleDescription(), QStringLiteral("Canvas: no points"));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Canvas);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Canvas"));

        point_edit::add_points(Point_list{Point(0, 0), Point(1, 1)}, QStringLiteral("Add"));
        QTRY_COMPARE(c->accessibleDescription(), QStringLiteral("Canvas: 2 points, fitted line at 45.0°"));
        QCOMPARE(iface->text(QAccessible::Description), c->accessibleDescription());
        // Every window's canvas follows the shared points.
        MyWindow other(500, 500);
        show_and_settle(other);
        QCOMPARE(other.get_canvas()->accessibleDescription(), c->accessibleDescription());

        choose(w, "&File", "&New");
        QTRY_COMPARE(c->accessibleDescription(), QStringLiteral("Canvas: no points"));
        QTRY_COMPARE(other.get_canvas()->accessibleDescription(), QStringLiteral("Canvas: no points"));
    }
};

VELK_TEST(Test_tools_menu)
#include "test_tools_menu.moc"

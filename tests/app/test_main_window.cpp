// The main window: its parts, menus and meta-object, the redraw timer and
// the change counter, further windows, closing and quitting, the About
// boxes and the help windows.
#include "app_fixture.h"
#include "velk_test.h"

#include "app/generator_dialog.h"
#include "app/point_document.h"
#include "app/point_edit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPointer>
#include <QProcess>
#include <QStatusBar>
#include <QtTest>

#include <list>

#include <sys/syscall.h>

using namespace app_test;

namespace {

int toolbar_row(MyWindow& w)
{
    return w.get_standard_toolbar()->sizeHint().width() + w.get_tools_toolbar()->sizeHint().width();
}

// The mnemonic letter of a menu entry's or a button's text, in lower case:
// the character after a single "&"; none when there is none.
QChar mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        ++i;
    }
    return QChar();
}

// The texts among texts whose mnemonic another one has too.
QStringList shared_mnemonics(const QStringList& texts)
{
    QStringList shared;
    for (const QString& a : texts)
        for (const QString& b : texts)
            if (&a != &b && !mnemonic(a).isNull() && mnemonic(a) == mnemonic(b))
                shared << a;
    return shared;
}

QTimer* redraw_timer(MyWindow& w)
{
    for (QTimer* t : w.findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        if (t->interval() == 200)
            return t;
    return nullptr;
}

} // namespace

class Test_main_window : public QObject {
    Q_OBJECT

private slots:
    void init() { reset_shared_state(); }

    void cleanup() { qDeleteAll(stray_windows()); }

    void window_parts()
    {
        MyWindow w(500, 500);
        show_and_settle(w);

        QVERIFY(w.isWindow());
        QVERIFY(!w.parent());
        // 500 by 500, widened only as far as the toolbars' one row needs.
        QCOMPARE(w.size(), QSize(std::max(500, toolbar_row(w)), 500));
        // The two toolbars' row, with the tools toolbar's six tools, is
        // still narrower than 700.
        QVERIFY(w.width() < 700);

        VELK::Qt_widget* canvas = w.get_canvas();
        QCOMPARE(w.centralWidget(), canvas);
        QCOMPARE(canvas->parent(), &w);
        QVERIFY(canvas->hasMouseTracking());
        QCOMPARE(canvas->req_x_min(), -1.0);
        QCOMPARE(canvas->req_x_max(), 1.0);
        QCOMPARE(canvas->req_y_min(), -1.0);
        QCOMPARE(canvas->req_y_max(), 1.0);
        QVERIFY(!canvas->get_const_ranges());
        QCOMPARE(canvas->lineWidth(), 2);
        QCOMPARE(canvas->backgroundColor(), QColor(255, 255, 255));

        QTimer* timer = redraw_timer(w);
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QVERIFY(!timer->isSingleShot());

        // The navigation toolbar's coordinates need a status bar.
        QVERIFY(w.findChild<QStatusBar*>());
        QCOMPARE(w.toolBarArea(w.get_standard_toolbar()), Qt::TopToolBarArea);
        QCOMPARE(w.toolBarArea(w.get_tools_toolbar()), Qt::TopToolBarArea);

        // The first view is the history's only one.
        QCOMPARE(history_size(w), 1);
        QVERIFY(!standard_button(w, "History Back")->isEnabled());
        QVERIFY(!standard_button(w, "History Forward")->isEnabled());
    }

    void first_window()
    {
        MyWindow w(500, 500);
        show_as_first_window(w);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(demo_title, QStringLiteral("Principal Component Analysis"));
        QCOMPARE(w.windowTitle(), demo_title + "[*]");
        QVERIFY(!w.isWindowModified());
        QVERIFY(w.hasMouseTracking());
        QVERIFY(!w.windowIcon().isNull());
        QVERIFY(w.windowIcon().availableSizes().contains(QSize(16, 16)));
    }

    void menus_in_order()
    {
        MyWindow w(500, 500);
        QStringList titles;
        for (QAction* a : w.menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles, QStringList({"&File", "&Edit", "&Draw", "F&it", "&View", "&Tools", "&Help"}));

        // Separators as empty entries.
        const auto entries = [&](const QString& title) {
            QStringList texts;
            QMenu* m = menu(w, title);
            if (m)
                for (QAction* a : m->actions())
                    texts << (a->isSeparator() ? QString() : a->text());
            return texts;
        };
        QCOMPARE(entries("&File"),
                 QStringList({"&New", "New &Window", "", "&Open Points...", "A&dd Points from File...", "&Save Points",
                              "Save Points &As...", "&Export Picture...", "", "Print", "", "&Close", "&Quit"}));
        QCOMPARE(entries("&Edit"),
                 QStringList({"&Undo", "&Redo", "", "&Copy Points", "Copy P&icture", "&Paste Points", "", "E&xclude"}));
        QMenu* exclude = menu_action(w, "&Edit", "E&xclude")->menu();
        QVERIFY(exclude);
        QStringList exclude_entries;
        for (QAction* a : exclude->actions())
            exclude_entries << (a->isSeparator() ? QString() : a->text());
        QCOMPARE(exclude_entries, QStringList({"&Exclude Points", "&Include Points", "", "&Toggle Point Under Pointer",
                                               "Include &All Points"}));
        QCOMPARE(entries("&Draw"), QStringList({"&Generate points", "Generate points..."}));
        QCOMPARE(entries("F&it"), QStringList({"Or&thogonal", "&Deming", "&Scale-free (SMA)", "&York",
                                               "&Ordinary y on x", "Ordinary &x on y", "&Robust orthogonal", "",
                                               "Set &Lambda...", "Show O&utliers", "&Exclude Outliers"}));
        QCOMPARE(entries("&View"), QStringList({"&Fit Panel", "Show &Residuals", "Show &Ordinary Regression",
                                                "Show Spread &Ellipse", "Show &Axes", "&Smooth Lines", "", "Zoom &In",
                                                "Zoom O&ut", "&View All", "", "History &Back", "History For&ward"}));
        QCOMPARE(entries("&Help"), QStringList({"How To", "", "&About", "About &Qt"}));
    }

    // Alt and a letter reach one entry only: in the menu bar, in each menu,
    // in the question before changed points are lost and in the generator's
    // dialog, no two entries share their letter, and each answer of the
    // question has one.
    void mnemonics_are_distinct()
    {
        MyWindow w(500, 500);
        QStringList titles;
        for (QAction* a : w.menuBar()->actions()) {
            titles << a->text();
            QStringList entries;
            for (QAction* e : a->menu()->actions())
                if (!e->isSeparator())
                    entries << e->text();
            QVERIFY2(shared_mnemonics(entries).isEmpty(),
                     qPrintable(a->text() + ": " + shared_mnemonics(entries).join(", ")));
        }
        QVERIFY2(shared_mnemonics(titles).isEmpty(), qPrintable(shared_mnemonics(titles).join(", ")));

        Generator_choices choices;
        Generator_dialog dialog(choices, &w);
        QStringList fields;
        for (QLabel* l : dialog.findChildren<QLabel*>())
            fields << l->text();
        for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
            fields << b->text();
        QVERIFY2(shared_mnemonics(fields).isEmpty(), qPrintable(shared_mnemonics(fields).join(", ")));

        // The question itself, as the toolkit shows it: its buttons are read
        // and it is cancelled.
        set_document_prompts({});
        point_edit::add_point(Point(0.5, 0.5));
        QVERIFY(Point_document::instance().modified());
        QStringList answers;
        QObject context;
        std::function<void()> look = [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(t); box && box->isVisible()) {
                    for (QAbstractButton* b : box->buttons())
                        answers << b->text();
                    box->button(QMessageBox::Cancel)->click();
                    return;
                }
            QTimer::singleShot(20, &context, look);
        };
        QTimer::singleShot(0, &context, look);
        QVERIFY(!Point_document::instance().confirm_discard(&w));
        QCOMPARE(answers.size(), 3);
        for (const QString& answer : answers)
            QVERIFY2(!mnemonic(answer).isNull(), qPrintable(answer));
        QVERIFY2(shared_mnemonics(answers).isEmpty(), qPrintable(answers.join(", ")));
    }

    // At the default width a long read-out of the pointer's coordinates is
    // shown whole: the fit's summary gives up its room, is shortened with
    // "…" and holds the whole in its tool tip, and gets it back when the
    // read-out goes.
    void coordinates_are_shown_whole()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        // The same points at every run, so that the summary is as long each
        // time: a thin cloud, whose small angle error takes digits.
        Point_list points;
        for (int i = 0; i < 200; ++i)
            points.emplace_back(i * 0.01, i * 0.0045 + ((i * 7919) % 13 - 6) * 1e-4);
        point_edit::add_points(std::move(points), point_edit::generate_name);
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        Fit_summary_label* summary = w.get_fit_summary();
        // Whole once the status bar has laid out the new text.
        QTRY_COMPARE(summary->shown_text(), summary->text());
        QVERIFY(summary->toolTip().isEmpty());
        const QString whole = summary->text();

        // Far from the origin and closely: 15 digits a coordinate.
        VELK::Qt_widget* canvas = w.get_canvas();
        canvas->set_window(123456.789, 123456.789 + 1e-6, 98765.4321, 98765.4321 + 1e-6);
        const QPoint at(300, 200);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(canvas->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QStatusBar* bar = w.statusBar();
        const QString message = bar->currentMessage().trimmed();
        QVERIFY2(message.size() >= 40, qPrintable(message));
        // The status bar draws its message from 6 px in up to 2 px before
        // the summary.
        const int message_end = 6 + bar->fontMetrics().horizontalAdvance(message);
        QTRY_VERIFY2(
            summary->x() - 2 >= message_end,
            qPrintable(
                QString("the read-out needs %1 px, the summary starts at %2").arg(message_end).arg(summary->x())));
        QVERIFY(summary->x() + summary->width() <= bar->width());
        QTRY_VERIFY(summary->shortened());
        QVERIFY2(summary->shown_text().endsWith(QChar(0x2026)), qPrintable(summary->shown_text()));
        QCOMPARE(summary->toolTip(), whole);
        QCOMPARE(summary->text(), whole);

        // Switching the read-out off gives the summary its room back.
        standard_button(w, "mouse")->click();
        QVERIFY(bar->currentMessage().isEmpty());
        QTRY_VERIFY(!summary->shortened());
        QVERIFY(summary->toolTip().isEmpty());
    }

    void menu_entry_shortcuts_data()
    {
        QTest::addColumn<QString>("menu_title");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("shortcut");
        QTest::newRow("New") << "&File"
                             << "&New"
                             << "Ctrl+N";
        QTest::newRow("New Window") << "&File"
                                    << "New &Window"
                                    << "Ctrl+W";
        QTest::newRow("Print") << "&File"
                               << "Print"
                               << "Ctrl+P";
        QTest::newRow("Fit Panel") << "&View"
                                   << "&Fit Panel"
                                   << "F2";
        QTest::newRow("Close") << "&File"
                               << "&Close"
                               << "Ctrl+X";
        QTest::newRow("Quit") << "&File"
                              << "&Quit"
                              << "Ctrl+Q";
        QTest::newRow("Open Points") << "&File"
                                     << "&Open Points..."
                                     << "Ctrl+O";
        QTest::newRow("Save Points") << "&File"
                                     << "&Save Points"
                                     << "Ctrl+S";
        QTest::newRow("Save Points As") << "&File"
                                        << "Save Points &As..."
                                        << "Ctrl+Shift+S";
        QTest::newRow("Copy Points") << "&Edit"
                                     << "&Copy Points"
                                     << "Ctrl+C";
        QTest::newRow("Paste Points") << "&Edit"
                                      << "&Paste Points"
                                      << "Ctrl+V";
        QTest::newRow("Generate points") << "&Draw"
                                         << "&Generate points"
                                         << "Ctrl+G";
        QTest::newRow("Generate points...") << "&Draw"
                                            << "Generate points..."
                                            << "Ctrl+Shift+G";
        QTest::newRow("How To") << "&Help"
                                << "How To"
                                << "F1";
        QTest::newRow("About") << "&Help"
                               << "&About"
                               << "Ctrl+A";
        QTest::newRow("About Qt") << "&Help"
                                  << "About &Qt"
                                  << "";
    }

    void menu_entry_shortcuts()
    {
        QFETCH(QString, menu_title);
        QFETCH(QString, entry);
        QFETCH(QString, shortcut);
        MyWindow w(500, 500);
        QAction* a = menu_action(w, menu_title, entry);
        QVERIFY(a);
        QCOMPARE(a->shortcut(), QKeySequence(shortcut));
        QVERIFY(a->isEnabled());
    }

    // Keys reach the commands while the window is active.
    void shortcuts_work_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("points_after");
        QTest::addColumn<int>("layer_windows_after");
        QTest::newRow("Ctrl+G generates") << int(Qt::Key_G) << 203 << 0;
        QTest::newRow("Ctrl+N empties") << int(Qt::Key_N) << 0 << 0;
        QTest::newRow("Ctrl+W opens a window") << int(Qt::Key_W) << 3 << 1;
    }

    void shortcuts_work()
    {
        QFETCH(int, key);
        QFETCH(int, points_after);
        QFETCH(int, layer_windows_after);
        MyWindow w(500, 500);
        show_and_settle(w);
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        point_store.assign(3, Point(0.5, 0.5));
        QTest::keyClick(&w, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(int(point_store.size()), points_after);
        QCOMPARE(int(layer_windows().size()), layer_windows_after);
    }

    void meta_object()
    {
        const QMetaObject& mo = MyWindow::staticMetaObject;
        QCOMPARE(mo.className(), "MyWindow");
        QCOMPARE(mo.superClass(), &QMainWindow::staticMetaObject);
        QCOMPARE(mo.propertyCount(), mo.propertyOffset());

        QStringList slots_found;
        QList<QMetaMethod::Access> access;
        for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
            const QMetaMethod m = mo.method(i);
            QVERIFY2(m.methodType() == QMetaMethod::Slot, m.methodSignature().constData());
            slots_found << QString::fromLatin1(m.methodSignature());
            access << m.access();
        }
        QCOMPARE(slots_found, QStringList({"new_instance()", "get_new_object(VELK::Object)", "about()", "aboutQt()",
                                           "howto()", "new_window()", "timer_done()", "gen_points()"}));
        QCOMPARE(access.first(), QMetaMethod::Public);
        for (int i = 1; i < access.size(); ++i)
            QCOMPARE(access[i], QMetaMethod::Private);
    }

    // A tick redraws once when the counter differs from the value the window
    // last saw, and not at all while they are equal; a burst of changes
    // costs one redraw.
    void timer_redraws_when_counter_moved_data()
    {
        QTest::addColumn<int>("counter_at_start");
        QTest::addColumn<int>("first_draws");
        QTest::newRow("first tick: seen 0, counter -1") << -1 << 1;
        QTest::newRow("seen equals counter, never redrawn by a tick") << 0 << 0;
    }

    void timer_redraws_when_counter_moved()
    {
        QFETCH(int, counter_at_start);
        QFETCH(int, first_draws);
        change_count = counter_at_start;
        MyWindow w(500, 500);
        Draw_counter counter;
        w.get_canvas()->attach(&counter);
        QTimer* timer = redraw_timer(w);
        QVERIFY(timer);
        // Held until the window is on the screen, so that only ticks count.
        timer->stop();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        QCOMPARE(w.get_seen_change_count(), 0);
        counter.draws = 0;

        // Counted after the window's own handler: a counted tick has run.
        QSignalSpy ticks(timer, &QTimer::timeout);
        timer->start();
        QTRY_COMPARE(w.get_seen_change_count(), counter_at_start);
        // Three more ticks, however long they take, redraw nothing more.
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 4, 60000);
        QCOMPARE(counter.draws, first_draws);

        change_count += 5;
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        const int ticked = int(ticks.count());
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= ticked + 3, 60000);
        QCOMPARE(counter.draws, first_draws + 1);
    }

    // A point clicked in one window shows in every window; each keeps its view.
    void change_reaches_every_window()
    {
        MyWindow w1(500, 500);
        MyWindow w2(500, 500);
        show_and_settle(w1);
        show_and_settle(w2);
        QTest::mouseClick(standard_button(w2, "Zoom in"), Qt::LeftButton);
        const double w2_xmin = w2.get_canvas()->req_x_min();
        QVERIFY(w2_xmin > -1.0);
        Draw_counter c1, c2;
        w1.get_canvas()->attach(&c1);
        w2.get_canvas()->attach(&c2);

        const QPoint click(w1.get_canvas()->x_pixel(0.25), w1.get_canvas()->y_pixel(0.25));
        QTest::mouseClick(w1.get_canvas(), Qt::LeftButton, Qt::NoModifier, click);
        QCOMPARE(int(point_store.size()), 1);
        QTRY_VERIFY(c1.draws > 0 && c2.draws > 0);
        QTRY_VERIFY(any_near(screen(w1), pixel_of(w1, 0.25, 0.25), 3, is_blue));
        QTRY_VERIFY(any_near(screen(w2), pixel_of(w2, 0.25, 0.25), 3, is_blue));
        QCOMPARE(w1.get_canvas()->req_x_min(), -1.0);
        QCOMPARE(w2.get_canvas()->req_x_min(), w2_xmin);
    }

    void new_window()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        Draw_counter counter;
        w.get_canvas()->attach(&counter);
        const int before = change_count;

        choose(w, "&File", "New &Window");
        QCOMPARE(change_count, before + 1);
        const QList<MyWindow*> layers = layer_windows();
        QCOMPARE(layers.size(), 1);
        MyWindow& layer = *layers.first();
        QVERIFY(layer.isVisible());
        QVERIFY(!layer.parent());
        QCOMPARE(layer.size(), QSize(std::max(500, toolbar_row(layer)), 500));
        QVERIFY(layer.get_canvas() != w.get_canvas());
        QCOMPARE(layer.get_canvas()->req_x_min(), -1.1);
        QCOMPARE(layer.get_canvas()->req_x_max(), 1.1);
        QCOMPARE(layer.get_canvas()->req_y_min(), -1.1);
        QCOMPARE(layer.get_canvas()->req_y_max(), 1.1);
        QVERIFY(layer.get_canvas()->hasMouseTracking());
        QCOMPARE(history_size(layer), 1);
        QVERIFY(!standard_button(layer, "History Back")->isEnabled());
        QVERIFY(!standard_button(layer, "History Forward")->isEnabled());

        // The counter moved: the first window redraws at its next tick.
        QTRY_VERIFY(counter.draws > 0);
        QCOMPARE(w.get_canvas()->req_x_min(), -1.0);
    }

    // Nothing shows a closed further window again, so it is deleted; the
    // first window stays.
    void close_deletes_a_further_window_and_quit_closes_all()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        for (int cycle = 0; cycle < 5; ++cycle) {
            choose(w, "&File", "New &Window");
            choose(w, "&File", "New &Window");
            const QList<MyWindow*> layers = layer_windows();
            QCOMPARE(layers.size(), 2);
            QPointer<MyWindow> first = layers[0];
            QPointer<MyWindow> second = layers[1];
            choose(*first, "&File", "&Close");
            QTRY_VERIFY(!first);
            QVERIFY(second && second->isVisible());
            second->close();
            QTRY_VERIFY(!second);
            QVERIFY(w.isVisible());
        }
        QVERIFY(layer_windows().isEmpty());

        choose(w, "&File", "New &Window");
        QPointer<MyWindow> layer = layer_windows().value(0);
        QVERIFY(layer && layer->isVisible());
        choose(w, "&File", "&Quit");
        QTRY_VERIFY(!layer);
        QVERIFY(!w.isVisible());
    }

    // The first window's close ends the event loop, even while a further
    // window is open; closing a further window does not.
    void first_window_close_ends_program_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Close entry") << "&Close";
        QTest::newRow("Quit entry") << "&Quit";
        QTest::newRow("window's close button") << "";
    }

    void first_window_close_ends_program()
    {
        QFETCH(QString, how);
        change_count = -1;
        MyWindow w(500, 500);
        show_as_first_window(w);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        choose(w, "&File", "New &Window");
        choose(w, "&File", "New &Window");
        const QList<MyWindow*> layers = layer_windows();
        QCOMPARE(layers.size(), 2);

        QObject context;
        bool running_after_layer_closed = false;
        QTimer::singleShot(100, &context, [&] { choose(*layers[0], "&File", "&Close"); });
        QTimer::singleShot(500, &context, [&] {
            running_after_layer_closed = true;
            if (how.isEmpty())
                w.close();
            else
                choose(w, "&File", how);
        });
        QTimer::singleShot(10000, &context, [] { QCoreApplication::exit(99); });
        // Only the first window's own close may end the loop here: the
        // toolkit's quit on the last window's close would leave a second
        // quit request behind for the tests that follow.
        QApplication::setQuitOnLastWindowClosed(false);
        const int rc = QApplication::exec();
        QApplication::setQuitOnLastWindowClosed(true);
        QVERIFY(running_after_layer_closed);
        QCOMPARE(rc, 0);
        QVERIFY(!w.isVisible());
    }

    // The program itself starts, runs its loop and stays up.
    void program_starts()
    {
        QProcess demo;
        demo.setProgram(QStringLiteral(PCA_DEMO_PATH));
        demo.start();
        QVERIFY(demo.waitForStarted());
        // Up and idle in its event loop: the main thread waits in poll for
        // events (the kernel's /proc says which call a thread waits in).
        const auto waits_for_events = [&demo] {
            QFile call(QStringLiteral("/proc/%1/syscall").arg(demo.processId()));
            if (!call.open(QIODevice::ReadOnly))
                return false;
            const long number = call.readAll().split(' ').value(0).toLong();
#ifdef SYS_poll
            if (number == SYS_poll)
                return true;
#endif
            return number == SYS_ppoll;
        };
        QTRY_VERIFY_WITH_TIMEOUT(demo.state() != QProcess::Running || waits_for_events(), 120000);
        QCOMPARE(demo.state(), QProcess::Running);
        demo.kill();
        QVERIFY(demo.waitForFinished());
        QVERIFY(!demo.readAllStandardError().contains("ERROR"));
    }

    void about_boxes_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("About") << "&About";
        QTest::newRow("About Qt") << "About &Qt";
    }

    void about_boxes()
    {
        QFETCH(QString, entry);
        MyWindow w(500, 500);
        show_and_settle(w);

        QString title, text;
        QWidget* parent = nullptr;
        bool seen = false;
        QObject context;
        std::function<void()> look = [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(t); box && box->isVisible()) {
                    seen = true;
                    title = box->windowTitle();
                    text = box->text();
                    parent = box->parentWidget();
                    box->done(0);
                    return;
                }
            QTimer::singleShot(20, &context, look);
        };
        QTimer::singleShot(0, &context, look);
        // Modal: returns once the box is closed.
        choose(w, "&Help", entry);
        QVERIFY(seen);
        QCOMPARE(title, demo_title);
        QCOMPARE(parent, &w);
        if (entry == "&About") {
            const QStringList lines = text.split('\n');
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines[0], QStringLiteral("This is a demo for linear least squares fitting"));
            QVERIFY2(lines[1].contains("copyright", Qt::CaseInsensitive) || lines[1].contains(QChar(0xA9)),
                     qPrintable(lines[1]));
        }
    }

    void how_to_opens_help_windows()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        choose(w, "&Help", "How To");
        choose(w, "&Help", "How To");

        QList<QPointer<VELK::Qt_help_window>> helps;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<VELK::Qt_help_window*>(t))
                helps.append(h);
        QCOMPARE(helps.size(), 2);
        for (const auto& h : helps) {
            QVERIFY(h->isVisible());
            QVERIFY(!h->parent());
            QCOMPARE(h->windowTitle(), QStringLiteral("Demo HowTo"));
            QCOMPARE(h->size(), QSize(400, 400));
            h->close();
        }
        // Closed help windows go away by themselves.
        QTRY_VERIFY(helps[0].isNull() && helps[1].isNull());
        QVERIFY(w.isVisible());
    }

    void view_all_shows_the_store()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        VELK::Qt_widget* c = w.get_canvas();
        // The canvas takes the focus, so Home and the view keys reach it.
        QCOMPARE(c->focusPolicy(), Qt::StrongFocus);
        c->setFocus();
        QTRY_VERIFY(c->hasFocus());
        // Without points: the square from -1 to 1.
        c->zoom(4);
        choose(w, "&View", "&View All");
        QCOMPARE(c->y_min(), -1.0);
        QCOMPARE(c->y_max(), 1.0);

        // Points far outside the view, reached by Home.
        point_store.push_back(Point(100, 200));
        point_store.push_back(Point(300, 250));
        ++change_count;
        const int views = history_size(w);
        QTest::keyClick(c, Qt::Key_Home);
        QCOMPARE(history_size(w), views + 1);
        QVERIFY(c->x_min() <= 100 && c->x_max() >= 300);
        QVERIFY(c->y_min() <= 200 && c->y_max() >= 250);
        QVERIFY(c->x_max() - c->x_min() < 250);
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        QVERIFY(any_near(screen(w), pixel_of(w, 100, 200), 3, is_blue));
        QVERIFY(any_near(screen(w), pixel_of(w, 300, 250), 3, is_blue));
        // The arrow keys and + on the focused canvas move the view.
        const double left = c->x_min();
        QTest::keyClick(c, Qt::Key_Right);
        QVERIFY(c->x_min() > left);
        QTest::keyClick(c, Qt::Key_Plus);
        QCOMPARE(history_size(w), views + 3);
    }
};

VELK_TEST(Test_main_window)
#include "test_main_window.moc"

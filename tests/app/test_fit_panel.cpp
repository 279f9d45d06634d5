// The fit panel in the window: it follows the points, copies what it
// shows, keeps its width whatever the values, and opens beside the canvas
// without changing its size; the numbers are worked out once a change.
#include "fit_view_fixtures.h"
#include "velk_test.h"

#include "app/fit_panel.h"
#include "app/fit_summary.h"
#include "app/overlay_layers.h"
#include "app/settings.h"

#include <QClipboard>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPushButton>
#include <QUndoStack>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <list>
#include <optional>
#include <vector>

using namespace app_test;
using namespace fit_view_test;

class Test_fit_panel : public QObject {
    Q_OBJECT

private slots:
    // The overlays' states are kept between windows: every test starts
    // with none kept.
    void init()
    {
        reset_shared_state();
        reset_settings();
    }
    void cleanup() { reset_settings(); }

    // The panel and the summary follow the store at every redraw; "Copy"
    // puts what the panel shows on the clipboard.
    void panel_follows_the_points()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        Fit_panel* panel = w.get_fit_panel();
        QVERIFY(panel);
        QCOMPARE(panel->objectName(), QStringLiteral("fit panel"));
        QCOMPARE(panel->windowTitle(), QStringLiteral("Fit"));
        QVERIFY(!panel->isVisible());
        QCOMPARE(w.get_fit_summary()->text(), QStringLiteral("n = 0: no line"));

        choose(w, "&Draw", "&Generate points");
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        const Fit_stats s = VELK::fit_statistics_2(point_store.begin(), point_store.end());
        QCOMPARE(s.n, std::size_t(200));
        QCOMPARE(w.get_fit_summary()->text(), fit_summary_text(s));
        QCOMPARE(panel->text(), fit_panel_text(fit_panel_rows(s)));
        QVERIFY(panel->text().startsWith("Points: 200\n"));

        auto* copy = panel->findChild<QPushButton*>("copy fit");
        QVERIFY(copy);
        QCOMPARE(copy->text(), QStringLiteral("Copy"));
        QGuiApplication::clipboard()->clear();
        copy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), panel->text());

        // Residuals shown for too many points: the panel says they are not drawn.
        set_points(w, {{0, 0}, {1, 1}});
        view_entry(w, "Show &Residuals")->trigger();
        QVERIFY(!panel->text().contains("Note"));
        Point_list many;
        for (std::size_t i = 0; i <= Residuals_layer::max_points; ++i)
            many.emplace_back(double(i % 1000) / 1000, double(i / 1000) / 100);
        point_edit::replace_points(std::move(many), point_edit::generate_name);
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        QVERIFY2(panel->text().endsWith("Note: " + Residuals_layer::too_many_note() + "\n"), qPrintable(panel->text()));
        // Its number without a group separator, whatever the locale.
        const QLocale before;
        QLocale::setDefault(QLocale("en_US"));
        const QString note = Residuals_layer::too_many_note();
        QLocale::setDefault(before);
        QVERIFY2(note.contains(QString::number(Residuals_layer::max_points) + " points"), qPrintable(note));
        view_entry(w, "Show &Residuals")->trigger();
        QVERIFY(!panel->text().contains("Note"));
    }

    // F2 opens the panel beside the canvas: the window grows by the panel's
    // width and the canvas keeps its size; closing gives the width back.
    void opening_the_panel_keeps_the_canvas()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        const QSize canvas = w.get_canvas()->size();
        const int width = w.width();
        QAction* toggle = view_entry(w, "&Fit Panel");
        QVERIFY(toggle && toggle->isCheckable() && !toggle->isChecked());
        toggle->trigger();
        QVERIFY(w.get_fit_panel()->isVisible());
        QTRY_COMPARE(w.get_canvas()->size(), canvas);
        QVERIFY2(
            w.width() >= width + w.get_fit_panel()->width(),
            qPrintable(QString("window %1 -> %2, panel %3").arg(width).arg(w.width()).arg(w.get_fit_panel()->width())));
        toggle->trigger();
        QVERIFY(!w.get_fit_panel()->isVisible());
        QTRY_COMPARE(w.width(), width);
        QCOMPARE(w.get_canvas()->size(), canvas);
    }

    // With the panel open, clicks at one x and different heights give
    // values from short to long: the panel keeps its width, so the canvas
    // keeps its width and the first point stays under the pointer.
    void panel_width_does_not_follow_the_values()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        VELK::Qt_widget* canvas = w.get_canvas();
        const QSize size = canvas->size();
        view_entry(w, "&Fit Panel")->trigger();
        QTRY_COMPARE(canvas->size(), size);
        w.new_instance();
        const QList<int> heights{100, 180, 330, 260};
        const int x = 300;
        QStringList seen;
        for (int y : heights) {
            QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
            QTRY_COMPARE(w.get_seen_change_count(), change_count);
            QCoreApplication::processEvents();
            if (QLayout* l = w.layout())
                l->activate();
            seen << w.get_fit_panel()->text();
            QCOMPARE(canvas->size(), size);
            QCOMPARE(canvas->x_pixel(point_store.front().x()), x);
            QCOMPARE(canvas->y_pixel(point_store.front().y()), heights.first());
        }
        // The values did change from short to long.
        QVERIFY2(seen.first().size() < seen.last().size(), qPrintable(seen.join("\n")));
    }

    // Whatever the values, each shows whole: no word wider than its column,
    // the lines it wraps onto all within its height, and each label whole.
    void panel_values_show_whole_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("quality");
        QTest::addColumn<double>("error");
        // Whether the values come while the panel is put away, which lays
        // its rows out only when it shows.
        QTest::addColumn<bool>("put_away");
        QTest::newRow("tiny numbers") << "C" << 1e-300 << 0.5 << 1.0 << false;
        QTest::newRow("huge numbers, German") << "de_DE" << 1e300 << 0.5 << 1.0 << false;
        QTest::newRow("quality next to 1") << "C" << -1e-300 << 1 - 2.3e-16 << 1.0 << false;
        QTest::newRow("an error of 1e-12") << "fr_FR" << -1e300 << 0.5 << 1e-12 << false;
        QTest::newRow("huge numbers, put away") << "de_DE" << 1e300 << 0.5 << 1.0 << true;
    }

    void panel_values_show_whole()
    {
        QFETCH(QString, locale);
        QFETCH(double, scale);
        QFETCH(double, quality);
        QFETCH(double, error);
        QFETCH(bool, put_away);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        Fit_panel panel;
        QLocale::setDefault(before);
        // As tall as the dock beside a canvas.
        panel.resize(panel.sizeHint().width(), 500);
        const QSize empty = panel.size();
        if (!put_away) {
            panel.show();
            QVERIFY(QTest::qWaitForWindowExposed(&panel));
        }
        Fit_stats s;
        s.n = 123456789;
        s.centroid = Point(-1.23456789 * scale, -9.87654321 * scale);
        s.l1 = 8.76543 * scale;
        s.l2 = 1.23456 * scale;
        s.quality = quality;
        s.angle_degrees = -89.1234567891;
        s.angle_stderr_degrees = error;
        s.angle_stderr_radians = error * 3.14159265358979323846 / 180;
        s.line = VELK::Line_2<Rep>(-1.23456789 * scale, 1e-8, 7.654321 * scale);
        s.rms_residual = -2.3456789 * scale;
        s.y_on_x = VELK::Regression_line<Rep>{-4.56789e-299, 0, {}};
        panel.show_statistics(s, Residuals_layer::too_many_note());
        if (put_away) {
            panel.show();
            QVERIFY(QTest::qWaitForWindowExposed(&panel));
        }
        // The row added for the note shows on the next turn of the loop.
        QCoreApplication::processEvents();
        panel.widget()->layout()->activate();
        QCOMPARE(panel.size().width(), empty.width());
        const QList<QLabel*> labels = panel.widget()->findChildren<QLabel*>();
        QVERIFY(labels.size() >= 18);
        for (QLabel* l : labels) {
            const QFontMetrics m(l->font());
            for (const QString& word : l->text().split(' '))
                QVERIFY2(m.horizontalAdvance(word) <= l->contentsRect().width(),
                         qPrintable(QString("%1: %2 px wide, room for %3")
                                        .arg(l->text())
                                        .arg(m.horizontalAdvance(word))
                                        .arg(l->contentsRect().width())));
            if (l->wordWrap())
                QVERIFY2(l->height() >= l->heightForWidth(l->width()), qPrintable(l->text()));
            else
                QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->text()));
        }
    }

    // The rows a determined direction adds (its interval, the spreads'
    // intervals, the sample moments, a bootstrap's interval, replicates and
    // seed) at their widest: no word wider than the values' column, which
    // the widest words set.
    void new_rows_fit_the_values_column_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("scale");
        QTest::newRow("tiny numbers") << "C" << 1e-300;
        QTest::newRow("huge numbers, German") << "de_DE" << 1e300;
    }

    void new_rows_fit_the_values_column()
    {
        QFETCH(QString, locale);
        QFETCH(double, scale);
        Fit_stats s;
        s.n = 123456789;
        s.centroid = Point(-1.23456789 * scale, -9.87654321 * scale);
        s.xx = -8.76543 * scale;
        s.xy = -8.76543 * scale;
        s.yy = -8.76543 * scale;
        s.l1 = 8.76543 * scale;
        s.l2 = 1.23456 * scale;
        s.quality = 0.5;
        s.angle_degrees = -89.1234567891;
        s.angle_stderr_degrees = 1e-12;
        s.angle_stderr_radians = 1e-12 * 3.14159265358979323846 / 180;
        s.line = VELK::Line_2<Rep>(-1.23456789 * scale, 1e-8, 7.654321 * scale);
        Fit_readout readout;
        readout.bootstrap =
            Fit_bootstrap{{-179.123456789012, 0.987654321, 999999, 18446744073709551615ull, 0.95}, 1000000};
        const QLabel probe;
        const QFontMetrics m(probe.font());
        int widest = 0;
        for (const QString& word : fit_panel_widest_words())
            widest = std::max(widest, m.horizontalAdvance(word));
        const QList<Fit_panel_row> rows = fit_panel_rows(s, readout, QLocale(locale));
        QVERIFY(rows.size() >= 20);
        for (const Fit_panel_row& row : rows)
            for (const QString& word : row.value.split(' '))
                QVERIFY2(m.horizontalAdvance(word) <= widest, qPrintable(row.label + ": " + row.value));
    }

    // A panel widened by hand takes its room from the canvas; closing it
    // gives the window back no narrower than the toolbars' row, so no tool
    // goes behind the toolbar's extension button.
    void closing_a_widened_panel_keeps_the_toolbars_whole()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        const int row = w.get_standard_toolbar()->sizeHint().width() + w.get_tools_toolbar()->sizeHint().width();
        QCOMPARE(w.width(), std::max(500, row));
        QAction* toggle = view_entry(w, "&Fit Panel");
        toggle->trigger();
        QTRY_VERIFY(w.width() > row);
        const int wide = w.width();
        w.resizeDocks({w.get_fit_panel()}, {w.get_fit_panel()->width() + 150}, Qt::Horizontal);
        QTRY_VERIFY(w.get_canvas()->width() < row - 100);
        QCOMPARE(w.width(), wide);
        toggle->trigger();
        QTRY_VERIFY(!w.get_fit_panel()->isVisible());
        QTRY_VERIFY(w.width() < wide);
        QVERIFY2(w.width() >= row, qPrintable(QString("%1 < %2").arg(w.width()).arg(row)));
    }

    // A window that goes with its panel open, closed first or not: the
    // panel's toggle must not reach the window while it is destroyed (the
    // sanitizers see it).
    void window_goes_with_the_panel_open_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("deleted while shown") << false;
        QTest::newRow("closed, then deleted") << true;
    }

    void window_goes_with_the_panel_open()
    {
        QFETCH(bool, closed);
        auto* w = new MyWindow(500, 500);
        show_and_settle(*w);
        view_entry(*w, "&Fit Panel")->trigger();
        QVERIFY(w->get_fit_panel()->isVisible());
        if (closed)
            w->close();
        delete w;
        QCoreApplication::processEvents();
    }

    // The numbers are worked out again only when the points change: a zoom
    // or a pan redraws with the kept ones, a move of one point (same count,
    // same ends) and its undo refit, and every redraw still reports them.
    void numbers_kept_while_the_points_stay()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        set_points(w, cross);
        Fit_statistics_layer& layer = w.get_fit_overlays().statistics;
        const std::size_t fits = layer.fits();
        int updates = 0;
        layer.on_update = [&updates](const Fit_stats&) { ++updates; };
        w.get_canvas()->zoom(2);
        w.get_canvas()->move_center(0.1, 0.1);
        QCOMPARE(layer.fits(), fits);
        QVERIFY(updates >= 2);
        QVERIFY(point_edit::move_point(1, Point(0.6, 0.2)));
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        QCOMPARE(layer.fits(), fits + 1);
        QVERIFY(layer.statistics().centroid.y() > 0);
        point_undo_stack().undo();
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        QCOMPARE(layer.fits(), fits + 2);
        QCOMPARE(layer.statistics().centroid.y(), 0.0);
    }

    // A large store's numbers are worked out from a copy of its points:
    // to the bit the numbers of the store itself.
    void numbers_of_a_large_store()
    {
        std::optional<Threads_from> copied(2);
        MyWindow w(500, 500);
        show_and_settle(w);
        QList<QPointF> points;
        for (int i = 0; i < 200; ++i)
            points.append(QPointF(std::sin(i * 0.7) * 0.9, std::cos(i * 1.3) * 0.4 + i * 1e-3));
        set_points(w, points);
        const Fit_stats got = w.get_fit_overlays().statistics.statistics();
        copied.reset();
        const Fit_stats expected = VELK::fit_statistics_2(point_store.begin(), point_store.end());
        auto values = [](const Fit_stats& f) {
            return std::vector<double>{f.centroid.x(), f.centroid.y(), f.xx,      f.xy,
                                       f.yy,           f.l1,           f.l2,      f.line.a(),
                                       f.line.b(),     f.line.c(),     f.quality, f.angle_stderr_degrees.value_or(-1)};
        };
        QCOMPARE(got.n, std::size_t(200));
        const std::vector<double> a = values(got), b = values(expected);
        QVERIFY(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
    }
};

VELK_TEST(Test_fit_panel)
#include "test_fit_panel.moc"

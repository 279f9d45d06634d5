// The fit in words and numbers: the status bar's summary and the fit panel
// for each kind of point set, the panel's place beside the canvas, and what
// each overlay draws on a small fixture.
#include "app_fixture.h"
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
#include <QRegularExpression>
#include <QUndoStack>
#include <QStatusBar>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <list>
#include <optional>
#include <vector>

using namespace app_test;

namespace {

Fit_stats statistics_of(const QList<QPointF>& points)
{
    std::list<Point> set;
    for (const QPointF& p : points)
        set.emplace_back(p.x(), p.y());
    return VELK::fit_statistics_2(set.begin(), set.end());
}

// Puts points in the store as one step and waits for w to redraw.
void set_points(MyWindow& w, const QList<QPointF>& points)
{
    std::list<Point> set;
    for (const QPointF& p : points)
        set.emplace_back(p.x(), p.y());
    point_edit::replace_points(std::move(set), point_edit::new_name);
    QTRY_COMPARE(w.get_seen_change_count(), change_count);
}

QAction* view_entry(MyWindow& w, const char* text) { return menu_action(w, "&View", QString::fromUtf8(text)); }

// How far p lies from c towards the white background: 0 for c itself, 1 for
// white, as a line's edge smoothed over the background has it; -1 when p
// is not between the two.
double towards_white(const QColor& c, QRgb p)
{
    double lo = 2, hi = -2;
    for (const auto& [mine, seen] : {std::pair{c.red(), qRed(p)}, {c.green(), qGreen(p)}, {c.blue(), qBlue(p)}}) {
        if (255 - mine < 60) {
            // Too close to white to tell how far: only near its own value.
            if (seen < mine - 12)
                return -1;
            continue;
        }
        const double t = double(seen - mine) / (255 - mine);
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    if (hi - lo > 0.08 || lo < -0.1)
        return -1;
    return std::max(0.0, (lo + hi) / 2);
}

// An overlay's colour, or its line's smoothed edge where at least 40 % of
// the pixel is covered.
std::function<bool(QRgb)> colour_of(const QColor& c)
{
    return [c](QRgb p) {
        const double t = towards_white(c, p);
        return t >= 0 && t <= 0.6;
    };
}

// A shade between the colour and the background, as only smoothing makes.
std::function<bool(QRgb)> shade_of(const QColor& c)
{
    return [c](QRgb p) {
        const double t = towards_white(c, p);
        return t > 0.15 && t < 0.85;
    };
}

bool is_dark(QRgb c) { return qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110; }

// A cross wider than tall about the origin: the fitted line is y = 0, the
// spreads are 0.18 along it and 0.08 across.
const QList<QPointF> cross{{-0.6, 0}, {0.6, 0}, {0, 0.4}, {0, -0.4}};
// Four points whose fit is the diagonal y = x and whose regression of y on x
// has slope 8/17, both through the origin.
const QList<QPointF> diagonal{{-0.5, -0.5}, {0.3, -0.3}, {-0.3, 0.3}, {0.5, 0.5}};

// Points off a slanted line, whose residuals and ellipses run at no
// multiple of 45°: lines along a pixel diagonal come out as whole pixels
// even when smoothed.
const QList<QPointF> slanted{{-0.7, -0.1}, {-0.2, 0.3}, {0.1, -0.35}, {0.4, 0.45}, {0.75, 0.1}};

} // namespace

class Test_fit_view : public QObject {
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

    // The status bar's summary and the panel's rows, as text, for each kind
    // of set.
    void texts_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("panel");

        QTest::newRow("empty") << QList<QPointF>{} << "C"
                               << "n = 0: no line"
                               << "Points: 0\nCentroid: –\nAngle: no line\nLine: no line\n"
                                  "Ordinary slope (y on x): –\nλ1: –\nλ2: –\nQuality: –\nResidual RMS: –\n";
        QTest::newRow("one point") << QList<QPointF>{{2, 3}} << "C"
                                   << "n = 1: no line"
                                   << "Points: 1\nCentroid: (2, 3)\nAngle: no line\nLine: no line\n"
                                      "Ordinary slope (y on x): –\nλ1: 0\nλ2: 0\nQuality: –\nResidual RMS: –\n";
        QTest::newRow("vertical") << QList<QPointF>{{1, 0}, {1, 1}, {1, 2}} << "C"
                                  << "n = 3   angle 90.0° ± 0.0°   quality 1.00"
                                  << "Points: 3\nCentroid: (1, 1)\nAngle: 90° ± 0°\nLine: x = 1\n"
                                     "Ordinary slope (y on x): undefined\nλ1: 0.666667\nλ2: 0\nQuality: 1\n"
                                     "Residual RMS: 0\n";
        QTest::newRow("round") << QList<QPointF>{{1, 1}, {3, 1}, {3, 3}, {1, 3}} << "C"
                               << "n = 4   direction undefined   quality 0.00"
                               << "Points: 4\nCentroid: (2, 2)\nAngle: direction undefined\nLine: y = 0·x + 2\n"
                                  "Ordinary slope (y on x): 0\nλ1: 1\nλ2: 1\nQuality: 0\nResidual RMS: 1\n";
        // Values 25/4 and 9/4 along 45°; the standard error
        // √(1/4 · 25·9/16) / (25/4 − 9/4) = 0.46875 rad.
        QTest::newRow("ordinary") << QList<QPointF>{{0, 0}, {4, 1}, {1, 4}, {5, 5}} << "C"
                                  << "n = 4   angle 45.0° ± 26.9°   quality 0.64"
                                  << "Points: 4\nCentroid: (2.5, 2.5)\nAngle: 45° ± 27°\nLine: y = 1·x + 0\n"
                                     "Ordinary slope (y on x): 0.470588\nλ1: 6.25\nλ2: 2.25\nQuality: 0.64\n"
                                     "Residual RMS: 1.5\n";
        // Covariance (2, −1, 0.921875): computed on its own, the values
        // are 2.59698 and 0.324897 along −30.8363°.
        QTest::newRow("ordinary, falling, in German")
            << QList<QPointF>{{0, 1.5}, {2, 0.5}, {4, -0.5}, {2, 2}} << "de_DE"
            << "n = 4   angle -30,8° ± 11,6°   quality 0,87"
            << "Points: 4\nCentroid: (2; 0,875)\nAngle: -30,8363° ± 11,5818°\nLine: y = -0,596978·x + 2,06896\n"
               "Ordinary slope (y on x): -0,5\nλ1: 2,59698\nλ2: 0,324897\nQuality: 0,874894\n"
               "Residual RMS: 0,569997\n";
    }

    void texts()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(QString, locale);
        QFETCH(QString, summary);
        QFETCH(QString, panel);
        const Fit_stats s = statistics_of(points);
        const QLocale l(locale);
        QCOMPARE(fit_summary_text(s, l), summary);
        QCOMPARE(fit_panel_text(fit_panel_rows(s, QString(), l)), panel);
    }

    // The numbers in several locales: no group separator anywhere, a pair
    // parted by "; " where the decimal mark is a comma, the error rounded
    // to the angle's decimals but never to a round number it is not, a
    // quality of 1 only when it is 1, and no negative zero.
    void numbers_in_locales_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("cx");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("error");
        QTest::addColumn<double>("quality");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("centroid");
        QTest::addColumn<QString>("angle_row");
        QTest::addColumn<QString>("quality_row");

        QTest::newRow("English: no grouping")
            << "en_US" << 42300.0 << 38.6 << 1.91529 << 0.5 << "n = 1000000   angle 38.6° ± 1.9°   quality 0.50"
            << "(42300, 19.6777)"
            << "38.6° ± 1.9°"
            << "0.5";
        QTest::newRow("C") << "C" << 42300.0 << 38.6 << 1.91529 << 0.5
                           << "n = 1000000   angle 38.6° ± 1.9°   quality 0.50"
                           << "(42300, 19.6777)"
                           << "38.6° ± 1.9°"
                           << "0.5";
        QTest::newRow("German: decimal comma, pair by ;")
            << "de_DE" << 42300.5 << 38.6 << 1.91529 << 0.5 << "n = 1000000   angle 38,6° ± 1,9°   quality 0,50"
            << "(42300,5; 19,6777)"
            << "38,6° ± 1,9°"
            << "0,5";
        QTest::newRow("French: no spaces in numbers")
            << "fr_FR" << 42300.5 << 38.6 << 1.91529 << 0.5 << "n = 1000000   angle 38,6° ± 1,9°   quality 0,50"
            << "(42300,5; 19,6777)"
            << "38,6° ± 1,9°"
            << "0,5";
        QTest::newRow("angle rounding to zero")
            << "C" << 1.0 << -0.04 << 0.3 << 0.5 << "n = 1000000   angle 0.0° ± 0.3°   quality 0.50"
            << "(1, 19.6777)"
            << "-0.04° ± 0.30°"
            << "0.5";
        QTest::newRow("German angle rounding to zero")
            << "de_DE" << 1.0 << -0.04 << 0.3 << 0.5 << "n = 1000000   angle 0,0° ± 0,3°   quality 0,50"
            << "(1; 19,6777)"
            << "-0,04° ± 0,30°"
            << "0,5";
        QTest::newRow("small error") << "C" << 1.0 << 24.13702 << 0.014 << 0.5
                                     << "n = 1000000   angle 24.137° ± 0.014°   quality 0.50"
                                     << "(1, 19.6777)"
                                     << "24.137° ± 0.014°"
                                     << "0.5";
        QTest::newRow("error smaller than the panel's digits")
            << "C" << 1.0 << 38.6 << 0.0123 << 0.5 << "n = 1000000   angle 38.600° ± 0.012°   quality 0.50"
            << "(1, 19.6777)"
            << "38.600° ± 0.012°"
            << "0.5";
        QTest::newRow("quality just under 1")
            << "C" << 1.0 << 10.0 << 0.5 << 0.9956 << "n = 1000000   angle 10.0° ± 0.5°   quality 0.996"
            << "(1, 19.6777)"
            << "10.00° ± 0.50°"
            << "0.9956";
        QTest::newRow("quality closer still")
            << "C" << 1.0 << 10.0 << 0.5 << 0.99999996 << "n = 1000000   angle 10.0° ± 0.5°   quality 0.99999996"
            << "(1, 19.6777)"
            << "10.00° ± 0.50°"
            << "0.99999996";
        QTest::newRow("quality 1") << "C" << 1.0 << 10.0 << 0.0 << 1.0
                                   << "n = 1000000   angle 10.0° ± 0.0°   quality 1.00"
                                   << "(1, 19.6777)"
                                   << "10° ± 0°"
                                   << "1";
        QTest::newRow("small quality") << "C" << 1.0 << 10.0 << 0.5 << 0.0123
                                       << "n = 1000000   direction undefined   quality 0.012"
                                       << "(1, 19.6777)"
                                       << "direction undefined"
                                       << "0.0123";
        QTest::newRow("quality under a tenth")
            << "C" << 1.0 << 10.0 << 0.5 << 0.05 << "n = 1000000   angle 10.0° ± 0.5°   quality 0.050"
            << "(1, 19.6777)"
            << "10.00° ± 0.50°"
            << "0.05";
    }

    void numbers_in_locales()
    {
        QFETCH(QString, locale);
        QFETCH(double, cx);
        QFETCH(double, angle);
        QFETCH(double, error);
        QFETCH(double, quality);
        QFETCH(QString, summary);
        QFETCH(QString, centroid);
        QFETCH(QString, angle_row);
        QFETCH(QString, quality_row);
        Fit_stats s;
        s.n = 1000000;
        s.centroid = Point(cx, 19.6777);
        s.l1 = 1;
        s.l2 = 1 - quality;
        s.quality = quality;
        s.angle_degrees = angle;
        s.angle_stderr_degrees = error;
        s.line = VELK::Line_2<Rep>(0, 1, -19.6777);
        const QLocale l(locale);
        QCOMPARE(fit_summary_text(s, l), summary);
        QMap<QString, QString> rows;
        for (const Fit_panel_row& row : fit_panel_rows(s, QString(), l))
            rows[row.label] = row.value;
        QCOMPARE(rows["Points"], QStringLiteral("1000000"));
        QCOMPARE(rows["Centroid"], centroid);
        QCOMPARE(rows["Angle"], angle_row);
        QCOMPARE(rows["Quality"], quality_row);
        for (const QString& text : rows) {
            QVERIFY2(!text.contains(QChar(0x202f)) && !text.contains(QChar(0xa0)), qPrintable(text));
            QVERIFY2(!text.contains(QRegularExpression("-0([.,]0*)?(?![.,0-9])")), qPrintable(text));
        }
    }

    // A round cloud's direction means nothing from λ2 = 0.98·λ1 on.
    void roundness_data()
    {
        QTest::addColumn<double>("across");
        QTest::addColumn<bool>("undefined");
        QTest::newRow("0.97") << 0.97 << false;
        QTest::newRow("0.98") << 0.98 << true;
        QTest::newRow("1") << 1.0 << true;
    }

    void roundness()
    {
        QFETCH(double, across);
        QFETCH(bool, undefined);
        Fit_stats s;
        s.n = 100;
        s.l1 = 1;
        s.l2 = across;
        QCOMPARE(direction_undefined(s), undefined);
        QCOMPARE(fit_summary_text(s, QLocale::c()).contains("direction undefined"), undefined);
    }

    // Clouds whose spreads no double holds (λ NaN): the same rule, read
    // from the quality, and the panel says the spreads are out of range.
    void roundness_beyond_the_doubles_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("round");
        QTest::newRow("round at 1e155") << 1e155 << true;
        QTest::newRow("elongated at 1e155") << 1e155 << false;
        QTest::newRow("round at 1e-300") << 1e-300 << true;
        QTest::newRow("elongated at 1e-300") << 1e-300 << false;
    }

    void roundness_beyond_the_doubles()
    {
        QFETCH(double, scale);
        QFETCH(bool, round);
        const double across = round ? 1 : 0.25;
        std::vector<VELK::Point_2<Rep>> points;
        for (int i = 0; i < 8; ++i) {
            const double t = i * 3.14159265358979323846 / 4;
            points.emplace_back(scale * std::cos(t), scale * across * std::sin(t));
        }
        const Fit_stats s = VELK::fit_statistics_2(points.cbegin(), points.cend());
        QVERIFY(std::isnan(s.l1));
        QCOMPARE(direction_undefined(s), round);
        QCOMPARE(fit_summary_text(s, QLocale::c()).contains("direction undefined"), round);
        for (const Fit_panel_row& row : fit_panel_rows(s, QString(), QLocale::c()))
            if (row.label.startsWith(QStringLiteral("λ")))
                QCOMPARE(row.value, QStringLiteral("out of range"));
    }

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
        std::list<Point> many;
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
        QTest::newRow("tiny numbers") << "C" << 1e-300 << 0.5 << 1.0;
        QTest::newRow("huge numbers, German") << "de_DE" << 1e300 << 0.5 << 1.0;
        QTest::newRow("quality next to 1") << "C" << -1e-300 << 1 - 2.3e-16 << 1.0;
        QTest::newRow("an error of 1e-12") << "fr_FR" << -1e300 << 0.5 << 1e-12;
    }

    void panel_values_show_whole()
    {
        QFETCH(QString, locale);
        QFETCH(double, scale);
        QFETCH(double, quality);
        QFETCH(double, error);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        Fit_panel panel;
        QLocale::setDefault(before);
        // As tall as the dock beside a canvas.
        panel.resize(panel.sizeHint().width(), 500);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        Fit_stats s;
        s.n = 123456789;
        s.centroid = Point(-1.23456789 * scale, -9.87654321 * scale);
        s.l1 = 8.76543 * scale;
        s.l2 = 1.23456 * scale;
        s.quality = quality;
        s.angle_degrees = -89.1234567891;
        s.angle_stderr_degrees = error;
        s.line = VELK::Line_2<Rep>(-1.23456789 * scale, 1e-8, 7.654321 * scale);
        s.rms_residual = -2.3456789 * scale;
        s.y_on_x = VELK::Regression_line<Rep>{-4.56789e-299, 0, {}};
        const QSize empty = panel.size();
        panel.show_statistics(s, Residuals_layer::too_many_note());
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

    void overlays_start_off()
    {
        MyWindow w(500, 500);
        for (const char* entry :
             {"Show &Residuals", "Show &Ordinary Regression", "Show Spread &Ellipse", "Show &Axes"}) {
            QAction* a = view_entry(w, entry);
            QVERIFY2(a && a->isCheckable() && !a->isChecked(), entry);
        }
        Fit_overlays& o = w.get_fit_overlays();
        QVERIFY(!o.residuals.is_shown() && !o.ordinary.is_shown() && !o.ellipse.is_shown() && !o.axes.is_shown());
    }

    // Each overlay draws where it should, in its own colour (smoothed, as
    // Smooth Lines is on), under the points, and nothing when it is off.
    void residuals()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        set_points(w, cross);
        w.get_canvas()->set_window(-1, 1, -1, 1);
        const auto grey = colour_of(Residuals_layer::colour);
        QCOMPARE(count_pixels(screen(w), grey), 0);
        view_entry(w, "Show &Residuals")->trigger();
        const QImage img = screen(w);
        // From (0, ±0.4) down to the line y = 0; the points on the line have none.
        for (double y : {0.3, 0.2, 0.1, -0.1, -0.2, -0.3})
            QVERIFY2(any_near(img, pixel_of(w, 0, y), 1, grey), qPrintable(QString::number(y)));
        QVERIFY(!any_near(img, pixel_of(w, 0, 0.6), 3, grey));
        QVERIFY(!any_near(img, pixel_of(w, 0.3, 0.2), 3, grey));
        // Under the points: the point at (0, 0.4) is still blue.
        QVERIFY(is_blue(img.pixel(pixel_of(w, 0, 0.4))));
    }

    void ordinary_regression()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        set_points(w, diagonal);
        w.get_canvas()->set_window(-1, 1, -1, 1);
        const auto green = colour_of(Ordinary_regression_layer::colour);
        QCOMPARE(count_pixels(screen(w), green), 0);
        view_entry(w, "Show &Ordinary Regression")->trigger();
        const QImage img = screen(w);
        // Dashed along y = 8/17·x: green at most places, gaps between.
        int on = 0, off = 0;
        for (double x = -0.9; x <= 0.9; x += 0.005) {
            if (any_near(img, pixel_of(w, x, x * 8 / 17), 1, green))
                ++on;
            else
                ++off;
        }
        QVERIFY2(on > 150 && off > 30, qPrintable(QString("%1 on, %2 off").arg(on).arg(off)));
        // Nowhere off that line.
        QVERIFY(!any_near(img, pixel_of(w, 0.5, -0.2), 4, green));
        QVERIFY(!any_near(img, pixel_of(w, 0.6, 0.6), 4, green));
    }

    void spread_ellipse()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        set_points(w, cross);
        w.get_canvas()->set_window(-1, 1, -1, 1);
        const auto orange = colour_of(Spread_ellipse_layer::colour);
        QCOMPARE(count_pixels(screen(w), orange), 0);
        view_entry(w, "Show Spread &Ellipse")->trigger();
        const QImage img = screen(w);
        // Semi-axes √0.18 along x and √0.08 across, and twice that.
        const double a = std::sqrt(0.18), b = std::sqrt(0.08);
        for (double k : {1.0, 2.0}) {
            QVERIFY(any_near(img, pixel_of(w, 0, k * b), 1, orange));
            QVERIFY(any_near(img, pixel_of(w, 0, -k * b), 1, orange));
            QVERIFY(any_near(img, pixel_of(w, k * a * std::cos(0.8), k * b * std::sin(0.8)), 1, orange));
        }
        // Nothing at the centre, between the two, or beyond the outer one.
        QVERIFY(!any_near(img, pixel_of(w, 0, 0.1), 3, orange));
        QVERIFY(!any_near(img, pixel_of(w, 0, 1.5 * b), 3, orange));
        QVERIFY(!any_near(img, pixel_of(w, 0, 2.5 * b), 3, orange));
    }

    void axes_data()
    {
        QTest::addColumn<bool>("smooth");
        QTest::newRow("smooth") << true;
        QTest::newRow("not smooth") << false;
    }

    void axes()
    {
        QFETCH(bool, smooth);
        MyWindow w(500, 500);
        show_and_settle(w);
        QAction* smooth_lines = view_entry(w, "&Smooth Lines");
        if (smooth_lines->isChecked() != smooth)
            smooth_lines->trigger();
        w.get_canvas()->set_window(-1, 1, -1, 1);
        QCOMPARE(count_pixels(screen(w), is_dark), 0);
        view_entry(w, "Show &Axes")->trigger();
        QImage img = screen(w);
        // Both axes through the origin, a tick at 0.5 with its label below.
        const QPoint origin = pixel_of(w, 0, 0);
        QVERIFY(is_dark(img.pixel(origin.x(), 10)) && is_dark(img.pixel(10, origin.y())));
        const QPoint half = pixel_of(w, 0.5, 0);
        QVERIFY(is_dark(img.pixel(half.x(), half.y() - 3)) && is_dark(img.pixel(half.x(), half.y() + 3)));
        QVERIFY(!is_dark(img.pixel(half.x() + 8, half.y() - 3)));
        int label = 0;
        for (int y = half.y() + 5; y < half.y() + 25; ++y)
            for (int x = half.x() - 12; x <= half.x() + 12; ++x)
                label += is_dark(img.pixel(x, y));
        QVERIFY2(label > 10, qPrintable(QString::number(label)));

        // Smoothed or not, the axes run along whole pixels: nothing grey
        // beside them between the ticks.
        for (int beside : {-1, 1}) {
            QVERIFY(is_white(img.pixel(origin.x() + beside, origin.y() - 75)));
            QVERIFY(is_white(img.pixel(origin.x() + 60, origin.y() + beside)));
        }

        // Out of view, the axes run along the window's edges.
        w.get_canvas()->set_window(5, 7, 5, 7);
        img = screen(w);
        QVERIFY(is_dark(img.pixel(0, img.height() / 2)));
        QVERIFY(is_dark(img.pixel(img.width() / 2, img.height() - 1)));
    }

    // Smooth Lines smooths the overlays' lines as it does the fitted line:
    // with it on they have shades between their colour and the background,
    // with it off none.
    void overlays_follow_smooth_lines_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<bool>("smooth");
        for (bool smooth : {true, false}) {
            const char* state = smooth ? "smooth" : "not smooth";
            QTest::newRow(qPrintable(QString("residuals, %1").arg(state)))
                << "Show &Residuals" << Residuals_layer::colour << slanted << smooth;
            QTest::newRow(qPrintable(QString("ordinary regression, %1").arg(state)))
                << "Show &Ordinary Regression" << Ordinary_regression_layer::colour << slanted << smooth;
            QTest::newRow(qPrintable(QString("spread ellipse, %1").arg(state)))
                << "Show Spread &Ellipse" << Spread_ellipse_layer::colour << slanted << smooth;
        }
    }

    void overlays_follow_smooth_lines()
    {
        QFETCH(QString, entry);
        QFETCH(QColor, colour);
        QFETCH(QList<QPointF>, points);
        QFETCH(bool, smooth);
        MyWindow w(500, 500);
        show_and_settle(w);
        set_points(w, points);
        w.get_canvas()->set_window(-1, 1, -1, 1);
        QAction* smooth_lines = view_entry(w, "&Smooth Lines");
        if (smooth_lines->isChecked() != smooth)
            smooth_lines->trigger();
        view_entry(w, qPrintable(entry))->trigger();
        const QImage img = screen(w);
        const int full = count_pixels(img, colour_of(colour));
        const int shades = count_pixels(img, shade_of(colour));
        QVERIFY2(full > 50, qPrintable(QString::number(full)));
        QVERIFY2(smooth ? shades > 30 : shades == 0, qPrintable(QString("%1 shades").arg(shades)));
    }

    // Ticks at round numbers at least so many pixels apart, whatever the zoom.
    void tick_steps_data()
    {
        QTest::addColumn<double>("span");
        QTest::addColumn<double>("pixels");
        QTest::addColumn<double>("step");
        QTest::newRow("-1..1 in 500 px") << 2.0 << 500.0 << 0.5;
        QTest::newRow("20 in 500 px") << 20.0 << 500.0 << 5.0;
        QTest::newRow("exactly 1 a tick") << 6.25 << 500.0 << 1.0;
        QTest::newRow("2e-6 in 400 px") << 2e-6 << 400.0 << 5e-7;
        QTest::newRow("3e300 in 500 px") << 3e300 << 500.0 << 5e299;
        QTest::newRow("nothing shown") << 0.0 << 500.0 << 0.0;
    }

    void tick_steps()
    {
        QFETCH(double, span);
        QFETCH(double, pixels);
        QFETCH(double, step);
        const double got = Axes_layer::tick_step(span, pixels, 80);
        QVERIFY2(std::fabs(got - step) <= 1e-12 * step, qPrintable(QString::number(got, 'g', 17)));
        if (step > 0)
            QVERIFY(got * pixels / span >= 80 * (1 - 1e-12));
    }
};

VELK_TEST(Test_fit_view)
#include "test_fit_view.moc"

// The report figure: round ticks, labels that keep clear of each other, of
// the frame and of the titles, text of one size on paper at every dpi, for
// a table of sizes and views; the round steps and labels themselves.
#include "document_fixture.h"
#include "velk_test.h"

#include "app/figure.h"
#include "app/fit_model_choice.h"
#include "app/figure_ticks.h"
#include "app/fit_summary.h"
#include "app/overlay_layers.h"
#include "app/store_cache.h"
#include "canvas/qt_widget.h"

#include <QtTest>

#include <cmath>

using namespace app_test;

namespace {

// Whether step is 1, 2 or 5 times a power of ten.
bool round_step(double step)
{
    if (!(step > 0))
        return false;
    const double m = step / std::pow(10.0, std::floor(std::log10(step) + 1e-12));
    return std::fabs(m - 1) < 1e-9 || std::fabs(m - 2) < 1e-9 || std::fabs(m - 5) < 1e-9;
}

bool is_tick(Figure_label k) { return k == Figure_label::x_tick || k == Figure_label::y_tick; }
bool is_title(Figure_label k)
{
    return k == Figure_label::x_title || k == Figure_label::y_title || k == Figure_label::title;
}

// The points of a view and the window shown: a slanted cloud over [x0,
// x0 + w] by [y0, y0 + h].
void show_view(MyWindow& w, double x0, double y0, double wide, double high)
{
    Point_list points;
    for (int i = 0; i <= 40; ++i) {
        const double t = i / 40.0;
        const double wobble = ((i * 37) % 11) / 11.0 - 0.5;
        points.emplace_back(x0 + t * wide, y0 + high * (0.2 + 0.6 * t + 0.2 * wobble));
    }
    point_edit::replace_points(std::move(points), QStringLiteral("test"));
    QTRY_COMPARE(w.get_seen_change_count(), change_count);
    w.get_canvas()->set_window(x0, x0 + wide, y0, y0 + high);
}

// A world point on the figure, by the layout's window.
QPointF on_figure(const Figure_layout& l, double x, double y)
{
    return QPointF(l.frame.left() + (x - l.x_min) / (l.x_max - l.x_min) * l.frame.width(),
                   l.frame.top() + (l.y_max - y) / (l.y_max - l.y_min) * l.frame.height());
}

// Whether a pixel within reach of at is of colour (each channel to 40).
bool colour_near(const QImage& img, QPointF at, const QColor& colour, int reach = 2)
{
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const QPoint p(int(at.x()) + dx, int(at.y()) + dy);
            if (!img.rect().contains(p))
                continue;
            const QColor c = img.pixelColor(p);
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40
                && std::abs(c.blue() - colour.blue()) < 40)
                return true;
        }
    return false;
}

} // namespace

class Test_figure : public QObject, Document_fixture {
    Q_OBJECT

private slots:
    void init() { answer_prompts(); }
    void cleanup() { restore_prompts(); }

    void round_steps_data()
    {
        QTest::addColumn<double>("raw");
        QTest::addColumn<double>("step");
        QTest::newRow("one") << 1.0 << 1.0;
        QTest::newRow("above one") << 1.01 << 2.0;
        QTest::newRow("three") << 3.0 << 5.0;
        QTest::newRow("seven") << 7.0 << 10.0;
        QTest::newRow("tiny") << 3e-10 << 5e-10;
        QTest::newRow("large") << 1.5e6 << 2e6;
        QTest::newRow("none") << 0.0 << 0.0;
    }
    void round_steps()
    {
        QFETCH(double, raw);
        QFETCH(double, step);
        QCOMPARE(round_step_at_least(raw), step);
        if (step > 0)
            QVERIFY(next_round_step(step) > step && round_step(next_round_step(step)));
    }

    void tick_labels_read_data()
    {
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<double>("step");
        QTest::addColumn<QString>("labels");
        QTest::addColumn<QString>("locale");
        QTest::newRow("unit") << 0.0 << 1.0 << 0.2 << "0|0.2|0.4|0.6|0.8|1.0"
                              << "C";
        QTest::newRow("negative") << -20.0 << 0.0 << 10.0 << QString::fromUtf8("\u221220|\u221210|0") << "C";
        QTest::newRow("offset") << 1e6 << 1e6 + 1 << 0.5 << "1000000.0|1000000.5|1000001.0"
                                << "C";
        QTest::newRow("tiny") << 0.0 << 4e-9 << 2e-9 << "0|2e\u22129|4e\u22129"
                              << "C";
        QTest::newRow("tiny offset") << 1.0 << 1.0 + 2e-9 << 1e-9 << "1.000000000|1.000000001|1.000000002"
                                     << "C";
        QTest::newRow("German") << -0.5 << 0.5 << 0.25 << QString::fromUtf8("\u22120,50|\u22120,25|0|0,25|0,50")
                                << "de_DE";
        QTest::newRow("German thousands") << 0.0 << 20000.0 << 10000.0 << "0|10000|20000"
                                          << "de_DE";
    }
    void tick_labels_read()
    {
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(double, step);
        QFETCH(QString, labels);
        QFETCH(QString, locale);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const std::vector<double> ticks = tick_values(lo, hi, step);
        QStringList got;
        for (const QString& l : tick_labels(ticks, step, std::max(std::fabs(lo), std::fabs(hi))))
            got << l;
        QLocale::setDefault(before);
        QCOMPARE(got.join('|'), labels);
    }

    void layout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("x0");
        QTest::addColumn<double>("y0");
        QTest::addColumn<double>("wide");
        QTest::addColumn<double>("high");
        QTest::addColumn<bool>("small"); // too small for all its text at 9 points
        QTest::addColumn<QString>("title");
        const QString usual = "Temperature over time";
        const QString long_title = "Temperature over time at the north station, hourly readings of 2026";
        const struct {
            const char* name;
            double w, h, dpi;
            bool small;
            QString title;
        } sizes[] = {{"600x400@96", 600, 400, 96, false, usual},
                     {"1800x1200@300", 1800, 1200, 300, false, usual},
                     {"3000x2000@600", 3000, 2000, 600, false, usual},
                     {"300x200@72", 300, 200, 72, false, usual},
                     {"400x300@300", 400, 300, 300, true, usual},
                     {"300x200@72 with a long title", 300, 200, 72, true, long_title}};
        const struct {
            const char* name;
            double x0, y0, w, h;
        } views[] = {{"unit square", 0, 0, 1, 1},
                     {"1e6 offsets", 1e6, 2e6, 3, 2},
                     {"negative", -250, -0.8, 220, 0.7},
                     {"tiny spans", 1, 2, 1e-9, 1e-9},
                     {"wide and flat", -1e5, 0, 3e5, 1}};
        for (const auto& s : sizes)
            for (const auto& v : views)
                QTest::newRow(qPrintable(QString("%1, %2").arg(s.name, v.name)))
                    << s.w << s.h << s.dpi << v.x0 << v.y0 << v.w << v.h << s.small << s.title;
    }

    void layout()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, dpi);
        QFETCH(double, x0);
        QFETCH(double, y0);
        QFETCH(double, wide);
        QFETCH(double, high);
        QFETCH(bool, small);
        QFETCH(QString, title);
        MyWindow w(500, 500);
        show_and_settle(w);
        show_view(w, x0, y0, wide, high);
        w.get_fit_overlays().residuals.set_shown(true);
        w.get_fit_overlays().ellipse.set_shown(true);
        Figure_options o;
        o.width_px = width;
        o.height_px = height;
        o.dpi = dpi;
        o.title = true;
        o.title_text = title;
        o.x_title = "time (s)";
        o.y_title = "temperature (°C)";
        const QRectF area(0, 0, width, height);
        const Figure_layout l = figure_layout(area, *w.get_canvas(), &w.get_fit_overlays(), o);

        QVERIFY2(
            small || (l.frame.width() > 0.4 * width && l.frame.height() > 0.3 * height),
            qPrintable(
                QString("%1 %2 %3 %4").arg(l.frame.x()).arg(l.frame.y()).arg(l.frame.width()).arg(l.frame.height())));
        QVERIFY2(round_step(l.x_step) && round_step(l.y_step),
                 qPrintable(QString("%1 %2").arg(l.x_step).arg(l.y_step)));
        // The frame shows at least the view asked for.
        QVERIFY(l.x_min <= x0 + 1e-12 * std::fabs(x0) && l.x_max >= x0 + wide - 1e-12 * std::fabs(x0));
        QCOMPARE(l.labels.size(), l.kinds.size());
        int x_ticks = 0, y_ticks = 0;
        const double font_pixels = o.font_points * dpi / 72;
        for (std::size_t i = 0; i < l.labels.size(); ++i) {
            const auto& [text, box] = l.labels[i];
            const Figure_label kind = l.kinds[i];
            x_ticks += kind == Figure_label::x_tick;
            y_ticks += kind == Figure_label::y_tick;
            // On the figure, and outside the frame but for the legend.
            QVERIFY2(area.contains(box), qPrintable(text));
            if (is_tick(kind) || is_title(kind))
                QVERIFY2(!box.intersects(l.frame), qPrintable(text));
            if (kind == Figure_label::legend)
                QVERIFY2(l.frame.contains(box) || !box.intersects(l.frame), qPrintable(text));
            // Text of 9 points: the same on paper at every dpi; on a figure
            // too small for it, titles and the legend down to 6 points.
            const double along = kind == Figure_label::y_title ? box.width() : box.height();
            const double least = small && kind != Figure_label::x_tick && kind != Figure_label::y_tick
                                     ? font_pixels * 6 / o.font_points
                                     : font_pixels;
            if (kind != Figure_label::title)
                QVERIFY2(along > least && along < 1.4 * font_pixels, qPrintable(QString::number(along)));
            // A tick's label stands at its tick's value, inside the view.
            if (kind == Figure_label::x_tick)
                QVERIFY(l.values[i] >= l.x_min - 1e-9 * l.x_step && l.values[i] <= l.x_max + 1e-9 * l.x_step);
            if (kind == Figure_label::y_tick)
                QVERIFY(l.values[i] >= l.y_min - 1e-9 * l.y_step && l.values[i] <= l.y_max + 1e-9 * l.y_step);
            if (is_tick(kind))
                QVERIFY2(!text.contains('-'), qPrintable(text));
            // No two texts touch: a pixel between them at least.
            for (std::size_t j = 0; j < i; ++j)
                QVERIFY2(!box.adjusted(-1, -1, 1, 1).intersects(l.labels[j].second),
                         qPrintable(text + " / " + l.labels[j].first));
        }
        QStringList all;
        for (const auto& [t, b] : l.labels)
            all << QString("%1@%2,%3").arg(t).arg(b.x()).arg(b.y());
        QVERIFY2(area.contains(l.legend) || l.legend.isEmpty(), qPrintable(all.join(" ")));
        if (small)
            return;
        QVERIFY2(
            x_ticks >= 2 && y_ticks >= 2,
            qPrintable(QString("%1 %2 %3 %4 ").arg(x_ticks).arg(y_ticks).arg(l.y_min).arg(l.y_max) + all.join(" ")));
        QVERIFY(!l.legend.isEmpty());
    }

    // The same figure at two dpis has its texts at the same places on
    // paper, of the same size.
    void same_on_paper_at_every_dpi()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        show_view(w, -3, 10, 8, 5);
        Figure_options o;
        // The canvas's view, whose ticks' labels are as wide at both dpis
        // to a pixel of the coarser one.
        o.equal_scales = true;
        o.width_px = 600;
        o.height_px = 400;
        o.dpi = 100;
        const Figure_layout low = figure_layout(QRectF(0, 0, 600, 400), *w.get_canvas(), &w.get_fit_overlays(), o);
        o.width_px = 1800;
        o.height_px = 1200;
        o.dpi = 300;
        const Figure_layout high = figure_layout(QRectF(0, 0, 1800, 1200), *w.get_canvas(), &w.get_fit_overlays(), o);
        QCOMPARE(low.x_step, high.x_step);
        QCOMPARE(low.y_step, high.y_step);
        QCOMPARE(low.labels.size(), high.labels.size());
        for (std::size_t i = 0; i < low.labels.size(); ++i) {
            QCOMPARE(low.labels[i].first, high.labels[i].first);
            const QRectF a = low.labels[i].second, b = high.labels[i].second;
            // Inches, to a pixel of the coarser one.
            QVERIFY2(std::fabs(a.height() / 100 - b.height() / 300) < 0.012, qPrintable(low.labels[i].first));
            QVERIFY2(std::fabs(a.center().x() / 100 - b.center().x() / 300) < 0.02, qPrintable(low.labels[i].first));
        }
    }

    // Larger labels than the frame has room for: the step grows until
    // they keep clear, on a figure too small for many.
    void crowded_labels_take_a_larger_step()
    {
        MyWindow w(500, 500);
        show_view(w, 123456.789, -9876.5, 0.003, 0.002);
        show_and_settle(w);
        w.get_canvas()->set_window(123456.789, 123456.792, -9876.5, -9876.498);
        Figure_options o;
        o.width_px = 300;
        o.height_px = 200;
        o.dpi = 96;
        o.font_points = 12;
        o.width_px = 500;
        o.height_px = 300;
        const Figure_layout l = figure_layout(QRectF(0, 0, 500, 300), *w.get_canvas(), &w.get_fit_overlays(), o);
        // Labels a hundred pixels wide, ticks three quarters of an inch
        // apart: the step had to grow for them.
        QVERIFY(std::count(l.kinds.begin(), l.kinds.end(), Figure_label::x_tick) >= 2);
        QVERIFY(l.x_step / (l.x_max - l.x_min) * l.frame.width() > 100);
        for (std::size_t i = 0; i < l.labels.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                QVERIFY2(!l.labels[i].second.adjusted(-1, -1, 1, 1).intersects(l.labels[j].second),
                         qPrintable(l.labels[i].first + " / " + l.labels[j].first));
    }

    // The legend names the red line by its model and each overlay shown,
    // and stands where it covers no point.
    void legend_names_what_is_shown()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        show_view(w, 0, 0, 10, 10);
        Fit_overlays& overlays = w.get_fit_overlays();
        overlays.residuals.set_shown(true);
        overlays.ordinary.set_shown(true);
        overlays.ellipse.set_shown(true);
        overlays.axes.set_shown(true);
        Figure_options o;
        const auto legend = [&] {
            const Figure_layout l = figure_layout(QRectF(0, 0, 1800, 1200), *w.get_canvas(), &overlays, o);
            QStringList texts;
            for (std::size_t i = 0; i < l.labels.size(); ++i)
                if (l.kinds[i] == Figure_label::legend)
                    texts << l.labels[i].first;
            return std::make_pair(texts.join('|'), l);
        };
        const auto [all, l] = legend();
        QCOMPARE(all, QString::fromUtf8("Orthogonal fit|Residuals|Ordinary y on x|1\u03c3 and 2\u03c3 ellipses"));
        // Inside the frame, over none of the points (they run from lower
        // left to upper right).
        QVERIFY(l.frame.contains(l.legend));
        const auto device = [&](const Point& p) {
            return QPointF(l.frame.left() + (p.x() - l.x_min) / (l.x_max - l.x_min) * l.frame.width(),
                           l.frame.top() + (l.y_max - p.y()) / (l.y_max - l.y_min) * l.frame.height());
        };
        for (const Point& p : point_store)
            QVERIFY(!l.legend.contains(device(p)));
        o.overlays = false;
        QCOMPARE(legend().first, QString("Orthogonal fit"));
        o.line = false;
        QCOMPARE(legend().first, QString());
        o.line = true;
        set_model_choice({VELK::Fit_model::deming, 2, 1});
        const QString deming = legend().first;
        set_model_choice({});
        QCOMPARE(deming, model_line_legend({VELK::Fit_model::deming, 2, 1}));
        QVERIFY(deming.startsWith("Deming"));
        o.legend = false;
        QVERIFY(legend().second.legend.isEmpty());
    }

    // Points left out of the fit have their own entry; without axes the
    // figure has no ticks and no axis titles, and a larger frame.
    void left_out_points_and_no_axes()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        show_view(w, 0, 0, 10, 10);
        Figure_options o;
        const QRectF area(0, 0, 1800, 1200);
        const Figure_layout with_axes = figure_layout(area, *w.get_canvas(), &w.get_fit_overlays(), o);
        QVERIFY(point_edit::exclude_points({3, 7}));
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        o.axes = false;
        const Figure_layout l = figure_layout(area, *w.get_canvas(), &w.get_fit_overlays(), o);
        QStringList texts;
        for (std::size_t i = 0; i < l.labels.size(); ++i) {
            QCOMPARE(l.kinds[i], Figure_label::legend);
            texts << l.labels[i].first;
        }
        QCOMPARE(texts.join('|'), QString("Orthogonal fit|Left out of the fit"));
        QVERIFY(l.frame.width() > with_axes.frame.width() || l.frame.height() > with_axes.frame.height());
        QCOMPARE(l.x_step, 0.0);
    }

    // On a figure too small for them at 9 points, axis titles are set
    // smaller, down to 6, then cut short: inside the picture, never left
    // to run off it.
    void small_figures_set_titles_smaller_data()
    {
        QTest::addColumn<QString>("y_title");
        QTest::addColumn<bool>("cut");
        QTest::newRow("smaller") << "temperature" << false;
        QTest::newRow("cut short") << "temperature at the north station, hourly readings (°C)" << true;
    }
    void small_figures_set_titles_smaller()
    {
        QFETCH(QString, y_title);
        QFETCH(bool, cut);
        MyWindow w(500, 500);
        show_and_settle(w);
        show_view(w, 0, 11, 120, 19);
        Figure_options o;
        o.width_px = 400;
        o.height_px = 300;
        o.dpi = 300;
        o.y_title = y_title;
        const QRectF area(0, 0, 400, 300);
        const Figure_layout l = figure_layout(area, *w.get_canvas(), &w.get_fit_overlays(), o);
        const auto at = std::find(l.kinds.begin(), l.kinds.end(), Figure_label::y_title);
        QVERIFY(at != l.kinds.end());
        const auto& [text, box] = l.labels[std::size_t(at - l.kinds.begin())];
        QVERIFY2(area.contains(box), qPrintable(text));
        const double pixels_per_point = o.dpi / 72;
        QVERIFY2(box.width() < o.font_points * pixels_per_point && box.width() > 6 * pixels_per_point,
                 qPrintable(QString::number(box.width())));
        QCOMPARE(text.endsWith(QChar(0x2026)), cut);
        QVERIFY(y_title.startsWith(text.left(4)));
    }

    // Each axis fills the frame with the points in view (fitted and left
    // out), or both keep one scale as on the canvas.
    void scales_data()
    {
        QTest::addColumn<QString>("points"); // "x,y x,y ...", "!" before a point left out
        QTest::addColumn<QRectF>("view");    // the canvas's window: left, bottom, width, height
        QTest::addColumn<bool>("equal");
        const struct {
            const char* name;
            const char* points;
            QRectF view;
        } sets[] = {
            {"equal ranges", "0,0 2,3 5,4 7,8 10,10", QRectF(-2, -2, 14, 14)},
            {"time against temperature", "0,11 20,14 45,17.5 70,21 95,26 120,30", QRectF(-10, -20, 140, 80)},
            {"a single point", "5,7", QRectF(0, 0, 10, 10)},
            {"a horizontal row", "0,3 2,3 4.5,3 7,3 10,3", QRectF(-1, -5, 12, 15)},
            {"points left out in view", "0,0 3,0.4 6,0.5 10,1 !5,4 !8,-2", QRectF(-1, -6, 12, 12)},
            {"points beyond the view", "0,0 3,0.4 6,0.5 10,1 40,40 !-30,2", QRectF(-1, -6, 12, 12)},
        };
        for (const auto& set : sets)
            for (bool equal : {false, true})
                QTest::newRow(qPrintable(QString("%1, %2").arg(set.name, equal ? "equal" : "each its own")))
                    << set.points << set.view << equal;
    }
    void scales()
    {
        QFETCH(QString, points);
        QFETCH(QRectF, view);
        QFETCH(bool, equal);
        MyWindow w(500, 500);
        show_and_settle(w);
        Point_list kept;
        std::vector<QPointF> all, left_out;
        for (const QString& p : points.split(' ')) {
            const bool out = p.startsWith('!');
            const QStringList xy = p.mid(out ? 1 : 0).split(',');
            const QPointF at(xy[0].toDouble(), xy[1].toDouble());
            kept.emplace_back(at.x(), at.y());
            all.push_back(at);
            if (out)
                left_out.push_back(at);
        }
        point_edit::replace_points(std::move(kept), QStringLiteral("test"));
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        std::vector<std::size_t> excluded;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (std::find(left_out.begin(), left_out.end(), all[i]) != left_out.end())
                excluded.push_back(i);
        if (!excluded.empty()) {
            QVERIFY(point_edit::exclude_points(excluded));
            QTRY_COMPARE(w.get_seen_change_count(), change_count);
        }
        w.get_canvas()->set_window(view.left(), view.right(), view.top(), view.bottom());
        Figure_options o;
        o.equal_scales = equal;
        const Figure_layout l = figure_layout(QRectF(0, 0, 1800, 1200), *w.get_canvas(), &w.get_fit_overlays(), o);
        const double x_scale = l.frame.width() / (l.x_max - l.x_min), y_scale = l.frame.height() / (l.y_max - l.y_min);
        if (equal) {
            QVERIFY2(std::fabs(x_scale / y_scale - 1) < 1e-9, qPrintable(QString("%1 %2").arg(x_scale).arg(y_scale)));
            return;
        }
        // The points in the canvas's view; the figure is cropped to them.
        const QRectF shown(w.get_canvas()->x_min(), w.get_canvas()->y_min(),
                           w.get_canvas()->x_max() - w.get_canvas()->x_min(),
                           w.get_canvas()->y_max() - w.get_canvas()->y_min());
        double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
        for (const QPointF& p : all) {
            if (!shown.contains(p))
                continue;
            const QPointF at = on_figure(l, p.x(), p.y());
            QVERIFY2(l.frame.contains(at), qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
            x0 = std::min(x0, at.x());
            x1 = std::max(x1, at.x());
            y0 = std::min(y0, at.y());
            y1 = std::max(y1, at.y());
        }
        const QString box = QString("%1..%2 x %3..%4 in %5..%6 x %7..%8")
                                .arg(x0)
                                .arg(x1)
                                .arg(y0)
                                .arg(y1)
                                .arg(l.frame.left())
                                .arg(l.frame.right())
                                .arg(l.frame.top())
                                .arg(l.frame.bottom());
        // Most of the frame in both directions; a span of nothing in the middle.
        if (x1 > x0)
            QVERIFY2(x1 - x0 >= 0.8 * l.frame.width(), qPrintable(box));
        else
            QVERIFY2(std::fabs(x0 - l.frame.center().x()) < 0.01 * l.frame.width(), qPrintable(box));
        if (y1 > y0)
            QVERIFY2(y1 - y0 >= 0.8 * l.frame.height(), qPrintable(box));
        else
            QVERIFY2(std::fabs(y0 - l.frame.center().y()) < 0.01 * l.frame.height(), qPrintable(box));
        // The scales differ where the spans do.
        if (points.startsWith("0,11"))
            QVERIFY(y_scale > 3 * x_scale);
    }

    // With each axis on its own scale the red line is still the fitted
    // line, the residuals end at their feet on it and the ellipse is the
    // points' spread, all in world coordinates.
    void overlays_follow_unequal_scales()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        Point_list points;
        for (int i = 0; i <= 24; ++i)
            points.emplace_back(i * 5.0, 14 + 0.11 * i * 5 + ((i * 7) % 5 - 2) * 0.9);
        point_edit::replace_points(std::move(points), QStringLiteral("test"));
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        w.get_canvas()->set_window(-10, 130, -20, 60);
        Fit_overlays& overlays = w.get_fit_overlays();
        overlays.residuals.set_shown(true);
        overlays.ellipse.set_shown(true);
        Figure_options o;
        o.legend = false;
        o.width_px = 1200;
        o.height_px = 800;
        o.dpi = 150;
        const QString file = path("unequal.png");
        QString error;
        QVERIFY2(export_figure(*w.get_canvas(), &overlays, file, o, error), qPrintable(error));
        const QImage img = QImage(file).convertToFormat(QImage::Format_RGB32);
        const Figure_layout l = figure_layout(QRectF(0, 0, 1200, 800), *w.get_canvas(), &overlays, o);
        QVERIFY(l.y_max - l.y_min < 30); // cropped to the points: not the view's 80
        const Fit_stats& s = Store_cache::shared().statistics();
        const double cx = s.centroid.x(), cy = s.centroid.y(), ux = s.direction.x(), uy = s.direction.y();
        // The line: red where it crosses columns across the frame.
        for (double t : {-40.0, -20.0, 20.0, 40.0}) {
            const QPointF at = on_figure(l, cx + t * ux, cy + t * uy);
            QVERIFY2(colour_near(img, at, Qt::red), qPrintable(QString("%1: %2,%3").arg(t).arg(at.x()).arg(at.y())));
        }
        // Each residual, grey halfway to its foot, where it is long enough
        // to be clear of the marks and the line.
        int checked = 0;
        for (const Point& p : point_store) {
            const double t = (p.x() - cx) * ux + (p.y() - cy) * uy;
            const double fx = cx + t * ux, fy = cy + t * uy;
            const QPointF a = on_figure(l, p.x(), p.y()), b = on_figure(l, fx, fy);
            if (QLineF(a, b).length() < 40)
                continue;
            ++checked;
            QVERIFY2(colour_near(img, (a + b) / 2, Residuals_layer::colour, 1),
                     qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
        }
        QVERIFY(checked >= 3);
        // The 1σ ellipse, orange at points of it along and across the line.
        for (double angle : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0}) {
            const double a = s.sd_along * std::cos(angle), b = s.rms_residual * std::sin(angle);
            const QPointF at = on_figure(l, cx + a * ux - b * uy, cy + a * uy + b * ux);
            if (l.frame.contains(at))
                QVERIFY2(colour_near(img, at, Spread_ellipse_layer::colour),
                         qPrintable(QString("%1: %2,%3").arg(angle).arg(at.x()).arg(at.y())));
        }
    }

    void default_titles_are_the_columns()
    {
        const QString file = path("weather.csv");
        QVERIFY(write_all(file, "time,temperature\n0,18\n1,19.5\n2,19\n"));
        answers << Discard_answer::discard;
        column_answers << "x=1 y=2";
        QString x, y;
        default_axis_titles(x, y);
        QCOMPARE(x + "|" + y, QString("x|y"));
        MyWindow w(500, 500);
        show_and_settle(w);
        QVERIFY(w.open_files({file}, false));
        default_axis_titles(x, y);
        QCOMPARE(x + "|" + y, QString("time|temperature"));
        // Columns chosen in the import dialog: their names.
        const QString chosen_file = path("three.csv");
        QVERIFY(write_all(chosen_file, "id,depth,ppm\n1,3,4\n2,5,6\n3,8,7\n"));
        column_answers << "x=2 y=3";
        answers << Discard_answer::discard;
        QVERIFY(w.open_files({chosen_file}, false));
        default_axis_titles(x, y);
        QCOMPARE(x + "|" + y, QString("depth|ppm"));
    }
};

VELK_TEST(Test_figure)
#include "test_figure.moc"

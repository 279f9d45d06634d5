// The report figure: round ticks, labels that keep clear of each other, of
// the frame and of the titles, text of one size on paper at every dpi, for
// a table of sizes and views; the round steps and labels themselves.
#include "document_fixture.h"
#include "velk_test.h"

#include "app/figure.h"
#include "app/fit_model_choice.h"
#include "app/figure_ticks.h"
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
    std::list<Point> points;
    for (int i = 0; i <= 40; ++i) {
        const double t = i / 40.0;
        const double wobble = ((i * 37) % 11) / 11.0 - 0.5;
        points.emplace_back(x0 + t * wide, y0 + high * (0.2 + 0.6 * t + 0.2 * wobble));
    }
    point_edit::replace_points(std::move(points), QStringLiteral("test"));
    QTRY_COMPARE(w.get_seen_change_count(), change_count);
    w.get_canvas()->set_window(x0, x0 + wide, y0, y0 + high);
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
        const struct {
            const char* name;
            double w, h, dpi;
        } sizes[] = {{"600x400@96", 600, 400, 96},
                     {"1800x1200@300", 1800, 1200, 300},
                     {"3000x2000@600", 3000, 2000, 600},
                     {"300x200@72", 300, 200, 72}};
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
                    << s.w << s.h << s.dpi << v.x0 << v.y0 << v.w << v.h;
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
        o.title_text = "Temperature over time";
        o.x_title = "time (s)";
        o.y_title = "temperature (°C)";
        const QRectF area(0, 0, width, height);
        const Figure_layout l = figure_layout(area, *w.get_canvas(), &w.get_fit_overlays(), o);

        QVERIFY2(
            l.frame.width() > 0.4 * width && l.frame.height() > 0.3 * height,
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
            // Text of 9 points: the same on paper at every dpi.
            const double along = kind == Figure_label::y_title ? box.width() : box.height();
            if (kind != Figure_label::title)
                QVERIFY2(along > font_pixels && along < 1.4 * font_pixels, qPrintable(QString::number(along)));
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

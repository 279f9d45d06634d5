// The model of the red line in the window: the Fit menu and the panel's
// model box in step and kept in the settings, the red line, the residuals
// and the outliers' rings of the model chosen, Exclude Outliers as one step,
// the status bar's and the panel's words, and one model fit a change for
// every window.
#include "fit_view_fixtures.h"
#include "velk_test.h"

#include "app/fit_menu.h"
#include "app/fit_model_choice.h"
#include "app/fit_panel.h"
#include "app/fit_summary_model.h"
#include "app/overlay_layers.h"
#include "app/qt_layer_show_ch.h"
#include "app/settings.h"
#include "kernel/fit_model.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>
#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <vector>

using namespace app_test;
using namespace fit_view_test;

namespace {

// Pearson's data with York's weights (1/σ²): York's line is
// y = −0.4805334·x + 5.4799102.
const double pearson_x[] = {0.0, 0.9, 1.8, 2.6, 3.3, 4.4, 5.2, 6.1, 6.5, 7.4};
const double pearson_y[] = {5.9, 5.4, 4.4, 4.6, 3.5, 3.7, 2.8, 2.8, 2.4, 1.5};
const double pearson_wx[] = {1000, 1000, 500, 800, 200, 80, 60, 20, 1.8, 1};
const double pearson_wy[] = {1, 1.8, 4, 8, 20, 20, 70, 70, 100, 500};

// Points in the store as one step, with sx and sy when uncertain.
// g++ 12 with the sanitizers warns that the moved-from optional file name
// may be used uninitialised inside QString's copy: it is std::nullopt.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
void put_points(const std::vector<VELK::Model_point>& points, bool uncertain)
{
    Point_data d;
    for (const VELK::Model_point& p : points) {
        d.points.emplace_back(p.x, p.y);
        if (uncertain) {
            Point_extra e;
            e.weight = p.w;
            e.sx = p.sx;
            e.sy = p.sy;
            d.extras.push_back(e);
        }
    }
    point_edit::replace_points(std::move(d), point_edit::new_name);
}
#pragma GCC diagnostic pop

std::vector<VELK::Model_point> pearson()
{
    std::vector<VELK::Model_point> points;
    for (std::size_t i = 0; i < std::size(pearson_x); ++i) {
        VELK::Model_point p;
        p.x = pearson_x[i];
        p.y = pearson_y[i];
        p.sx = 1 / std::sqrt(pearson_wx[i]);
        p.sy = 1 / std::sqrt(pearson_wy[i]);
        points.push_back(p);
    }
    return points;
}

// A steep cloud about y = 2x, where the seven models give lines well apart,
// with sx and sy on every point; two points far off it for the robust fit.
std::vector<VELK::Model_point> steep(bool outliers)
{
    std::vector<VELK::Model_point> points;
    for (int i = 0; i < 12; ++i) {
        VELK::Model_point p;
        p.x = -0.45 + i * 0.08;
        p.y = 1.6 * p.x + 0.18 * std::sin(i * 2.3);
        p.sx = 0.02 + 0.01 * (i % 3);
        p.sy = 0.05 + 0.02 * (i % 4);
        points.push_back(p);
    }
    if (outliers) {
        points[3].y = 0.8;
        points[8].y = -0.85;
    }
    return points;
}

// The grey of the residuals, smoothed or not.
bool is_residual_grey(QRgb c)
{
    return std::abs(qRed(c) - qGreen(c)) < 14 && std::abs(qGreen(c) - qBlue(c)) < 14 && qRed(c) > 110 && qRed(c) < 235;
}

bool is_outlier_red(QRgb c) { return qRed(c) > 170 && qGreen(c) < 110 && qBlue(c) < 110; }

Fit_menu* fit_menu(MyWindow& w) { return w.findChild<Fit_menu*>(); }

QComboBox* model_box(MyWindow& w) { return w.get_fit_panel()->findChild<QComboBox*>(QStringLiteral("model")); }

QLineEdit* lambda_field(MyWindow& w) { return w.get_fit_panel()->findChild<QLineEdit*>(QStringLiteral("lambda")); }

void choose_model(VELK::Fit_model m, double lambda = 1)
{
    Model_choice c = current_model_choice();
    c.model = m;
    c.lambda = lambda;
    set_model_choice(c);
}

// The point on line at x, or at y for a vertical line.
double line_y(const VELK::Line_2<Rep>& l, double x) { return -(l.a() * x + l.c()) / l.b(); }

} // namespace

class Test_fit_model_window : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        reset_shared_state();
        reset_settings();
        forget_model_choice();
    }
    void cleanup()
    {
        qDeleteAll(stray_windows());
        reset_settings();
        forget_model_choice();
    }

    // A model chosen in the menu shows in the panel's box, one chosen in
    // the box in the menu, of this window and of another; the choice, and
    // a lambda typed in the panel, are kept in the settings.
    void menu_and_panel_in_step()
    {
        MyWindow w(500, 500);
        MyWindow other(500, 500);
        Fit_menu* menu = fit_menu(w);
        QVERIFY(menu);
        QVERIFY(menu->model_entry(VELK::Fit_model::orthogonal)->isChecked());
        QCOMPARE(model_box(w)->currentData().toInt(), int(VELK::Fit_model::orthogonal));

        menu->model_entry(VELK::Fit_model::york)->trigger();
        QCOMPARE(current_model_choice().model, VELK::Fit_model::york);
        QCOMPARE(kept_model_choice().model, VELK::Fit_model::york);
        QCOMPARE(model_box(w)->currentData().toInt(), int(VELK::Fit_model::york));
        QCOMPARE(model_box(other)->currentData().toInt(), int(VELK::Fit_model::york));
        QVERIFY(fit_menu(other)->model_entry(VELK::Fit_model::york)->isChecked());
        QVERIFY(!fit_menu(other)->model_entry(VELK::Fit_model::orthogonal)->isChecked());
        QVERIFY(!lambda_field(w)->isEnabled());

        QComboBox* box = model_box(other);
        const int deming = box->findData(int(VELK::Fit_model::deming));
        box->setCurrentIndex(deming);
        emit box->activated(deming);
        QCOMPARE(current_model_choice().model, VELK::Fit_model::deming);
        QVERIFY(menu->model_entry(VELK::Fit_model::deming)->isChecked());
        QVERIFY(!menu->model_entry(VELK::Fit_model::york)->isChecked());
        QVERIFY(lambda_field(w)->isEnabled());

        // A lambda above 0 is taken when the field is left; anything else
        // is not, and the field shows the lambda in use again.
        QLineEdit* field = lambda_field(w);
        field->setText(QStringLiteral("2.5"));
        emit field->editingFinished();
        QCOMPARE(current_model_choice().lambda, 2.5);
        QCOMPARE(kept_model_choice().lambda, 2.5);
        QCOMPARE(lambda_field(other)->text(), QStringLiteral("2.5"));
        QLabel* message = w.get_fit_panel()->findChild<QLabel*>(QStringLiteral("lambda message"));
        QVERIFY(message && message->isHidden());
        for (const char* bad : {"0", "-1", "x", "", "1e999", "1e-320"}) {
            field->setText(QString::fromLatin1(bad));
            emit field->editingFinished();
            QCOMPARE(current_model_choice().lambda, 2.5);
            QCOMPARE(field->text(), QStringLiteral("2.5"));
            // The panel says what was typed and that it was not taken.
            QVERIFY2(!message->isHidden() && message->text().contains(QStringLiteral("“%1”").arg(bad)),
                     qPrintable(message->text()));
        }
        field->setText(QStringLiteral("2.5"));
        emit field->editingFinished();
        QVERIFY(message->isHidden());
        // The next run starts with it.
        forget_model_choice();
        MyWindow next(500, 500);
        QVERIFY(fit_menu(next)->model_entry(VELK::Fit_model::deming)->isChecked());
        QCOMPARE(lambda_field(next)->text(), QStringLiteral("2.5"));
    }

    // What the settings keep is read back checked, field by field: what is
    // not sound counts as absent.
    void kept_choice_read_back_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("lambda");
        QTest::addColumn<QString>("seed");
        QTest::addColumn<int>("want_model");
        QTest::addColumn<double>("want_lambda");
        QTest::addColumn<qulonglong>("want_seed");
        const int orth = int(VELK::Fit_model::orthogonal);
        QTest::newRow("sound") << "york"
                               << "2"
                               << "7" << int(VELK::Fit_model::york) << 2.0 << 7ull;
        QTest::newRow("every name") << "ols-xy"
                                    << "0.25"
                                    << "0" << int(VELK::Fit_model::ols_xy) << 0.25 << 0ull;
        QTest::newRow("exponent") << "deming"
                                  << "1e-3"
                                  << "18446744073709551615" << int(VELK::Fit_model::deming) << 0.001
                                  << 18446744073709551615ull;
        QTest::newRow("nothing kept") << QString() << QString() << QString() << orth << 1.0 << 1ull;
        QTest::newRow("name in capitals") << "York"
                                          << "1"
                                          << "1" << orth << 1.0 << 1ull;
        QTest::newRow("unknown name") << "ransac"
                                      << "1"
                                      << "1" << orth << 1.0 << 1ull;
        QTest::newRow("name with a blank") << "sma "
                                           << "1"
                                           << "1" << orth << 1.0 << 1ull;
        QTest::newRow("lambda 0") << "deming"
                                  << "0"
                                  << "1" << int(VELK::Fit_model::deming) << 1.0 << 1ull;
        QTest::newRow("lambda below 0") << "deming"
                                        << "-2"
                                        << "1" << int(VELK::Fit_model::deming) << 1.0 << 1ull;
        QTest::newRow("lambda nan") << "deming"
                                    << "nan"
                                    << "1" << int(VELK::Fit_model::deming) << 1.0 << 1ull;
        QTest::newRow("lambda inf") << "deming"
                                    << "inf"
                                    << "1" << int(VELK::Fit_model::deming) << 1.0 << 1ull;
        QTest::newRow("lambda too large") << "deming"
                                          << "1e999"
                                          << "1" << int(VELK::Fit_model::deming) << 1.0 << 1ull;
        QTest::newRow("lambda too small to fit with") << "deming"
                                                      << "1e-320"
                                                      << "1" << int(VELK::Fit_model::deming) << 1.0 << 1ull;
        QTest::newRow("lambda decimal comma") << "deming"
                                              << "2,5"
                                              << "1" << int(VELK::Fit_model::deming) << 1.0 << 1ull;
        QTest::newRow("lambda with text") << "deming"
                                          << "2x"
                                          << "1" << int(VELK::Fit_model::deming) << 1.0 << 1ull;
        QTest::newRow("seed below 0") << "robust"
                                      << "1"
                                      << "-1" << int(VELK::Fit_model::robust) << 1.0 << 1ull;
        QTest::newRow("seed past 64 bits") << "robust"
                                           << "1"
                                           << "18446744073709551616" << int(VELK::Fit_model::robust) << 1.0 << 1ull;
        QTest::newRow("seed with a blank") << "robust"
                                           << "1"
                                           << " 5" << int(VELK::Fit_model::robust) << 1.0 << 1ull;
    }
    void kept_choice_read_back()
    {
        QFETCH(QString, model);
        QFETCH(QString, lambda);
        QFETCH(QString, seed);
        QFETCH(int, want_model);
        QFETCH(double, want_lambda);
        QFETCH(qulonglong, want_seed);
        if (!model.isNull())
            keep_text(fit_model_key, model);
        if (!lambda.isNull())
            keep_text(fit_lambda_key, lambda);
        if (!seed.isNull())
            keep_text(fit_seed_key, seed);
        const Model_choice c = current_model_choice();
        QCOMPARE(int(c.model), want_model);
        QCOMPARE(c.lambda, want_lambda);
        QCOMPARE(qulonglong(c.seed), want_seed);
        // A window shows what was read.
        MyWindow w(500, 500);
        QVERIFY(fit_menu(w)->model_entry(VELK::Fit_model(want_model))->isChecked());
    }

    // A setting of another kind than text counts as absent too.
    void kept_choice_of_another_kind()
    {
        {
            QSettings s(settings_file_path(), QSettings::IniFormat);
            s.setValue(QLatin1String(fit_model_key), QStringList{"york", "sma"});
            s.setValue(QLatin1String(fit_lambda_key), 3);
        }
        const Model_choice c = current_model_choice();
        QCOMPARE(c.model, VELK::Fit_model::orthogonal);
        QCOMPARE(c.lambda, 1.0);
    }

    // The red line is the chosen model's, the same line as the kernel's fit
    // of the store's points with their extras, and the canvas draws it.
    void red_line_follows_the_model_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<double>("lambda");
        QTest::newRow("deming 4") << int(VELK::Fit_model::deming) << 4.0;
        QTest::newRow("deming 0.1") << int(VELK::Fit_model::deming) << 0.1;
        QTest::newRow("sma") << int(VELK::Fit_model::sma) << 1.0;
        QTest::newRow("york") << int(VELK::Fit_model::york) << 1.0;
        QTest::newRow("ols-yx") << int(VELK::Fit_model::ols_yx) << 1.0;
        QTest::newRow("ols-xy") << int(VELK::Fit_model::ols_xy) << 1.0;
        QTest::newRow("robust") << int(VELK::Fit_model::robust) << 1.0;
    }
    void red_line_follows_the_model()
    {
        QFETCH(int, model);
        QFETCH(double, lambda);
        const VELK::Fit_model m = VELK::Fit_model(model);
        MyWindow w(500, 500);
        show_and_settle(w);
        w.get_canvas()->set_smooth_lines(false);
        const std::vector<VELK::Model_point> points = steep(m == VELK::Fit_model::robust);
        put_points(points, true);
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        w.get_canvas()->set_window(-1, 1, -1, 1);
        choose_model(m, lambda);

        VELK::Model_options options;
        options.lambda = lambda;
        const VELK::Model_fit want = VELK::fit_model(m, points, options);
        QVERIFY(want.ok);
        const VELK::Model_fit& got = Store_cache::shared().model_fit(current_model_choice());
        QVERIFY(got.ok);
        QCOMPARE(got.slope, want.slope);
        QCOMPARE(got.intercept, want.intercept);
        Qt_layer_show_ch layer;
        const std::optional<VELK::Line_2<Rep>> line = layer.red_line();
        QVERIFY(line);
        QCOMPARE(line_y(*line, 0.0), want.intercept);
        QCOMPARE(line_y(*line, 1.0), want.slope + want.intercept);
        // Not the orthogonal line, where the two are apart.
        const VELK::Line_2<Rep>& orth = Store_cache::shared().statistics().line;
        const double x_far = 0.55;
        const double y_far = line_y(orth, x_far);
        const bool apart =
            std::fabs(line->a() * x_far + line->b() * y_far + line->c()) / std::hypot(line->a(), line->b()) > 0.03;

        // Red on the screen along the model's line.
        const QImage img = screen(w);
        for (double x : {-0.55, -0.3, 0.3, 0.55}) {
            const double y = line_y(*line, x);
            if (std::fabs(y) < 0.95)
                QVERIFY2(any_near(img, pixel_of(w, x, y), 1, is_red), qPrintable(QString::number(x)));
        }
        if (apart)
            QVERIFY(!any_near(img, pixel_of(w, x_far, y_far), 1, is_red));
    }

    // With the orthogonal model the red line is the store's fitted line to
    // the bit, and the canvas's picture is the same after a round through
    // another model.
    void orthogonal_as_before()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        put_points(steep(true), false);
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        w.get_canvas()->set_window(-1, 1, -1, 1);
        Qt_layer_show_ch layer;
        const VELK::Line_2<Rep>& fitted = Store_cache::shared().statistics().line;
        std::optional<VELK::Line_2<Rep>> line = layer.red_line();
        QVERIFY(line);
        QCOMPARE(line->a(), fitted.a());
        QCOMPARE(line->b(), fitted.b());
        QCOMPARE(line->c(), fitted.c());
        const QImage before = screen(w);
        const QString summary = w.get_fit_summary()->text();
        QCOMPARE(summary, fit_summary_text(Store_cache::shared().statistics(), QLocale(), 0.05, all_points_count()));
        const QString panel = w.get_fit_panel()->text();
        QVERIFY(panel.startsWith(QStringLiteral("Points: 12\n")));

        choose_model(VELK::Fit_model::ols_xy);
        QVERIFY(screen(w) != before);
        QVERIFY(w.get_fit_summary()->text() != summary);
        choose_model(VELK::Fit_model::orthogonal);
        QCOMPARE(screen(w), before);
        QCOMPARE(w.get_fit_summary()->text(), summary);
        QCOMPARE(w.get_fit_panel()->text(), panel);
    }

    // York's fit without sx and sy has no line: none is drawn, and the
    // status bar and the panel say why.
    void york_without_uncertainties()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        put_points(steep(false), false);
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        w.get_canvas()->set_window(-1, 1, -1, 1);
        QVERIFY(count_pixels(screen(w), is_red) > 0);
        fit_menu(w)->model_entry(VELK::Fit_model::york)->trigger();
        Qt_layer_show_ch layer;
        QVERIFY(!layer.red_line());
        QCOMPARE(count_pixels(screen(w), is_red), 0);
        QCOMPARE(w.get_fit_summary()->text(), QStringLiteral("York: needs sx and sy for every point"));
        const QString panel = w.get_fit_panel()->text();
        QVERIFY2(
            panel.startsWith(QStringLiteral("Model: York\nModel line: no line: needs sx and sy for every point\n")),
            qPrintable(panel));
        // With them, the line is there.
        put_points(steep(false), true);
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        QVERIFY(layer.red_line());
        QVERIFY(count_pixels(screen(w), is_red) > 0);
        QVERIFY(w.get_fit_summary()->text().startsWith(QStringLiteral("York: y = ")));
    }

    // The residuals end where the model measures them: the midpoint of each
    // point's segment to its foot (VELK::residual_foot) is grey, and for the
    // ordinary fits the segments run straight up or down, or sideways.
    void residuals_of_the_model_data()
    {
        QTest::addColumn<int>("model");
        QTest::newRow("ols-yx") << int(VELK::Fit_model::ols_yx);
        QTest::newRow("ols-xy") << int(VELK::Fit_model::ols_xy);
        QTest::newRow("deming 5") << int(VELK::Fit_model::deming);
        QTest::newRow("york") << int(VELK::Fit_model::york);
    }
    void residuals_of_the_model()
    {
        QFETCH(int, model);
        const VELK::Fit_model m = VELK::Fit_model(model);
        MyWindow w(500, 500);
        show_and_settle(w);
        w.get_canvas()->set_smooth_lines(false);
        const std::vector<VELK::Model_point> points = steep(false);
        put_points(points, true);
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        w.get_canvas()->set_window(-1, 1, -1, 1);
        choose_model(m, 5);
        view_entry(w, "Show &Residuals")->trigger();
        const QImage img = screen(w);
        const VELK::Model_fit& fit = Store_cache::shared().model_fit(current_model_choice());
        QVERIFY(fit.ok);
        int checked = 0;
        for (const VELK::Model_point& p : points) {
            double fx = 0, fy = 0;
            VELK::residual_foot(fit, p, fx, fy);
            if (m == VELK::Fit_model::ols_yx)
                QCOMPARE(fx, p.x);
            if (m == VELK::Fit_model::ols_xy)
                QCOMPARE(fy, p.y);
            const QPoint a = pixel_of(w, p.x, p.y), b = pixel_of(w, fx, fy);
            // Long enough that the midpoint is off the point's mark and the line.
            if ((a - b).manhattanLength() < 14)
                continue;
            const QPoint mid = pixel_of(w, (p.x + fx) / 2, (p.y + fy) / 2);
            QVERIFY2(any_near(img, mid, 1, is_residual_grey), qPrintable(QString::number(p.x)));
            // Not the perpendicular one, where it is elsewhere.
            const double cx = Store_cache::shared().statistics().centroid.x();
            const double cy = Store_cache::shared().statistics().centroid.y();
            const double ux = Store_cache::shared().statistics().direction.x();
            const double uy = Store_cache::shared().statistics().direction.y();
            const double t = (p.x - cx) * ux + (p.y - cy) * uy;
            const double px = (p.x + cx + t * ux) / 2, py = (p.y + cy + t * uy) / 2;
            const QPoint perpendicular_mid = pixel_of(w, px, py);
            if ((perpendicular_mid - mid).manhattanLength() > 8 && (perpendicular_mid - a).manhattanLength() > 6)
                QVERIFY2(!any_near(img, perpendicular_mid, 0, is_residual_grey), qPrintable(QString::number(p.x)));
            ++checked;
        }
        QVERIFY(checked >= 3);
    }

    // Show Outliers is for the robust fit: red rings around its outliers,
    // none around the points it fits.
    void outlier_rings()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        w.get_canvas()->set_smooth_lines(false);
        const std::vector<VELK::Model_point> points = steep(true);
        put_points(points, false);
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        w.get_canvas()->set_window(-1, 1, -1, 1);
        Fit_menu* menu = fit_menu(w);
        QAction* show = menu->show_outliers_entry();
        QVERIFY(show->isCheckable() && !show->isChecked());
        QVERIFY(!show->isEnabled());
        QVERIFY(!menu->exclude_outliers_entry()->isEnabled());
        menu->model_entry(VELK::Fit_model::robust)->trigger();
        QVERIFY(show->isEnabled());
        QVERIFY(menu->exclude_outliers_entry()->isEnabled());
        const auto ring_at = [&](const QImage& img, std::size_t i) {
            const QPoint c = pixel_of(w, points[i].x, points[i].y);
            const int r = int(Outliers_layer::ring_radius);
            return any_near(img, c + QPoint(r, 0), 1, is_outlier_red)
                   && any_near(img, c - QPoint(r, 0), 1, is_outlier_red)
                   && any_near(img, c + QPoint(0, r), 1, is_outlier_red);
        };
        const VELK::Model_fit& fit = Store_cache::shared().model_fit(current_model_choice());
        QCOMPARE(fit.outliers, (std::vector<std::size_t>{3, 8}));
        QVERIFY(!ring_at(screen(w), 3));
        show->trigger();
        const QImage img = screen(w);
        QVERIFY(ring_at(img, 3));
        QVERIFY(ring_at(img, 8));
        for (std::size_t i : {0, 5, 11})
            QVERIFY2(!ring_at(img, i), qPrintable(QString::number(i)));
        // Another model shows none.
        choose_model(VELK::Fit_model::orthogonal);
        QVERIFY(!ring_at(screen(w), 3));
        QVERIFY(!show->isEnabled());
    }

    // Exclude Outliers leaves exactly the robust fit's outliers out, in one
    // step that Undo takes back.
    void exclude_outliers_is_one_step_data()
    {
        QTest::addColumn<bool>("one_left_out");
        QTest::newRow("every point in the fit") << false;
        // The outliers are places among the points fitted, not in the data.
        QTest::newRow("a point left out before them") << true;
    }
    void exclude_outliers_is_one_step()
    {
        QFETCH(bool, one_left_out);
        MyWindow w(500, 500);
        show_and_settle(w);
        const std::vector<VELK::Model_point> points = steep(true);
        put_points(points, false);
        std::vector<VELK::Model_point> fitted = points;
        if (one_left_out) {
            point_edit::exclude_points({1});
            fitted.erase(fitted.begin() + 1);
        }
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        const int steps = point_undo_stack().count();
        const std::size_t left_out = excluded_points.size();
        Fit_menu* menu = fit_menu(w);
        // Not with another model.
        QVERIFY(!Fit_menu::exclude_robust_outliers());
        QCOMPARE(point_undo_stack().count(), steps);
        menu->model_entry(VELK::Fit_model::robust)->trigger();
        const std::vector<std::size_t> outliers = Store_cache::shared().model_fit(current_model_choice()).outliers;
        QVERIFY(!outliers.empty());
        const std::list<Point> before = point_store;
        menu->exclude_outliers_entry()->trigger();
        QCOMPARE(point_undo_stack().count(), steps + 1);
        QCOMPARE(point_undo_stack().undoText(), QStringLiteral("Exclude Outliers"));
        QCOMPARE(excluded_points.size(), left_out + outliers.size());
        for (std::size_t k : outliers)
            QVERIFY2(
                std::any_of(excluded_points.begin(), excluded_points.end(),
                            [&](const Excluded_point& e) { return e.p.x() == fitted[k].x && e.p.y() == fitted[k].y; }),
                qPrintable(QString::number(k)));
        QCOMPARE(point_store.size(), fitted.size() - outliers.size());
        // The fit of what is left has none.
        QVERIFY(Store_cache::shared().model_fit(current_model_choice()).outliers.empty());
        QVERIFY(!Fit_menu::exclude_robust_outliers());
        QCOMPARE(point_undo_stack().count(), steps + 1);
        point_undo_stack().undo();
        QCOMPARE(excluded_points.size(), left_out);
        QCOMPARE(point_store.size(), before.size());
        QVERIFY(std::equal(point_store.begin(), point_store.end(), before.begin(),
                           [](const Point& a, const Point& b) { return a.identical(b); }));
    }

    // Every window reads the one model fit: a change is fitted once for
    // two windows, and a change of the choice once.
    void one_fit_a_change_for_two_windows()
    {
        MyWindow a(500, 500), b(500, 500);
        show_and_settle(a);
        show_and_settle(b);
        choose_model(VELK::Fit_model::deming, 2);
        put_points(steep(false), false);
        QTRY_COMPARE(a.get_seen_change_count(), change_count);
        QTRY_COMPARE(b.get_seen_change_count(), change_count);
        view_entry(a, "Show &Residuals")->trigger();
        Store_cache& cache = Store_cache::shared();
        std::size_t fits = cache.model_fits();
        point_edit::add_point(Point(0.1, 0.3));
        QTRY_COMPARE(a.get_seen_change_count(), change_count);
        QTRY_COMPARE(b.get_seen_change_count(), change_count);
        a.get_canvas()->repaint();
        b.get_canvas()->repaint();
        QCOMPARE(cache.model_fits(), fits + 1);
        fits = cache.model_fits();
        choose_model(VELK::Fit_model::sma);
        a.get_canvas()->repaint();
        b.get_canvas()->repaint();
        QCOMPARE(cache.model_fits(), fits + 1);
        // A pan fits nothing.
        a.get_canvas()->set_window(-2, 2, -2, 2);
        a.get_canvas()->repaint();
        QCOMPARE(cache.model_fits(), fits + 1);
    }

    // Weighted points: the closed forms come from the blocks' sums the
    // store's cache keeps, the same line as the kernel's fit of the points
    // with their weights; York's and the robust fit read the points.
    void weighted_fits_data()
    {
        QTest::addColumn<int>("model");
        QTest::newRow("orthogonal") << int(VELK::Fit_model::orthogonal);
        QTest::newRow("deming") << int(VELK::Fit_model::deming);
        QTest::newRow("sma") << int(VELK::Fit_model::sma);
        QTest::newRow("ols-yx") << int(VELK::Fit_model::ols_yx);
        QTest::newRow("ols-xy") << int(VELK::Fit_model::ols_xy);
        QTest::newRow("york") << int(VELK::Fit_model::york);
        QTest::newRow("robust") << int(VELK::Fit_model::robust);
    }
    void weighted_fits()
    {
        QFETCH(int, model);
        const VELK::Fit_model m = VELK::Fit_model(model);
        std::vector<VELK::Model_point> points = steep(m == VELK::Fit_model::robust);
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i].w = 1 + double(i % 4);
        // Small blocks, so that the sums are merged from several.
        Store_cache& cache = Store_cache::shared();
        const std::size_t block = cache.sum_block();
        cache.set_sum_block(5);
        put_points(points, true);
        QVERIFY(cache.weighted());
        VELK::Model_options options;
        options.lambda = 3;
        choose_model(m, 3);
        const VELK::Model_fit want = VELK::fit_model(m, points, options);
        const VELK::Model_fit got = cache.model_fit(current_model_choice());
        cache.set_sum_block(block);
        QVERIFY(want.ok && got.ok);
        QCOMPARE(got.n_used, want.n_used);
        QVERIFY2(std::fabs(got.slope - want.slope) <= 1e-12 * std::fabs(want.slope),
                 qPrintable(QString::number(got.slope - want.slope)));
        QVERIFY2(std::fabs(got.intercept - want.intercept) <= 1e-12 * (1 + std::fabs(want.intercept)),
                 qPrintable(QString::number(got.intercept - want.intercept)));
        // Not the unweighted line.
        std::vector<VELK::Model_point> unweighted = points;
        for (VELK::Model_point& p : unweighted)
            p.w = 1;
        if (m != VELK::Fit_model::york && m != VELK::Fit_model::robust)
            QVERIFY(std::fabs(VELK::fit_model(m, unweighted, options).slope - got.slope) > 1e-6);
    }

    // Set Lambda... asks for Deming's lambda and chooses Deming with it.
    void set_lambda_entry()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        QObject context;
        bool answered = false;
        std::function<void()> answer = [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QInputDialog*>(t); d && d->isVisible()) {
                    d->setDoubleValue(0.4);
                    d->accept();
                    answered = true;
                    return;
                }
            QTimer::singleShot(20, &context, answer);
        };
        QTimer::singleShot(0, &context, answer);
        fit_menu(w)->lambda_entry()->trigger();
        QVERIFY(answered);
        QCOMPARE(current_model_choice().model, VELK::Fit_model::deming);
        QCOMPARE(current_model_choice().lambda, 0.4);
        QVERIFY(fit_menu(w)->model_entry(VELK::Fit_model::deming)->isChecked());
        QCOMPARE(lambda_field(w)->text(), QStringLiteral("0.4"));
    }

    // The model's rows fit the panel's columns, which keep their widths.
    void panel_rows_fit()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        put_points(pearson(), true);
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        Fit_panel* panel = w.get_fit_panel();
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QCoreApplication::processEvents();
        const int width = panel->width();
        for (VELK::Fit_model m : {VELK::Fit_model::york, VELK::Fit_model::robust, VELK::Fit_model::deming}) {
            choose_model(m, 0.125);
            QCoreApplication::processEvents();
            panel->widget()->layout()->activate();
            QCOMPARE(panel->width(), width);
            for (QLabel* l : panel->widget()->findChildren<QLabel*>()) {
                const QFontMetrics metrics(l->font());
                for (const QString& word : l->text().split(' '))
                    QVERIFY2(metrics.horizontalAdvance(word) <= l->contentsRect().width(), qPrintable(l->text()));
            }
        }
    }

    // The status bar's words: the model, its line to four decimals in the
    // user's locale, the points used.
    void summary_text_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("want");
        QTest::newRow("C") << "C" << QStringLiteral("York: y = −0.4805·x + 5.4799   n = 10");
        QTest::newRow("en_US") << "en_US" << QStringLiteral("York: y = −0.4805·x + 5.4799   n = 10");
        QTest::newRow("de_DE") << "de_DE" << QStringLiteral("York: y = −0,4805·x + 5,4799   n = 10");
    }
    void summary_text()
    {
        QFETCH(QString, locale);
        QFETCH(QString, want);
        const VELK::Model_fit fit = VELK::fit_model(VELK::Fit_model::york, pearson());
        QVERIFY(fit.ok);
        Model_choice c;
        c.model = VELK::Fit_model::york;
        QCOMPARE(model_summary_text(fit, c, QString(), QLocale(locale)), want);
    }

    // The window's status bar and panel for York's reference, and for
    // Deming with its lambda.
    void window_texts()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        put_points(pearson(), true);
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        choose_model(VELK::Fit_model::york);
        QCOMPARE(w.get_fit_summary()->text(), model_summary_text(VELK::fit_model(VELK::Fit_model::york, pearson()),
                                                                 current_model_choice(), QString()));
        QVERIFY(w.get_fit_summary()->text().startsWith(QStringLiteral("York: y = ")));
        const QStringList rows = w.get_fit_panel()->text().split(QLatin1Char('\n'));
        QCOMPARE(rows.value(0), QStringLiteral("Model: York"));
        QCOMPARE(rows.value(2), QStringLiteral("Slope: -0.480533 ± 0.057985"));
        QCOMPARE(rows.value(3), QStringLiteral("Intercept: 5.47991 ± 0.294971"));
        QCOMPARE(rows.value(4), QStringLiteral("Points used: 10"));
        QVERIFY(rows.value(5).startsWith(QStringLiteral("Iterations: ")));
        QCOMPARE(rows.value(6), QStringLiteral("Points: 10"));
        choose_model(VELK::Fit_model::deming, 2);
        QVERIFY2(w.get_fit_summary()->text().startsWith(QStringLiteral("Deming (λ = 2): y = ")),
                 qPrintable(w.get_fit_summary()->text()));
        QCOMPARE(w.get_fit_panel()->text().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Model: Deming (λ = 2)"));
        QCOMPARE(model_line_legend(current_model_choice()), QStringLiteral("Deming fit (λ = 2)"));
    }

    // What the page on choosing a model names in bold, other than its two
    // terms, is a menu, a menu entry or a panel's label of the window, by
    // its exact name: a student looks for those words.
    void help_names_what_the_window_has()
    {
        const QByteArray source = qgetenv("VELK_SOURCE_DIR");
        QVERIFY2(!source.isEmpty(), "VELK_SOURCE_DIR is not set (CTest sets it)");
        QFile page(QString::fromLocal8Bit(source) + QStringLiteral("/help/models.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        QTextDocument html;
        const QString text = QString::fromUtf8(page.readAll());
        MyWindow w(500, 500);
        QSet<QString> names;
        const auto plain = [](QString t) {
            t.remove(QLatin1Char('&'));
            if (t.endsWith(QLatin1Char(':')))
                t.chop(1);
            return t;
        };
        for (const QAction* a : w.findChildren<QAction*>())
            names.insert(plain(a->text()));
        for (const QMenu* m : w.findChildren<QMenu*>())
            names.insert(plain(m->title()));
        for (const QLabel* l : w.get_fit_panel()->findChildren<QLabel*>())
            names.insert(plain(l->text()));
        const QSet<QString> terms{QStringLiteral("orthogonal"), QStringLiteral("outliers")};
        const QRegularExpression bold(QStringLiteral("<b>(.*?)</b>"), QRegularExpression::DotMatchesEverythingOption);
        int named = 0;
        for (QRegularExpressionMatchIterator it = bold.globalMatch(text); it.hasNext();) {
            html.setHtml(it.next().captured(1));
            const QString name = html.toPlainText().simplified();
            if (terms.contains(name))
                continue;
            ++named;
            QVERIFY2(names.contains(name),
                     qPrintable(QStringLiteral("the help names '%1', which the window has not").arg(name)));
        }
        QVERIFY(named >= 5);
    }
};

VELK_TEST(Test_fit_model_window)
#include "test_fit_model_window.moc"

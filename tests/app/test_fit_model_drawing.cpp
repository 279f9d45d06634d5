// What the window draws of the model chosen: its red line (the orthogonal
// one as before), none and a reason where the data cannot support it, the
// residuals to the model's feet, the outliers' rings, Exclude Outliers as
// one step, and one model fit a change for every window.
#include "model_window_fixtures.h"
#include "velk_test.h"

using namespace model_window_test;

class Test_fit_model_drawing : public QObject {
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
        const Point_list before = point_store;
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
};

VELK_TEST(Test_fit_model_drawing)
#include "test_fit_model_drawing.moc"

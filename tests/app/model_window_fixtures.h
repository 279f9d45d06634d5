#pragma once
// What the tests of the model in the window share: the points they put in
// the store (Pearson's data with York's weights, a steep cloud with
// uncertainties), the colours they look for, the panel's and menu's
// controls and a way to choose a model.
#include "fit_view_fixtures.h"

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

namespace model_window_test {

using namespace app_test;
using namespace fit_view_test;

// Pearson's data with York's weights (1/σ²): York's line is
// y = −0.4805334·x + 5.4799102.
inline const double pearson_x[] = {0.0, 0.9, 1.8, 2.6, 3.3, 4.4, 5.2, 6.1, 6.5, 7.4};
inline const double pearson_y[] = {5.9, 5.4, 4.4, 4.6, 3.5, 3.7, 2.8, 2.8, 2.4, 1.5};
inline const double pearson_wx[] = {1000, 1000, 500, 800, 200, 80, 60, 20, 1.8, 1};
inline const double pearson_wy[] = {1, 1.8, 4, 8, 20, 20, 70, 70, 100, 500};

// Points in the store as one step, with sx, sy and rxy when uncertain.
// g++ 12 with the sanitizers warns that the moved-from optional file name
// may be used uninitialised inside QString's copy: it is std::nullopt.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
inline void put_points(const std::vector<VELK::Model_point>& points, bool uncertain)
{
    Point_data d;
    for (const VELK::Model_point& p : points) {
        d.points.emplace_back(p.x, p.y);
        if (uncertain) {
            Point_extra e;
            e.weight = p.w;
            e.sx = p.sx;
            e.sy = p.sy;
            e.rxy = p.r;
            d.extras.push_back(e);
        }
    }
    point_edit::replace_points(std::move(d), point_edit::new_name);
}
#pragma GCC diagnostic pop

inline std::vector<VELK::Model_point> pearson()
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
inline std::vector<VELK::Model_point> steep(bool outliers)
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
inline bool is_residual_grey(QRgb c)
{
    return std::abs(qRed(c) - qGreen(c)) < 14 && std::abs(qGreen(c) - qBlue(c)) < 14 && qRed(c) > 110 && qRed(c) < 235;
}

inline bool is_outlier_red(QRgb c) { return qRed(c) > 170 && qGreen(c) < 110 && qBlue(c) < 110; }

inline Fit_menu* fit_menu(MyWindow& w) { return w.findChild<Fit_menu*>(); }

inline QComboBox* model_box(MyWindow& w) { return w.get_fit_panel()->findChild<QComboBox*>(QStringLiteral("model")); }

inline QLineEdit* lambda_field(MyWindow& w)
{
    return w.get_fit_panel()->findChild<QLineEdit*>(QStringLiteral("lambda"));
}

inline void choose_model(VELK::Fit_model m, double lambda = 1)
{
    Model_choice c = current_model_choice();
    c.model = m;
    c.lambda = lambda;
    set_model_choice(c);
}

// The point on line at x, or at y for a vertical line.
inline double line_y(const VELK::Line_2<Rep>& l, double x) { return -(l.a() * x + l.c()) / l.b(); }

} // namespace model_window_test

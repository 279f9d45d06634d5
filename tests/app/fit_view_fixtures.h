#pragma once
// What the tests of the fit's read-out and overlays share: the numbers of a
// few points, points put in the store as one step, the View menu's entries
// and a small cross of points.
#include "app_fixture.h"

#include "app/fit_panel_level.h"
#include "app/fit_summary.h"
#include "app/settings.h"

#include <QList>
#include <QPointF>

#include <list>

namespace fit_view_test {

// The settings as on a first run and the fit's level read from them again
// (5 %), before and after each test that changes the level.
inline void forget_the_level()
{
    reset_settings();
    Fit_level::instance().reload();
}

inline Fit_stats statistics_of(const QList<QPointF>& points)
{
    Point_list set;
    for (const QPointF& p : points)
        set.emplace_back(p.x(), p.y());
    return VELK::fit_statistics_2(set.begin(), set.end());
}

// Puts points in the store as one step and waits for w to redraw.
inline void set_points(MyWindow& w, const QList<QPointF>& points)
{
    Point_list set;
    for (const QPointF& p : points)
        set.emplace_back(p.x(), p.y());
    point_edit::replace_points(std::move(set), point_edit::new_name);
    QTRY_COMPARE(w.get_seen_change_count(), change_count);
}

inline QAction* view_entry(MyWindow& w, const char* text)
{
    return app_test::menu_action(w, "&View", QString::fromUtf8(text));
}

// A cross wider than tall about the origin: the fitted line is y = 0, the
// spreads are 0.18 along it and 0.08 across.
const QList<QPointF> cross{{-0.6, 0}, {0.6, 0}, {0, 0.4}, {0, -0.4}};

} // namespace fit_view_test

#include "app/canvas_accessibility.h"

#include "app/fit_panel_level.h"
#include "app/point_extras.h"
#include "kernel/direction_test.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>

namespace {

// "200 points", "1 point", "200 points, 20 of them left out of the fit".
QString points_text(std::size_t fitted, std::size_t all, const QLocale& locale)
{
    const QString count =
        all == 1
            ? QCoreApplication::translate("Canvas_accessibility", "1 point")
            : QCoreApplication::translate("Canvas_accessibility", "%1 points").arg(locale.toString(qulonglong(all)));
    if (fitted >= all)
        return count;
    return QCoreApplication::translate("Canvas_accessibility", "%1, %2 of them left out of the fit")
        .arg(count, locale.toString(qulonglong(all - fitted)));
}

// "fitted line at 24.1°", with "no preferred direction" where the test
// finds the direction to be chance, or "no fitted line".
QString line_text(const Fit_stats& s, double alpha, const QLocale& locale)
{
    if (s.n < 2)
        return QCoreApplication::translate("Canvas_accessibility", "no fitted line");
    const VELK::Direction_verdict v = VELK::direction_verdict(s, alpha);
    if (v.kind == VELK::Direction_kind::none)
        return QCoreApplication::translate("Canvas_accessibility", "no fitted line: the points are all at one place");
    const QString line = QCoreApplication::translate("Canvas_accessibility", "fitted line at %1°")
                             .arg(locale.toString(s.angle_degrees, 'f', 1));
    if (v.kind == VELK::Direction_kind::not_determined)
        return QCoreApplication::translate("Canvas_accessibility", "%1, no preferred direction").arg(line);
    return line;
}

} // namespace

QString canvas_description(const Fit_stats& s, std::size_t all_points, double alpha, const QLocale& user_locale)
{
    // Grouped digits read aloud as separate numbers.
    QLocale locale = user_locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const std::size_t all = std::max(all_points, s.n);
    if (all == 0)
        return QCoreApplication::translate("Canvas_accessibility", "Canvas: no points");
    return QCoreApplication::translate("Canvas_accessibility", "Canvas: %1, %2")
        .arg(points_text(s.n, all, locale), line_text(s, alpha, locale));
}

void describe_canvas(QWidget& canvas, const Fit_stats& s)
{
    const QString text = canvas_description(s, all_points_count(), Fit_level::instance().alpha());
    // The widget tells assistive technology of a new description itself
    // (DescriptionChanged); a second event would be read out twice.
    if (text != canvas.accessibleDescription())
        canvas.setAccessibleDescription(text);
}

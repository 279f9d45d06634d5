#include "app/fit_summary.h"

#include <QStringList>

#include <cmath>

namespace {

const QString no_line = QStringLiteral("no line");
const QString undefined_direction = QStringLiteral("direction undefined");
const QString none = QStringLiteral("–");
const QString degree = QStringLiteral("°");

// About six significant digits, no negative zero.
QString number(const QLocale& locale, double v) { return locale.toString(v + 0.0, 'g', 6); }

QString fixed(const QLocale& locale, double v, int decimals) { return locale.toString(v + 0.0, 'f', decimals); }

// y = m·x + q, or x = k for a vertical line.
QString equation(const QLocale& locale, const VELK::Line_2<Rep>& line)
{
    if (line.b() == 0)
        return QStringLiteral("x = ") + number(locale, -line.c() / line.a());
    const double m = -line.a() / line.b();
    const double q = -line.c() / line.b();
    return QStringLiteral("y = %1·x %2 %3")
        .arg(number(locale, m), q < 0 ? QStringLiteral("-") : QStringLiteral("+"), number(locale, std::fabs(q)));
}

} // namespace

bool direction_undefined(const Fit_stats& s) { return s.n >= 2 && s.l2 >= 0.98 * s.l1; }

QString fit_summary_text(const Fit_stats& s, const QLocale& locale)
{
    const QString n = QStringLiteral("n = ") + locale.toString(qulonglong(s.n));
    if (s.n < 2)
        return n + QStringLiteral(": ") + no_line;
    QString angle;
    if (direction_undefined(s)) {
        angle = undefined_direction;
    } else {
        angle = QStringLiteral("angle ") + fixed(locale, s.angle_degrees, 1) + degree;
        if (s.angle_stderr_degrees)
            angle += QStringLiteral(" ± ") + fixed(locale, *s.angle_stderr_degrees, 1) + degree;
    }
    return n + QStringLiteral("   ") + angle + QStringLiteral("   quality ") + fixed(locale, s.quality, 2);
}

QList<Fit_panel_row> fit_panel_rows(const Fit_stats& s, const QString& note, const QLocale& locale)
{
    const bool line = s.n >= 2;
    QString angle = no_line;
    if (line && direction_undefined(s)) {
        angle = undefined_direction;
    } else if (line) {
        angle = number(locale, s.angle_degrees) + degree;
        if (s.angle_stderr_degrees)
            angle += QStringLiteral(" ± ") + number(locale, *s.angle_stderr_degrees) + degree;
    }
    // Where the decimal mark is a comma, the coordinates are parted by "; ".
    const QString pattern = locale.decimalPoint() == QLatin1String(",") ? QStringLiteral("(%1; %2)")
                                                                          : QStringLiteral("(%1, %2)");
    const QString centroid =
        s.n == 0 ? none : pattern.arg(number(locale, s.centroid.x()), number(locale, s.centroid.y()));
    const auto value = [&](double v) { return s.n == 0 ? none : number(locale, v); };
    QList<Fit_panel_row> rows{
        {QStringLiteral("Points"), locale.toString(qulonglong(s.n))},
        {QStringLiteral("Centroid"), centroid},
        {QStringLiteral("Angle"), angle},
        {QStringLiteral("Line"), line ? equation(locale, s.line) : no_line},
        {QStringLiteral("Ordinary slope (y on x)"),
         s.y_on_x ? number(locale, s.y_on_x->slope) : line ? QStringLiteral("undefined") : none},
        {QStringLiteral("λ1"), value(s.l1)},
        {QStringLiteral("λ2"), value(s.l2)},
        {QStringLiteral("Quality"), line ? number(locale, s.quality) : none},
        {QStringLiteral("Residual RMS"), line ? number(locale, s.rms_residual) : none},
    };
    if (!note.isEmpty())
        rows.append({QStringLiteral("Note"), note});
    return rows;
}

QString fit_panel_text(const QList<Fit_panel_row>& rows)
{
    QStringList lines;
    for (const Fit_panel_row& row : rows)
        lines.append(row.label + QStringLiteral(": ") + row.value);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

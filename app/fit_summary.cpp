#include "app/fit_summary.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString no_line = QStringLiteral("no line");
const QString undefined_direction = QStringLiteral("direction undefined");
const QString none = QStringLiteral("–");
const QString degree = QStringLiteral("°");

// The user's decimal mark, never a group separator: "42,300" would read as
// two numbers where the decimal mark is a comma, and as 42300 elsewhere.
QLocale ungrouped(const QLocale& locale)
{
    QLocale l(locale);
    l.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return l;
}

// A rounded number that shows only zeros has no sign: no "-0.0".
QString unsigned_zero(const QLocale& locale, QString text)
{
    const QString minus = locale.negativeSign();
    if (!text.startsWith(minus))
        return text;
    for (qsizetype i = minus.size(); i < text.size(); ++i)
        if (text.mid(i, 1) != locale.zeroDigit() && text.mid(i, 1) != locale.decimalPoint())
            return text;
    return text.mid(minus.size());
}

// About six significant digits, no negative zero.
QString number(const QLocale& locale, double v) { return unsigned_zero(locale, locale.toString(v + 0.0, 'g', 6)); }

QString fixed(const QLocale& locale, double v, int decimals)
{
    return unsigned_zero(locale, locale.toString(v + 0.0, 'f', decimals));
}

// The decimals that show v to two significant digits.
int two_digits(double v) { return 1 - int(std::floor(std::log10(std::fabs(v)))); }

// The decimals of v written with six significant digits, its trailing
// zeros dropped: 38.6 for 38.6000, 45 for 45.0000.
int decimals_shown(double v)
{
    if (v == 0)
        return 0;
    int d = std::max(0, 5 - int(std::floor(std::log10(std::fabs(v)))));
    QString text = QString::number(v, 'f', d);
    while (d > 0 && text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
        --d;
    }
    return d;
}

// The most decimals an angle and its error get; below that the error is
// written with two significant digits in the exponent form.
constexpr int most_decimals = 12;

// "angle ± error" with both rounded to the same decimals, at least
// `decimals`; more where the error is less than one unit of the last of
// them, which would show it as a round number it is not (0.014 as 0.0):
// enough for its first two significant digits.
QString angle_with_error(const QLocale& locale, double angle, std::optional<double> error, int decimals)
{
    if (!error)
        return fixed(locale, angle, decimals) + degree;
    const double e = *error;
    const auto small = [&e](int d) { return e > 0 && e < std::pow(10.0, -d); };
    if (small(decimals))
        decimals = std::max(decimals, std::min(most_decimals, two_digits(e)));
    const QString e_text = small(decimals) ? locale.toString(e, 'g', 2) : fixed(locale, e, decimals);
    return fixed(locale, angle, decimals) + degree + QStringLiteral(" ± ") + e_text + degree;
}

// A quality rounds to 1 only when it is 1, and one under a tenth keeps two
// significant digits: otherwise two decimals.
QString quality_text(const QLocale& locale, double q)
{
    if (!(q > 0) || q == 1)
        return fixed(locale, std::max(q, 0.0), 2);
    int decimals = q < 0.1 ? two_digits(q) : 2;
    while (decimals < 17 && fixed(locale, q, decimals) == fixed(locale, 1, decimals))
        ++decimals;
    return fixed(locale, q, decimals);
}

// The panel's six significant digits, with as many more as keep a quality
// below 1 from reading as 1.
QString panel_quality(const QLocale& locale, double q)
{
    int digits = 6;
    while (q != 1 && digits < 17 && locale.toString(q, 'g', digits) == locale.toString(1.0, 'g', digits))
        ++digits;
    return unsigned_zero(locale, locale.toString(q + 0.0, 'g', digits));
}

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

bool direction_undefined(const Fit_stats& s)
{
    // Spreads that no double holds (NaN) still have a quality, 1 − λ2/λ1
    // worked out at the points' own scale: the same rule read from it.
    if (std::isnan(s.l1) || std::isnan(s.l2))
        return s.n >= 2 && s.quality <= 0.02;
    return s.n >= 2 && s.l2 >= 0.98 * s.l1;
}

QString fit_summary_text(const Fit_stats& s, const QLocale& user_locale)
{
    const QLocale locale = ungrouped(user_locale);
    const QString n = QStringLiteral("n = ") + locale.toString(qulonglong(s.n));
    if (s.n < 2)
        return n + QStringLiteral(": ") + no_line;
    const QString angle =
        direction_undefined(s)
            ? undefined_direction
            : QStringLiteral("angle ") + angle_with_error(locale, s.angle_degrees, s.angle_stderr_degrees, 1);
    return n + QStringLiteral("   ") + angle + QStringLiteral("   quality ") + quality_text(locale, s.quality);
}

QList<Fit_panel_row> fit_panel_rows(const Fit_stats& s, const QString& note, const QLocale& user_locale)
{
    const QLocale locale = ungrouped(user_locale);
    const bool line = s.n >= 2;
    QString angle = no_line;
    if (line && direction_undefined(s)) {
        angle = undefined_direction;
    } else if (line && s.angle_degrees != 0 && std::fabs(s.angle_degrees) < 1e-4) {
        // Six digits of so small an angle are written in the exponent form.
        angle = number(locale, s.angle_degrees) + degree;
        if (s.angle_stderr_degrees)
            angle += QStringLiteral(" ± ") + locale.toString(*s.angle_stderr_degrees, 'g', 2) + degree;
    } else if (line) {
        // The error to the digits the angle shows.
        angle = angle_with_error(locale, s.angle_degrees, s.angle_stderr_degrees, decimals_shown(s.angle_degrees));
    }
    // Where the decimal mark is a comma, the coordinates are parted by "; ".
    const QString pattern =
        locale.decimalPoint() == QLatin1String(",") ? QStringLiteral("(%1; %2)") : QStringLiteral("(%1, %2)");
    const QString centroid =
        s.n == 0 ? none : pattern.arg(number(locale, s.centroid.x()), number(locale, s.centroid.y()));
    // A spread beyond what a double holds (NaN from the statistics) is said
    // so, not written as "nan".
    const auto value = [&](double v) {
        return s.n == 0 ? none : std::isnan(v) ? QStringLiteral("out of range") : number(locale, v);
    };
    QList<Fit_panel_row> rows{
        {QStringLiteral("Points"), locale.toString(qulonglong(s.n))},
        {QStringLiteral("Centroid"), centroid},
        {QStringLiteral("Angle"), angle},
        {QStringLiteral("Line"), line ? equation(locale, s.line) : no_line},
        {QStringLiteral("Ordinary slope (y on x)"), s.y_on_x ? number(locale, s.y_on_x->slope)
                                                    : line   ? QStringLiteral("undefined")
                                                             : none},
        {QStringLiteral("λ1"), value(s.l1)},
        {QStringLiteral("λ2"), value(s.l2)},
        {QStringLiteral("Quality"), line ? panel_quality(locale, s.quality) : none},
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

QStringList fit_panel_widest_words()
{
    // Eights for the digits: in no font are they narrower than the others.
    // The first ones are whole values of the usual size, which do not wrap.
    return {
        QStringLiteral("y = -8.88888·x - 0.0888888"),
        QStringLiteral("(-0.0888888, -0.0888888)"),
        QStringLiteral("-88.8888° ± 88.8888°"),
        QStringLiteral("(-8.88888e-308,"),     // a centroid's first number, six digits and the exponent
        QStringLiteral("-8.88888e-308·x"),     // the line's slope
        QStringLiteral("-88.888888888888°"),   // an angle with the most decimals its error can ask for
        QStringLiteral("8888.888888888°"),     // the largest error, with the decimals of a small angle
        QStringLiteral("0.88888888888888888"), // a quality below 1 by less than 1e-16
        QStringLiteral("888888888888"),        // a count of points
        QStringLiteral("direction"),
        QStringLiteral("undefined"),
    };
}

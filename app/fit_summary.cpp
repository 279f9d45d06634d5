#include "app/fit_summary.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The texts' translation context.
struct Fit_text {
    Q_DECLARE_TR_FUNCTIONS(Fit_text)
};

const char* const no_line = QT_TRANSLATE_NOOP("Fit_text", "no line");
const char* const no_direction = QT_TRANSLATE_NOOP("Fit_text", "no direction");
const char* const no_preferred = QT_TRANSLATE_NOOP("Fit_text", "no preferred direction");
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

// An angle and its error rounded to the same decimals, at least
// `decimals`; more where the error is less than one unit of the last of
// them, which would show it as a round number it is not (0.014 as 0.0):
// enough for its first two significant digits.
struct Angle_and_error {
    QString angle, error;
};

Angle_and_error angle_and_error(const QLocale& locale, double angle, std::optional<double> error, int decimals)
{
    if (!error)
        return {fixed(locale, angle, decimals) + degree, none};
    const double e = *error;
    const auto small = [&e](int d) { return e > 0 && e < std::pow(10.0, -d); };
    if (small(decimals))
        decimals = std::max(decimals, std::min(most_decimals, two_digits(e)));
    const QString e_text = small(decimals) ? locale.toString(e, 'g', 2) : fixed(locale, e, decimals);
    return {fixed(locale, angle, decimals) + degree, e_text + degree};
}

// The decimals that show an interval's ends apart: at least `decimals`,
// more (up to the most) where its half width is below one unit of them.
int interval_decimals(const VELK::Angle_interval& a, int decimals)
{
    const double half = (a.hi_degrees - a.lo_degrees) / 2;
    if (half > 0 && half < std::pow(10.0, -decimals))
        decimals = std::max(decimals, std::min(most_decimals, two_digits(half)));
    return decimals;
}

// "17.9° … 30.3°", or "any" when every direction is in it.
QString angle_interval(const QLocale& locale, const VELK::Angle_interval& a, int decimals)
{
    if (a.every_direction)
        return Fit_text::tr("any");
    const int d = interval_decimals(a, decimals);
    return fixed(locale, a.lo_degrees, d) + degree + QStringLiteral(" … ") + fixed(locale, a.hi_degrees, d) + degree;
}

// "95 %" for the level 0.95: the percentage with at most two decimals.
QString level_text(const QLocale& locale, double level)
{
    return locale.toString(std::round(level * 1e4) / 1e2, 'g', 6) + QStringLiteral(" %");
}

// A p-value with `digits` significant digits, more where fewer would put
// it on the other side of alpha, which it is rejected at (0.0504 is not
// "0.05" at the level 0.05).
QString p_text(const QLocale& locale, double p, double alpha, int digits)
{
    const auto rounded = [&](int d) { return QString::number(p, 'g', d).toDouble(); };
    while (digits < 17 && (rounded(digits) <= alpha) != (p <= alpha))
        ++digits;
    return unsigned_zero(locale, locale.toString(p, 'g', digits));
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

// "180" alone, or "180 of 200" when points are left out of the fit.
QString points_of(const QLocale& locale, std::size_t n, std::size_t all_points)
{
    const QString fitted = locale.toString(qulonglong(n));
    if (all_points <= n)
        return fitted;
    return fitted + Fit_text::tr(" of ") + locale.toString(qulonglong(all_points));
}

} // namespace

QString fit_summary_text(const Fit_stats& s, const QLocale& user_locale, double alpha, std::size_t all_points)
{
    const QLocale locale = ungrouped(user_locale);
    const QString n = QStringLiteral("n = ") + points_of(locale, s.n, all_points);
    if (s.n < 2)
        return n + QStringLiteral(": ") + Fit_text::tr(no_line);
    const VELK::Direction_verdict v = VELK::direction_verdict(s, alpha);
    QString angle;
    switch (v.kind) {
    case VELK::Direction_kind::none:
        angle = Fit_text::tr(no_direction);
        break;
    case VELK::Direction_kind::two_points:
        angle = Fit_text::tr("angle ") + fixed(locale, s.angle_degrees, 1) + degree;
        break;
    case VELK::Direction_kind::determined:
        angle = Fit_text::tr("angle ") + fixed(locale, s.angle_degrees, v.angle ? interval_decimals(*v.angle, 1) : 1)
                + degree;
        if (v.angle)
            angle += QStringLiteral(" (") + level_text(locale, v.level) + QLatin1Char(' ')
                     + angle_interval(locale, *v.angle, 1) + QLatin1Char(')');
        break;
    case VELK::Direction_kind::not_determined:
        angle = Fit_text::tr(no_preferred) + QStringLiteral(" (p = ")
                + p_text(locale, v.isotropy_p.value_or(1), alpha, 2) + QLatin1Char(')');
        break;
    }
    return n + QStringLiteral("   ") + angle + Fit_text::tr("   quality ") + quality_text(locale, s.quality);
}

QList<Fit_panel_row> fit_panel_rows(const Fit_stats& s, const QString& note, const QLocale& locale)
{
    Fit_readout readout;
    readout.note = note;
    return fit_panel_rows(s, readout, locale);
}

namespace {

struct Labels {
    QString interval, l1_interval, l2_interval, ratio_interval, bootstrap_interval;
};

Labels labels_at(const QLocale& locale, double level)
{
    const QString at = QStringLiteral(" (") + level_text(locale, level) + QLatin1Char(')');
    return {Fit_text::tr("Angle interval") + at, Fit_text::tr("λ1 interval") + at, Fit_text::tr("λ2 interval") + at,
            Fit_text::tr("λ2/λ1 interval") + at, Fit_text::tr("Bootstrap interval") + at};
}

} // namespace

QList<Fit_panel_row> fit_panel_rows(const Fit_stats& s, const Fit_readout& readout, const QLocale& user_locale)
{
    const QLocale locale = ungrouped(user_locale);
    const VELK::Direction_verdict v = VELK::direction_verdict(s, readout.alpha);
    const Labels label = labels_at(locale, v.level);
    const bool line = s.n >= 2;
    QString angle = Fit_text::tr(no_line);
    QString error = none;
    QString interval = none;
    // The decimals the angle is shown with, which its interval starts from.
    int decimals = decimals_shown(s.angle_degrees);
    if (line && v.kind == VELK::Direction_kind::none) {
        angle = Fit_text::tr("no direction: the points are equal");
    } else if (line && v.kind == VELK::Direction_kind::not_determined) {
        angle = Fit_text::tr(no_preferred) + QStringLiteral(" (p = ")
                + p_text(locale, v.isotropy_p.value_or(1), readout.alpha, 2)
                + Fit_text::tr("): the line's direction is chance");
        interval = Fit_text::tr("any");
    } else if (line && s.angle_degrees != 0 && std::fabs(s.angle_degrees) < 1e-4) {
        // Six digits of so small an angle are written in the exponent form.
        angle = number(locale, s.angle_degrees) + degree;
        if (v.determined() && s.angle_stderr_degrees)
            error = locale.toString(*s.angle_stderr_degrees, 'g', 2) + degree;
        decimals = most_decimals;
    } else if (line) {
        // The error to the digits the angle shows.
        const Angle_and_error a =
            angle_and_error(locale, s.angle_degrees, v.determined() ? s.angle_stderr_degrees : std::nullopt, decimals);
        angle = a.angle;
        error = a.error;
    }
    if (v.determined() && v.angle)
        interval = angle_interval(locale, *v.angle, decimals);
    // Where the decimal mark is a comma, the coordinates are parted by "; ".
    const bool comma = locale.decimalPoint() == QLatin1String(",");
    const QString pattern = comma ? QStringLiteral("(%1; %2)") : QStringLiteral("(%1, %2)");
    const QString centroid =
        s.n == 0 ? none : pattern.arg(number(locale, s.centroid.x()), number(locale, s.centroid.y()));
    // A spread beyond what a double holds (NaN from the statistics) is said
    // so, not written as "nan".
    const auto value = [&](double x) {
        return s.n == 0 ? none : std::isnan(x) ? Fit_text::tr("out of range") : number(locale, x);
    };
    const auto spread_interval = [&](const std::optional<VELK::Spread_interval>& i) {
        return i ? number(locale, i->lo) + QStringLiteral(" … ") + number(locale, i->hi) : none;
    };
    // A p below the smallest double is 0 only for points on a line (W = 0).
    QString p = none;
    if (v.isotropy_p && *v.isotropy_p == 0 && v.isotropy_w.value_or(0) > 0)
        p = QStringLiteral("< ") + locale.toString(std::numeric_limits<double>::denorm_min(), 'g', 1);
    else if (v.isotropy_p)
        p = p_text(locale, *v.isotropy_p, readout.alpha, 3);
    QString ratio = none;
    if (v.isotropy_w) {
        const double r = s.l2 / s.l1;
        ratio = number(locale, std::isfinite(r) ? r : 1 - s.quality);
    }
    QString sample = none;
    if (v.sample_xx && v.sample_xy && v.sample_yy)
        sample = QStringList{value(*v.sample_xx), value(*v.sample_xy), value(*v.sample_yy)}.join(
            comma ? QStringLiteral("; ") : QStringLiteral(", "));
    QList<Fit_panel_row> rows{
        {Fit_text::tr("Points"), points_of(locale, s.n, readout.all_points)},
        {Fit_text::tr("Centroid"), centroid},
        {Fit_text::tr("Angle"), angle},
        {Fit_text::tr("Standard error"), error},
        {label.interval, interval},
        {Fit_text::tr("Isotropy test p"), p},
        {Fit_text::tr("Line"), line ? equation(locale, s.line) : Fit_text::tr(no_line)},
        {Fit_text::tr("Ordinary slope (y on x)"), s.y_on_x ? number(locale, s.y_on_x->slope)
                                                  : line   ? Fit_text::tr("undefined")
                                                           : none},
        {Fit_text::tr("λ1"), value(s.l1)},
        {label.l1_interval, spread_interval(v.l1)},
        {Fit_text::tr("λ2"), value(s.l2)},
        {label.l2_interval, spread_interval(v.l2)},
        {Fit_text::tr("λ2/λ1"), ratio},
        {label.ratio_interval, spread_interval(v.ratio)},
        {Fit_text::tr("Spreads divided by"), s.n == 0 ? none : QStringLiteral("n")},
        {Fit_text::tr("Sample xx, xy, yy (n − 1)"), sample},
        {Fit_text::tr("Quality"), line ? panel_quality(locale, s.quality) : none},
        {Fit_text::tr("Residual RMS"), line ? number(locale, s.rms_residual) : none},
    };
    if (readout.bootstrap && v.determined()) {
        // A bootstrap's rows follow the angle's own interval and test.
        qsizetype at = 0;
        while (rows[at].label != Fit_text::tr("Isotropy test p"))
            ++at;
        ++at;
        const Fit_bootstrap& b = *readout.bootstrap;
        // The interval at the level now chosen: the caller works it out
        // again from the replicates when the level changes.
        VELK::Angle_interval a;
        a.lo_degrees = b.interval.lo_degrees;
        a.hi_degrees = b.interval.hi_degrees;
        rows.insert(at++, {labels_at(locale, b.interval.level).bootstrap_interval,
                           b.interval.replicates > 0 ? angle_interval(locale, a, decimals)
                                                     : Fit_text::tr("none: no replicate has a direction")});
        QString replicates = locale.toString(qulonglong(b.interval.replicates));
        if (b.interval.replicates != b.requested)
            replicates += Fit_text::tr(" of ") + locale.toString(qulonglong(b.requested));
        rows.insert(at++, {Fit_text::tr("Bootstrap"), replicates + Fit_text::tr(" replicates, seed ")
                                                          + QString::number(qulonglong(b.interval.seed))});
    }
    if (!readout.note.isEmpty())
        rows.append({Fit_text::tr("Note"), readout.note});
    return rows;
}

QStringList fit_panel_labels()
{
    QStringList labels;
    for (const Fit_panel_row& row : fit_panel_rows(Fit_stats(), QStringLiteral("note")))
        labels.append(row.label);
    for (double level : {0.99, 0.95, 0.9}) {
        const Labels l = labels_at(QLocale::c(), level);
        labels << l.interval << l.l1_interval << l.l2_interval << l.ratio_interval << l.bootstrap_interval;
    }
    labels << Fit_text::tr("Bootstrap");
    return labels;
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
        QStringLiteral("-88.8888° … -88.8888°"),
        QStringLiteral("(-8.88888e-308,"),      // a centroid's first number, six digits and the exponent
        QStringLiteral("-8.88888e-308·x"),      // the line's slope
        QStringLiteral("-8.88888e-308,"),       // a sample variance
        QStringLiteral("-88.888888888888°"),    // an angle with the most decimals its error can ask for
        QStringLiteral("-188.8888°"),           // an interval's end beyond ±90°, of an angle of two digits
        QStringLiteral("8888.888888888°"),      // the largest error, with the decimals of a small angle
        QStringLiteral("0.88888888888888888"),  // a quality below 1 by less than 1e-16
        QStringLiteral("88888888888888888888"), // a seed, or a count of points
        Fit_text::tr("replicates,", "the widest word of the bootstrap's row"),
        Fit_text::tr("direction", "the widest word of \"no direction\""),
        Fit_text::tr("preferred", "the widest word of \"no preferred direction\""),
    };
}

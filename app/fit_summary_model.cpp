/*
 * Puts the fit of a model into words, once as a single line for the status bar and once as
 * labelled rows for the panel. window_fit_summary and store_model_panel_rows start from the
 * current model choice, take its fit from the shared cache and ask for a reason only when that fit
 * failed. They then hand everything to model_summary_text or model_panel_rows, which format what
 * they are given. The orthogonal model leaves this path early: its summary comes from
 * fit_summary_text, and it adds no panel rows.
 */
#include "app/fit_summary_model.h"

#include "app/store_cache.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// The user's decimal mark, never a group separator, as the other numbers
// of the fit.
QLocale ungrouped(const QLocale& locale)
{
    // The flag is added to the options the locale already has, so the user's other number settings
    // stay in force.
    QLocale l(locale);
    l.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return l;
}

// The minus sign of typesetting where the locale writes a hyphen.
QString typeset_minus(const QLocale& locale, QString text)
{
    // Only a leading sign is replaced: "-1.2346e-05" gets a typeset minus in front, while the
    // hyphen of its exponent stays. A locale whose sign is not the plain hyphen keeps its own.
    const QString minus = locale.negativeSign();
    if (minus == QLatin1String("-") && text.startsWith(minus))
        text.replace(0, 1, QChar(0x2212));
    return text;
}

// A coefficient of the status bar: four decimals from a thousandth to ten
// million, five significant digits beyond; no negative zero.
QString short_number(const QLocale& locale, double v)
{
    // The size without its sign picks the format: 5.47991 gives "5.4799", and 12345678.9 is past
    // the limit and gives "1.2346e+07".
    const double a = std::fabs(v);
    QString text = a >= 1e-3 && a < 1e7 ? locale.toString(v, 'f', 4) : locale.toString(v, 'g', 5);
    // The text is read back in the same locale to see whether it shows zero. For -0.0 it is "-0",
    // which reads as zero and is written anew as "0".
    if (locale.toDouble(text) == 0)
        text = locale.toString(0.0, 'f', a >= 1e-3 ? 4 : 0);
    return typeset_minus(locale, text);
}

// The panel's six significant digits, with the locale's sign as the
// panel's other numbers have it.
QString panel_number(const QLocale& locale, double v)
{
    // Adding 0.0 turns a negative zero into a plain one and leaves other values as they are.
    QString text = locale.toString(v + 0.0, 'g', 6);
    if (locale.toDouble(text) == 0)
        text = locale.toString(0.0);
    return text;
}

// y = m·x + q, or x = k for a vertical line; minus between the terms.
QString equation(const QLocale& locale, const VELK::Model_fit& f, QString (*number)(const QLocale&, double),
                 const QString& minus)
{
    // number is short_number or panel_number, so both places share one layout and differ only in
    // digits and sign. A vertical line has no slope to print, so this case comes first.
    if (f.vertical)
        return QStringLiteral("x = ") + number(locale, f.x_vertical);
    // The intercept's sign becomes the operator between the terms and its size is printed without
    // one: slope 2 and intercept -3 give "2·x", a minus and "3", not "+ -3". An intercept whose
    // size prints as zero gets a plus.
    const bool below = f.intercept < 0 && number(locale, std::fabs(f.intercept)) != number(locale, 0.0);
    return QStringLiteral("y = %1·x %2 %3")
        .arg(number(locale, f.slope), below ? minus : QStringLiteral("+"), number(locale, std::fabs(f.intercept)));
}

// "10", or "180 of 200" when fewer points are used than the data holds.
QString used_of(const QLocale& locale, std::size_t n, std::size_t all_points)
{
    // all_points may be 0, the default of the public functions: it is then not above n, and the
    // count stands alone.
    const QString used = locale.toString(qulonglong(n));
    if (all_points <= n)
        return used;
    return QCoreApplication::translate("Fit_summary_model", "%1 of %2")
        .arg(used, locale.toString(qulonglong(all_points)));
}

// "Deming (λ = 2)" where the model has a parameter, the title otherwise.
QString titled(const QLocale& locale, const Model_choice& c)
{
    if (c.model == VELK::Fit_model::deming)
        return QCoreApplication::translate("Fit_summary_model", "%1 (λ = %2)")
            .arg(model_title(c.model), locale.toString(c.lambda, 'g', 6));
    return model_title(c.model);
}

// A value that is not finite becomes a dash, whatever its error. A finite value whose error is not
// finite is shown without the "±" part, so 2 with a NaN error gives "2".
QString with_error(const QLocale& locale, double v, double error)
{
    if (!std::isfinite(v))
        return QStringLiteral("–");
    if (!std::isfinite(error))
        return panel_number(locale, v);
    return panel_number(locale, v) + QStringLiteral(" ± ") + panel_number(locale, error);
}

} // namespace

// The order of the tests decides the message: a York fit of a single point is told that it needs
// two points, not that sx and sy are missing. A fit that is ok gives an empty string.
QString model_why(const VELK::Model_fit& fit, const std::vector<VELK::Model_point>& points)
{
    if (fit.ok)
        return QString();
    if (points.size() < 2)
        return QCoreApplication::translate("Fit_summary_model", "needs two points or more");
    if (fit.model == VELK::Fit_model::robust && points.size() < 3)
        return QCoreApplication::translate("Fit_summary_model", "needs three points or more");
    // Written as a negated "both above zero" so that NaN counts as missing, just as zero and
    // negative values do.
    if (fit.model == VELK::Fit_model::york && std::any_of(points.begin(), points.end(), [](const VELK::Model_point& p) {
            return !(p.sx > 0 && p.sy > 0);
        }))
        return QCoreApplication::translate("Fit_summary_model", "needs sx and sy for every point");
    // The kernel's own sentence, in English.
    return QString::fromStdString(fit.why);
}

QString model_summary_text(const VELK::Model_fit& fit, const Model_choice& choice, const QString& why,
                           const QLocale& user_locale, std::size_t all_points)
{
    // The group separator is dropped before any number is formatted, so that the coefficients, λ
    // and the counts all follow the same rule.
    const QLocale locale = ungrouped(user_locale);
    const QString title = titled(locale, choice);
    // Both parts go in with one arg() call, so a percent sign in the reason is not taken for a
    // placeholder.
    if (!fit.ok)
        return QCoreApplication::translate("Fit_summary_model", "%1: %2").arg(title, why);
    QString text = title + QStringLiteral(": ")
                   + equation(locale, fit, short_number, typeset_minus(locale, locale.negativeSign()))
                   + QStringLiteral("   n = ") + used_of(locale, fit.n_used, all_points);
    if (choice.model == VELK::Fit_model::robust)
        text += QStringLiteral("   ")
                + QCoreApplication::translate("Fit_summary_model", "outliers %1")
                      .arg(locale.toString(qulonglong(fit.outliers.size())));
    return text;
}

QString window_fit_summary(const Fit_stats& s, const QLocale& locale, double alpha, std::size_t all_points)
{
    const Model_choice choice = current_model_choice();
    if (choice.model == VELK::Fit_model::orthogonal)
        return fit_summary_text(s, locale, alpha, all_points);
    Store_cache& cache = Store_cache::shared();
    // s and alpha play no part from here on: they serve the orthogonal summary alone.
    const VELK::Model_fit& fit = cache.model_fit(choice);
    const QString why = fit.ok ? QString() : model_why(fit, cache.model_points());
    return model_summary_text(fit, choice, why, locale, all_points);
}

QList<Fit_panel_row> model_panel_rows(const VELK::Model_fit& fit, const Model_choice& choice, const QString& why,
                                      const QLocale& user_locale, std::size_t all_points)
{
    if (choice.model == VELK::Fit_model::orthogonal)
        return {};
    const QLocale locale = ungrouped(user_locale);
    const QString none = QStringLiteral("–");
    QList<Fit_panel_row> rows{{QCoreApplication::translate("Fit_summary_model", "Model"), titled(locale, choice)}};
    // A failed fit ends after two rows. The reason takes the place of the equation under the same
    // label, and no slope or intercept is read from the fit.
    if (!fit.ok) {
        rows.append({QCoreApplication::translate("Fit_summary_model", "Model line"),
                     QCoreApplication::translate("Fit_summary_model", "no line: %1").arg(why)});
        return rows;
    }
    rows.append({QCoreApplication::translate("Fit_summary_model", "Model line"),
                 equation(locale, fit, panel_number, locale.negativeSign())});
    rows.append({QCoreApplication::translate("Fit_summary_model", "Slope"),
                 fit.vertical ? QCoreApplication::translate("Fit_summary_model", "vertical")
                              : with_error(locale, fit.slope, fit.slope_stderr)});
    rows.append({QCoreApplication::translate("Fit_summary_model", "Intercept"),
                 fit.vertical ? none : with_error(locale, fit.intercept, fit.intercept_stderr)});
    // The total is the larger of all_points and the store's size. With 180 points used, all_points
    // 0 and 200 points in the store, the row reads "180 of 200".
    rows.append({QCoreApplication::translate("Fit_summary_model", "Points used"),
                 used_of(locale, fit.n_used, std::max(all_points, point_store.size()))});
    if (choice.model == VELK::Fit_model::robust)
        rows.append({QCoreApplication::translate("Fit_summary_model", "Outliers"),
                     locale.toString(qulonglong(fit.outliers.size()))});
    if (choice.model == VELK::Fit_model::york)
        rows.append({QCoreApplication::translate("Fit_summary_model", "Iterations"), locale.toString(fit.iterations)});
    return rows;
}

QList<Fit_panel_row> store_model_panel_rows(const QLocale& locale, std::size_t all_points)
{
    // The orthogonal model returns before the cache is asked, so no model fit is requested for it.
    const Model_choice choice = current_model_choice();
    if (choice.model == VELK::Fit_model::orthogonal)
        return {};
    Store_cache& cache = Store_cache::shared();
    const VELK::Model_fit& fit = cache.model_fit(choice);
    const QString why = fit.ok ? QString() : model_why(fit, cache.model_points());
    return model_panel_rows(fit, choice, why, locale, all_points);
}

// These must stay the same strings, in the same translation context, as the labels in
// model_panel_rows. A label added there and not here would be left out when the width is worked
// out. λ needs none, as it stands in the Model row's value.
QStringList model_panel_labels()
{
    return {QCoreApplication::translate("Fit_summary_model", "Model"),
            QCoreApplication::translate("Fit_summary_model", "Model line"),
            QCoreApplication::translate("Fit_summary_model", "Slope"),
            QCoreApplication::translate("Fit_summary_model", "Intercept"),
            QCoreApplication::translate("Fit_summary_model", "Points used"),
            QCoreApplication::translate("Fit_summary_model", "Outliers"),
            QCoreApplication::translate("Fit_summary_model", "Iterations")};
}

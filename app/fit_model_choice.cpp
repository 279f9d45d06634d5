/*
 * Holds the model choice of the running program in one optional, filled from the settings when
 * first asked for, and gives the texts that name a model. Kept texts pass through strict readers,
 * and a field that fails keeps the default of Model_choice. set_model_choice compares, stores,
 * writes the three keys and only then signals, so that a listener calling current_model_choice
 * gets the new value.
 */
#include "app/fit_model_choice.h"

#include "app/settings.h"

#include <QCoreApplication>
#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

const char* const fit_model_key = "fit/model";
const char* const fit_lambda_key = "fit/lambda";
const char* const fit_seed_key = "fit/seed";

namespace {

// The choice of this run, once set or read from the settings.
std::optional<Model_choice> current;

// A lambda kept as a number in the C locale: "2", "0.25", "1e-3"; nothing
// else ("2,5", "-1", "inf", "nan", "2 ") is read.
std::optional<double> read_lambda(const QString& text)
{
    const std::string s = text.toStdString();
    double v = 0;
    const char* b = s.data();
    const char* e = b + s.size();
    // from_chars ignores the locale and stops at the first character it cannot use: "2,5" gives 2
    // with end at the comma, so end != e refuses it. "inf" and "nan" are read as numbers, and
    // sound_lambda turns them away.
    const auto [end, ec] = std::from_chars(b, e, v);
    if (b == e || ec != std::errc() || end != e || !sound_lambda(v))
        return std::nullopt;
    return v;
}

// A seed kept as a whole number: digits only, within 64 bits.
std::optional<std::uint64_t> read_seed(const QString& text)
{
    const std::string s = text.toStdString();
    std::uint64_t v = 0;
    const char* b = s.data();
    const char* e = b + s.size();
    // For an unsigned type from_chars takes no sign, and 18446744073709551616, one above the
    // largest 64-bit value, sets ec.
    const auto [end, ec] = std::from_chars(b, e, v);
    if (b == e || ec != std::errc() || end != e)
        return std::nullopt;
    return v;
}

// The fewest digits that read back as the same double, with a point whatever the locale, so
// read_lambda gets the exact value again.
QString number_text(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

} // namespace

// Infinity would pass the comparison alone, so isfinite is asked too.
bool sound_lambda(double lambda) { return std::isfinite(lambda) && lambda >= std::numeric_limits<double>::min(); }

VELK::Model_options Model_choice::options() const
{
    VELK::Model_options o;
    o.lambda = lambda;
    o.seed = seed;
    return o;
}

Model_choice kept_model_choice()
{
    Model_choice c;
    const QString name = kept_text(fit_model_key);
    if (!name.isNull())
        if (const std::optional<VELK::Fit_model> m = VELK::model_from_name(name.toStdString()))
            c.model = *m;
    // Fields stand alone: with lambda "2,5" and seed "7" kept, the choice has lambda 1 and seed 7.
    if (const std::optional<double> lambda = read_lambda(kept_text(fit_lambda_key)))
        c.lambda = *lambda;
    if (const std::optional<std::uint64_t> seed = read_seed(kept_text(fit_seed_key)))
        c.seed = *seed;
    return c;
}

Model_choice current_model_choice()
{
    if (!current)
        current = kept_model_choice();
    return *current;
}

void forget_model_choice() { current.reset(); }

void set_model_choice(const Model_choice& c)
{
    // Asked through the function, not read from current, so that the first set of a run compares
    // with what the settings kept.
    const Model_choice before = current_model_choice();
    Model_choice next = c;
    if (!sound_lambda(next.lambda))
        next.lambda = before.lambda;
    // An equal choice ends here, so a listener that sets the same choice again starts no endless
    // round of signals.
    if (next == before)
        return;
    current = next;
    keep_text(fit_model_key, QString::fromLatin1(VELK::model_name(next.model)));
    keep_text(fit_lambda_key, number_text(next.lambda));
    keep_text(fit_seed_key, QString::number(next.seed));
    emit model_choice_notifier()->changed();
}

Model_choice_notifier* model_choice_notifier()
{
    static Model_choice_notifier notifier;
    return &notifier;
}

QString model_title(VELK::Fit_model m)
{
    switch (m) {
    case VELK::Fit_model::orthogonal:
        return QCoreApplication::translate("Fit_model_choice", "Orthogonal");
    case VELK::Fit_model::deming:
        return QCoreApplication::translate("Fit_model_choice", "Deming");
    case VELK::Fit_model::sma:
        return QCoreApplication::translate("Fit_model_choice", "Scale-free (SMA)");
    case VELK::Fit_model::york:
        return QCoreApplication::translate("Fit_model_choice", "York");
    case VELK::Fit_model::ols_yx:
        return QCoreApplication::translate("Fit_model_choice", "Ordinary y on x");
    case VELK::Fit_model::ols_xy:
        return QCoreApplication::translate("Fit_model_choice", "Ordinary x on y");
    case VELK::Fit_model::robust:
        return QCoreApplication::translate("Fit_model_choice", "Robust orthogonal");
    }
    return QString();
}

QString model_line_legend(const Model_choice& c)
{
    switch (c.model) {
    case VELK::Fit_model::orthogonal:
        return QCoreApplication::translate("Fit_model_choice", "Orthogonal fit");
    case VELK::Fit_model::deming:
        // Shown in the user's number format, unlike the kept text: 2.5 reads "2,5" under a German
        // locale.
        return QCoreApplication::translate("Fit_model_choice", "Deming fit (λ = %1)")
            .arg(QLocale().toString(c.lambda, 'g', QLocale::FloatingPointShortest));
    case VELK::Fit_model::sma:
        return QCoreApplication::translate("Fit_model_choice", "Scale-free (SMA) fit");
    case VELK::Fit_model::york:
        return QCoreApplication::translate("Fit_model_choice", "York fit");
    case VELK::Fit_model::ols_yx:
        return QCoreApplication::translate("Fit_model_choice", "Ordinary fit of y on x");
    case VELK::Fit_model::ols_xy:
        return QCoreApplication::translate("Fit_model_choice", "Ordinary fit of x on y");
    case VELK::Fit_model::robust:
        return QCoreApplication::translate("Fit_model_choice", "Robust orthogonal fit");
    }
    return QString();
}

#include "app/figure_ticks.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

double round_step_at_least(double raw)
{
    if (!(raw > 0) || !std::isfinite(raw))
        return 0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    if (!(magnitude > 0) || !std::isfinite(magnitude))
        return 0;
    const double norm = raw / magnitude;
    // Rounding may leave norm a hair above 1, 2 or 5.
    const double step = norm <= 1 + 1e-9 ? 1 : norm <= 2 + 1e-9 ? 2 : norm <= 5 + 1e-9 ? 5 : 10;
    return step * magnitude;
}

double next_round_step(double step) { return round_step_at_least(step * 1.5); }

std::vector<double> tick_values(double lo, double hi, double step, int max_ticks)
{
    std::vector<double> values;
    if (!(step > 0) || !(hi >= lo) || !std::isfinite(lo) || !std::isfinite(hi))
        return values;
    // A tick a hair outside the view from rounding still counts: the ends
    // lie on the frame.
    const double slack = step * 1e-6 + std::max(std::fabs(lo), std::fabs(hi)) * 1e-15;
    const double first = std::ceil((lo - slack) / step), last = std::floor((hi + slack) / step);
    if (!(last - first < max_ticks))
        return values;
    for (double k = first; k <= last; ++k) {
        const double v = k * step;
        // Zero, not a rounding's 1e-17.
        values.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
    }
    return values;
}

namespace {

QString with_minus(QString text)
{
    // The exponent without a plus or leading zeros: 2e-9, 1e6.
    static const QRegularExpression exponent(QStringLiteral("e([+-])0*(\\d)"));
    text.replace(exponent, QStringLiteral("e\\1\\2"));
    text.replace(QStringLiteral("e+"), QStringLiteral("e"));
    // A hyphen reads as a dash beside a tick; the minus sign is as wide as
    // a plus.
    text.replace(QLatin1Char('-'), QChar(0x2212));
    return text;
}

} // namespace

std::vector<QString> tick_labels(const std::vector<double>& ticks, double step, double largest)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    std::vector<QString> labels;
    if (!(step > 0) || ticks.empty())
        return labels;
    const int step_exponent = int(std::floor(std::log10(step) + 1e-9));
    const int largest_exponent = largest > 0 ? int(std::floor(std::log10(largest))) : step_exponent;
    // As many decimals as the step has: 0.5 one, 0.25 two.
    int decimals = std::max(0, -step_exponent);
    for (double scaled = step * std::pow(10.0, decimals);
         decimals < 15 && std::fabs(scaled - std::round(scaled)) > 1e-6 * scaled; scaled *= 10)
        ++decimals;
    // Fixed decimals while a label has at most 12 digits and is no tiny
    // number near zero: all labels then have the same decimals.
    const bool fixed = largest_exponent < 7 && largest_exponent >= -4 && largest_exponent + 1 + decimals <= 12;
    // The significant digits that tell two ticks apart.
    int digits = std::clamp(largest_exponent - step_exponent + 1, 1, 17);
    for (int tries = 0; tries < 4; ++tries, ++digits) {
        labels.clear();
        for (double v : ticks) {
            if (v == 0)
                labels.push_back(locale.toString(0));
            else if (fixed)
                labels.push_back(with_minus(locale.toString(v, 'f', decimals)));
            else
                labels.push_back(with_minus(locale.toString(v, 'g', std::min(digits, 17))));
        }
        bool distinct = true;
        for (std::size_t i = 1; i < labels.size(); ++i)
            distinct = distinct && labels[i] != labels[i - 1];
        if (distinct || fixed)
            break;
    }
    return labels;
}

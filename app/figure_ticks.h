#pragma once
// A figure's ticks: round steps (1, 2 or 5 times a power of ten) and their
// labels, written in the user's locale with a true minus sign.
#include <QString>

#include <vector>

// The smallest round step at least raw; 0 when raw is not a positive
// finite number.
double round_step_at_least(double raw);
// The round step after step.
double next_round_step(double step);

// The multiples of step in [lo, hi]; empty when there would be more than
// max_ticks of them or step is not positive.
std::vector<double> tick_values(double lo, double hi, double step, int max_ticks = 400);

// The labels of ticks (multiples of step) over a view whose largest
// magnitude is largest: as many decimals as the step needs, or the exponent
// form for numbers too large or too small for that; every label distinct.
// The locale's decimal mark, no group separators, U+2212 for minus.
std::vector<QString> tick_labels(const std::vector<double>& ticks, double step, double largest);

#pragma once
// The fit of the model the command line chose (--model, --lambda, --seed):
// the closed forms from the sums, or from the points when they are held;
// York's and the robust fit from the points alone.
#include "app/command_line.h"
#include "app/fit_input.h"
#include "app/model_report_text.h"
#include "kernel/moments_2.h"

// Whether the model needs the points themselves (York's, the robust one):
// sums do not fix it.
bool model_needs_points(VELK::Fit_model model);

// What the input must hold for the command's model and bootstrap.
Fit_input_hold input_hold(const Command_line& command);

// The model's options from the command line: --lambda, and --seed (1
// when not given).
VELK::Model_options model_options(const Command_line& command);

// The command's model from the sums m: York's and the robust fit say they
// need the points.
Model_report model_of_sums(const VELK::Moments_2& m, const Command_line& command);

// The most plain points a closed form is fitted to; beyond them, the sums.
constexpr std::size_t copied_points_max = std::size_t(1) << 22;

// The command's model from the points input holds: its model_points (with
// the outliers' lines) for a model that needs the points, else its plain
// points, of weight 1 (their sums beyond copied_points_max).
Model_report model_of_points(const Fit_input& input, const Command_line& command);

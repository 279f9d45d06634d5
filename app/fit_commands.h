#pragma once
// The command line's modes that read a point file: --fit prints its fit,
// --emit-moments its sums; each runs once and gives the exit status.
#include "app/command_line.h"
#include "app/command_output.h"
#include "app/model_report_text.h"
#include "kernel/moments_2.h"

#include <optional>
#include <string>

int run_fit(const Command_line& command, const Command_streams& streams);

// One JSON object on one line: the sums of the input, read as --fit reads it.
int run_emit_moments(const Command_line& command, const Command_streams& streams);
// Prints the fit of the sums m, as text or JSON as command says, as --fit
// prints that of points; with the group's name when there is one. The
// model's line is model's when given, else that of the sums.
int print_sums_fit(const VELK::Moments_2& m, const std::optional<std::string>& group, const Command_line& command,
                   const Command_streams& streams, const Model_report* model = nullptr);

#pragma once
// The command line's modes that read and print: --fit, --emit-moments,
// --moments and --print-sql, each run once and giving the exit status.
#include "app/command_line.h"
#include "app/command_output.h"
#include "kernel/moments_2.h"

#include <optional>
#include <string>

#include <QString>

#include <cstdio>

int run_fit(const Command_line& command, const Command_streams& streams);
// One JSON object a line: the sums of the input, read as --fit reads it.
int run_emit_moments(const Command_line& command, const Command_streams& streams);
int run_moments(const Command_line& command, const Command_streams& streams);
int run_print_sql(const Command_line& command, const Command_streams& streams);

// Prints the fit of the sums m, as text or JSON as command says, as --fit
// prints that of points; with the group's name when there is one.
int print_sums_fit(const VELK::Moments_2& m, const std::optional<std::string>& group, const Command_line& command,
                   const Command_streams& streams);

// Whether --print-sql knows the engine of this name.
bool sql_engine_known(const QString& name);

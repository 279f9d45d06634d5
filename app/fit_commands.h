#pragma once
// The command line's modes that read and print: --fit, --emit-moments,
// --moments and --print-sql, each run once and giving the exit status.
#include "app/command_line.h"

#include <QString>

#include <cstdio>

// Where a mode writes and reads, and the program's name in its messages.
struct Command_streams {
    std::FILE* out;
    std::FILE* err;
    std::FILE* in;
    QString program;
};

int run_fit(const Command_line& command, const Command_streams& streams);
int run_emit_moments(const Command_line& command, const Command_streams& streams);
int run_moments(const Command_line& command, const Command_streams& streams);
int run_print_sql(const Command_line& command, const Command_streams& streams);

// Whether --print-sql knows the engine of this name.
bool sql_engine_known(const QString& name);

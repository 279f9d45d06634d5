#pragma once
// The command line's modes that take sums in and give a query out:
// --moments fits sums read from a text, --print-sql prints the query whose
// result is such a text.
#include "app/command_line.h"
#include "app/command_output.h"

#include <QString>

int run_moments(const Command_line& command, const Command_streams& streams);
int run_print_sql(const Command_line& command, const Command_streams& streams);

// Whether --print-sql knows the engine of this name.
bool sql_engine_known(const QString& name);

#pragma once
// What the command line says on standard error about a point file it read:
// the columns it read when they were not named x and y, the rows it skipped
// or left out, and the errors that refused the file.
#include "pointfile/point_file.h"

#include <QString>

// "NAME: read x from 'time' (field 2), y from 'temperature' (field 3)",
// or "read x from field 2, y from field 3" for a file without a header;
// empty when x and y were read from columns named x and y, or from a file
// of two fields and no header with no column chosen.
QString columns_note(const QString& name, const VELK::Point_file_format& format, bool columns_chosen);

// "'time' (field 2)", or "field 2" for a file without a header.
QString column_words(const VELK::Point_file_format& format, std::size_t column);

// "NAME: skipped 4 rows that do not read:" and a line for each of the first
// point_file_max_errors ("NAME:3: field 2 ('y'): not a number: 'oops'");
// empty when none was skipped.
QString skipped_rows(const QString& name, const VELK::Point_file_result& result);

// "NAME: 20 of 200 rows are excluded from the fit" for the rows the
// excluded column left out; empty when none.
QString excluded_rows(const QString& name, std::size_t excluded, std::size_t rows);

// The errors that refused the file, one a line: when every row failed in
// the same fields, the one line that says so and names the options that
// choose the columns; else each error as error_lines gives it.
QString refusal(const QString& name, const VELK::Point_file_result& result);

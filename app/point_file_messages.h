#pragma once
// The reader's errors and skipped rows as the program says them, one a
// line and each after the name of what was read.
#include "pointfile/point_file.h"

#include <QString>

// The line that says every row failed in the same fields (every_row_fails),
// as "NAME: every row fails in field 3 ('X (mm)'): choose the columns to
// read" with how appended (" in the import dialog"); empty when not so.
QString every_row_fails_line(const QString& name, const VELK::Point_file_result& result, const QString& how);

// The rows skipped while reading (options.skip_bad_rows): "NAME: 3 rows
// skipped" and the errors of the first point_file_max_errors, one a line;
// empty when none.
QString skipped_lines(const QString& name, const VELK::Point_file_result& result);

// The errors of a result, one per line as "NAME:LINE: field 3 ('X (mm)'):
// message: 'text'" (or "NAME:LINE:COLUMN: message" for an error of the
// whole line), and the total when there were more than were kept.
QString error_lines(const QString& name, const VELK::Point_file_result& result);

// The errors of a result for a person to read: errors of one message in one
// field as one line ("NAME: field 3 ('X (mm)'): not a number on 50 lines,
// the first 'Sample 1' on line 2"), an error of its own as error_lines
// gives it; at most max_groups lines, then how many errors there were in
// all.
QString error_summary(const QString& name, const VELK::Point_file_result& result, int max_groups = 10);

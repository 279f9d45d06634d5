/*
 * Turns rows, errors and the form read into strings, so that two readings can be compared with ==
 * and a difference can be printed. result_lines joins the counts, errors, groups and form of one
 * result, while the rows go through rows_text separately.
 */
#pragma once
// The point reader's results as text a test compares whole: rows bit for
// bit, errors as described, groups, counts and the form read.
#include "pointfile/point_file.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <vector>

namespace result_text {

inline QString bits(double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return QStringLiteral("%1").arg(b, 16, 16, QLatin1Char('0'));
}

// A row as handed over, its text copied.
struct Row {
    VELK::Point_row values;
    std::string text;
};

inline QString row_text(const Row& r)
{
    const VELK::Point_row& v = r.values;
    // The text goes in with the last arg call, which fills its places in one pass, so a "%3"
    // inside a row stays as it is.
    return QStringLiteral("%1: %2 %3 w %4 sx %5 sy %6%7 [%8]")
        .arg(v.line)
        .arg(bits(v.x), bits(v.y), bits(v.weight), bits(v.sx), bits(v.sy),
             v.excluded ? QStringLiteral(" excluded") : QString(), QString::fromStdString(r.text));
}

inline QStringList rows_text(const std::vector<Row>& rows)
{
    QStringList out;
    for (const Row& r : rows)
        out << row_text(r);
    return out;
}

inline QStringList errors_text(const std::vector<VELK::Point_file_error>& errors)
{
    QStringList out;
    for (const VELK::Point_file_error& e : errors)
        out << QString::fromStdString(VELK::describe(e));
    return out;
}

inline QString format_text(const VELK::Point_file_format& f)
{
    QStringList names;
    for (const std::string& n : f.header)
        names << QString::fromStdString(n);
    // A column that is absent shows as "-", while column 0 shows as "0".
    const auto column = [](std::size_t c) { return c == VELK::no_column ? QStringLiteral("-") : QString::number(c); };
    // The delimiter is cast to int to print its code, 44 for a comma; as a char, a tab would go in
    // as itself.
    return QStringLiteral("delimiter %1 comma %2 crlf %3 bom %4 comments %5 header [%6] [%7] x %8 y %9 w %10 sx %11 "
                          "sy %12 excluded %13 named %14 fields %15 other %16")
        .arg(int(f.delimiter))
        .arg(f.decimal_comma)
        .arg(f.crlf)
        .arg(f.byte_order_mark)
        .arg(f.comments)
        .arg(QString::fromStdString(f.header_line), names.join(QLatin1Char('|')))
        .arg(f.x_column)
        .arg(f.y_column)
        .arg(column(f.weight_column), column(f.sx_column), column(f.sy_column), column(f.excluded_column))
        .arg(f.xy_named)
        .arg(f.fields)
        .arg(f.other_fields);
}

// Everything of a result but its points.
inline QStringList result_lines(const VELK::Point_file_result& r)
{
    QStringList out;
    out << QStringLiteral("ok %1 errors %2 rows %3 skipped %4 cancelled %5")
               .arg(r.ok())
               .arg(r.error_count)
               .arg(r.rows)
               .arg(r.skipped)
               .arg(r.cancelled);
    out << errors_text(r.errors);
    for (const VELK::Point_file_error_group& g : r.error_groups)
        out << QStringLiteral("group %1 x field %2 '%3': %4")
                   .arg(g.count)
                   .arg(g.first.field)
                   .arg(QString::fromStdString(g.first.field_name), QString::fromStdString(VELK::describe(g.first)));
    // The prefix keeps a skipped row's error from matching the same error in the main list.
    for (const QString& e : errors_text(r.skipped_errors))
        out << QStringLiteral("skipped ") + e;
    out << format_text(r.format);
    return out;
}

} // namespace result_text

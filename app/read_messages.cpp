/*
 * Turns the outcome of reading one point file into text for the user, returning strings and
 * printing nothing itself. The notes on columns, skipped rows and excluded rows come back empty
 * when there is nothing to report, so a caller can test for that. The functions share no state and
 * need no order of calls.
 */
#include "app/read_messages.h"

#include "app/point_file_io.h"
#include "pointfile/number_text.h"

#include <QStringList>

QString column_words(const VELK::Point_file_format& format, std::size_t column)
{
    const QString field = QStringLiteral("field %1").arg(column + 1);
    // The index counts from 0 and the text from 1: column 1 gives "field 2". This test also keeps
    // the lookup below within a header shorter than the index.
    if (column >= format.header.size())
        return field;
    const std::string& name = format.header[column];
    // Both values go in through one arg call, so a "%2" inside a column's name stays as it is.
    return QStringLiteral("'%1' (%2)")
        .arg(QString::fromStdString(VELK::point_text::printable(name.data(), name.data() + name.size())), field);
}

QString columns_note(const QString& name, const VELK::Point_file_format& format, bool columns_chosen)
{
    if (format.xy_named)
        return {};
    // Two fields and no header: nothing could have been chosen otherwise.
    if (format.header.empty() && format.fields <= 2 && !columns_chosen)
        return {};
    return QStringLiteral("%1: read x from %2, y from %3")
        .arg(name, column_words(format, format.x_column), column_words(format, format.y_column));
}

QString skipped_rows(const QString& name, const VELK::Point_file_result& result)
{
    if (result.skipped == 0)
        return {};
    QStringList lines;
    const QString rows = result.skipped == 1 ? QStringLiteral("1 row that does not read")
                                             : QStringLiteral("%1 rows that do not read").arg(result.skipped);
    // The count covers all skipped rows, the list perhaps fewer: 12 skipped with 10 errors kept
    // gives "skipped 12 rows that do not read; the first 10:".
    lines << (result.skipped > result.skipped_errors.size()
                  ? QStringLiteral("%1: skipped %2; the first %3:").arg(name, rows).arg(result.skipped_errors.size())
                  : QStringLiteral("%1: skipped %2:").arg(name, rows));
    for (const VELK::Point_file_error& e : result.skipped_errors)
        lines << name + QLatin1Char(':') + QString::fromStdString(VELK::describe(e));
    return lines.join(QLatin1Char('\n'));
}

QString excluded_rows(const QString& name, std::size_t excluded, std::size_t rows)
{
    if (excluded == 0)
        return {};
    return QStringLiteral("%1: %2 of %3 rows %4 excluded from the fit")
        .arg(name)
        .arg(excluded)
        .arg(rows)
        .arg(excluded == 1 ? QStringLiteral("is") : QStringLiteral("are"));
}

QString refusal(const QString& name, const VELK::Point_file_result& result)
{
    // Asked first, since a non-empty answer replaces the list of single errors.
    const std::string every_row = VELK::every_row_fails(result);
    if (!every_row.empty())
        return name + QStringLiteral(": ") + QString::fromStdString(every_row) + QStringLiteral(" (--x, --y)");
    return error_lines(name, result);
}

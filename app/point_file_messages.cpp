/*
 * Turns what the reader reports in a Point_file_result into translated text for display. The
 * functions only read the result and share no state, so each can be called alone and in any order.
 * Those that give several lines collect them in a list and join them with newlines, so the text
 * has no newline at its end and is empty when there is nothing to tell.
 */
#include "app/point_file_messages.h"

#include <QCoreApplication>
#include <QStringList>

QString error_lines(const QString& name, const VELK::Point_file_result& result)
{
    QStringList lines;
    for (const VELK::Point_file_error& e : result.errors)
        lines << name + QLatin1Char(':') + QString::fromStdString(VELK::describe(e));
    // error_count goes on past the errors kept: 250 counted with 100 kept gives "250 errors in
    // all, the first 100 shown".
    if (result.error_count > result.errors.size())
        lines << QCoreApplication::translate("Point_file_messages", "%1: %2 errors in all, the first %3 shown")
                     .arg(name)
                     .arg(result.error_count)
                     .arg(result.errors.size());
    if (result.cancelled)
        lines << QCoreApplication::translate("Point_file_messages", "%1: reading was cancelled").arg(name);
    return lines.join(QLatin1Char('\n'));
}

QString error_summary(const QString& name, const VELK::Point_file_result& result, int max_groups)
{
    QStringList lines;
    std::size_t shown = 0;
    for (const VELK::Point_file_error_group& g : result.error_groups) {
        // Each group shown adds one line, so the size of the list is the number of groups told so
        // far; a max_groups of 0 leaves only the lines added after the loop.
        if (lines.size() >= max_groups)
            break;
        const VELK::Point_file_error& e = g.first;
        // Counts errors, not lines, for the test after the loop: groups of 50, 1 and 3 with
        // max_groups 2 leave shown at 51 of 54, so the total is added.
        shown += g.count;
        if (g.count == 1) {
            lines << name + QLatin1Char(':') + QString::fromStdString(VELK::describe(e));
            continue;
        }
        QString line = name + QStringLiteral(": ");
        // Field 0 marks an error of the whole line, which has no field to name.
        if (e.field > 0) {
            line += QCoreApplication::translate("Point_file_messages", "field %1").arg(e.field);
            if (!e.field_name.empty())
                line += QCoreApplication::translate("Point_file_messages", " ('%1')")
                            .arg(QString::fromStdString(e.field_name));
            line += QStringLiteral(": ");
        }
        line += QCoreApplication::translate("Point_file_messages", "%1 on %2 lines, the first")
                    .arg(QString::fromStdString(e.message))
                    .arg(g.count);
        if (!e.text.empty())
            line += QStringLiteral(" '%1'").arg(QString::fromStdString(e.text));
        line += QCoreApplication::translate("Point_file_messages", " on line %1").arg(e.line);
        // A field names the place well enough; a line's error has its column.
        if (e.field == 0)
            line += QCoreApplication::translate("Point_file_messages", ", column %1").arg(e.column);
        lines << line;
    }
    if (shown < result.error_count)
        lines << QCoreApplication::translate("Point_file_messages", "%1: %2 errors in all")
                     .arg(name)
                     .arg(result.error_count);
    if (result.cancelled)
        lines << QCoreApplication::translate("Point_file_messages", "%1: reading was cancelled").arg(name);
    return lines.join(QLatin1Char('\n'));
}

QString every_row_fails_line(const QString& name, const VELK::Point_file_result& result, const QString& how)
{
    const std::string line = VELK::every_row_fails(result);
    if (line.empty())
        return {};
    return name + QStringLiteral(": ") + QString::fromStdString(line) + how;
}

QString skipped_lines(const QString& name, const VELK::Point_file_result& result)
{
    if (result.skipped == 0)
        return {};
    QStringList lines;
    // Two texts, since no number is passed to translate for it to choose a plural by.
    lines << (result.skipped == 1 ? QCoreApplication::translate("Point_file_messages", "%1: 1 row skipped").arg(name)
                                  : QCoreApplication::translate("Point_file_messages", "%1: %2 rows skipped")
                                        .arg(name)
                                        .arg(result.skipped));
    for (const VELK::Point_file_error& e : result.skipped_errors)
        lines << name + QLatin1Char(':') + QString::fromStdString(VELK::describe(e));
    // Not needed when the errors listed above cover every skipped row.
    if (result.skipped > result.skipped_errors.size())
        lines << QCoreApplication::translate("Point_file_messages", "%1: the first %2 shown")
                     .arg(name)
                     .arg(result.skipped_errors.size());
    return lines.join(QLatin1Char('\n'));
}

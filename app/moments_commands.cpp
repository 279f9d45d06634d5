/*
 * Fits straight from sums read as text, one fit a group, and prints the SQL query that yields such
 * sums. Input that cannot be read or holds no points ends with exit_bad_data, an unknown engine or
 * a refused query with exit_usage.
 */
#include "app/moments_commands.h"

#include "app/fit_commands.h"
#include "app/moments_input.h"
#include "app/moments_text.h"
#include "app/sql_query.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

int run_moments(const Command_line& command, const Command_streams& s)
{
    std::string text;
    QString error;
    if (!read_moments_input(command.fit_file, s.in, text, error)) {
        say_error(s, error);
        return exit_bad_data;
    }
    const QString name = input_name(command.fit_file);
    std::vector<Group_moments> groups;
    std::string why;
    if (!read_moments(text, groups, why)) {
        print(s.err, name + QLatin1Char(':') + QString::fromStdString(why) + QLatin1Char('\n'));
        return exit_bad_data;
    }
    // Swapping with an empty string gives the text's memory back before the fits; clear would keep
    // it.
    std::string().swap(text);
    // As --fit refuses a file without points, sums of none give no fit.
    if (std::none_of(groups.begin(), groups.end(), [](const Group_moments& g) { return g.moments.rows > 0; })) {
        // An empty list of groups ends here too, as none_of holds for it. One group with rows is
        // enough to go on.
        print(s.err, name + QStringLiteral(": the sums are of no points\n"));
        return exit_bad_data;
    }
    // One fit a group, each written as it is made; as text, a blank line
    // between them.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const Group_moments& g = groups[i];
        if (i > 0 && !command.json && print_output("\n", s) != exit_ok)
            return exit_bad_data;
        const int status =
            print_sums_fit(g.moments, g.has_group ? std::optional<std::string>(g.group) : std::nullopt, command, s);
        // The first group that fails ends the run; what earlier groups printed stays.
        if (status != exit_ok)
            return status;
    }
    return exit_ok;
}

int run_print_sql(const Command_line& command, const Command_streams& s)
{
    const std::optional<Sql_engine> engine = sql_engine(command.sql_engine.toStdString());
    std::string query, error;
    const auto utf8 = [](const QString& name) { return name.toUtf8().toStdString(); };
    // The engine is tested first, so it is dereferenced only when set; below, it tells which of
    // the two failed, since error is filled only by sql_query.
    if (!engine
        || !sql_query(*engine, utf8(command.table), utf8(command.columns.x), utf8(command.columns.y),
                      utf8(command.group_by), query, error)) {
        say_error(s, engine ? QString::fromStdString(error) : QStringLiteral("no engine '%1'").arg(command.sql_engine));
        return exit_usage;
    }
    if (query.empty() || query.back() != '\n')
        query += '\n';
    return print_output(query, s);
}

bool sql_engine_known(const QString& name) { return bool(sql_engine(name.toStdString())); }

// The sums' query for each engine, its names quoted for that engine.
#include "app/sql_query.h"

#include <vector>

namespace {

// A name is refused with a control character in it: no engine needs one,
// and a line break would split the one-line query a shell passes on.
bool has_control(std::string_view name)
{
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

// name as one quoted identifier of the engine.
std::string quoted(Sql_engine engine, std::string_view name)
{
    const bool backtick = engine == Sql_engine::spark || engine == Sql_engine::bigquery;
    const char quote = backtick ? '`' : '"';
    std::string out(1, quote);
    for (const char c : name) {
        if (engine == Sql_engine::bigquery && (c == '`' || c == '\\'))
            out += '\\'; // BigQuery's quoted names take the escapes of its strings
        else if (c == quote)
            out += quote;
        out += c;
    }
    out += quote;
    return out;
}

// The quoted part of a table name that starts at table[i], a quote: its text
// (an inner quote doubled) added to part; the index of its closing quote, or
// npos when it does not close.
std::size_t quoted_part(std::string_view table, std::size_t i, std::string& part)
{
    const char quote = table[i];
    for (std::size_t j = i + 1; j < table.size(); ++j) {
        if (table[j] != quote) {
            part += table[j];
        } else if (j + 1 < table.size() && table[j + 1] == quote) {
            part += quote;
            ++j;
        } else {
            return j;
        }
    }
    return std::string_view::npos;
}

// The parts of a table name: split at dots outside double quotes and
// backticks, a quoted part without its quotes (an inner quote doubled).
bool table_parts(std::string_view table, std::vector<std::string>& parts, std::string& error)
{
    const std::string shown = "the table name '" + std::string(table) + "'";
    parts.assign(1, std::string());
    bool quoted = false; // the current part was written in quotes
    for (std::size_t i = 0; i < table.size(); ++i) {
        const char c = table[i];
        const bool empty = parts.back().empty() && !quoted;
        if (c == '.' && empty) {
            error = shown + " has an empty part";
            return false;
        }
        if (c == '.') {
            parts.emplace_back();
            quoted = false;
        } else if (quoted) {
            error = shown + " has text after a closing quote";
            return false;
        } else if ((c == '"' || c == '`') && empty) {
            i = quoted_part(table, i, parts.back());
            if (i == std::string_view::npos) {
                error = shown + " has a quote that does not close";
                return false;
            }
            quoted = true;
            if (parts.back().empty()) {
                error = shown + " has an empty part";
                return false;
            }
        } else {
            parts.back() += c;
        }
    }
    if (parts.back().empty() && !quoted) {
        error = shown + (table.empty() ? " is empty" : " has an empty part");
        return false;
    }
    return true;
}

bool check_column(std::string_view name, const char* role, std::string& error)
{
    if (name.empty()) {
        error = std::string("the ") + role + " column's name is empty";
        return false;
    }
    if (has_control(name)) {
        error = std::string("the ") + role + " column's name has a control character";
        return false;
    }
    return true;
}

// The six sums over the rows where both x and y have a value, each named as
// read_moments takes the header line.
std::string sums(Sql_engine engine, const std::string& x, const std::string& y)
{
    if (engine != Sql_engine::bigquery) {
        // regr_*(Y, X): the dependent value first; avgx and sxx are about X.
        const std::string args = "(" + y + ", " + x + ")";
        return "regr_count" + args + " AS n, regr_avgx" + args + " AS avgx, regr_avgy" + args + " AS avgy, regr_sxx"
               + args + " AS sxx, regr_sxy" + args + " AS sxy, regr_syy" + args + " AS syy";
    }
    // BigQuery has the population (co)variances, divided by the count: the
    // sums are those times the count. Each value is left out where the other
    // is missing, as the regr_* aggregates leave out the row, so that a group
    // of such rows alone still gives its row, with a count of 0.
    const std::string count = "COUNTIF(" + x + " IS NOT NULL AND " + y + " IS NOT NULL)";
    const std::string x_of_pairs = "IF(" + y + " IS NULL, NULL, " + x + ")";
    const std::string y_of_pairs = "IF(" + x + " IS NULL, NULL, " + y + ")";
    return count + " AS n, AVG(" + x_of_pairs + ") AS avgx, AVG(" + y_of_pairs + ") AS avgy, VAR_POP(" + x_of_pairs
           + ") * " + count + " AS sxx, COVAR_POP(" + x + ", " + y + ") * " + count + " AS sxy, VAR_POP(" + y_of_pairs
           + ") * " + count + " AS syy";
}

} // namespace

std::optional<Sql_engine> sql_engine(std::string_view name)
{
    if (name == "postgresql")
        return Sql_engine::postgresql;
    if (name == "duckdb")
        return Sql_engine::duckdb;
    if (name == "spark")
        return Sql_engine::spark;
    if (name == "bigquery")
        return Sql_engine::bigquery;
    return std::nullopt;
}

bool sql_query(Sql_engine engine, std::string_view table, std::string_view x, std::string_view y,
               std::string_view group_by, std::string& query, std::string& error)
{
    std::vector<std::string> parts;
    if (!table_parts(table, parts, error))
        return false;
    for (const std::string& part : parts)
        if (has_control(part)) {
            error = "the table name has a control character";
            return false;
        }
    if (!check_column(x, "x", error) || !check_column(y, "y", error)
        || (!group_by.empty() && !check_column(group_by, "group", error)))
        return false;

    std::string from;
    for (const std::string& part : parts)
        from += (from.empty() ? "" : ".") + quoted(engine, part);
    const std::string sum_list = sums(engine, quoted(engine, x), quoted(engine, y));
    if (group_by.empty()) {
        query = "SELECT " + sum_list + " FROM " + from;
    } else {
        const std::string g = quoted(engine, group_by);
        query = "SELECT " + g + ", " + sum_list + " FROM " + from + " GROUP BY " + g + " ORDER BY 1";
    }
    return true;
}

// A CSV row of the SQL aggregates, as the engines' command lines print it:
// count,avgx,avgy,sxx,sxy,syy, the group's value first with a grouped query.
#include "app/moments_line.h"

#include "pointfile/number_text.h"

#include <array>

namespace moments_line {

namespace {

using VELK::Moments_2;
using VELK::point_text::printable;

constexpr std::array<const char*, 6> csv_names = {"count", "avgx", "avgy", "sxx", "sxy", "syy"};
// The names the query gives its columns, as a header line shows them.
constexpr std::array<const char*, 6> csv_header = {"n", "avgx", "avgy", "sxx", "sxy", "syy"};

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

bool same_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

// Whether a field is SQL's missing value as the engines print it: nothing,
// or NULL.
bool is_null(std::string_view s) { return s.empty() || s == "NULL" || s == "null"; }

// A number as the engines print doubles: a sign, digits with or without a
// point, an exponent; not inf or NaN.
bool parse_double(std::string_view s, double& v, bool& out_of_range)
{
    out_of_range = false;
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const char* b = s.data();
    const char* e = b + s.size();
    const char* q = b;
    if (q < e && *q == '-')
        ++q;
    if (q == e || !(is_digit(*q) || *q == '.'))
        return false;
    const std::from_chars_result r = std::from_chars(b, e, v);
    out_of_range = r.ec == std::errc::result_out_of_range && r.ptr == e;
    return r.ec == std::errc() && r.ptr == e;
}

// A group's field: in double quotes (an inner quote doubled), as a CSV writer
// quotes it, or as it is.
bool unquote_group(std::string_view field, std::size_t column, std::string& group, Fault& fault)
{
    group.clear();
    if (field.empty() || field.front() != '"') {
        group.assign(field);
    } else {
        std::size_t i = 1;
        for (;;) {
            if (i >= field.size()) {
                fault = {column, "group: its quote does not close: '"
                                     + printable(field.data(), field.data() + field.size()) + "'"};
                return false;
            }
            if (field[i] == '"') {
                if (i + 1 < field.size() && field[i + 1] == '"') {
                    group += '"';
                    i += 2;
                    continue;
                }
                if (i + 1 != field.size()) {
                    fault = {column + i + 1, "group: text after its closing quote: '"
                                                 + printable(field.data() + i + 1, field.data() + field.size()) + "'"};
                    return false;
                }
                break;
            }
            group += field[i++];
        }
    }
    if (!VELK::point_text::valid_utf8(group.data(), group.data() + group.size())) {
        fault = {column, "group: not UTF-8: '" + printable(field.data(), field.data() + field.size()) + "'"};
        return false;
    }
    return true;
}

// The six numbers of a row, the count first; fields[i] starts at column
// columns[i].
bool read_csv_numbers(const std::array<std::string_view, 6>& fields, const std::array<std::size_t, 6>& columns,
                      Moments_2& m, Fault& fault)
{
    const std::string_view count_text = trimmed(fields[0]);
    std::size_t count = 0;
    bool too_large = false;
    if (is_null(count_text)) {
        fault = {columns[0], "count: no value (a count is 0 or more)"};
        return false;
    }
    if (!parse_count(count_text.data(), count_text.data() + count_text.size(), count, too_large)) {
        fault = {columns[0], too_large
                                 ? std::string("count: too large")
                                 : "count: not a whole number: '"
                                       + printable(count_text.data(), count_text.data() + count_text.size()) + "'"};
        return false;
    }
    std::array<double, 5> v{};
    for (std::size_t i = 1; i < 6; ++i) {
        const std::string_view s = trimmed(fields[i]);
        const std::string shown = printable(s.data(), s.data() + s.size());
        const std::string name = csv_names[i];
        if (is_null(s)) {
            if (count == 0)
                continue;
            fault = {columns[i], name + ": no value, but the count is " + std::to_string(count)};
            return false;
        }
        if (count == 0) {
            fault = {columns[i], name + ": a value, but the count is 0: '" + shown + "'"};
            return false;
        }
        bool out_of_range = false;
        if (!parse_double(s, v[i - 1], out_of_range)) {
            fault = {columns[i],
                     name + (out_of_range ? ": out of the range of doubles: '" : ": not a number: '") + shown + "'"};
            return false;
        }
        if ((i == 3 || i == 5) && v[i - 1] < 0) {
            fault = {columns[i], name + ": negative: '" + shown + "'"};
            return false;
        }
    }
    m = Moments_2{};
    if (count == 0)
        return true;
    m.rows = count;
    m.weight = double(count);
    m.mean_x = v[0];
    m.mean_y = v[1];
    m.sxx = v[2];
    m.sxy = v[3];
    m.syy = v[4];
    return true;
}

// One CSV row; first says whether it is the text's first line, which may be
// the query's column names.
bool read_row(std::string_view line, bool first, Group_moments& out, bool& header, Fault& fault)
{
    // Spark's command line separates fields with tabs.
    std::size_t tabs = 0;
    for (const char c : line)
        tabs += c == '\t';
    const char delimiter = tabs >= 5 ? '\t' : ',';

    // The six numbers are the last six fields: a group before them may hold
    // the delimiter when its value does.
    std::array<std::size_t, 6> cut{}; // the delimiters before each of the six, from the right
    std::size_t found = 0;
    for (std::size_t i = line.size(); i-- > 0 && found < 6;)
        if (line[i] == delimiter)
            cut[5 - found++] = i;
    if (found < 5) {
        fault = {line.size() + 1, std::to_string(found + 1) + (found == 0 ? " field" : " fields")
                                      + "; a row has six (count,avgx,avgy,sxx,sxy,syy), or seven with the "
                                        "group first"};
        return false;
    }
    const bool grouped = found == 6;
    std::array<std::string_view, 6> fields;
    std::array<std::size_t, 6> columns{};
    for (std::size_t i = 0; i < 6; ++i) {
        // Without a group the count starts the line (cut[0] is not set).
        const std::size_t start = i == 0 && !grouped ? 0 : cut[i] + 1;
        const std::size_t end = i + 1 < 6 ? cut[i + 1] : line.size();
        fields[i] = line.substr(start, end - start);
        columns[i] = start + 1;
    }
    if (first) {
        bool is_header = true;
        for (std::size_t i = 0; i < 6; ++i)
            is_header &= same_ignoring_case(trimmed(fields[i]), csv_header[i]);
        if (is_header) {
            header = true;
            return true;
        }
    }
    out = Group_moments{};
    out.has_group = grouped;
    if (grouped && !unquote_group(line.substr(0, cut[0]), 1, out.group, fault))
        return false;
    return read_csv_numbers(fields, columns, out.moments, fault);
}

} // namespace

bool read_csv(std::string_view line, bool first, Group_moments& out, bool& header, Fault& fault)
{
    header = false;
    return read_row(line, first, out, header, fault);
}

} // namespace moments_line

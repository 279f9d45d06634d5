// Writing back the rows of a file that was read: the values read replaced
// where they changed, every other byte of a row kept.
#include "pointfile/line_reader.h"
#include "pointfile/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <limits>

namespace VELK {

using internal::Delimiter;
using internal::Field;

namespace {

Delimiter delimiter_of(char c)
{
    Delimiter d = Delimiter::comma;
    internal::forced_delimiter(c, d);
    return d;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_value(double a, double b) { return std::isnan(a) ? std::isnan(b) : same_bits(a, b); }

// An empty field at index i with delimiter d: quoted where blanks part the
// fields, and first on a line of tabs, which would read as indentation.
std::string empty_field(char d, std::size_t i) { return d == ' ' || (d == '\t' && i == 0) ? "\"\"" : ""; }

// The name a header made for a file without one gives column i: the
// columns read are named, the others left without a name.
std::string made_name(const Point_file_format& format, std::size_t i)
{
    const std::pair<std::size_t, const char*> named[] = {{format.x_column, "x"},           {format.y_column, "y"},
                                                         {format.weight_column, "weight"}, {format.sx_column, "sx"},
                                                         {format.sy_column, "sy"},         {format.rxy_column, "rxy"}};
    for (const auto& [column, name] : named)
        if (column == i)
            return name;
    return empty_field(format.delimiter, i);
}

// The fields a row's values go to, and their texts.
class Row_values {
public:
    Row_values(const Point_file_format& format_, const Point_row& values)
        : format(format_), columns{{format.x_column, values.x, nan, false},
                                   {format.y_column, values.y, nan, false},
                                   {format.weight_column, values.weight, 1, false},
                                   {format.sx_column, values.sx, nan, false},
                                   {format.sy_column, values.sy, nan, false},
                                   {format.rxy_column, values.rxy, 0, false},
                                   {format.excluded_column, values.excluded ? 1.0 : 0.0, 0, true}}
    {
    }

    // The last column a value goes to.
    std::size_t last() const
    {
        std::size_t out = 0;
        for (const Column& c : columns)
            if (c.index != no_column)
                out = std::max(out, c.index);
        return out;
    }

    // Whether a value goes to column i, and its text when field (the
    // column as it stood, or null) does not read as the same value.
    bool replaces(std::size_t i, const Field* field, std::string& text) const
    {
        const Column* c = column_at(i);
        if (!c || (field && reads_as(*c, *field)))
            return false;
        text = std::isnan(c->value) ? empty_field(format.delimiter, i) : number(c->value);
        return true;
    }

private:
    static constexpr double nan = std::numeric_limits<double>::quiet_NaN();

    struct Column {
        std::size_t index;
        double value;
        double empty;  // what an empty field reads as; NaN where it is no value
        bool excluded; // the excluded column: value is 0 or 1, as any number there reads
    };

    const Column* column_at(std::size_t i) const
    {
        for (const Column& c : columns)
            if (c.index == i)
                return &c;
        return nullptr;
    }

    static bool reads_as(const Column& c, const Field& field)
    {
        double v = 0;
        if (field.begin == field.end)
            v = c.empty;
        else if (point_text::parse_number(field.begin, field.end, true, v))
            v = nan; // not a number: a field not read, whatever it holds
        return c.excluded ? v == c.value : same_value(v, c.value);
    }

    // v in shortest round-trip form with the file's decimal mark; a
    // decimal comma in a file of commas stands in quotes.
    std::string number(double v) const
    {
        std::string text;
        append_number(text, v);
        if (format.decimal_comma)
            std::replace(text.begin(), text.end(), '.', ',');
        if (text.find(format.delimiter) != std::string::npos)
            text = '"' + text + '"';
        return text;
    }

    const Point_file_format& format;
    const Column columns[7];
};

} // namespace

Row_layout::Row_layout(const Point_file_format& format_, bool add_excluded_column)
    : format(format_), add_excluded(add_excluded_column && format_.excluded_column == no_column),
      line_layout(layout_of(format_))
{
    if (add_excluded) {
        // After the header's fields (or a line's, without a header) and
        // after every column read.
        std::size_t at = format.header_line.empty() ? std::max<std::size_t>(format.fields, 2) : format.header.size();
        for (const std::size_t c : {format.x_column, format.y_column, format.weight_column, format.sx_column,
                                    format.sy_column, format.rxy_column})
            if (c != no_column)
                at = std::max(at, c + 1);
        format.excluded_column = at;
    }
    line_layout.header = header_line();
}

std::string Row_layout::header_line() const
{
    if (!add_excluded)
        return format.header_line;
    const char d = format.delimiter;
    std::string out = format.header_line;
    if (out.empty()) {
        // The column added needs a header to be read back.
        for (std::size_t i = 0; i < format.excluded_column; ++i)
            out += made_name(format, i) + d;
    } else {
        for (std::size_t i = format.header.size(); i < format.excluded_column; ++i)
            out += d + empty_field(d, i);
        out += d;
    }
    return out + "excluded";
}

void Row_layout::append_row(std::string& out, std::string_view original, const Point_row& values) const
{
    const char d = format.delimiter;
    const Row_values row(format, values);
    const char* b = original.data();
    const char* e = b + original.size();
    // The blanks before the first field are the line's indentation, as the
    // reader takes them, even where tabs part the fields.
    const char* first = b;
    while (first < e && point_text::is_blank(*first))
        ++first;
    std::vector<Field> fields;
    internal::Quote_error error;
    if (!original.empty())
        internal::split_fields(fields, first, e, delimiter_of(d), std::size_t(-1), error);
    // The fields as they stood, those of changed values replaced.
    const char* at = b;
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (row.replaces(i, &fields[i], text)) {
            out.append(at, fields[i].at);
            out += text;
            at = fields[i].stop;
        }
    out.append(at, e);
    // The columns the row lacks: a new row's, or the excluded column added.
    const std::size_t width =
        original.empty() ? std::max(row.last() + 1, std::max(format.fields, format.header.size())) : row.last() + 1;
    for (std::size_t i = fields.size(); i < width; ++i) {
        if (i != 0 || !original.empty())
            out += d;
        out += row.replaces(i, nullptr, text) ? text : empty_field(d, i);
    }
    append_line_end(out, line_layout);
}

} // namespace VELK

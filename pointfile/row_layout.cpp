// Writing back the rows of a file that was read: the values read replaced
// where they changed, every other byte of a row kept.
#include "pointfile/line_reader.h"
#include "pointfile/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

} // namespace

Row_layout::Row_layout(const Point_file_format& format_, bool add_excluded_column)
    : format(format_), add_excluded(add_excluded_column && format_.excluded_column == no_column),
      line_layout(layout_of(format_))
{
    line_layout.header = header_line();
    if (add_excluded)
        format.excluded_column =
            format.header_line.empty() ? std::max<std::size_t>(format.fields, 2) : format.header.size();
}

std::string Row_layout::header_line() const
{
    if (!add_excluded)
        return format.header_line;
    const std::string d(1, format.delimiter);
    if (!format.header_line.empty())
        return format.header_line + d + "excluded";
    // Without a header, the column added needs one to be read back: the
    // columns read are named, the others left without a name.
    std::string out;
    const std::size_t n = std::max<std::size_t>(format.fields, 2);
    for (std::size_t i = 0; i < n; ++i) {
        const char* name = i == format.x_column        ? "x"
                           : i == format.y_column      ? "y"
                           : i == format.weight_column ? "weight"
                           : i == format.sx_column     ? "sx"
                           : i == format.sy_column     ? "sy"
                           : format.delimiter == ' '   ? "\"\""
                                                       : "";
        out += name;
        out += d;
    }
    return out + "excluded";
}

void Row_layout::append_row(std::string& out, std::string_view original, const Point_row& values) const
{
    const char d = format.delimiter;
    const bool comma = format.decimal_comma;
    const auto number = [&](double v) {
        std::string text;
        append_number(text, v);
        if (comma)
            std::replace(text.begin(), text.end(), '.', ',');
        // A decimal comma in a file of commas stands in quotes.
        if (text.find(d) != std::string::npos)
            text = '"' + text + '"';
        return text;
    };
    struct Column {
        std::size_t index;
        double value;
        bool excluded; // the excluded column: value is 0 or 1
    };
    const Column columns[] = {
        {format.x_column, values.x, false},           {format.y_column, values.y, false},
        {format.weight_column, values.weight, false}, {format.sx_column, values.sx, false},
        {format.sy_column, values.sy, false},         {format.excluded_column, values.excluded ? 1.0 : 0.0, true}};
    // The value's text, or nothing when the field as it stands reads as
    // the same value.
    const auto changed = [&](const Column& c, const Field* field, std::string& text) {
        if (field) {
            double v = 0;
            const bool empty = field->begin == field->end;
            const bool read = empty ? c.excluded || std::isnan(c.value)
                                    : !point_text::parse_number(field->begin, field->end, true, v);
            if (read
                && (c.excluded ? (empty ? 0.0 : v) == c.value
                    : empty    ? std::isnan(c.value)
                               : same_bits(v, c.value)))
                return false;
        }
        text = std::isnan(c.value) ? std::string(d == ' ' ? "\"\"" : "") : number(c.value);
        return true;
    };
    const auto column_at = [&](std::size_t i) -> const Column* {
        for (const Column& c : columns)
            if (c.index == i)
                return &c;
        return nullptr;
    };
    std::size_t last = 0;
    for (const Column& c : columns)
        if (c.index != no_column)
            last = std::max(last, c.index);

    std::vector<Field> fields;
    internal::Quote_error error;
    const char* b = original.data();
    const char* e = b + original.size();
    if (!original.empty())
        internal::split_fields(fields, b, e, delimiter_of(d), std::size_t(-1), error);
    const char* at = b;
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Column* c = column_at(i);
        if (!c || !changed(*c, &fields[i], text))
            continue;
        out.append(at, fields[i].at);
        out += text;
        at = fields[i].stop;
    }
    out.append(at, e);
    // The columns the row lacks: a new row's, or the excluded column added.
    const std::size_t width =
        original.empty() ? std::max(last + 1, std::max(format.fields, format.header.size())) : last + 1;
    for (std::size_t i = fields.size(); i < width; ++i) {
        if (i != 0 || !original.empty())
            out += d;
        const Column* c = column_at(i);
        if (c)
            changed(*c, nullptr, text);
        else
            text = d == ' ' ? "\"\"" : "";
        out += text;
    }
    append_line_end(out, line_layout);
}

} // namespace VELK

// Writing point files: numbers in shortest round-trip form, and the header
// and layout a file is written back in.
#include "pointfile/point_file.h"
#include "pointfile/number_text.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace VELK {

using point_text::is_blank;
using point_text::parse_number;

void append_number(std::string& out, double v)
{
    char buf[32];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

namespace {

// name as a header field that reads back as name: quoted where it would
// otherwise be split, trimmed, taken for a comment, or make the line's
// delimiter look like another.
std::string header_field(const std::string& name, char delimiter)
{
    const bool blanks = delimiter == ' ';
    // An empty name first on the line would leave a delimiter that is a
    // blank to be taken for the line's indentation.
    bool quote = name.empty() || is_blank(name.front()) || is_blank(name.back()) || name.front() == '#';
    for (const char c : name)
        quote |= c == '"' || c == ',' || c == ';' || c == '\t' || c == '\r' || (blanks && c == ' ');
    if (!quote)
        return name;
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

} // namespace

namespace {

Point_file_layout layout_from(const Point_file_format& format, bool header_as_it_stood)
{
    Point_file_layout layout;
    layout.delimiter = format.delimiter;
    layout.decimal_comma = format.decimal_comma && (format.delimiter == ';' || format.delimiter == '\t');
    layout.crlf = format.crlf;
    layout.byte_order_mark = format.byte_order_mark;
    layout.y_first = format.y_column < format.x_column;
    // A header that begins as a byte-order mark does (after a blank line,
    // say) would lose those bytes as one when it is the first line.
    if (format.header_line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        layout.byte_order_mark = true;
    if (format.header_line.empty()) {
        layout.header.clear();
    } else if (header_as_it_stood && !format.other_fields) {
        layout.header = format.header_line;
    } else {
        const auto name = [&format](std::size_t column, const char* fallback) {
            return column < format.header.size() ? format.header[column] : std::string(fallback);
        };
        std::string x_name = name(format.x_column, "x");
        std::string y_name = name(format.y_column, "y");
        // Names that read as numbers would make the header a line of data.
        double v;
        const bool comma = format.delimiter == ';' || format.delimiter == '\t';
        if (!parse_number(x_name.data(), x_name.data() + x_name.size(), comma, v)
            || !parse_number(y_name.data(), y_name.data() + y_name.size(), comma, v)) {
            x_name = "x";
            y_name = "y";
        }
        const std::string x = header_field(x_name, layout.delimiter);
        const std::string y = header_field(y_name, layout.delimiter);
        layout.header = layout.y_first ? y + layout.delimiter + x : x + layout.delimiter + y;
    }
    return layout;
}

} // namespace

Point_file_layout layout_of(const Point_file_format& format) { return layout_from(format, true); }

Point_file_layout layout_of(const Point_file_format& format, char delimiter)
{
    if (delimiter == format.delimiter)
        return layout_from(format, true);
    Point_file_format other = format;
    other.delimiter = delimiter;
    return layout_from(other, false);
}

void append_point(std::string& out, const Point_xy& p, const Point_file_layout& layout)
{
    const auto number = [&](double v) {
        const std::size_t at = out.size();
        append_number(out, v);
        if (layout.decimal_comma)
            std::replace(out.begin() + std::ptrdiff_t(at), out.end(), '.', ',');
    };
    number(layout.y_first ? p.y : p.x);
    out += layout.delimiter;
    number(layout.y_first ? p.x : p.y);
    append_line_end(out, layout);
}

} // namespace VELK

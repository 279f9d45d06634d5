// The first rows of a text split into fields, as an import dialog shows
// them while the delimiter, decimal mark and header are chosen.
#include "pointfile/line_reader.h"
#include "pointfile/number_text.h"

#include <algorithm>
#include <cstring>

namespace VELK {

using internal::Delimiter;
using internal::Field;

namespace {

char delimiter_char(Delimiter d)
{
    return d == Delimiter::comma ? ',' : d == Delimiter::semicolon ? ';' : d == Delimiter::tab ? '\t' : ' ';
}

// The lines of head that hold something: no blank lines, no comments, no
// line ends, no byte-order mark.
std::vector<std::string_view> content_lines(std::string_view head, std::size_t most)
{
    std::vector<std::string_view> lines;
    if (head.substr(0, 3) == "\xEF\xBB\xBF")
        head.remove_prefix(3);
    while (!head.empty() && lines.size() < most) {
        const std::size_t eol = head.find('\n');
        std::string_view line = head.substr(0, eol);
        head.remove_prefix(eol == std::string_view::npos ? head.size() : eol + 1);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        lines.push_back(line.substr(first));
    }
    return lines;
}

std::vector<std::string> split_line(std::string_view line, Delimiter d)
{
    std::vector<Field> fields;
    internal::Quote_error error;
    const char* b = line.data();
    const char* e = b + line.size();
    split_fields(fields, b, e, d, std::size_t(-1), error);
    std::vector<std::string> out;
    for (const Field& f : fields)
        out.push_back(internal::field_text(f));
    if (error.message) // what does not split well shows as it stands
        out.emplace_back(error.at, e);
    return out;
}

} // namespace

Point_file_preview preview_points(std::string_view head, const Point_file_options& options, std::size_t max_rows)
{
    Point_file_preview preview;
    const std::vector<std::string_view> lines = content_lines(head, max_rows + 1);
    if (lines.empty())
        return preview;
    // As the reader settles it: the header from the first line, the
    // delimiter from the first data line.
    Delimiter d = Delimiter::comma;
    const bool forced = internal::forced_delimiter(options.delimiter, d);
    const auto line_delimiter = [&](std::string_view line) {
        return forced ? d : internal::detect_delimiter(line.data(), line.data() + line.size());
    };
    const auto comma_for = [&](Delimiter delimiter) {
        return options.decimal_comma < 0 ? delimiter == Delimiter::semicolon || delimiter == Delimiter::tab
                                         : options.decimal_comma == 1;
    };
    const Delimiter first = line_delimiter(lines[0]);
    preview.header =
        options.header == 1
        || (options.header < 0
            && internal::is_header_line(lines[0].data(), lines[0].data() + lines[0].size(), first, comma_for(first)));
    const std::size_t data = preview.header ? 1 : 0;
    d = data < lines.size() ? line_delimiter(lines[data]) : first;
    preview.delimiter = delimiter_char(d);
    const bool comma = comma_for(d);
    if (preview.header)
        preview.names = split_line(lines[0], d);
    preview.fields = preview.names.size();
    bool comma_read = false;
    for (std::size_t i = data; i < lines.size() && preview.rows.size() < max_rows; ++i) {
        preview.rows.push_back(split_line(lines[i], d));
        preview.fields = std::max(preview.fields, preview.rows.back().size());
        for (const std::string& f : preview.rows.back()) {
            double v;
            if (comma && f.find(',') != std::string::npos)
                comma_read |= !point_text::parse_number(f.data(), f.data() + f.size(), true, v);
        }
    }
    preview.decimal_comma = options.decimal_comma < 0 ? comma_read : options.decimal_comma == 1;
    return preview;
}

} // namespace VELK

#pragma once
// One line of the moments' text, for read_moments: a JSON object as
// moments_json writes it (moments_json_line.cpp), or a CSV row of the SQL
// aggregates (moments_csv_line.cpp). No Qt.
#include "app/moments_text.h"

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace moments_line {

// Where a line is wrong: a 1-based column and what is wrong there.
struct Fault {
    std::size_t column = 0;
    std::string message;
};

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// [b, e) as a whole number of digits alone; false when it is none, with
// too_large when it is more than a std::size_t holds.
inline bool parse_count(const char* b, const char* e, std::size_t& n, bool& too_large)
{
    too_large = false;
    if (b == e)
        return false;
    for (const char* p = b; p < e; ++p)
        if (!is_digit(*p))
            return false;
    const std::from_chars_result r = std::from_chars(b, e, n);
    too_large = r.ec == std::errc::result_out_of_range;
    return r.ec == std::errc() && r.ptr == e;
}

// The moments of a line that holds one JSON object.
bool read_json(std::string_view line, Group_moments& out, Fault& fault);

// The moments of a CSV row; a first line (first) that holds the query's
// column names sets header instead.
bool read_csv(std::string_view line, bool first, Group_moments& out, bool& header, Fault& fault);

} // namespace moments_line

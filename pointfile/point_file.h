#pragma once
// Point files: delimited text with two numbers per line, read and written
// without Qt and without the user's locale.
//
// Reading takes comma, semicolon, tab or runs of blanks as the delimiter,
// told apart from the first data line; an optional header line (no field a
// number) whose columns named x and y, in any case, are the ones read,
// otherwise the first two; further columns are ignored. Blank lines and lines
// starting with '#' are skipped; LF and CRLF line ends, a UTF-8 byte-order
// mark and fields in double quotes are accepted. With semicolons or tabs as
// delimiters a decimal comma reads as a decimal point, as spreadsheets write
// numbers in many locales. Numbers are parsed exactly (std::from_chars); the
// value must be finite.
//
// Reading is all or nothing: a text with any error yields no points.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace VELK {

struct Point_xy {
    double x = 0;
    double y = 0;
};

struct Point_file_error {
    std::size_t line = 0;   // 1-based
    std::size_t column = 0; // 1-based, in bytes from the start of the line
    std::string text;       // the offending text, printable and short
    std::string message;
};

// How many errors are kept in full; the count goes on beyond them.
constexpr std::size_t point_file_max_errors = 20;

struct Point_file_result {
    std::vector<Point_xy> points; // empty unless ok()
    std::vector<Point_file_error> errors; // the first point_file_max_errors
    std::size_t error_count = 0;          // all of them
    bool cancelled = false;

    bool ok() const { return error_count == 0 && !cancelled; }
};

// Told every few thousand lines how many bytes of how many have been read;
// returning false stops the reading, which then yields no points.
using Point_file_progress = std::function<bool(std::size_t done, std::size_t total)>;

Point_file_result read_points(std::string_view text, const Point_file_progress& progress = {});

// Reads text as read_points does, handing each point to sink in order instead of
// keeping it in the result: straight into the caller's own container. Once
// the result is not ok() the points handed over must be dropped; after the
// first error no more are handed over.
using Point_sink = std::function<void(double x, double y)>;
Point_file_result read_points_into(std::string_view text, const Point_sink& sink,
                                   const Point_file_progress& progress = {});

// "LINE:COLUMN: message: 'text'", the form the error lists show.
std::string describe(const Point_file_error& error);

// Appends v in the shortest form that reads back as the same double.
void append_number(std::string& out, double v);

// The text of a point file: the header "x,y", then one "x,y" line per point,
// each number in shortest round-trip form, every line ended by LF.
template <class InputIterator, class Get_xy>
std::string write_points(InputIterator first, InputIterator beyond, Get_xy get_xy)
{
    std::string out = "x,y\n";
    for (; first != beyond; ++first) {
        const Point_xy p = get_xy(*first);
        append_number(out, p.x);
        out += ',';
        append_number(out, p.y);
        out += '\n';
    }
    return out;
}

inline std::string write_points(const std::vector<Point_xy>& points)
{
    return write_points(points.begin(), points.end(), [](const Point_xy& p) { return p; });
}

} // namespace VELK

#pragma once
// Point files: delimited text with two numbers per line, read and written
// without Qt and without the user's locale.
//
// Reading takes comma, semicolon, tab or runs of blanks as the delimiter,
// told apart from the first data line; an optional header line (no field a
// number) whose columns named x and y, in any case, are the ones read,
// otherwise the first two; further columns are kept as they are, but a row
// may not have more fields holding something than the header has. Blank
// lines and lines starting with '#' are skipped; LF and CRLF line ends, a
// UTF-8 byte-order mark and fields in double quotes are accepted. With
// semicolons or tabs as delimiters a decimal comma reads as a decimal point,
// as spreadsheets write numbers in many locales. Numbers are parsed exactly
// (std::from_chars); the value must be finite.
//
// Options (Point_file_options) choose the columns by header name or field
// number, force the delimiter, the decimal mark or the header, and let bad
// rows be skipped. Optional columns named weight, sx, sy, rxy and excluded
// (in any case, or chosen) give each row a weight and uncertainties (finite,
// not negative), the correlation of its x and y errors (in [-1, 1]) and
// leave it out of the fit (0 or 1); an empty field there reads as the
// default: weight 1, no uncertainty, no correlation, not excluded.
//
// Reading is all or nothing: a text with any error yields no points. The
// reader reports the form it found (Point_file_format), so that a writer
// can give the file back in the same form, and Row_layout a file read with
// its other columns.
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace VELK {

struct Point_xy {
    double x = 0;
    double y = 0;
};

// A column index that stands for no column.
constexpr std::size_t no_column = std::size_t(-1);

struct Point_file_error {
    std::size_t line = 0;   // 1-based
    std::size_t column = 0; // 1-based, in bytes from the start of the line
    std::string text;       // the offending text, printable and short
    std::string message;
    std::size_t field = 0;  // 1-based, of the fields split on a line; 0 for the whole line or text
    std::string field_name; // the header's name of field, empty when none
};

// Errors of one message in one field: how many, and the first of them.
struct Point_file_error_group {
    std::size_t count = 0;
    Point_file_error first;
};

// How many errors are kept in full; the count goes on beyond them.
constexpr std::size_t point_file_max_errors = 20;
// How many groups of errors are kept; errors of further groups are only
// counted.
constexpr std::size_t point_file_max_error_groups = 100;

// What the reader saw of a file's form, besides its points.
struct Point_file_format {
    char delimiter = ',';       // ',', ';', '\t', or ' ' for runs of blanks
    bool decimal_comma = false; // some number had a decimal comma
    bool crlf = false;          // the first line ended in CR LF
    bool byte_order_mark = false;
    bool comments = false;           // some line was a '#' comment
    std::string header_line;         // the header as it stood, without its line end; empty when none
    std::vector<std::string> header; // the header's fields, quotes taken off
    std::size_t x_column = 0;        // 0-based
    std::size_t y_column = 1;
    // The optional columns read, 0-based, or no_column.
    std::size_t weight_column = no_column;
    std::size_t sx_column = no_column;
    std::size_t sy_column = no_column;
    std::size_t rxy_column = no_column;
    std::size_t excluded_column = no_column;
    bool xy_named = false;     // x and y were read from columns named x and y
    std::size_t fields = 0;    // the most fields a line had, header included
    bool other_fields = false; // a field besides the columns read held something, or the header named one
};

struct Point_file_result {
    std::vector<Point_xy> points;                     // empty unless ok()
    std::vector<Point_file_error> errors;             // the first point_file_max_errors
    std::size_t error_count = 0;                      // all of them
    std::vector<Point_file_error_group> error_groups; // by field and message, in the order first seen
    bool cancelled = false;
    Point_file_format format; // as far as it was read
    std::size_t rows = 0;     // data rows seen, read or not
    // Rows passed over with Point_file_options::skip_bad_rows: how many,
    // and the errors of the first point_file_max_errors. They are not
    // errors of the text.
    std::size_t skipped = 0;
    std::vector<Point_file_error> skipped_errors;
    std::vector<Point_file_error_group> skipped_groups; // the skipped rows' errors, grouped as error_groups
    std::size_t bad_rows = 0;                           // data rows that gave an error, not skipped

    bool ok() const { return error_count == 0 && !cancelled; }
};

// A column chosen by its header name (compared after quotes are taken off,
// exact first, then ignoring case) or by its 1-based field number.
struct Column_choice {
    std::string name;
    std::size_t number = 0; // 1-based; 0 when chosen by name or not at all
    bool given() const { return number != 0 || !name.empty(); }
};
// "3" is field 3, anything else a name.
Column_choice column_choice(std::string_view text);

// How a text is read, beyond what the reader finds out for itself.
struct Point_file_options {
    Column_choice x, y;                          // not given: named x and y, else the first two
    Column_choice weight, sx, sy, rxy, excluded; // not given: the header's columns of these names, if any
    char delimiter = 0;                          // 0 detected; ',', ';', '\t', or ' ' for runs of blanks
    int decimal_comma = -1;                      // -1 with ';' and '\t' only; 0 point only; 1 comma too
    int header = -1;                             // -1 detected; 0 none; 1 the first line (not blank nor comment)
    bool skip_bad_rows = false;                  // bad rows are passed over (counted, first errors kept)
};

// One data row as read.
struct Point_row {
    double x = 0, y = 0;
    double weight = 1;                                    // 1 without a weight column
    double sx = std::numeric_limits<double>::quiet_NaN(); // NaN without an sx column
    double sy = std::numeric_limits<double>::quiet_NaN();
    double rxy = 0;        // the correlation of the x and y errors; 0 without an rxy column
    bool excluded = false; // the excluded column's 1
    std::size_t line = 0;  // 1-based line of the text
    std::string_view text; // the line without its line end; valid during the call only
};
using Row_sink = std::function<void(const Point_row&)>;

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

// Reads a text given block after block, holding no more of it than the
// line that a block leaves unfinished: the points go to sink as they are
// read, as with read_points_into. A NUL byte refuses the text at once, in
// the block where it stands (the text is not text).
class Point_file_reader {
public:
    // total_bytes, when known, only sizes what progress reports.
    explicit Point_file_reader(Point_sink sink, std::size_t total_bytes = 0);
    // Rows with options, as read_rows reads them.
    Point_file_reader(Row_sink sink, std::size_t total_bytes, Point_file_options options);
    ~Point_file_reader();
    Point_file_reader(const Point_file_reader&) = delete;
    Point_file_reader& operator=(const Point_file_reader&) = delete;

    // Reads the text's next bytes; false once the rest need not be read:
    // the text was refused.
    bool feed(std::string_view block);
    // Whether an error was seen: the points handed over must be dropped.
    bool failed() const;
    // After the last block: reads what is left and gives the result.
    Point_file_result finish();

private:
    struct State;
    std::unique_ptr<State> state;
};

// Reads text as read_points_into does, with options, handing each row that
// reads to sink in order. Once the result is not ok() the rows handed over
// must be dropped; with skip_bad_rows the rows that do not read are
// counted in result.skipped and the others handed over.
Point_file_result read_rows(std::string_view text, const Row_sink& sink, const Point_file_options& options = {},
                            const Point_file_progress& progress = {});

// The form the error lists show: "LINE: field N ('name'): message: 'text'"
// for an error in a field (without " ('name')" when the header names none),
// else "LINE:COLUMN: message: 'text'".
std::string describe(const Point_file_error& error);

// When every data row failed, all in the same fields: one line saying so
// and suggesting the column choice ("every row fails in field 3 ('X (mm)')
// and field 4 ('Y (mm)'): choose the columns to read"); empty otherwise.
std::string every_row_fails(const Point_file_result& result);

// Whether the columns must be chosen by the user: the header does not name
// both x and y, or there is no header and some line has more than two
// fields.
bool columns_need_choosing(const Point_file_format& format);

// The first rows of a text as an import dialog previews them, with options
// applied (delimiter, decimal mark, header as given or detected).
struct Point_file_preview {
    char delimiter = ',';
    bool decimal_comma = false;
    bool header = false;
    std::vector<std::string> names;             // the header's fields (empty without a header)
    std::vector<std::vector<std::string>> rows; // up to max_rows data rows, split into fields
    std::size_t fields = 0;                     // the most fields of a row shown or the header
};
Point_file_preview preview_points(std::string_view head, const Point_file_options& options, std::size_t max_rows = 20);

// Appends v in the shortest form that reads back as the same double.
void append_number(std::string& out, double v);

// The form a writer gives a point file.
struct Point_file_layout {
    char delimiter = ',';       // ',', ';', '\t' or ' '
    bool decimal_comma = false; // only with ';' or '\t'
    bool crlf = false;
    bool byte_order_mark = false;
    std::string header = "x,y"; // the header line without its line end; empty for none
    bool y_first = false;       // the y column before the x column
};

// The form that gives a file read with format back as it was, as far as
// two columns can: delimiter, decimal mark, line ends, byte-order mark and
// header line. A header with names besides x and y is cut to the two
// names. Fields besides x and y and comment lines are not kept.
Point_file_layout layout_of(const Point_file_format& format);
// The same with another delimiter: the header is made of the x and y
// columns' names.
Point_file_layout layout_of(const Point_file_format& format, char delimiter);

// Writing back a file that was read, keeping what was not read: the layout
// of the file as read (its Point_file_format), and whether an excluded
// column is added (the file had none and some point is excluded).
// append_row() writes one row: given the row's original line, the fields
// of x, y, weight, sx, sy and excluded whose values changed are replaced
// and every other byte kept as it stood; given an empty line (a new
// point), the other fields are left empty. Numbers are written in shortest
// round-trip form with the file's decimal mark.
class Row_layout {
public:
    Row_layout(const Point_file_format& format, bool add_excluded_column);
    // The header line to write, without its line end (",excluded" added
    // when asked, in the file's delimiter); empty when the file had none.
    std::string header_line() const;
    // One row and its line end.
    void append_row(std::string& out, std::string_view original_line, const Point_row& values) const;
    // Line ends and byte-order mark as the file had them.
    const Point_file_layout& layout() const { return line_layout; }

private:
    Point_file_format format;
    bool add_excluded = false;
    Point_file_layout line_layout;
};

// Appends the line end of layout.
inline void append_line_end(std::string& out, const Point_file_layout& layout) { out += layout.crlf ? "\r\n" : "\n"; }

// Appends one point's line in layout.
void append_point(std::string& out, const Point_xy& p, const Point_file_layout& layout);

// The text of a point file in layout: by default the header "x,y", then
// one "x,y" line per point, each number in shortest round-trip form, every
// line ended by LF.
template <class InputIterator, class Get_xy>
std::string write_points(InputIterator first, InputIterator beyond, Get_xy get_xy, const Point_file_layout& layout = {})
{
    std::string out;
    if (layout.byte_order_mark)
        out += "\xEF\xBB\xBF";
    if (!layout.header.empty()) {
        out += layout.header;
        append_line_end(out, layout);
    }
    for (; first != beyond; ++first)
        append_point(out, get_xy(*first), layout);
    return out;
}

inline std::string write_points(const std::vector<Point_xy>& points)
{
    return write_points(points.begin(), points.end(), [](const Point_xy& p) { return p; });
}

} // namespace VELK

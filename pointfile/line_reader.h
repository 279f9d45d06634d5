#pragma once
// The point reader's line reader, inside the library: it reads a text line
// by line, as a whole or in blocks, and once the head of the text (byte-order
// mark, blank and comment lines, header, first data line) has settled how
// its lines are read, that form can read later parts of the text on other
// threads, their results merged in order as if read in one pass.
#include "pointfile/point_file.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VELK::internal {

enum class Delimiter { comma, semicolon, tab, blanks };

// How the lines after the head are read: copyable and cheap to copy.
class Line_form {
public:
    Delimiter delimiter = Delimiter::comma;
    bool decimal_comma = false; // a decimal comma reads as a point
    bool fast = false;          // whether read_plain_line may try each line
    char plain_delimiter = ',';
    std::size_t x_column = 0;
    std::size_t y_column = 1;
    std::size_t weight_column = no_column;
    std::size_t sx_column = no_column;
    std::size_t sy_column = no_column;
    std::size_t rxy_column = no_column;
    std::size_t excluded_column = no_column;
    std::size_t needed = 2;        // the fields a data row must have
    std::size_t header_fields = 0; // a row may hold no more; 0 without a header
    bool columns_chosen = false;   // by the options, or optional columns read
    bool skip_bad_rows = false;
    // The header's names, for the fields that errors name; null without
    // a header.
    std::shared_ptr<const std::vector<std::string>> names;

    // Whether a row is its x and y alone: no weight, uncertainty,
    // correlation or excluded column read.
    bool xy_only() const
    {
        return weight_column == no_column && sx_column == no_column && sy_column == no_column && rxy_column == no_column
               && excluded_column == no_column;
    }
};

// Where a reader hands the rows of a text whose rows are their x and y
// alone, a run of points at a time: n >= 1 points, in the text's order.
using Point_run_sink = std::function<void(const double* x, const double* y, std::size_t n)>;

// A field of a line as split.
struct Field {
    const char* begin = nullptr; // the contents, quotes taken off
    const char* end = nullptr;
    const char* at = nullptr;   // where the field starts, for its column
    const char* stop = nullptr; // where it ends, its closing quote included
    bool quoted = false;
};

// What went wrong with a line's quotes.
struct Quote_error {
    const char* at = nullptr; // the opening quote
    const char* message = nullptr;
    std::size_t field = 0; // 1-based
};

// Splits [b, e) into at most max_fields fields as lines with delimiter d
// are split. Returns where the fields after the last one begin, or nullptr
// when the line ended; a quote error stops the split and is told in error.
const char* split_fields(std::vector<Field>& out, const char* b, const char* e, Delimiter d, std::size_t max_fields,
                         Quote_error& error);

// The text of a field: its contents, a doubled quote within quotes read as
// one.
std::string field_text(const Field& field);

// Reads a text line by line, as a whole or in blocks: consume() takes the
// complete lines of what it is given and leaves the rest for the next call,
// so that only a line at a time needs to be held. Rows go to the sink given
// (a row sink, a point sink or, for the later part of a text whose rows are
// x and y alone, a run sink), else into result.points.
class Line_reader {
public:
    // The whole text from its start, total its size when known.
    Line_reader(const Point_file_options& options, Point_file_result& result, const Point_file_progress& progress,
                std::size_t total);
    // A later part of a text, its head read in form: its first line is
    // line first_line.
    Line_reader(const Line_form& form, std::size_t first_line, Point_file_result& result);

    void set_sink(const Row_sink* rows) { row_sink = rows && *rows ? rows : nullptr; }
    void set_sink(const Point_sink* points) { point_sink = points && *points ? points : nullptr; }
    // For a later part whose form reads x and y alone (else the row sink
    // still serves): its rows handed over a run at a time, before any other
    // sink.
    void set_sink(const Point_run_sink* runs) { run_sink = in_part && runs && *runs && f.xy_only() ? runs : nullptr; }
    // Stops reading once the first data line was read (consume() then
    // returns the bytes through it).
    void stop_when_settled() { stop_at_settling = true; }
    // For a later part: a NUL byte is looked for in the lines that are not
    // plain lines (which hold none), and the first refuses the text as
    // refuse() does, what was read before it not kept.
    void refuse_nul_in_lines() { nul_in_lines = true; }
    bool refused_for_nul() const { return refused; }

    bool stopped() const { return refused || form_failed || result.cancelled; }
    bool settled() const { return is_settled; }
    const Line_form& form() const { return f; }
    std::size_t lines() const { return line - first_line_before; }

    // Reads the complete lines of [b, e), and with at_end the last one
    // without a line end too; returns how many bytes it read. b is the
    // start of a line.
    std::size_t consume(const char* b, const char* e, bool at_end);
    // The NUL byte at nul refuses the text: b is the start of a line, the
    // one after the lines read so far.
    void refuse(const char* b, const char* nul);
    // After the last line: what the text as a whole lacked.
    void finish();

private:
    void read_lines(const char* b, const char* p);
    void refuse_line(const char* b, const char* nul);
    bool progress_goes_on(const char* b, const char* p) const;
    const char* line_end(const char* p, const char*& next);
    void read_line(const char* b, const char* e);
    bool read_header(const char* b, const char* e);
    void settle();
    bool read_plain_line(const char* p, const char*& next);
    void hand_over(double x, double y, const char* p, const char* q);
    void add_to_run(double x, double y)
    {
        run_x[run_n] = x;
        run_y[run_n] = y;
        if (++run_n == run_size)
            hand_run();
    }
    void hand_run();
    void read_data_line(const char* b, const char* e);
    const char* note_fields(const char* rest, const char* e);
    bool read_number(const Field& field, std::size_t index, double& v);
    void read_fields(const char* rest, const char* b, const char* e);
    bool read_value(std::size_t column, const char* negative, double& v);
    void read_correlation(double& r);
    void read_excluded(bool& excluded);
    void report_missing(const char* b, const char* e);
    void report_extra(const char* at, const char* e);
    const char* split(std::vector<Field>& out, const char* b, const char* e, std::size_t max_fields,
                      bool report_errors);
    std::size_t column(const char* at) const { return std::size_t(at - line_start) + 1; }
    void keep(const Point_row& row);
    void report(std::size_t at_line, std::size_t col, std::string text, const char* message, std::size_t field = 0);

    Point_file_options options;
    Point_file_result& result;
    const Point_file_progress* progress = nullptr;
    const Row_sink* row_sink = nullptr;
    const Point_sink* point_sink = nullptr;
    const Point_run_sink* run_sink = nullptr;
    // The run of points not yet handed over.
    static constexpr std::size_t run_size = 256;
    std::size_t run_n = 0;
    double run_x[run_size], run_y[run_size];
    std::size_t total = 0;     // the text's size, when known
    std::size_t offset = 0;    // bytes read in the calls before
    const char* end = nullptr; // of the lines the current call reads
    bool text_seen = false;    // anything besides a byte-order mark
    bool refused = false;
    bool form_failed = false; // a column asked for is not there
    bool in_part = false;     // a later part: its head was read elsewhere
    bool stop_at_settling = false;
    bool nul_in_lines = false;
    const char* stopped_at = nullptr; // where stop_when_settled stopped

    std::size_t line = 0; // lines read
    std::size_t first_line_before = 0;
    bool is_settled = false; // the first data line was read
    bool header_seen = false;
    std::string header; // the header line, while it matters
    std::size_t header_line_number = 0;
    std::size_t header_column = 1; // where the header starts on its line
    // Groups of errors kept: a part keeps them all, so that merging gives
    // the counts of the groups the whole text keeps.
    std::size_t max_groups = point_file_max_error_groups;

    Line_form f;
    std::size_t extra_field = 0; // of a row's first field beyond the header's
    Quote_error rest_quotes;     // in the fields of a row that are not read
    bool in_row = false;         // reading a data row: its errors make it a bad row
    bool row_failed = false;     // the current row gave an error
    std::vector<Field> fields;
    std::vector<Field> rest_fields;
    bool split_ok = true;
    const char* line_start = nullptr;
    const char* line_stop = nullptr; // the current line's end, without its line end
    std::size_t line_number = 0;
};

// Reads the start of text until the form is settled; returns the bytes
// consumed (the head through the first data line, whose row goes to sink)
// or 0 when text ends first or holds a NUL byte in its head (then the whole
// text is read by the sequential reader, and nothing was handed to sink).
// Only whole lines count: the first data line must end with a line end.
std::size_t settle_form(std::string_view text, const Row_sink& sink, const Point_file_options& options,
                        Point_file_result& result, Line_form& form);
// Reads whole lines [b, e) of a later part with form: rows to sink, errors
// into result with line numbers counted from first_line (the part's first
// line number; a caller that does not know it yet passes 1 and gives the
// number to merge_part). Never reports an empty text or one without points:
// that is for the whole. Returns the number of lines read.
// With runs, a form that reads x and y alone hands the rows to runs instead
// of sink.
std::size_t read_part(const Line_form& form, const char* b, const char* e, std::size_t first_line, const Row_sink& sink,
                      Point_file_result& result, const Point_run_sink* runs = nullptr);
// Adds part (read with first_line 1) to whole as if its lines started at
// line first_line: the error list (the first point_file_max_errors),
// error_count, error_groups, rows, skipped and skipped_errors, and the
// format's flags, as the sequential reader would have found them. A part
// refused for a NUL byte refuses the whole, as the sequential reader does.
void merge_part(Point_file_result& whole, Point_file_result&& part, std::size_t first_line);
// After the last part was merged: what the whole text lacked that the
// parts cannot tell (every row skipped), as the sequential reader reports it.
void finish_parts(Point_file_result& whole);

// The delimiter options ask for (',', ';', '\t' or ' '): false for 0 or
// anything else.
bool forced_delimiter(char asked, Delimiter& d);
// The delimiter of a text whose first data line is [b, e): the first of
// tab, semicolon and comma that it holds outside quotes, else blanks.
Delimiter detect_delimiter(const char* b, const char* e);
// Whether [b, e) is a header: fields of which none is a number.
bool is_header_line(const char* b, const char* e, Delimiter delimiter, bool decimal_comma);

// Chooses the columns read, in form, from the header's names (null without
// a header) as options ask: false with the message when a column asked for
// is not there or is chosen for two things.
bool choose_columns(const std::vector<std::string>* names, const Point_file_options& options, Line_form& form,
                    std::string& error);

// Adds error to result's list, count and groups (at most max_groups).
void add_error(Point_file_result& result, Point_file_error error, std::size_t max_groups);
// The error of a text whose rows were all skipped, when they were.
void check_rows_read(Point_file_result& result);

} // namespace VELK::internal

#include "pointfile/line_reader.h"
#include "pointfile/number_text.h"
#include "pointfile/plain_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string.h> // memrchr
#include <limits>
#include <system_error>

namespace VELK::internal {

using point_text::is_blank;
using point_text::parse_number;
using point_text::printable;

namespace {

constexpr std::size_t all_fields = std::numeric_limits<std::size_t>::max();
// Lines between two reports of progress.
constexpr std::size_t progress_lines = 16384;

const char* const nul_message = "NUL byte: not a text file";

} // namespace

namespace {

// Whether names calls column c by the one letter name, in either case.
bool is_named(const std::vector<std::string>& names, std::size_t c, char name)
{
    return c < names.size() && names[c].size() == 1 && (names[c][0] | 0x20) == name;
}

} // namespace

void add_error(Point_file_result& result, Point_file_error error, std::size_t max_groups)
{
    if (result.error_count++ == 0)
        result.points = {}; // nothing is kept once anything is wrong
    auto group =
        std::find_if(result.error_groups.begin(), result.error_groups.end(), [&](const Point_file_error_group& g) {
            return g.first.field == error.field && g.first.message == error.message;
        });
    if (group != result.error_groups.end())
        ++group->count;
    else if (result.error_groups.size() < max_groups)
        result.error_groups.push_back({1, error});
    if (result.errors.size() < point_file_max_errors)
        result.errors.push_back(std::move(error));
}

void check_rows_read(Point_file_result& result)
{
    if (result.rows == 0 || result.skipped != result.rows || result.error_count != 0)
        return;
    const std::size_t at = result.skipped_errors.empty() ? 1 : result.skipped_errors.front().line;
    add_error(result, {at, 1, {}, "every row was skipped: none reads", 0, {}}, point_file_max_error_groups);
}

Line_reader::Line_reader(const Point_file_options& options_, Point_file_result& result_,
                         const Point_file_progress& progress_, std::size_t total_)
    : options(options_), result(result_), progress(progress_ ? &progress_ : nullptr), total(total_)
{
    f.skip_bad_rows = options.skip_bad_rows;
}

Line_reader::Line_reader(const Line_form& form, std::size_t first_line, Point_file_result& result_)
    : result(result_), in_part(true), line(first_line - 1), first_line_before(first_line - 1), is_settled(true),
      max_groups(all_fields), f(form)
{
    options.skip_bad_rows = form.skip_bad_rows;
    text_seen = true;
}

std::size_t Line_reader::consume(const char* b, const char* e, bool at_end)
{
    if (stopped())
        return std::size_t(e - b);
    const char* limit = e;
    if (!at_end) {
        const char* last = b == e ? nullptr : static_cast<const char*>(memrchr(b, '\n', std::size_t(e - b)));
        if (!last)
            return 0; // no whole line yet
        limit = last + 1;
    }
    end = limit;
    const char* p = b;
    if (offset == 0 && p < limit && !in_part) {
        if (limit - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
            p += 3;
            result.format.byte_order_mark = true;
        }
        // Most lines are a few tens of bytes long.
        if (!row_sink && !point_sink && total > 0)
            result.points.reserve(total / 24 + 1);
    }
    if (p < limit)
        text_seen = true;
    read_lines(b, p);
    if (run_n != 0)
        hand_run();
    if (stopped_at)
        limit = stopped_at;
    offset += std::size_t(limit - b);
    return std::size_t(limit - b);
}

void Line_reader::refuse(const char* b, const char* nul)
{
    std::size_t at_line = line + 1;
    const char* start = b;
    for (const char* p = b; p < nul; ++p)
        if (*p == '\n') {
            ++at_line;
            start = p + 1;
        }
    line_start = start;
    report(at_line, column(nul), printable(nul, nul + 1), nul_message);
    refused = true;
}

// The NUL byte at nul, on the current line, which starts at b: the text
// is refused, and nothing read before it counts.
void Line_reader::refuse_line(const char* b, const char* nul)
{
    result = Point_file_result{};
    line_start = b;
    report(line, column(nul), printable(nul, nul + 1), nul_message);
    refused = true;
}

void Line_reader::finish()
{
    if (stopped())
        return;
    if (!text_seen) {
        report(1, 1, {}, "the file is empty");
        return;
    }
    if (is_settled) {
        check_rows_read(result);
    } else {
        if (header_seen)
            report(header_line_number, 1, printable(header.data(), header.data() + header.size()),
                   "only a header line, no points");
        else
            report(1, 1, {}, "no points in the file");
    }
}

// With the machine's fused multiply-add where it has one: the plain line's
// numbers are read the quicker way then (pointfile/plain_line.h). Not under
// ThreadSanitizer: the function that picks the build runs while the program
// is loaded, before the sanitizer's runtime is set up, and its instrumented
// entry crashed every program at its start.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("fma", "default")))
#endif
void Line_reader::read_lines(const char* b, const char* p)
{
    // The plain lines read, counted here rather than in the result: the
    // common line costs no more than its numbers.
    std::size_t plain = 0;
    while (p < end) {
        ++line;
        if (line % progress_lines == 0 && progress && !progress_goes_on(b, p)) {
            result.cancelled = true;
            break;
        }
        const char* next;
        if (f.fast && read_plain_line(p, next)) {
            ++plain;
            p = next;
            continue;
        }
        const char* eol = line_end(p, next);
        if (nul_in_lines)
            if (const void* nul = std::memchr(p, '\0', std::size_t(next - p))) {
                refuse_line(p, static_cast<const char*>(nul));
                plain = 0;
                break;
            }
        const bool settled_before = is_settled;
        read_line(p, eol);
        p = next;
        if (form_failed)
            break;
        if (stop_at_settling && !settled_before && is_settled) {
            stopped_at = p;
            break;
        }
    }
    result.rows += plain;
}

// Tells the progress how far the reading is, at p in the lines from b:
// false when it asks to stop.
bool Line_reader::progress_goes_on(const char* b, const char* p) const
{
    return (*progress)(offset + std::size_t(p - b), std::max(total, offset + std::size_t(end - b)));
}

// The end of the line at p, its line end taken off; next is set to the
// start of the line after it. The first line's end tells whether the text
// ends its lines with CRLF.
const char* Line_reader::line_end(const char* p, const char*& next)
{
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
    next = eol ? eol + 1 : end;
    if (!eol)
        eol = end;
    if (line == 1 && eol < end && !in_part)
        result.format.crlf = eol > p && eol[-1] == '\r';
    // Stray CRs before a line end belong to it too: kept in the line, a
    // header written back with them would read as a line ended by CR LF,
    // and a number would read as no number.
    while (eol > p && eol[-1] == '\r')
        --eol;
    return eol;
}

// The line [b, e) read field by field: blank lines and comments are passed
// over, a header is kept, and the first data line settles how the lines
// are read.
void Line_reader::read_line(const char* b, const char* e)
{
    line_start = b;
    line_stop = e;
    line_number = line;

    const char* q = b;
    while (q < e && is_blank(*q))
        ++q;
    if (q == e)
        return;
    if (*q == '#') {
        result.format.comments = true;
        return;
    }
    if (!is_settled && (read_header(q, e) || form_failed))
        return;
    read_data_line(q, e);
}

// A line before the first data line, [b, e) without the blanks before it:
// true when it is the header, which is kept. Otherwise it is the first data
// line, and its delimiter and the header's columns settle how the lines are
// read (unless a column asked for is not there: then the text is refused).
bool Line_reader::read_header(const char* b, const char* e)
{
    if (!forced_delimiter(options.delimiter, f.delimiter))
        f.delimiter = detect_delimiter(b, e);
    f.decimal_comma = options.decimal_comma < 0 ? f.delimiter == Delimiter::semicolon || f.delimiter == Delimiter::tab
                                                : options.decimal_comma == 1;
    if (!header_seen && options.header != 0
        && (options.header == 1 || is_header_line(b, e, f.delimiter, f.decimal_comma))) {
        header.assign(b, e);
        header_column = column(b);
        header_seen = true;
        header_line_number = line;
        return true;
    }
    std::vector<std::string> names;
    if (header_seen) {
        // The delimiter is the first data line's; the header is read again
        // with it.
        Quote_error quotes;
        const char* h = header.data();
        split_fields(fields, h, h + header.size(), f.delimiter, all_fields, quotes);
        if (quotes.message) {
            // Names that do not split could not be told apart, nor the
            // header written back with a column more.
            add_error(result,
                      {header_line_number,
                       header_column + std::size_t(quotes.at - h),
                       printable(quotes.at, h + header.size()),
                       std::string(quotes.message) + " in the header",
                       0,
                       {}},
                      max_groups);
            form_failed = true;
            return false;
        }
        for (const Field& field : fields)
            names.push_back(field_text(field));
    }
    std::string error;
    if (!choose_columns(header_seen ? &names : nullptr, options, f, error)) {
        const std::size_t at = header_seen ? header_line_number : line;
        add_error(result, {at, 1, {}, error, 0, {}}, max_groups);
        form_failed = true;
        return false;
    }
    Point_file_format& format = result.format;
    if (header_seen) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (i != f.x_column && i != f.y_column && !names[i].empty())
                format.other_fields = true;
        format.fields = std::max(format.fields, names.size());
        format.xy_named = is_named(names, f.x_column, 'x') && is_named(names, f.y_column, 'y');
        format.header = names;
        f.names = std::make_shared<const std::vector<std::string>>(std::move(names));
    }
    settle();
    return false;
}

// The first data line was read: whether read_plain_line may try each line
// from now on, and what the result tells of the text's form.
void Line_reader::settle()
{
    is_settled = true;
    const bool optional = f.weight_column != no_column || f.sx_column != no_column || f.sy_column != no_column
                          || f.rxy_column != no_column || f.excluded_column != no_column;
    f.fast = f.delimiter != Delimiter::blanks && f.x_column == 0 && f.y_column == 1 && !optional
             && (f.header_fields == 0 || f.header_fields >= 2);
    f.plain_delimiter = f.delimiter == Delimiter::comma ? ',' : f.delimiter == Delimiter::semicolon ? ';' : '\t';
    f.needed = std::max(f.x_column, f.y_column) + 1;
    for (const std::size_t c : {f.weight_column, f.sx_column, f.sy_column, f.rxy_column, f.excluded_column})
        if (c != no_column)
            f.needed = std::max(f.needed, c + 1);
    f.skip_bad_rows = options.skip_bad_rows;
    Point_file_format& format = result.format;
    format.delimiter = f.delimiter == Delimiter::blanks ? ' ' : f.plain_delimiter;
    format.x_column = f.x_column;
    format.y_column = f.y_column;
    format.weight_column = f.weight_column;
    format.sx_column = f.sx_column;
    format.sy_column = f.sy_column;
    format.rxy_column = f.rxy_column;
    format.excluded_column = f.excluded_column;
    if (header_seen)
        format.header_line = header;
}

// The common line, "x,y" and its line end with nothing around the numbers,
// read without splitting it into fields: true when it was one, and next is
// set past its end. Anything else, errors included, is left to the general
// path.
// Inlined in read_lines: a call a line costs a few per cent.
[[gnu::always_inline]] inline bool Line_reader::read_plain_line(const char* p, const char*& next)
{
    const char d = f.plain_delimiter;
    double x, y;
    const char* q;
    if (const char* after = point_text::quick_plain_line(p, end, d, x, y, q)) {
        next = after;
    } else {
        const std::from_chars_result rx = std::from_chars(p, end, x);
        if (rx.ec != std::errc() || rx.ptr == end || *rx.ptr != d)
            return false;
        const std::from_chars_result ry = std::from_chars(rx.ptr + 1, end, y);
        q = ry.ptr;
        if (ry.ec != std::errc() || !std::isfinite(x) || !std::isfinite(y))
            return false;
        if (q == end)
            next = end;
        else if (*q == '\n')
            next = q + 1;
        else if (*q == '\r' && q + 1 < end && q[1] == '\n')
            next = q + 2;
        else
            return false;
    }
    if (result.error_count != 0)
        return true;
    if (run_sink)
        add_to_run(x, y);
    else if (point_sink)
        (*point_sink)(x, y);
    else if (row_sink)
        hand_over(x, y, p, q);
    else
        result.points.push_back({x, y});
    return true;
}

// The run of points so far to the run sink (emptied first, so that a sink
// that throws does not see it again).
void Line_reader::hand_run()
{
    const std::size_t n = run_n;
    run_n = 0;
    (*run_sink)(run_x, run_y, n);
}

// A plain line's row [p, q) to the row sink.
void Line_reader::hand_over(double x, double y, const char* p, const char* q)
{
    Point_row row;
    row.x = x;
    row.y = y;
    row.line = line;
    row.text = std::string_view(p, std::size_t(q - p));
    (*row_sink)(row);
}

void Line_reader::read_data_line(const char* b, const char* e)
{
    ++result.rows;
    in_row = true;
    row_failed = false;
    const char* rest = split(fields, b, e, f.needed, true);
    if (split_ok)
        read_fields(rest, b, e);
    in_row = false;
}

// The fields of a data row split into fields, and the rest of the line
// from rest on.
void Line_reader::read_fields(const char* rest, const char* b, const char* e)
{
    rest_quotes = {};
    const char* extra = note_fields(rest, e);
    if (fields.size() < f.needed) {
        report_missing(b, e);
        return;
    }
    Point_row row;
    read_number(fields[f.x_column], f.x_column, row.x);
    read_number(fields[f.y_column], f.y_column, row.y);
    if (f.weight_column != no_column)
        read_value(f.weight_column, "negative weight", row.weight);
    if (f.sx_column != no_column)
        read_value(f.sx_column, "negative uncertainty", row.sx);
    if (f.sy_column != no_column)
        read_value(f.sy_column, "negative uncertainty", row.sy);
    if (f.rxy_column != no_column)
        read_correlation(row.rxy);
    if (f.excluded_column != no_column)
        read_excluded(row.excluded);
    // A field not read that does not split leaves the row's fields beyond
    // it unknown: it could not be written back field by field.
    if (rest_quotes.message && (!extra || rest_quotes.at < extra))
        report(line_number, column(rest_quotes.at), printable(rest_quotes.at, e), rest_quotes.message,
               rest_quotes.field);
    else if (extra)
        report(line_number, column(extra), printable(extra, e), "more fields than the header", extra_field + 1);
    if (row_failed)
        return;
    if (row_sink) {
        row.line = line_number;
        row.text = std::string_view(line_start, std::size_t(line_stop - line_start));
    }
    keep(row);
}

// A row with fewer fields than the columns read need.
void Line_reader::report_missing(const char* b, const char* e)
{
    if (!f.columns_chosen) {
        report(line_number, column(e), printable(b, e),
               f.needed == 2 ? "fewer than two fields" : "fewer fields than the header's x and y columns need", 0);
        return;
    }
    // The first column read that the row lacks.
    std::size_t missing = all_fields;
    for (const std::size_t c :
         {f.x_column, f.y_column, f.weight_column, f.sx_column, f.sy_column, f.rxy_column, f.excluded_column})
        if (c != no_column && c >= fields.size())
            missing = std::min(missing, c);
    report(line_number, column(e), printable(b, e), "missing field", missing + 1);
}

// What a row holds besides its x and y: the fields split off, and those
// from rest on, which are split only to be counted. Returns where the first
// field beyond the header's starts when one holds something (extra_field
// set to its index), else nullptr.
const char* Line_reader::note_fields(const char* rest, const char* e)
{
    Point_file_format& format = result.format;
    const char* extra = nullptr;
    const auto note = [&](const Field& field, std::size_t i) {
        if (field.end == field.begin)
            return;
        format.other_fields = true;
        if (f.header_fields != 0 && i >= f.header_fields && !extra) {
            extra = field.at;
            extra_field = i;
        }
    };
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (i != f.x_column && i != f.y_column)
            note(fields[i], i);
    std::size_t count = fields.size();
    if (rest) {
        Quote_error error;
        split_fields(rest_fields, rest, e, f.delimiter, all_fields, error);
        for (std::size_t i = 0; i < rest_fields.size(); ++i)
            note(rest_fields[i], count + i);
        count += rest_fields.size();
        if (error.message) {
            format.other_fields = true; // something, if not well quoted
            rest_quotes = error;
            rest_quotes.field += fields.size();
        }
    }
    format.fields = std::max(format.fields, count);
    return extra;
}

bool Line_reader::read_number(const Field& field, std::size_t index, double& v)
{
    if (const char* message = parse_number(field.begin, field.end, f.decimal_comma, v, &result.format.decimal_comma)) {
        report(line_number, column(field.at), printable(field.begin, field.end), message, index + 1);
        return false;
    }
    return true;
}

// A weight or an uncertainty: a finite number, not negative; an empty
// field leaves v as it was (weight 1, no uncertainty).
bool Line_reader::read_value(std::size_t index, const char* negative, double& v)
{
    const Field& field = fields[index];
    if (field.begin == field.end)
        return true;
    if (!read_number(field, index, v))
        return false;
    if (v < 0) {
        report(line_number, column(field.at), printable(field.begin, field.end), negative, index + 1);
        return false;
    }
    return true;
}

// The correlation of a row's x and y errors: a number in [-1, 1]; an empty
// field leaves r as it was (0, no correlation).
void Line_reader::read_correlation(double& r)
{
    const Field& field = fields[f.rxy_column];
    double v = 0;
    if (field.begin == field.end || !read_number(field, f.rxy_column, v))
        return;
    if (!(v >= -1 && v <= 1)) {
        report(line_number, column(field.at), printable(field.begin, field.end), "correlation outside [-1, 1]",
               f.rxy_column + 1);
        return;
    }
    r = v;
}

// The excluded column: 1 for a row left out of the fit, 0 or nothing for
// one in it.
void Line_reader::read_excluded(bool& excluded)
{
    const Field& field = fields[f.excluded_column];
    double v = 0;
    if (field.begin != field.end && (parse_number(field.begin, field.end, f.decimal_comma, v) || (v != 0 && v != 1))) {
        report(line_number, column(field.at), printable(field.begin, field.end), "not 0 or 1", f.excluded_column + 1);
        return;
    }
    excluded = v == 1;
}

// Splits [b, e) into at most max_fields fields; a quote error is reported
// when report_errors is set and leaves split_ok false. Returns where the
// fields after the last one begin, or nullptr when the line ended.
const char* Line_reader::split(std::vector<Field>& out, const char* b, const char* e, std::size_t max_fields,
                               bool report_errors)
{
    Quote_error error;
    const char* rest = split_fields(out, b, e, f.delimiter, max_fields, error);
    split_ok = !error.message;
    if (error.message && report_errors)
        report(line_number, column(error.at), printable(error.at, e), error.message, error.field);
    return rest;
}

// Rows go on only while the text is free of errors: after the first,
// nothing read is kept.
void Line_reader::keep(const Point_row& row)
{
    if (result.error_count != 0)
        return;
    if (run_sink)
        add_to_run(row.x, row.y);
    else if (row_sink)
        (*row_sink)(row);
    else if (point_sink)
        (*point_sink)(row.x, row.y);
    else
        result.points.push_back({row.x, row.y});
}

void Line_reader::report(std::size_t at_line, std::size_t col, std::string text, const char* message, std::size_t field)
{
    Point_file_error error{at_line, col, std::move(text), message, field, {}};
    // The header's name as it can be shown, as the offending text is.
    if (field != 0 && f.names && field <= f.names->size()) {
        const std::string& name = (*f.names)[field - 1];
        error.field_name = point_text::printable(name.data(), name.data() + name.size());
    }
    if (in_row) {
        const bool first = !row_failed;
        row_failed = true;
        if (f.skip_bad_rows) {
            // The row is passed over: its errors are kept apart.
            result.skipped += first;
            auto group = std::find_if(result.skipped_groups.begin(), result.skipped_groups.end(),
                                      [&](const Point_file_error_group& g) {
                                          return g.first.field == field && g.first.message == error.message;
                                      });
            if (group != result.skipped_groups.end())
                ++group->count;
            else if (result.skipped_groups.size() < max_groups)
                result.skipped_groups.push_back({1, error});
            if (result.skipped_errors.size() < point_file_max_errors)
                result.skipped_errors.push_back(std::move(error));
            return;
        }
        result.bad_rows += first;
    }
    add_error(result, std::move(error), max_groups);
}

} // namespace VELK::internal

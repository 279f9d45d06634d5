#include "pointfile/line_reader.h"
#include "pointfile/number_text.h"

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

void Line_reader::finish()
{
    if (stopped())
        return;
    if (!text_seen) {
        report(1, 1, {}, "the file is empty");
        return;
    }
    if (!is_settled) {
        if (header_seen)
            report(header_line_number, 1, printable(header.data(), header.data() + header.size()),
                   "only a header line, no points");
        else
            report(1, 1, {}, "no points in the file");
    }
}

void Line_reader::read_lines(const char* b, const char* p)
{
    while (p < end) {
        ++line;
        if (progress && line % progress_lines == 0 && !progress_goes_on(b, p)) {
            result.cancelled = true;
            return;
        }
        const char* next;
        if (f.fast && read_plain_line(p, next)) {
            p = next;
            continue;
        }
        const char* eol = line_end(p, next);
        const bool settled_before = is_settled;
        read_line(p, eol);
        p = next;
        if (stop_at_settling && !settled_before && is_settled) {
            stopped_at = p;
            return;
        }
    }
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
    if (!is_settled && read_header(q, e))
        return;
    read_data_line(q, e);
}

// A line before the first data line, [b, e) without the blanks before it:
// true when it is the header, which is kept. Otherwise it is the first data
// line, and its delimiter and the header's columns settle how the lines are
// read.
bool Line_reader::read_header(const char* b, const char* e)
{
    f.delimiter = detect(b, e);
    f.decimal_comma = f.delimiter == Delimiter::semicolon || f.delimiter == Delimiter::tab;
    if (!header_seen) {
        if (is_header(b, e)) {
            header.assign(b, e);
            header_seen = true;
            header_line_number = line;
            return true;
        }
    } else {
        // The delimiter is the first data line's; the header is read again
        // with it.
        choose_columns(header.data(), header.data() + header.size());
    }
    settle();
    return false;
}

// The first data line was read: whether read_plain_line may try each line
// from now on, and what the result tells of the text's form.
void Line_reader::settle()
{
    is_settled = true;
    f.fast = f.delimiter != Delimiter::blanks && f.x_column == 0 && f.y_column == 1;
    f.plain_delimiter = f.delimiter == Delimiter::comma ? ',' : f.delimiter == Delimiter::semicolon ? ';' : '\t';
    f.needed = std::max(f.x_column, f.y_column) + 1;
    Point_file_format& format = result.format;
    format.delimiter = f.delimiter == Delimiter::blanks ? ' ' : f.plain_delimiter;
    format.x_column = f.x_column;
    format.y_column = f.y_column;
    if (header_seen)
        format.header_line = header;
}

// The common line, "x,y" and its line end with nothing around the numbers,
// read without splitting it into fields: true when it was one, and next is
// set past its end. Anything else, errors included, is left to the general
// path.
bool Line_reader::read_plain_line(const char* p, const char*& next)
{
    const char d = f.plain_delimiter;
    Point_row row;
    const std::from_chars_result rx = std::from_chars(p, end, row.x);
    if (rx.ec != std::errc() || rx.ptr == end || *rx.ptr != d)
        return false;
    const std::from_chars_result ry = std::from_chars(rx.ptr + 1, end, row.y);
    const char* q = ry.ptr;
    if (ry.ec != std::errc() || !std::isfinite(row.x) || !std::isfinite(row.y))
        return false;
    if (q == end)
        next = end;
    else if (*q == '\n')
        next = q + 1;
    else if (*q == '\r' && q + 1 < end && q[1] == '\n')
        next = q + 2;
    else
        return false;
    ++result.rows;
    if (row_sink) {
        row.line = line;
        row.text = std::string_view(p, std::size_t(q - p));
    }
    keep(row);
    return true;
}

Delimiter Line_reader::detect(const char* b, const char* e)
{
    bool tab = false, semicolon = false, comma = false, quoted = false;
    for (const char* p = b; p < e; ++p) {
        if (*p == '"')
            quoted = !quoted;
        else if (!quoted) {
            tab |= *p == '\t';
            semicolon |= *p == ';';
            comma |= *p == ',';
        }
    }
    if (tab)
        return Delimiter::tab;
    if (semicolon)
        return Delimiter::semicolon;
    if (comma)
        return Delimiter::comma;
    return Delimiter::blanks;
}

bool Line_reader::is_header(const char* b, const char* e)
{
    split(fields, b, e, all_fields, false);
    if (!split_ok)
        return false; // a malformed first line is reported as data
    for (const Field& field : fields) {
        double v;
        if (!parse_number(field.begin, field.end, f.decimal_comma, v))
            return false;
    }
    return true;
}

// The columns named x and y, when the header names both.
void Line_reader::choose_columns(const char* b, const char* e)
{
    split(fields, b, e, all_fields, false);
    std::size_t x = all_fields, y = all_fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field& field = fields[i];
        if (field.end - field.begin != 1)
            continue;
        const char c = *field.begin;
        if ((c == 'x' || c == 'X') && x == all_fields)
            x = i;
        else if ((c == 'y' || c == 'Y') && y == all_fields)
            y = i;
    }
    if (x != all_fields && y != all_fields) {
        f.x_column = x;
        f.y_column = y;
    }
    Point_file_format& format = result.format;
    format.header.clear();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        format.header.emplace_back(fields[i].begin, fields[i].end);
        if (i != f.x_column && i != f.y_column && fields[i].end > fields[i].begin)
            format.other_fields = true;
    }
    format.fields = std::max(format.fields, fields.size());
    f.names = std::make_shared<const std::vector<std::string>>(format.header);
}

void Line_reader::read_data_line(const char* b, const char* e)
{
    ++result.rows;
    line_bad = false;
    const std::size_t needed = f.needed;
    const char* rest = split(fields, b, e, needed, true);
    if (!split_ok)
        return;
    note_fields(rest, e);
    if (fields.size() < needed) {
        report(line_number, column(e), printable(b, e),
               needed == 2 ? "fewer than two fields" : "fewer fields than the header's x and y columns need", 0);
        return;
    }
    Point_row row;
    const bool x_ok = read_number(fields[f.x_column], f.x_column, row.x);
    const bool y_ok = read_number(fields[f.y_column], f.y_column, row.y);
    if (x_ok && y_ok) {
        if (row_sink) {
            row.line = line_number;
            row.text = std::string_view(line_start, std::size_t(line_stop - line_start));
        }
        keep(row);
    }
}

// What a line holds besides its x and y: the fields split off, and those
// from rest on, which are split only to be counted.
void Line_reader::note_fields(const char* rest, const char* e)
{
    Point_file_format& format = result.format;
    std::size_t count = fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (i != f.x_column && i != f.y_column && fields[i].end > fields[i].begin)
            format.other_fields = true;
    if (rest) {
        const bool ok = split_ok;
        split(rest_fields, rest, e, all_fields, false);
        if (!split_ok)
            format.other_fields = true; // something, if not well quoted
        for (const Field& field : rest_fields)
            if (field.end > field.begin)
                format.other_fields = true;
        count += rest_fields.size();
        split_ok = ok;
    }
    format.fields = std::max(format.fields, count);
}

bool Line_reader::read_number(const Field& field, std::size_t index, double& v)
{
    if (const char* message =
            parse_number(field.begin, field.end, f.decimal_comma, v, &result.format.decimal_comma)) {
        report(line_number, column(field.at), printable(field.begin, field.end), message, index + 1);
        return false;
    }
    return true;
}

// Splits [b, e) into at most max_fields fields; a quote error is reported
// when report_errors is set and leaves split_ok false. Returns where the
// fields after the last one begin, or nullptr when the line ended.
const char* Line_reader::split(std::vector<Field>& out, const char* b, const char* e, std::size_t max_fields,
                               bool report_errors)
{
    out.clear();
    split_ok = true;
    const char d = f.delimiter == Delimiter::comma ? ',' : f.delimiter == Delimiter::semicolon ? ';' : '\t';
    const bool blanks = f.delimiter == Delimiter::blanks;
    const char* p = b;
    while (out.size() < max_fields) {
        while (p < e && (*p == ' ' || (*p == '\t' && (blanks || d != '\t'))))
            ++p;
        if (blanks && p == e)
            return nullptr;
        Field field;
        field.at = p;
        // at the delimiter after the field, or e
        const char* after =
            p < e && *p == '"' ? quoted_field(field, e, d, out.size() + 1, report_errors) : plain_field(field, e, d);
        if (!after)
            return nullptr;
        out.push_back(field);
        if (after >= e)
            return nullptr;
        p = after + 1;
    }
    if (blanks)
        while (p < e && is_blank(*p))
            ++p;
    return p < e || !blanks ? p : nullptr;
}

// The field that starts with a quote at field.at, up to the closing quote
// and the blanks after it: returns where it ends (at the delimiter after
// it, or e), or nullptr after a quote error.
const char* Line_reader::quoted_field(Field& field, const char* e, char d, std::size_t index, bool report_errors)
{
    const bool blanks = f.delimiter == Delimiter::blanks;
    const char* p = field.at;
    const char* q = closing_quote(p + 1, e);
    if (!q) {
        quote_error(report_errors, p, e, "no closing quote", index);
        return nullptr;
    }
    field.begin = p + 1;
    field.end = q;
    field.quoted = true;
    const char* after = q + 1;
    if (!blanks)
        while (after < e && is_blank(*after) && *after != d)
            ++after;
    if (after < e && !(blanks ? is_blank(*after) : *after == d)) {
        quote_error(report_errors, p, e, "text after the closing quote", index);
        return nullptr;
    }
    return after;
}

// The quote that closes a quoted text from q on, a doubled quote standing
// for one, or nullptr when none does.
const char* Line_reader::closing_quote(const char* q, const char* e)
{
    for (;;) {
        q = static_cast<const char*>(std::memchr(q, '"', std::size_t(e - q)));
        if (!q || q + 1 >= e || q[1] != '"')
            return q;
        q += 2;
    }
}

// The field without quotes at field.at: up to the next blank where blanks
// part the fields, else up to the delimiter, without the blanks before it.
// Returns where it ends (at the blank or the delimiter, or e).
const char* Line_reader::plain_field(Field& field, const char* e, char d) const
{
    const char* p = field.at;
    const char* after;
    field.begin = p;
    if (f.delimiter == Delimiter::blanks) {
        after = p;
        while (after < e && !is_blank(*after))
            ++after;
        field.end = after;
    } else {
        after = static_cast<const char*>(std::memchr(p, d, std::size_t(e - p)));
        if (!after)
            after = e;
        field.end = after;
        while (field.end > field.begin && is_blank(field.end[-1]))
            --field.end;
    }
    return after;
}

void Line_reader::quote_error(bool report_errors, const char* at, const char* e, const char* message,
                              std::size_t field)
{
    split_ok = false;
    if (report_errors)
        report(line_number, column(at), printable(at, e), message, field);
}

// Rows go on only while the text is free of errors: after the first,
// nothing read is kept.
void Line_reader::keep(const Point_row& row)
{
    if (result.error_count != 0)
        return;
    if (row_sink)
        (*row_sink)(row);
    else if (point_sink)
        (*point_sink)(row.x, row.y);
    else
        result.points.push_back({row.x, row.y});
}

void Line_reader::report(std::size_t at_line, std::size_t col, std::string text, const char* message,
                         std::size_t field)
{
    if (result.error_count++ == 0)
        result.points = {}; // nothing is kept once anything is wrong
    Point_file_error error{at_line, col, std::move(text), message, field, {}};
    if (field != 0 && f.names && field <= f.names->size())
        error.field_name = (*f.names)[field - 1];
    auto group =
        std::find_if(result.error_groups.begin(), result.error_groups.end(), [&](const Point_file_error_group& g) {
            return g.first.field == field && g.first.message == error.message;
        });
    if (group != result.error_groups.end())
        ++group->count;
    else if (result.error_groups.size() < max_groups)
        result.error_groups.push_back({1, error});
    if (result.errors.size() < point_file_max_errors)
        result.errors.push_back(std::move(error));
}

} // namespace VELK::internal

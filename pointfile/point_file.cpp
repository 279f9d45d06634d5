#include "pointfile/point_file.h"
#include "pointfile/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string.h> // memrchr
#include <limits>
#include <system_error>

namespace VELK {
namespace {

using point_text::is_blank;
using point_text::parse_number;
using point_text::printable;
using point_text::shown_text;
using point_text::valid_utf8;

enum class Delimiter { comma, semicolon, tab, blanks };

constexpr std::size_t all_fields = std::numeric_limits<std::size_t>::max();
// Lines between two reports of progress.
constexpr std::size_t progress_lines = 16384;

struct Field {
    const char* begin = nullptr; // the contents, quotes taken off
    const char* end = nullptr;
    const char* at = nullptr; // where the field starts, for its column
    bool quoted = false;
};

// Reads a text line by line, as a whole or in blocks: consume() takes the
// complete lines of what it is given and leaves the rest for the next call,
// so that only a line at a time needs to be held.
class Reader {
public:
    Reader(const Point_sink& sink_, const Point_file_progress& progress_, Point_file_result& result_,
           std::size_t total_)
        : sink(sink_), progress(progress_), result(result_), total(total_)
    {
    }

    bool stopped() const { return refused || result.cancelled; }

    // Reads the complete lines of [b, e), and with at_end the last one
    // without a line end too; returns how many bytes it read. b is the
    // start of a line.
    std::size_t consume(const char* b, const char* e, bool at_end)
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
        if (offset == 0 && p < limit) {
            if (limit - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
                p += 3;
                result.format.byte_order_mark = true;
            }
            // Most lines are a few tens of bytes long.
            if (!sink && total > 0)
                result.points.reserve(total / 24 + 1);
        }
        if (p < limit)
            text_seen = true;
        read_lines(b, p);
        offset += std::size_t(limit - b);
        return std::size_t(limit - b);
    }

    // The NUL byte at nul refuses the text: b is the start of a line, the
    // one after the lines read so far.
    void refuse(const char* b, const char* nul)
    {
        std::size_t at_line = line + 1;
        const char* start = b;
        for (const char* p = b; p < nul; ++p)
            if (*p == '\n') {
                ++at_line;
                start = p + 1;
            }
        line_start = start;
        report(at_line, column(nul), printable(nul, nul + 1), "NUL byte: not a text file");
        refused = true;
    }

    void finish()
    {
        if (stopped())
            return;
        if (!text_seen) {
            report(1, 1, {}, "the file is empty");
            return;
        }
        if (!settled) {
            if (header_seen)
                report(header_line_number, 1, printable(header.data(), header.data() + header.size()),
                       "only a header line, no points");
            else
                report(1, 1, {}, "no points in the file");
        }
    }

private:
    void read_lines(const char* b, const char* p)
    {
        while (p < end) {
            ++line;
            if (line % progress_lines == 0 && !progress_goes_on(b, p)) {
                result.cancelled = true;
                return;
            }
            const char* next;
            if (fast && read_plain_line(p, next)) {
                p = next;
                continue;
            }
            const char* eol = line_end(p, next);
            read_line(p, eol);
            p = next;
        }
    }

    // Tells the progress how far the reading is, at p in the lines from b:
    // false when it asks to stop.
    bool progress_goes_on(const char* b, const char* p) const
    {
        return !progress || progress(offset + std::size_t(p - b), std::max(total, offset + std::size_t(end - b)));
    }

    // The end of the line at p, its line end taken off; next is set to the
    // start of the line after it. The first line's end tells whether the
    // text ends its lines with CRLF.
    const char* line_end(const char* p, const char*& next)
    {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
        next = eol ? eol + 1 : end;
        if (!eol)
            eol = end;
        if (line == 1 && eol < end)
            result.format.crlf = eol > p && eol[-1] == '\r';
        // Stray CRs before a line end belong to it too: kept in the line,
        // a header written back with them would read as a line ended by
        // CR LF, and a number would read as no number.
        while (eol > p && eol[-1] == '\r')
            --eol;
        return eol;
    }

    // The line [b, e) read field by field: blank lines and comments are
    // passed over, a header is kept, and the first data line settles how
    // the lines are read.
    void read_line(const char* b, const char* e)
    {
        line_start = b;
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
        if (!settled && read_header(q, e))
            return;
        read_data_line(q, e);
    }

    // A line before the first data line, [b, e) without the blanks before
    // it: true when it is the header, which is kept. Otherwise it is the
    // first data line, and its delimiter and the header's columns settle
    // how the lines are read.
    bool read_header(const char* b, const char* e)
    {
        delimiter = detect(b, e);
        decimal_comma = delimiter == Delimiter::semicolon || delimiter == Delimiter::tab;
        if (!header_seen) {
            if (is_header(b, e)) {
                header.assign(b, e);
                header_seen = true;
                header_line_number = line;
                return true;
            }
        } else {
            // The delimiter is the first data line's; the header is read
            // again with it.
            choose_columns(header.data(), header.data() + header.size());
        }
        settle();
        return false;
    }

    // The first data line was read: whether read_plain_line may try each
    // line from now on, and what the result tells of the text's form.
    void settle()
    {
        settled = true;
        fast = delimiter != Delimiter::blanks && x_column == 0 && y_column == 1;
        plain_delimiter = delimiter == Delimiter::comma ? ',' : delimiter == Delimiter::semicolon ? ';' : '\t';
        Point_file_format& f = result.format;
        f.delimiter = delimiter == Delimiter::blanks ? ' ' : plain_delimiter;
        f.x_column = x_column;
        f.y_column = y_column;
        if (header_seen)
            f.header_line = header;
    }

    // The common line, "x,y" and its line end with nothing around the
    // numbers, read without splitting it into fields: true when it was
    // one, and next is set past its end. Anything else, errors included,
    // is left to the general path.
    bool read_plain_line(const char* p, const char*& next)
    {
        const char d = plain_delimiter;
        Point_xy point;
        const std::from_chars_result rx = std::from_chars(p, end, point.x);
        if (rx.ec != std::errc() || rx.ptr == end || *rx.ptr != d)
            return false;
        const std::from_chars_result ry = std::from_chars(rx.ptr + 1, end, point.y);
        const char* q = ry.ptr;
        if (ry.ec != std::errc() || !std::isfinite(point.x) || !std::isfinite(point.y))
            return false;
        if (q == end)
            next = end;
        else if (*q == '\n')
            next = q + 1;
        else if (*q == '\r' && q + 1 < end && q[1] == '\n')
            next = q + 2;
        else
            return false;
        keep(point);
        return true;
    }

    static Delimiter detect(const char* b, const char* e)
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

    bool is_header(const char* b, const char* e)
    {
        split(fields, b, e, all_fields, false);
        if (!split_ok)
            return false; // a malformed first line is reported as data
        for (const Field& f : fields) {
            double v;
            if (!parse_number(f.begin, f.end, decimal_comma, v))
                return false;
        }
        return true;
    }

    // The columns named x and y, when the header names both.
    void choose_columns(const char* b, const char* e)
    {
        split(fields, b, e, all_fields, false);
        std::size_t x = all_fields, y = all_fields;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const Field& f = fields[i];
            if (f.end - f.begin != 1)
                continue;
            const char c = *f.begin;
            if ((c == 'x' || c == 'X') && x == all_fields)
                x = i;
            else if ((c == 'y' || c == 'Y') && y == all_fields)
                y = i;
        }
        if (x != all_fields && y != all_fields) {
            x_column = x;
            y_column = y;
        }
        Point_file_format& format = result.format;
        format.header.clear();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            format.header.emplace_back(fields[i].begin, fields[i].end);
            if (i != x_column && i != y_column && fields[i].end > fields[i].begin)
                format.other_fields = true;
        }
        format.fields = std::max(format.fields, fields.size());
    }

    void read_data_line(const char* b, const char* e)
    {
        const std::size_t needed = std::max(x_column, y_column) + 1;
        const char* rest = split(fields, b, e, needed, true);
        if (!split_ok)
            return;
        note_fields(rest, e);
        if (fields.size() < needed) {
            report(line_number, column(e), printable(b, e),
                   needed == 2 ? "fewer than two fields" : "fewer fields than the header's x and y columns need", 0);
            return;
        }
        Point_xy point;
        const bool x_ok = read_number(fields[x_column], x_column, point.x);
        const bool y_ok = read_number(fields[y_column], y_column, point.y);
        if (x_ok && y_ok)
            keep(point);
    }

    // What a line holds besides its x and y: the fields split off, and
    // those from rest on, which are split only to be counted.
    void note_fields(const char* rest, const char* e)
    {
        Point_file_format& format = result.format;
        std::size_t count = fields.size();
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (i != x_column && i != y_column && fields[i].end > fields[i].begin)
                format.other_fields = true;
        if (rest) {
            const bool ok = split_ok;
            split(rest_fields, rest, e, all_fields, false);
            if (!split_ok)
                format.other_fields = true; // something, if not well quoted
            for (const Field& f : rest_fields)
                if (f.end > f.begin)
                    format.other_fields = true;
            count += rest_fields.size();
            split_ok = ok;
        }
        format.fields = std::max(format.fields, count);
    }

    bool read_number(const Field& f, std::size_t index, double& v)
    {
        if (const char* message = parse_number(f.begin, f.end, decimal_comma, v, &result.format.decimal_comma)) {
            report(line_number, column(f.at), printable(f.begin, f.end), message, index + 1);
            return false;
        }
        return true;
    }

    // Splits [b, e) into at most max_fields fields; a quote error is
    // reported when report_errors is set and leaves split_ok false. Returns
    // where the fields after the last one begin, or nullptr when the line
    // ended.
    const char* split(std::vector<Field>& out, const char* b, const char* e, std::size_t max_fields, bool report_errors)
    {
        out.clear();
        split_ok = true;
        const char d = delimiter == Delimiter::comma ? ',' : delimiter == Delimiter::semicolon ? ';' : '\t';
        const bool blanks = delimiter == Delimiter::blanks;
        const char* p = b;
        while (out.size() < max_fields) {
            while (p < e && (*p == ' ' || (*p == '\t' && (blanks || d != '\t'))))
                ++p;
            if (blanks && p == e)
                return nullptr;
            Field f;
            f.at = p;
            // at the delimiter after the field, or e
            const char* after =
                p < e && *p == '"' ? quoted_field(f, e, d, out.size() + 1, report_errors) : plain_field(f, e, d);
            if (!after)
                return nullptr;
            out.push_back(f);
            if (after >= e)
                return nullptr;
            p = after + 1;
        }
        if (blanks)
            while (p < e && is_blank(*p))
                ++p;
        return p < e || !blanks ? p : nullptr;
    }

    // The field that starts with a quote at f.at, up to the closing quote
    // and the blanks after it: returns where it ends (at the delimiter after
    // it, or e), or nullptr after a quote error.
    const char* quoted_field(Field& f, const char* e, char d, std::size_t field, bool report_errors)
    {
        const bool blanks = delimiter == Delimiter::blanks;
        const char* p = f.at;
        const char* q = closing_quote(p + 1, e);
        if (!q) {
            quote_error(report_errors, p, e, "no closing quote", field);
            return nullptr;
        }
        f.begin = p + 1;
        f.end = q;
        f.quoted = true;
        const char* after = q + 1;
        if (!blanks)
            while (after < e && is_blank(*after) && *after != d)
                ++after;
        if (after < e && !(blanks ? is_blank(*after) : *after == d)) {
            quote_error(report_errors, p, e, "text after the closing quote", field);
            return nullptr;
        }
        return after;
    }

    // The quote that closes a quoted text from q on, a doubled quote
    // standing for one, or nullptr when none does.
    static const char* closing_quote(const char* q, const char* e)
    {
        for (;;) {
            q = static_cast<const char*>(std::memchr(q, '"', std::size_t(e - q)));
            if (!q || q + 1 >= e || q[1] != '"')
                return q;
            q += 2;
        }
    }

    // The field without quotes at f.at: up to the next blank where blanks
    // part the fields, else up to the delimiter, without the blanks before
    // it. Returns where it ends (at the blank or the delimiter, or e).
    const char* plain_field(Field& f, const char* e, char d) const
    {
        const char* p = f.at;
        const char* after;
        f.begin = p;
        if (delimiter == Delimiter::blanks) {
            after = p;
            while (after < e && !is_blank(*after))
                ++after;
            f.end = after;
        } else {
            after = static_cast<const char*>(std::memchr(p, d, std::size_t(e - p)));
            if (!after)
                after = e;
            f.end = after;
            while (f.end > f.begin && is_blank(f.end[-1]))
                --f.end;
        }
        return after;
    }

    void quote_error(bool report_errors, const char* at, const char* e, const char* message, std::size_t field)
    {
        split_ok = false;
        if (report_errors)
            report(line_number, column(at), printable(at, e), message, field);
    }

    std::size_t column(const char* at) const { return std::size_t(at - line_start) + 1; }

    // Points go on only while the text is free of errors: after the first,
    // nothing read is kept.
    void keep(const Point_xy& point)
    {
        if (result.error_count != 0)
            return;
        if (sink)
            sink(point.x, point.y);
        else
            result.points.push_back(point);
    }

    void report(std::size_t at_line, std::size_t col, std::string text, const char* message, std::size_t field = 0)
    {
        if (result.error_count++ == 0)
            result.points = {}; // nothing is kept once anything is wrong
        Point_file_error error{at_line, col, std::move(text), message, field};
        auto group =
            std::find_if(result.error_groups.begin(), result.error_groups.end(), [&](const Point_file_error_group& g) {
                return g.first.field == field && g.first.message == error.message;
            });
        if (group != result.error_groups.end())
            ++group->count;
        else if (result.error_groups.size() < point_file_max_error_groups)
            result.error_groups.push_back({1, error});
        if (result.errors.size() < point_file_max_errors)
            result.errors.push_back(std::move(error));
    }

    const Point_sink& sink;
    const Point_file_progress& progress;
    Point_file_result& result;
    std::size_t total;         // the text's size, when known
    std::size_t offset = 0;    // bytes read in the calls before
    const char* end = nullptr; // of the lines the current call reads
    bool text_seen = false;    // anything besides a byte-order mark
    bool refused = false;

    std::size_t line = 0; // lines read
    bool settled = false; // the first data line was read
    bool header_seen = false;
    std::string header; // the header line, while it matters
    std::size_t header_line_number = 0;

    Delimiter delimiter = Delimiter::comma;
    bool decimal_comma = false;
    bool fast = false; // whether read_plain_line may try each line
    char plain_delimiter = ',';
    std::size_t x_column = 0;
    std::size_t y_column = 1;
    std::vector<Field> fields;
    std::vector<Field> rest_fields;
    bool split_ok = true;
    const char* line_start = nullptr;
    std::size_t line_number = 0;
};

} // namespace

namespace {

void read_whole(std::string_view text, const Point_sink& sink, const Point_file_progress& progress,
                Point_file_result& result)
{
    Reader reader(sink, progress, result, text.size());
    const char* b = text.data();
    const char* e = b + text.size();
    // Not text at all: nothing else of it is worth reading.
    if (const void* nul = std::memchr(b, '\0', text.size())) {
        reader.refuse(b, static_cast<const char*>(nul));
        return;
    }
    reader.consume(b, e, true);
    reader.finish();
}

} // namespace

Point_file_result read_points(std::string_view text, const Point_file_progress& progress)
{
    Point_file_result result;
    read_whole(text, {}, progress, result);
    if (!result.ok())
        result.points = {};
    return result;
}

Point_file_result read_points_into(std::string_view text, const Point_sink& sink, const Point_file_progress& progress)
{
    Point_file_result result;
    read_whole(text, sink, progress, result);
    return result;
}

struct Point_file_reader::State {
    State(Point_sink s, std::size_t total) : sink(std::move(s)), reader(sink, progress, result, total) {}

    Point_sink sink;
    Point_file_progress progress;
    Point_file_result result;
    Reader reader;
    std::string carry; // the start of a line that the next block ends
};

Point_file_reader::Point_file_reader(Point_sink sink, std::size_t total_bytes)
    : state(std::make_unique<State>(std::move(sink), total_bytes))
{
}

Point_file_reader::~Point_file_reader() = default;

bool Point_file_reader::feed(std::string_view block)
{
    State& s = *state;
    if (s.reader.stopped())
        return false;
    if (const void* nul = std::memchr(block.data(), '\0', block.size())) {
        // The lines before it in this block are not read: the text is
        // refused, as a whole text with a NUL byte is.
        s.carry.append(block.data(), std::size_t(static_cast<const char*>(nul) - block.data()) + 1);
        s.reader.refuse(s.carry.data(), s.carry.data() + s.carry.size() - 1);
        std::string().swap(s.carry);
        return false;
    }
    if (s.carry.empty()) {
        const std::size_t used = s.reader.consume(block.data(), block.data() + block.size(), false);
        s.carry.assign(block.data() + used, block.size() - used);
    } else {
        s.carry.append(block.data(), block.size());
        const std::size_t used = s.reader.consume(s.carry.data(), s.carry.data() + s.carry.size(), false);
        s.carry.erase(0, used);
    }
    return !s.reader.stopped();
}

bool Point_file_reader::failed() const { return state->result.error_count != 0 || state->reader.stopped(); }

Point_file_result Point_file_reader::finish()
{
    State& s = *state;
    s.reader.consume(s.carry.data(), s.carry.data() + s.carry.size(), true);
    std::string().swap(s.carry);
    s.reader.finish();
    return std::move(s.result);
}

std::string describe(const Point_file_error& error)
{
    std::string out = std::to_string(error.line) + ':' + std::to_string(error.column) + ": " + error.message;
    if (!error.text.empty())
        out += ": '" + error.text + "'";
    return out;
}

} // namespace VELK

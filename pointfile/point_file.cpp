#include "pointfile/point_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace VELK {
namespace {

enum class Delimiter { comma, semicolon, tab, blanks };

constexpr std::size_t all_fields = std::numeric_limits<std::size_t>::max();
// Lines between two reports of progress.
constexpr std::size_t progress_lines = 16384;
// Bytes of offending text shown in an error.
constexpr std::size_t shown_text = 40;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The length of the valid UTF-8 sequence at p, or 0.
std::size_t utf8_length(const unsigned char* p, const unsigned char* end)
{
    const unsigned c = p[0];
    std::size_t n;
    unsigned min;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (std::size_t(end - p) < n)
        return 0;
    unsigned cp = c & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

bool valid_utf8(const char* b, const char* e)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b);
    const auto* end = reinterpret_cast<const unsigned char*>(e);
    while (p < end) {
        const std::size_t n = utf8_length(p, end);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

// The offending text as it can be shown: at most shown_text bytes, control
// characters and bytes that are not UTF-8 written as \xNN.
std::string printable(const char* b, const char* e)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(b);
    const auto* end = reinterpret_cast<const unsigned char*>(e);
    while (p < end) {
        if (out.size() >= shown_text) {
            out += "...";
            break;
        }
        const std::size_t n = utf8_length(p, end);
        if (n == 1 && *p >= 0x20 && *p != 0x7F) {
            out += char(*p);
        } else if (n > 1) {
            out.append(reinterpret_cast<const char*>(p), n);
            p += n;
            continue;
        } else {
            out += "\\x";
            out += hex[*p >> 4];
            out += hex[*p & 15];
        }
        ++p;
    }
    return out;
}

// Whether a number that std::from_chars found out of range is too small
// rather than too large: its decimal magnitude, the position of its first
// significant digit plus the exponent, is below one.
bool underflows(const char* p, const char* e)
{
    if (p < e && (*p == '-' || *p == '+'))
        ++p;
    long magnitude = 0;
    bool significant = false;
    for (; p < e && *p >= '0' && *p <= '9'; ++p) {
        if (*p != '0')
            significant = true;
        if (significant)
            ++magnitude;
    }
    if (p < e && *p == '.') {
        for (++p; p < e && *p >= '0' && *p <= '9'; ++p) {
            if (significant)
                continue;
            if (*p != '0')
                significant = true;
            else
                --magnitude;
        }
    }
    long exponent = 0;
    if (p < e && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p < e && (*p == '-' || *p == '+'))
            negative = *p++ == '-';
        for (; p < e && *p >= '0' && *p <= '9'; ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 1000000L);
        if (negative)
            exponent = -exponent;
    }
    return magnitude + exponent < 1;
}

// Parses [b, e) as a whole number text; on failure returns the message.
const char* parse_number(const char* b, const char* e, bool decimal_comma, double& v)
{
    if (b == e)
        return "empty field";
    if (*b == '+' && e - b > 1 && (b[1] == '.' || (b[1] >= '0' && b[1] <= '9')))
        ++b; // from_chars takes no plus sign
    std::string comma_replaced;
    if (decimal_comma) {
        if (const char* comma = static_cast<const char*>(std::memchr(b, ',', std::size_t(e - b)))) {
            comma_replaced.assign(b, e);
            comma_replaced[std::size_t(comma - b)] = '.';
            b = comma_replaced.data();
            e = b + comma_replaced.size();
        }
    }
    const std::from_chars_result r = std::from_chars(b, e, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range && r.ptr == e) {
        if (!underflows(b, e))
            return "number out of range";
        v = *b == '-' ? -0.0 : 0.0; // the value rounded once is zero
        return nullptr;
    }
    if (r.ec != std::errc() || r.ptr != e)
        return valid_utf8(b, e) ? "not a number" : "invalid UTF-8 in a number field";
    if (!std::isfinite(v))
        return "not a finite number";
    return nullptr;
}

struct Field {
    const char* begin = nullptr; // the contents, quotes taken off
    const char* end = nullptr;
    const char* at = nullptr; // where the field starts, for its column
    bool quoted = false;
};

class Reader {
public:
    Reader(std::string_view text, const Point_sink& sink, const Point_file_progress& progress,
           Point_file_result& result)
        : begin(text.data()), end(text.data() + text.size()), sink(sink), progress(progress), result(result)
    {
    }

    void run()
    {
        if (const void* nul = std::memchr(begin, '\0', std::size_t(end - begin))) {
            locate_and_report(static_cast<const char*>(nul), "NUL byte: not a text file");
            return;
        }
        const char* p = begin;
        if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
            p += 3;
        if (p == end) {
            report(1, 1, {}, "the file is empty");
            return;
        }

        // Most lines are a few tens of bytes long.
        if (!sink)
            result.points.reserve(std::size_t(end - p) / 24 + 1);

        std::size_t line = 0;
        const char* header_at = nullptr;
        std::size_t header_line = 0;
        const char* header_end = nullptr;
        bool settled = false;
        while (p < end) {
            ++line;
            if (line % progress_lines == 0 && progress && !progress(std::size_t(p - begin), std::size_t(end - begin))) {
                result.cancelled = true;
                return;
            }
            const char* next;
            if (fast && read_plain_line(p, next)) {
                p = next;
                continue;
            }

            const char* eol = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
            next = eol ? eol + 1 : end;
            if (!eol)
                eol = end;
            if (eol > p && eol[-1] == '\r')
                --eol;
            line_start = p;
            line_number = line;

            const char* q = p;
            while (q < eol && is_blank(*q))
                ++q;
            p = next;
            if (q == eol || *q == '#')
                continue;

            if (!settled) {
                if (!header_at) {
                    delimiter = detect(q, eol);
                    decimal_comma = delimiter == Delimiter::semicolon || delimiter == Delimiter::tab;
                    if (is_header(q, eol)) {
                        header_at = q;
                        header_end = eol;
                        header_line = line;
                        continue;
                    }
                } else {
                    // The delimiter is the first data line's; the header is
                    // read again with it.
                    delimiter = detect(q, eol);
                    decimal_comma = delimiter == Delimiter::semicolon || delimiter == Delimiter::tab;
                    choose_columns(header_at, header_end);
                }
                settled = true;
                fast = delimiter != Delimiter::blanks && x_column == 0 && y_column == 1;
                plain_delimiter = delimiter == Delimiter::comma ? ',' : delimiter == Delimiter::semicolon ? ';' : '\t';
            }
            read_data_line(q, eol);
        }

        if (!settled) {
            if (header_at)
                report(header_line, 1, printable(header_at, header_end), "only a header line, no points");
            else
                report(1, 1, {}, "no points in the file");
        }
    }

private:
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
        split(b, e, all_fields, false);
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
        split(b, e, all_fields, false);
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
    }

    void read_data_line(const char* b, const char* e)
    {
        const std::size_t needed = std::max(x_column, y_column) + 1;
        split(b, e, needed, true);
        if (!split_ok)
            return;
        if (fields.size() < needed) {
            report(line_number, column(e), printable(b, e),
                   needed == 2 ? "fewer than two fields"
                               : "fewer fields than the header's x and y columns need");
            return;
        }
        Point_xy point;
        const bool x_ok = read_number(fields[x_column], point.x);
        const bool y_ok = read_number(fields[y_column], point.y);
        if (x_ok && y_ok)
            keep(point);
    }

    bool read_number(const Field& f, double& v)
    {
        if (const char* message = parse_number(f.begin, f.end, decimal_comma, v)) {
            report(line_number, column(f.at), printable(f.begin, f.end), message);
            return false;
        }
        return true;
    }

    // Splits [b, e) into at most max_fields fields; a quote error is
    // reported when report_errors is set and leaves split_ok false.
    void split(const char* b, const char* e, std::size_t max_fields, bool report_errors)
    {
        fields.clear();
        split_ok = true;
        const char d = delimiter == Delimiter::comma ? ',' : delimiter == Delimiter::semicolon ? ';' : '\t';
        const bool blanks = delimiter == Delimiter::blanks;
        const char* p = b;
        while (fields.size() < max_fields) {
            while (p < e && (*p == ' ' || (*p == '\t' && (blanks || d != '\t'))))
                ++p;
            if (blanks && p == e)
                return;
            Field f;
            f.at = p;
            const char* after; // at the delimiter after the field, or e
            if (p < e && *p == '"') {
                const char* q = p + 1;
                for (;;) {
                    q = static_cast<const char*>(std::memchr(q, '"', std::size_t(e - q)));
                    if (!q) {
                        quote_error(report_errors, p, e, "no closing quote");
                        return;
                    }
                    if (q + 1 < e && q[1] == '"') {
                        q += 2; // a doubled quote stands for one
                        continue;
                    }
                    break;
                }
                f.begin = p + 1;
                f.end = q;
                f.quoted = true;
                after = q + 1;
                if (!blanks)
                    while (after < e && is_blank(*after) && *after != d)
                        ++after;
                if (after < e && !(blanks ? is_blank(*after) : *after == d)) {
                    quote_error(report_errors, p, e, "text after the closing quote");
                    return;
                }
            } else if (blanks) {
                after = p;
                while (after < e && !is_blank(*after))
                    ++after;
                f.begin = p;
                f.end = after;
            } else {
                after = static_cast<const char*>(std::memchr(p, d, std::size_t(e - p)));
                if (!after)
                    after = e;
                f.begin = p;
                f.end = after;
                while (f.end > f.begin && is_blank(f.end[-1]))
                    --f.end;
            }
            fields.push_back(f);
            if (after >= e)
                return;
            p = after + 1;
        }
    }

    void quote_error(bool report_errors, const char* at, const char* e, const char* message)
    {
        split_ok = false;
        if (report_errors)
            report(line_number, column(at), printable(at, e), message);
    }

    std::size_t column(const char* at) const { return std::size_t(at - line_start) + 1; }

    void locate_and_report(const char* at, const char* message)
    {
        std::size_t line = 1;
        const char* start = begin;
        for (const char* p = begin; p < at; ++p)
            if (*p == '\n') {
                ++line;
                start = p + 1;
            }
        line_start = start;
        report(line, column(at), printable(at, std::min(end, at + 1)), message);
    }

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

    void report(std::size_t line, std::size_t col, std::string text, const char* message)
    {
        if (result.error_count++ == 0)
            result.points = {}; // nothing is kept once anything is wrong
        if (result.errors.size() < point_file_max_errors)
            result.errors.push_back({line, col, std::move(text), message});
    }

    const char* begin;
    const char* end;
    const Point_sink& sink;
    const Point_file_progress& progress;
    Point_file_result& result;

    Delimiter delimiter = Delimiter::comma;
    bool decimal_comma = false;
    bool fast = false; // whether read_plain_line may try each line
    char plain_delimiter = ',';
    std::size_t x_column = 0;
    std::size_t y_column = 1;
    std::vector<Field> fields;
    bool split_ok = true;
    const char* line_start = nullptr;
    std::size_t line_number = 0;
};

} // namespace

Point_file_result read_points(std::string_view text, const Point_file_progress& progress)
{
    Point_file_result result;
    Reader(text, {}, progress, result).run();
    if (!result.ok())
        result.points = {};
    return result;
}

Point_file_result read_points_into(std::string_view text, const Point_sink& sink, const Point_file_progress& progress)
{
    Point_file_result result;
    Reader(text, sink, progress, result).run();
    return result;
}

std::string describe(const Point_file_error& error)
{
    std::string out = std::to_string(error.line) + ':' + std::to_string(error.column) + ": " + error.message;
    if (!error.text.empty())
        out += ": '" + error.text + "'";
    return out;
}

void append_number(std::string& out, double v)
{
    char buf[32];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

} // namespace VELK

// The sums of a fit as JSON lines and as the CSV rows of the SQL aggregates:
// written in shortest round-trip form, read strictly, one line at a time, and
// merged group by group.
#include "app/moments_text.h"

#include "pointfile/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>
#include <unordered_map>

namespace {

using VELK::Moments_2;
using VELK::point_text::printable;

constexpr double infinity = std::numeric_limits<double>::infinity();

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// ---- Writing ---------------------------------------------------------------

// The shortest text that reads back as v, its sign kept (the round trip is to
// the bit); null for what is not a finite number.
void append_number(std::string& out, double v)
{
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Whether v is other than +0 (a -0 too is written, for the bits' sake).
bool has_bits(double v) { return v != 0 || std::signbit(v); }

void append_pair(std::string& out, double a, double b)
{
    out += '[';
    append_number(out, a);
    out += ',';
    append_number(out, b);
    out += ']';
}

// A range of no points (or of values that are not numbers) is null.
void append_range(std::string& out, double lo, double hi)
{
    if (std::isfinite(lo) && std::isfinite(hi) && lo <= hi)
        append_pair(out, lo, hi);
    else
        out += "null";
}

// s as a JSON string: quotes, backslashes and control characters escaped,
// every other byte as it is.
void append_string(std::string& out, std::string_view s)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// ---- Reading one line ------------------------------------------------------

// A range left out of a line of points is not known, and then neither is
// the range of the sums it is merged into: the other lines' range would be
// too narrow.
void forget_unknown_ranges(Moments_2& sum, const Moments_2& a, const Moments_2& b)
{
    const auto unknown = [](const Moments_2& m, double lo, double hi) { return m.rows > 0 && !(lo <= hi); };
    if (unknown(a, a.min_x, a.max_x) || unknown(b, b.min_x, b.max_x)) {
        sum.min_x = infinity;
        sum.max_x = -infinity;
    }
    if (unknown(a, a.min_y, a.max_y) || unknown(b, b.min_y, b.max_y)) {
        sum.min_y = infinity;
        sum.max_y = -infinity;
    }
}

// Whether every number of m is finite, as a merge of finite sums should
// leave them (sums beyond the doubles, or weights, can overflow).
bool finite(const Moments_2& m)
{
    for (const double v : {m.weight, m.mean_x, m.mean_y, m.sxx, m.sxy, m.syy, m.mean_x_low, m.mean_y_low, m.sxx_low,
                           m.sxy_low, m.syy_low})
        if (!std::isfinite(v))
            return false;
    return true;
}

// Where a line is wrong: a 1-based column and what is wrong there.
struct Fault {
    std::size_t column = 0;
    std::string message;
};

// One line read: its moments, or a header to skip.
struct Line_moments {
    Group_moments m;
    bool header = false;
};

// A whole number of digits alone; false when it is none or too large.
bool parse_count(const char* b, const char* e, std::size_t& n, bool& too_large)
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

// A JSON object of the keys moments_json writes, on one line.
class Json_line {
public:
    explicit Json_line(std::string_view line) : b(line.data()), p(line.data()), e(line.data() + line.size()) {}

    bool read(Group_moments& out, Fault& fault)
    {
        if (!read_object(out)) {
            fault = {std::size_t(at - b) + 1, message};
            return false;
        }
        return true;
    }

private:
    enum Key {
        key_n,
        key_weight,
        key_mean,
        key_sxx,
        key_sxy,
        key_syy,
        key_x_range,
        key_y_range,
        key_mean_low,
        key_sums_low,
        key_scale,
        key_group,
        keys
    };

    bool fail(const char* where, std::string what)
    {
        at = where;
        message = std::move(what);
        return false;
    }

    // The end of the value that starts at s, for showing it.
    const char* token_end(const char* s) const
    {
        while (s < e && !is_blank(*s) && *s != ',' && *s != ']' && *s != '}')
            ++s;
        return s;
    }

    void skip_blanks()
    {
        while (p < e && is_blank(*p))
            ++p;
    }

    bool expect(char c, const char* what)
    {
        skip_blanks();
        if (p < e && *p == c) {
            ++p;
            return true;
        }
        if (p == e)
            return fail(p, std::string("the line ends where ") + what + " should be (one object a line)");
        return fail(p, std::string("expected ") + what + ": '" + printable(p, e) + "'");
    }

    bool read_object(Group_moments& out);
    bool read_value(Key key);
    bool read_number(double& v);
    bool read_pair(double& lo, double& hi);
    bool read_scale(int& scale);
    bool read_scales();
    bool check_low_parts();
    bool check_ranges();
    bool read_string(std::string& s);
    bool read_escape(std::string& s);
    bool read_hex4(unsigned& code);

    const char* b;
    const char* p;
    const char* e;
    const char* at = nullptr;
    std::string message;
    const char* value_name = ""; // the key whose value is being read

    std::array<bool, keys> seen{};
    std::size_t n = 0;
    double weight = 0, mean_x = 0, mean_y = 0;
    double sxx = 0, sxy = 0, syy = 0;
    double min_x = infinity, max_x = -infinity, min_y = infinity, max_y = -infinity;
    double mean_x_low = 0, mean_y_low = 0;
    double sxx_low = 0, sxy_low = 0, syy_low = 0;
    int scale_x = 0, scale_y = 0;
    std::string group;
};

constexpr std::array<const char*, 12> json_keys = {"n",       "weight",  "mean",     "sxx",      "sxy",   "syy",
                                                   "x_range", "y_range", "mean_low", "sums_low", "scale", "group"};
constexpr const char* key_list = "n, weight, mean, sxx, sxy, syy, x_range, y_range, mean_low, sums_low, scale, group";

// The largest scale exponent taken: the sums' scales follow the exponents of
// the points' offsets, which doubles keep within about ±1100.
constexpr int max_scale = 2200;

bool Json_line::read_object(Group_moments& out)
{
    if (!expect('{', "'{' (a JSON object, as the first line is)"))
        return false;
    skip_blanks();
    if (p < e && *p == '}')
        return fail(p, "an empty object: n, mean, sxx, sxy and syy are needed");
    for (;;) {
        skip_blanks();
        const char* key_at = p;
        std::string name;
        if (p == e)
            return fail(p, "the line ends where a key should be (one object a line)");
        if (*p != '"')
            return fail(p, "expected a key in double quotes: '" + printable(p, e) + "'");
        if (!read_string(name))
            return false;
        std::size_t k = 0;
        while (k < keys && name != json_keys[k])
            ++k;
        if (k == keys)
            return fail(key_at, "unknown key '" + printable(name.data(), name.data() + name.size()) + "' (the keys are "
                                    + key_list + ")");
        if (seen[k])
            return fail(key_at, "'" + name + "' is given twice");
        seen[k] = true;
        if (!expect(':', "':'") || !read_value(Key(k)))
            return false;
        skip_blanks();
        if (p < e && *p == ',') {
            ++p;
            continue;
        }
        if (!expect('}', "',' or '}'"))
            return false;
        break;
    }
    const char* close = p - 1;
    skip_blanks();
    if (p < e)
        return fail(p, "text after the object: '" + printable(p, e) + "'");
    for (const Key k : {key_n, key_mean, key_sxx, key_sxy, key_syy})
        if (!seen[k])
            return fail(close, std::string("no '") + json_keys[k] + "'");

    out = Group_moments{};
    out.has_group = seen[key_group];
    out.group = std::move(group);
    // The moments of no points are all the same, whatever else was written.
    if (n == 0)
        return true;
    Moments_2& m = out.moments;
    m.rows = n;
    m.weight = seen[key_weight] ? weight : double(n);
    m.mean_x = mean_x;
    m.mean_y = mean_y;
    m.sxx = sxx;
    m.sxy = sxy;
    m.syy = syy;
    m.min_x = min_x;
    m.max_x = max_x;
    m.min_y = min_y;
    m.max_y = max_y;
    m.mean_x_low = mean_x_low;
    m.mean_y_low = mean_y_low;
    m.sxx_low = sxx_low;
    m.sxy_low = sxy_low;
    m.syy_low = syy_low;
    m.scale_x = scale_x;
    m.scale_y = scale_y;
    return check_low_parts() && check_ranges();
}

// A low part is below the last digit of its value (their sum rounds to the
// value), as the sums keep it.
bool Json_line::check_low_parts()
{
    const auto below = [](double hi, double lo) { return hi + lo == hi; };
    if (!below(mean_x, mean_x_low) || !below(mean_y, mean_y_low))
        return fail(b, "mean_low: not below the last digit of the mean");
    if (!below(sxx, sxx_low) || !below(sxy, sxy_low) || !below(syy, syy_low))
        return fail(b, "sums_low: not below the last digits of the sums");
    return true;
}

// The mean lies within the points' range, when the range is given.
bool Json_line::check_ranges()
{
    if (!(weight > 0) && seen[key_weight])
        return true; // points of no weight have no mean: it is 0
    const bool x_inside = !seen[key_x_range] || min_x > max_x || (min_x <= mean_x && mean_x <= max_x);
    const bool y_inside = !seen[key_y_range] || min_y > max_y || (min_y <= mean_y && mean_y <= max_y);
    if (!x_inside || !y_inside) {
        at = b;
        message = std::string("mean: the ") + (x_inside ? "y" : "x") + " mean lies outside " + (x_inside ? "y" : "x")
                  + "_range";
        return false;
    }
    return true;
}

bool Json_line::read_value(Key key)
{
    skip_blanks();
    const char* value_at = p;
    const char* name = json_keys[key];
    value_name = name;
    switch (key) {
    case key_n: {
        const char* s = p;
        while (p < e && is_digit(*p))
            ++p;
        bool too_large = false;
        if ((p - s > 1 && *s == '0') || !parse_count(s, p, n, too_large)
            || (p < e && !is_blank(*p) && *p != ',' && *p != '}'))
            return fail(value_at,
                        too_large ? "n: too large" : "n: not a whole number: '" + printable(s, token_end(s)) + "'");
        return true;
    }
    case key_weight:
    case key_sxx:
    case key_syy: {
        double& v = key == key_weight ? weight : key == key_sxx ? sxx : syy;
        if (!read_number(v))
            return false;
        if (v < 0)
            return fail(value_at, std::string(name) + ": negative: '" + printable(value_at, p) + "'");
        return true;
    }
    case key_sxy:
        return read_number(sxy);
    case key_mean:
        return read_pair(mean_x, mean_y);
    case key_x_range:
    case key_y_range: {
        double& lo = key == key_x_range ? min_x : min_y;
        double& hi = key == key_x_range ? max_x : max_y;
        if (e - p >= 4 && std::string_view(p, 4) == "null") {
            p += 4;
            return true;
        }
        if (!read_pair(lo, hi))
            return false;
        if (!(lo <= hi))
            return fail(value_at, std::string(name) + ": not [min,max] of numbers: '" + printable(value_at, p) + "'");
        return true;
    }
    case key_mean_low:
        return read_pair(mean_x_low, mean_y_low);
    case key_sums_low:
        return expect('[', "'['") && read_number(sxx_low) && expect(',', "','") && read_number(sxy_low)
               && expect(',', "','") && read_number(syy_low) && expect(']', "']'");
    case key_scale:
        return read_scales();
    case key_group:
        if (p == e || *p != '"')
            return fail(p, "group: expected a string: '" + printable(p, e) + "'");
        return read_string(group);
    case keys:
        break;
    }
    return false;
}

// A whole number of at most four digits, with a sign when negative.
bool Json_line::read_scale(int& scale)
{
    skip_blanks();
    const char* s = p;
    const char* q = p;
    if (q < e && *q == '-')
        ++q;
    const char* digits = q;
    while (q < e && is_digit(*q) && q - digits < 5)
        ++q;
    const std::from_chars_result r = std::from_chars(s, q, scale);
    if (q == digits || r.ptr != q || (q < e && !is_blank(*q) && *q != ',' && *q != ']') || scale < -max_scale
        || scale > max_scale)
        return fail(s, "scale: not a whole number from -" + std::to_string(max_scale) + " to "
                           + std::to_string(max_scale) + ": '" + printable(s, token_end(s)) + "'");
    p = q;
    return true;
}

bool Json_line::read_scales()
{
    return expect('[', "'['") && read_scale(scale_x) && expect(',', "','") && read_scale(scale_y) && expect(']', "']'");
}

// A JSON number; finite, as null stands for what is not one.
bool Json_line::read_number(double& v)
{
    skip_blanks();
    if (e - p >= 4 && std::string_view(p, 4) == "null")
        return fail(p, std::string(value_name) + ": null, a value that is not a finite number");
    const char* s = p;
    const char* q = p;
    if (q < e && *q == '-')
        ++q;
    bool ok = q < e && is_digit(*q);
    if (ok && *q == '0')
        ++q;
    else
        while (q < e && is_digit(*q))
            ++q;
    if (ok && q < e && *q == '.') {
        ++q;
        ok = q < e && is_digit(*q);
        while (q < e && is_digit(*q))
            ++q;
    }
    if (ok && q < e && (*q == 'e' || *q == 'E')) {
        ++q;
        if (q < e && (*q == '+' || *q == '-'))
            ++q;
        ok = q < e && is_digit(*q);
        while (q < e && is_digit(*q))
            ++q;
    }
    if (!ok || (q < e && !is_blank(*q) && *q != ',' && *q != ']' && *q != '}'))
        return fail(s, std::string(value_name) + ": not a number: '" + printable(s, token_end(s)) + "'");
    const std::from_chars_result r = std::from_chars(s, q, v);
    if (r.ec == std::errc::result_out_of_range)
        return fail(s, std::string(value_name) + ": out of the range of doubles: '" + printable(s, q) + "'");
    p = q;
    return true;
}

bool Json_line::read_pair(double& lo, double& hi)
{
    return expect('[', "'['") && read_number(lo) && expect(',', "','") && read_number(hi) && expect(']', "']'");
}

bool Json_line::read_hex4(unsigned& code)
{
    code = 0;
    for (int i = 0; i < 4; ++i, ++p) {
        if (p == e)
            return fail(p, "the line ends inside \\u");
        const char c = *p;
        const int d = is_digit(c)            ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0)
            return fail(p, "\\u needs four hexadecimal digits");
        code = code * 16 + unsigned(d);
    }
    return true;
}

void append_utf8(std::string& s, unsigned code)
{
    if (code < 0x80) {
        s += char(code);
    } else if (code < 0x800) {
        s += char(0xC0 | (code >> 6));
        s += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        s += char(0xE0 | (code >> 12));
        s += char(0x80 | ((code >> 6) & 0x3F));
        s += char(0x80 | (code & 0x3F));
    } else {
        s += char(0xF0 | (code >> 18));
        s += char(0x80 | ((code >> 12) & 0x3F));
        s += char(0x80 | ((code >> 6) & 0x3F));
        s += char(0x80 | (code & 0x3F));
    }
}

// After a backslash.
bool Json_line::read_escape(std::string& s)
{
    const char* escape_at = p - 1;
    if (p == e)
        return fail(escape_at, "the line ends inside a string");
    const char c = *p++;
    switch (c) {
    case '"':
    case '\\':
    case '/':
        s += c;
        return true;
    case 'b':
        s += '\b';
        return true;
    case 'f':
        s += '\f';
        return true;
    case 'n':
        s += '\n';
        return true;
    case 'r':
        s += '\r';
        return true;
    case 't':
        s += '\t';
        return true;
    case 'u':
        break;
    default:
        return fail(escape_at, "unknown escape: '" + printable(escape_at, p) + "'");
    }
    unsigned code = 0;
    if (!read_hex4(code))
        return false;
    if (code >= 0xDC00 && code <= 0xDFFF)
        return fail(escape_at, "a low surrogate without a high one before it");
    if (code >= 0xD800 && code <= 0xDBFF) {
        unsigned low = 0;
        if (e - p < 2 || p[0] != '\\' || p[1] != 'u')
            return fail(escape_at, "a high surrogate without a low one after it");
        p += 2;
        if (!read_hex4(low))
            return false;
        if (low < 0xDC00 || low > 0xDFFF)
            return fail(escape_at, "a high surrogate without a low one after it");
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(s, code);
    return true;
}

bool Json_line::read_string(std::string& s)
{
    const char* open = p;
    ++p; // the opening quote
    const char* run = p;
    while (p < e && *p != '"') {
        const auto u = static_cast<unsigned char>(*p);
        if (u < 0x20)
            return fail(p, "a control character in a string (write it as \\u00XX)");
        if (*p != '\\') {
            const std::size_t len = VELK::point_text::utf8_length(reinterpret_cast<const unsigned char*>(p),
                                                                  reinterpret_cast<const unsigned char*>(e));
            if (len == 0)
                return fail(p, "not UTF-8: '" + printable(p, e) + "'");
            p += len;
            continue;
        }
        s.append(run, p);
        ++p;
        if (!read_escape(s))
            return false;
        run = p;
    }
    if (p == e)
        return fail(open, "a string that does not close");
    s.append(run, p);
    ++p;
    return true;
}

// ---- CSV rows of the SQL aggregates ---------------------------------------

constexpr std::array<const char*, 6> csv_names = {"count", "avgx", "avgy", "sxx", "sxy", "syy"};
// The names the query gives its columns, as a header line shows them.
constexpr std::array<const char*, 6> csv_header = {"n", "avgx", "avgy", "sxx", "sxy", "syy"};

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

bool same_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

// Whether a field is SQL's missing value as the engines print it: nothing,
// or NULL.
bool is_null(std::string_view s) { return s.empty() || s == "NULL" || s == "null"; }

// A number as the engines print doubles: a sign, digits with or without a
// point, an exponent; not inf or NaN.
bool parse_double(std::string_view s, double& v, bool& out_of_range)
{
    out_of_range = false;
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const char* b = s.data();
    const char* e = b + s.size();
    const char* q = b;
    if (q < e && *q == '-')
        ++q;
    if (q == e || !(is_digit(*q) || *q == '.'))
        return false;
    const std::from_chars_result r = std::from_chars(b, e, v);
    out_of_range = r.ec == std::errc::result_out_of_range && r.ptr == e;
    return r.ec == std::errc() && r.ptr == e;
}

// A group's field: in double quotes (an inner quote doubled), as a CSV writer
// quotes it, or as it is.
bool unquote_group(std::string_view field, std::size_t column, std::string& group, Fault& fault)
{
    group.clear();
    if (field.empty() || field.front() != '"') {
        group.assign(field);
    } else {
        std::size_t i = 1;
        for (;;) {
            if (i >= field.size()) {
                fault = {column, "group: its quote does not close: '"
                                     + printable(field.data(), field.data() + field.size()) + "'"};
                return false;
            }
            if (field[i] == '"') {
                if (i + 1 < field.size() && field[i + 1] == '"') {
                    group += '"';
                    i += 2;
                    continue;
                }
                if (i + 1 != field.size()) {
                    fault = {column + i + 1, "group: text after its closing quote: '"
                                                 + printable(field.data() + i + 1, field.data() + field.size()) + "'"};
                    return false;
                }
                break;
            }
            group += field[i++];
        }
    }
    if (!VELK::point_text::valid_utf8(group.data(), group.data() + group.size())) {
        fault = {column, "group: not UTF-8: '" + printable(field.data(), field.data() + field.size()) + "'"};
        return false;
    }
    return true;
}

// The six numbers of a row, the count first; fields[i] starts at column
// columns[i].
bool read_csv_numbers(const std::array<std::string_view, 6>& fields, const std::array<std::size_t, 6>& columns,
                      Moments_2& m, Fault& fault)
{
    const std::string_view count_text = trimmed(fields[0]);
    std::size_t count = 0;
    bool too_large = false;
    if (is_null(count_text)) {
        fault = {columns[0], "count: no value (a count is 0 or more)"};
        return false;
    }
    if (!parse_count(count_text.data(), count_text.data() + count_text.size(), count, too_large)) {
        fault = {columns[0], too_large
                                 ? std::string("count: too large")
                                 : "count: not a whole number: '"
                                       + printable(count_text.data(), count_text.data() + count_text.size()) + "'"};
        return false;
    }
    std::array<double, 5> v{};
    for (std::size_t i = 1; i < 6; ++i) {
        const std::string_view s = trimmed(fields[i]);
        const std::string shown = printable(s.data(), s.data() + s.size());
        const std::string name = csv_names[i];
        if (is_null(s)) {
            if (count == 0)
                continue;
            fault = {columns[i], name + ": no value, but the count is " + std::to_string(count)};
            return false;
        }
        if (count == 0) {
            fault = {columns[i], name + ": a value, but the count is 0: '" + shown + "'"};
            return false;
        }
        bool out_of_range = false;
        if (!parse_double(s, v[i - 1], out_of_range)) {
            fault = {columns[i],
                     name + (out_of_range ? ": out of the range of doubles: '" : ": not a number: '") + shown + "'"};
            return false;
        }
        if ((i == 3 || i == 5) && v[i - 1] < 0) {
            fault = {columns[i], name + ": negative: '" + shown + "'"};
            return false;
        }
    }
    m = Moments_2{};
    if (count == 0)
        return true;
    m.rows = count;
    m.weight = double(count);
    m.mean_x = v[0];
    m.mean_y = v[1];
    m.sxx = v[2];
    m.sxy = v[3];
    m.syy = v[4];
    return true;
}

// One CSV row; first says whether it is the text's first line, which may be
// the query's column names.
bool read_csv_line(std::string_view line, bool first, Line_moments& out, Fault& fault)
{
    // Spark's command line separates fields with tabs.
    std::size_t tabs = 0;
    for (const char c : line)
        tabs += c == '\t';
    const char delimiter = tabs >= 5 ? '\t' : ',';

    // The six numbers are the last six fields: a group before them may hold
    // the delimiter when its value does.
    std::array<std::size_t, 6> cut{}; // the delimiters before each of the six, from the right
    std::size_t found = 0;
    for (std::size_t i = line.size(); i-- > 0 && found < 6;)
        if (line[i] == delimiter)
            cut[5 - found++] = i;
    if (found < 5) {
        fault = {line.size() + 1, std::to_string(found + 1)
                                      + " fields; a row has six (count,avgx,avgy,sxx,sxy,syy), or seven with the "
                                        "group first"};
        return false;
    }
    const bool grouped = found == 6;
    std::array<std::string_view, 6> fields;
    std::array<std::size_t, 6> columns{};
    for (std::size_t i = 0; i < 6; ++i) {
        // Without a group the count starts the line (cut[0] is not set).
        const std::size_t start = i == 0 && !grouped ? 0 : cut[i] + 1;
        const std::size_t end = i + 1 < 6 ? cut[i + 1] : line.size();
        fields[i] = line.substr(start, end - start);
        columns[i] = start + 1;
    }
    if (first) {
        bool header = true;
        for (std::size_t i = 0; i < 6; ++i)
            header &= same_ignoring_case(trimmed(fields[i]), csv_header[i]);
        if (header) {
            out.header = true;
            return true;
        }
    }
    out = Line_moments{};
    out.m.has_group = grouped;
    if (grouped && !unquote_group(line.substr(0, cut[0]), 1, out.m.group, fault))
        return false;
    return read_csv_numbers(fields, columns, out.m.moments, fault);
}

} // namespace

std::string moments_json(const Group_moments& g)
{
    const Moments_2& m = g.moments;
    std::string out = "{\"n\":" + std::to_string(m.rows);
    out += ",\"weight\":";
    append_number(out, m.weight);
    out += ",\"mean\":";
    append_pair(out, m.mean_x, m.mean_y);
    out += ",\"sxx\":";
    append_number(out, m.sxx);
    out += ",\"sxy\":";
    append_number(out, m.sxy);
    out += ",\"syy\":";
    append_number(out, m.syy);
    out += ",\"x_range\":";
    append_range(out, m.min_x, m.max_x);
    out += ",\"y_range\":";
    append_range(out, m.min_y, m.max_y);
    // The parts below the last digits, and the scales of extreme spreads,
    // where there are any: with them the sums merge as exactly as in one run.
    if (has_bits(m.mean_x_low) || has_bits(m.mean_y_low)) {
        out += ",\"mean_low\":";
        append_pair(out, m.mean_x_low, m.mean_y_low);
    }
    if (has_bits(m.sxx_low) || has_bits(m.sxy_low) || has_bits(m.syy_low)) {
        out += ",\"sums_low\":[";
        append_number(out, m.sxx_low);
        out += ',';
        append_number(out, m.sxy_low);
        out += ',';
        append_number(out, m.syy_low);
        out += ']';
    }
    if (m.scale_x != 0 || m.scale_y != 0)
        out += ",\"scale\":[" + std::to_string(m.scale_x) + ',' + std::to_string(m.scale_y) + ']';
    if (g.has_group) {
        out += ",\"group\":";
        append_string(out, g.group);
    }
    out += "}\n";
    return out;
}

bool read_moments(std::string_view text, std::vector<Group_moments>& groups, std::string& error)
{
    std::vector<Group_moments> read;
    std::unordered_map<std::string, std::size_t> index; // group -> its entry in read
    std::size_t line_number = 0;
    std::size_t first_line = 0; // the first line that is not blank; 0 before it
    bool json = false;
    auto fail = [&](std::size_t column, const std::string& message) {
        error = std::to_string(line_number) + ':' + std::to_string(column) + ": " + message;
        return false;
    };
    for (std::size_t at = 0; at < text.size();) {
        ++line_number;
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > moments_max_line)
            return fail(moments_max_line + 1,
                        "the line is too long (more than " + std::to_string(moments_max_line) + " bytes)");
        std::size_t lead = 0;
        while (lead < line.size() && is_blank(line[lead]))
            ++lead;
        if (lead == line.size())
            continue;
        const bool first = first_line == 0;
        if (first) {
            first_line = line_number;
            json = line[lead] == '{';
        }
        Line_moments got;
        Fault fault;
        if (json ? !Json_line(line).read(got.m, fault) : !read_csv_line(line, first, got, fault))
            return fail(fault.column, fault.message);
        if (got.header)
            continue;
        if (!read.empty() && got.m.has_group != read.front().has_group)
            return fail(1, std::string(got.m.has_group ? "a group, but" : "no group, but") + " line "
                               + std::to_string(first_line) + (got.m.has_group ? " has none" : " has one"));
        const auto [it, added] = index.try_emplace(got.m.group, read.size());
        if (added) {
            read.push_back(std::move(got.m));
            continue;
        }
        Moments_2& whole = read[it->second].moments;
        Moments_2 sum = VELK::merged(whole, got.m.moments);
        forget_unknown_ranges(sum, whole, got.m.moments);
        if (!finite(sum))
            return fail(1, "the sums with this line's leave the range of doubles");
        whole = sum;
    }
    if (read.empty()) {
        line_number = first_line == 0 ? 1 : first_line;
        return fail(1,
                    first_line == 0 ? "no moments: the text is empty or blank" : "no moments: only the column names");
    }
    groups = std::move(read);
    return true;
}

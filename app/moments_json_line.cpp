// A line of the moments' text that holds one JSON object, read strictly: the
// keys moments_json writes, each once, their values of the right kind.
#include "app/moments_line.h"

#include "pointfile/number_text.h"

#include <array>
#include <limits>

namespace moments_line {

namespace {

using VELK::Moments_2;
using VELK::point_text::printable;

// The ranges start as min = infinity and max = -infinity, so min > max marks a range that is not
// known.
constexpr double infinity = std::numeric_limits<double>::infinity();

// The end of the JSON number that starts at q (-?(0|[1-9][0-9]*)(.[0-9]+)?
// ([eE][+-]?[0-9]+)?), or null when there is none.
const char* json_number_end(const char* q, const char* e)
{
    // Null when there is not one digit, which makes "-", "1." and "1e" fail below.
    const auto digits = [e](const char* d) {
        const char* start = d;
        while (d < e && is_digit(*d))
            ++d;
        return d == start ? nullptr : d;
    };
    if (q < e && *q == '-')
        ++q;
    // A leading zero stands alone: for "012" the end is just after the 0, and read_number then
    // refuses it because a digit cannot follow a value.
    if (q < e && *q == '0')
        ++q;
    else if ((q = digits(q)) == nullptr)
        return nullptr;
    if (q < e && *q == '.' && (q = digits(q + 1)) == nullptr)
        return nullptr;
    if (q < e && (*q == 'e' || *q == 'E')) {
        ++q;
        if (q < e && (*q == '+' || *q == '-'))
            ++q;
        q = digits(q);
    }
    return q;
}

// A JSON object of the keys moments_json writes, on one line.
class Json_line {
public:
    // Keeps pointers into the caller's line, without a copy: b is its start, p the next byte to
    // read, e its end. No terminating zero is assumed, so p is compared with e before a byte is
    // read. The values collect in the fields below, and finish moves them to the result after the
    // closing brace.
    explicit Json_line(std::string_view line) : b(line.data()), p(line.data()), e(line.data() + line.size()) {}

    bool read(Group_moments& out, Fault& fault)
    {
        if (!read_object(out)) {
            // The column counts bytes from 1: a fault at the first byte of the line gives 1. The
            // readers set at and message through fail before they return false, so both are filled
            // here.
            fault = {std::size_t(at - b) + 1, message};
            return false;
        }
        return true;
    }

private:
    // The enumerators index both seen and json_keys, so their order must match that of json_keys.
    // keys stays last, as it is the number of keys; a new key also needs its case in read_value.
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

    // Always false, so that a reader can record the fault and give up in one return statement.
    bool fail(const char* where, std::string what)
    {
        at = where;
        message = std::move(what);
        return false;
    }

    // Whether c may follow a value.
    static bool ends_value(char c) { return is_blank(c) || c == ',' || c == ']' || c == '}'; }

    // The end of the value that starts at s, for showing it.
    const char* token_end(const char* s) const
    {
        while (s < e && !ends_value(*s))
            ++s;
        return s;
    }

    // Takes a null, if one is next.
    bool is_null()
    {
        // Looks at four bytes only. In "nullx" the x is left for read_object, which finds neither
        // a comma nor a brace there and refuses it.
        if (e - p < 4 || std::string_view(p, 4) != "null")
            return false;
        p += 4;
        return true;
    }

    void skip_blanks()
    {
        while (p < e && is_blank(*p))
            ++p;
    }

    bool expect(char c, const char* what)
    {
        // Blanks are skipped before c but not after it, so whatever reads next has to skip its
        // own.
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
    bool read_member();
    bool finish(Group_moments& out);
    bool read_value(Key key);
    bool read_count();
    bool read_sum(Key key);
    bool read_range(Key key);
    bool read_group();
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

    // Tells a key left out from one given with its default value; it also catches a key given
    // twice.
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

// In the order of Key. The size is written out, so it changes together with the enum and with
// key_list, which is the text shown for an unknown key.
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
        if (!read_member())
            return false;
        skip_blanks();
        // A comma promises another member, so in {"n":1,} read_member meets the brace where a key
        // should be and fails.
        if (p == e || *p != ',')
            break;
        ++p;
    }
    if (!expect('}', "',' or '}'"))
        return false;
    return finish(out);
}

// "key":value
bool Json_line::read_member()
{
    skip_blanks();
    // Kept because read_string moves p past the name, while the faults below should point at its
    // opening quote.
    const char* key_at = p;
    if (p == e)
        return fail(p, "the line ends where a key should be (one object a line)");
    if (*p != '"')
        return fail(p, "expected a key in double quotes: '" + printable(p, e) + "'");
    std::string name;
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
    return expect(':', "':'") && read_value(Key(k));
}

// After the closing brace: nothing more on the line, every key needed, and
// the values as the sums have them.
bool Json_line::finish(Group_moments& out)
{
    // expect has just taken the brace, so it is the byte before p; a missing key is reported
    // there.
    const char* close = p - 1;
    skip_blanks();
    if (p < e)
        return fail(p, "text after the object: '" + printable(p, e) + "'");
    for (const Key k : {key_n, key_mean, key_sxx, key_sxy, key_syy})
        if (!seen[k])
            return fail(close, std::string("no '") + json_keys[k] + "'");

    // Everything is assigned before the last two checks, so out may be filled even when they
    // return false; only the result tells whether it counts.
    out = Group_moments{};
    out.has_group = seen[key_group];
    out.group = std::move(group);
    // The moments of no points are all the same, whatever else was written.
    if (n == 0)
        return true;
    Moments_2& m = out.moments;
    m.rows = n;
    // Without a weight each point counts as 1, so n = 5 gives a weight of 5.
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
    // For example 1 + 1e-20 rounds back to 1 and passes, while 1 + 0.5 does not. A low part left
    // out is 0 and passes with any value. The faults point at the start of the line, as the places
    // of the values are not kept.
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
    // A weight that was read cannot be negative, so this is a weight of 0. The test of seen
    // matters because a weight left out also leaves the field at 0, although finish has then used
    // n instead.
    if (!(weight > 0) && seen[key_weight])
        return true; // points of no weight have no mean: it is 0
    // A range given as null keeps min > max and excludes nothing, like one left out. With [1,3] a
    // mean of 3 passes and a mean of 4 fails.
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
    // Set before the value is read, as read_sum, read_range and read_number serve several keys and
    // name the current one in their messages.
    value_name = json_keys[key];
    switch (key) {
    case key_n:
        return read_count();
    case key_weight:
    case key_sxx:
    case key_syy:
        return read_sum(key);
    // Read without the sign check of read_sum, as a sum of products may be negative.
    case key_sxy:
        return read_number(sxy);
    case key_mean:
        return read_pair(mean_x, mean_y);
    case key_x_range:
    case key_y_range:
        return read_range(key);
    case key_mean_low:
        return read_pair(mean_x_low, mean_y_low);
    // The order is sxx, sxy, syy, as moments_json writes them.
    case key_sums_low:
        return expect('[', "'['") && read_number(sxx_low) && expect(',', "','") && read_number(sxy_low)
               && expect(',', "','") && read_number(syy_low) && expect(']', "']'");
    case key_scale:
        return read_scales();
    case key_group:
        return read_group();
    case keys:
        // Not reached from read_member, which refuses a name that is not in json_keys; it
        // completes the switch.
        break;
    }
    return false;
}

bool Json_line::read_count()
{
    const char* s = p;
    while (p < e && is_digit(*p))
        ++p;
    bool too_large = false;
    // "0" is taken but "07" is not. "-1" leaves no digits for parse_count, and "1.5" stops at the
    // point, which cannot follow a value. too_large is set by parse_count alone and picks the
    // message.
    if ((p - s > 1 && *s == '0') || !parse_count(s, p, n, too_large) || (p < e && !ends_value(*p)))
        return fail(s, too_large ? "n: too large" : "n: not a whole number: '" + printable(s, token_end(s)) + "'");
    return true;
}

// The weight or a sum of squares: not negative.
bool Json_line::read_sum(Key key)
{
    const char* s = p;
    double& v = key == key_weight ? weight : key == key_sxx ? sxx : syy;
    if (!read_number(v))
        return false;
    // A -0 gets through, since it is not less than 0.
    if (v < 0)
        return fail(s, std::string(value_name) + ": negative: '" + printable(s, p) + "'");
    return true;
}

// [min,max], or null for no range.
bool Json_line::read_range(Key key)
{
    const char* s = p;
    double& lo = key == key_x_range ? min_x : min_y;
    double& hi = key == key_x_range ? max_x : max_y;
    // A null leaves the infinities in place, so the range counts as unknown, just as if the key
    // were left out.
    if (is_null())
        return true;
    if (!read_pair(lo, hi))
        return false;
    if (!(lo <= hi))
        return fail(s, std::string(value_name) + ": not [min,max] of numbers: '" + printable(s, p) + "'");
    return true;
}

bool Json_line::read_group()
{
    // Checked here because read_string steps over the first byte without looking at it.
    if (p == e || *p != '"')
        return fail(p, "group: expected a string: '" + printable(p, e) + "'");
    return read_string(group);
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
    // Stopping after five digits keeps the number within an int. 12345 is read and then fails the
    // bounds; 123456 stops before the 6, which cannot end a value, and fails too.
    while (q < e && is_digit(*q) && q - digits < 5)
        ++q;
    const std::from_chars_result r = std::from_chars(s, q, scale);
    if (q == digits || r.ptr != q || (q < e && !ends_value(*q)) || scale < -max_scale || scale > max_scale)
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
    // moments_json writes null for a number that is not finite, so this gets a message of its own
    // rather than "not a number".
    if (e - p >= 4 && std::string_view(p, 4) == "null")
        return fail(p, std::string(value_name) + ": null, a value that is not a finite number");
    const char* s = p;
    const char* q = json_number_end(s, e);
    // The form is checked before from_chars, which by itself would also take texts such as "inf",
    // "nan" or "01" that JSON does not allow.
    if (q == nullptr || (q < e && !ends_value(*q)))
        return fail(s, std::string(value_name) + ": not a number: '" + printable(s, token_end(s)) + "'");
    const std::from_chars_result r = std::from_chars(s, q, v);
    // 1e999 has the right form, but no double holds it.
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
    // Takes exactly four digits and leaves p after them, or at the first wrong one. "00e9" runs
    // through 0, 0, 14 and 14 * 16 + 9 = 233.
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

// Expects a code point that is no surrogate and at most 0x10FFFF, which read_escape sees to. 0xE9
// takes two bytes: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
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
    // The caller has already stepped over the backslash; faults in the escape as a whole point
    // back at it.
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
    // A low surrogate is valid only as the second half of a pair, and that half is read below, so
    // one met here stands alone.
    if (code >= 0xDC00 && code <= 0xDFFF)
        return fail(escape_at, "a low surrogate without a high one before it");
    if (code >= 0xD800 && code <= 0xDBFF) {
        unsigned low = 0;
        // The length is tested first, so that neither byte is read past the end of the line.
        if (e - p < 2 || p[0] != '\\' || p[1] != 'u')
            return fail(escape_at, "a high surrogate without a low one after it");
        p += 2;
        if (!read_hex4(low))
            return false;
        if (low < 0xDC00 || low > 0xDFFF)
            return fail(escape_at, "a high surrogate without a low one after it");
        // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        // The largest pair gives 0x10FFFF.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(s, code);
    return true;
}

// Needs p at the opening quote and appends to s, which the callers pass empty. Plain bytes are not
// copied one by one: run marks the first byte not yet copied, and the stretch up to p is appended
// at an escape or at the closing quote.
bool Json_line::read_string(std::string& s)
{
    const char* open = p;
    ++p; // the opening quote
    const char* run = p;
    while (p < e && *p != '"') {
        // Unsigned, because where char is signed the bytes of a multi-byte character would be
        // negative and look like control characters.
        const auto u = static_cast<unsigned char>(*p);
        if (u < 0x20)
            return fail(p, "a control character in a string (write it as \\u00XX)");
        if (*p != '\\') {
            const std::size_t len = VELK::point_text::utf8_length(reinterpret_cast<const unsigned char*>(p),
                                                                  reinterpret_cast<const unsigned char*>(e));
            if (len == 0)
                return fail(p, "not UTF-8: '" + printable(p, e) + "'");
            // Steps over the whole character, so the loop looks only at first bytes.
            p += len;
            continue;
        }
        s.append(run, p);
        ++p;
        if (!read_escape(s))
            return false;
        // The copying resumes after the escape; otherwise its raw text would follow the decoded
        // character. For a\tb the pieces are "a", a tab and "b".
        run = p;
    }
    // Points at the opening quote, as the end of the line would not show which string is left
    // open.
    if (p == e)
        return fail(open, "a string that does not close");
    s.append(run, p);
    ++p;
    return true;
}

} // namespace

// A new Json_line for each call, so no key or value of one line carries over to the next.
bool read_json(std::string_view line, Group_moments& out, Fault& fault) { return Json_line(line).read(out, fault); }

} // namespace moments_line

#include "pointfile/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace VELK::point_text {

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

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits before the decimal point from p on, and p after them: how many
// there are from the first significant one on; significant is set when
// there is one.
long whole_digits(const char*& p, const char* e, bool& significant)
{
    long count = 0;
    for (; p < e && is_digit(*p); ++p) {
        if (*p != '0')
            significant = true;
        if (significant)
            ++count;
    }
    return count;
}

// The digits after the decimal point from p on, and p after them: how many
// zeros come before the first significant digit, unless the whole part had
// one.
long leading_zeros_of_fraction(const char*& p, const char* e, bool significant)
{
    long zeros = 0;
    for (; p < e && is_digit(*p); ++p) {
        if (significant)
            continue;
        if (*p != '0')
            significant = true;
        else
            ++zeros;
    }
    return zeros;
}

// The exponent from p on, without its 'e', its size held at a million.
long exponent_of(const char* p, const char* e)
{
    bool negative = false;
    if (p < e && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    long exponent = 0;
    for (; p < e && is_digit(*p); ++p)
        exponent = std::min(exponent * 10 + (*p - '0'), 1000000L);
    return negative ? -exponent : exponent;
}

} // namespace

// Whether a number that std::from_chars found out of range is too small
// rather than too large: its decimal magnitude, the position of its first
// significant digit plus the exponent, is below one.
bool underflows(const char* p, const char* e)
{
    if (p < e && (*p == '-' || *p == '+'))
        ++p;
    bool significant = false;
    long magnitude = whole_digits(p, e, significant);
    if (p < e && *p == '.')
        magnitude -= leading_zeros_of_fraction(++p, e, significant);
    long exponent = 0;
    if (p < e && (*p == 'e' || *p == 'E'))
        exponent = exponent_of(p + 1, e);
    return magnitude + exponent < 1;
}

// Parses [b, e) as a whole number text; on failure returns the message.
// A decimal comma read as a point sets *comma_read, when given.
const char* parse_number(const char* b, const char* e, bool decimal_comma, double& v, bool* comma_read)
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
            if (comma_read)
                *comma_read = true;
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

} // namespace VELK::point_text

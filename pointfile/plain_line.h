#pragma once
// The common line of a point file, "x,y" and its line end with nothing
// around the numbers, found and read at once: the first 64 bytes of the
// line are sorted into digits, delimiters and line ends sixteen at a time,
// and the two numbers are read from what that tells, to the same doubles
// as std::from_chars gives. Where the next line starts depends only on
// where this one ends, so the reading of one line's numbers overlaps the
// finding of the next lines. Any other line is left to the caller. No Qt.
#include "pointfile/decimal_number.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VELK::point_text {

namespace internal {

// The bytes of a window of 64 that are digits, delimiters and line ends, a
// bit each, the first byte the lowest bit.
struct Line_window {
    std::uint64_t digit = 0, delimiter = 0, line_end = 0;
};

#if defined(__SSE2__)
[[gnu::always_inline]] inline Line_window line_window(const char* p, char delimiter)
{
    Line_window w;
    const __m128i below_zero = _mm_set1_epi8('0' - 1), above_nine = _mm_set1_epi8('9' + 1);
    const __m128i d = _mm_set1_epi8(delimiter), nl = _mm_set1_epi8('\n');
    for (int i = 0; i < 4; ++i) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const auto bits = [](__m128i m) { return std::uint64_t(std::uint16_t(_mm_movemask_epi8(m))); };
        const int at = 16 * i;
        w.digit |= bits(_mm_and_si128(_mm_cmpgt_epi8(c, below_zero), _mm_cmplt_epi8(c, above_nine))) << at;
        w.delimiter |= bits(_mm_cmpeq_epi8(c, d)) << at;
        w.line_end |= bits(_mm_cmpeq_epi8(c, nl)) << at;
    }
    return w;
}
#endif

// The bits of positions [from, to) of a window, to < 64.
[[gnu::always_inline]] inline std::uint64_t span(int from, int to)
{
    return ((std::uint64_t(1) << to) - 1) & ~((std::uint64_t(1) << from) - 1);
}

// The powers of ten that doubles hold exactly, and their reciprocals.
constexpr double exact_powers_of_ten[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr double reciprocal_powers_of_ten[23] = {1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                                 1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                                 1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};

// n/10^k for 0 < n < 2^62 and 0 < k <= 22, in doubles: n as h + l (both
// exact), q = h/10^k rounded, its remainder h - q·10^k exact by a fused
// multiply-add, and the rest of the quotient c from it and l, good to
// about 2^-51 of q's last bit. q + c rounded is the nearest double unless
// q + c lies within 2^-41 of a last bit of halfway between two doubles:
// then false leaves it to decimal_value. The multiply-add is one
// instruction where the caller is built for the machine's (the line
// reader is, where the machine has one), else the library's, as exact.
[[gnu::always_inline]] inline bool nearly_scaled(std::uint64_t n, int k, double& v)
{
#if defined(__GNUC__) && defined(__x86_64__)
    const double p = exact_powers_of_ten[k];
    const double h = double(std::int64_t(n));
    const double l = double(std::int64_t(n - std::uint64_t(std::int64_t(h))));
    const double q = h / p;
    const double r = __builtin_fma(-q, p, h);
    double c = (r + l) * reciprocal_powers_of_ten[k];
    // c as rounded, so that a build that fuses multiplies into additions
    // cannot take its product unrounded into t alone: e below is exact
    // only for the c that t was summed from.
    __asm__("" : "+x"(c));
    const double t = q + c;
    const double e = (q - t) + c; // exactly q + c - t: |q| > |c|
    std::uint64_t bits;
    std::memcpy(&bits, &t, sizeof bits);
    const std::uint64_t half_bits = (bits & 0x7FF0000000000000u) - (std::uint64_t(53) << 52);
    double half; // half of t's last bit
    std::memcpy(&half, &half_bits, sizeof half);
    if (!(half - __builtin_fabs(e) > half * 0x1p-40))
        return false;
    v = t;
    return true;
#else
    (void)n, (void)k, (void)v;
    return false;
#endif
}

// Reads the field [from, to) of the window at p when it is a plain decimal
// number: an optional minus sign, at most 19 digits with at most one point
// among them, nothing else.
[[gnu::always_inline]] inline bool plain_field(const char* p, const Line_window& w, int from, int to, double& v)
{
    const bool negative = p[from] == '-';
    const int first = from + negative;
    if (first >= to)
        return false;
    const std::uint64_t field = span(first, to);
    const std::uint64_t others = field & ~w.digit;
    if ((others & (others - 1)) != 0 || (others != 0 && p[__builtin_ctzll(others)] != '.'))
        return false;
    const int digits = to - first - (others != 0);
    if (digits == 0 || digits > 19)
        return false;
    const int point = others ? __builtin_ctzll(others) : to;
    const int whole = point - first, fraction = others ? to - point - 1 : 0;
    const std::uint64_t n =
        value_of_run(p + first, whole) * powers_of_ten[fraction] + value_of_run(p + point + 1, fraction);
    double d;
    if (!(fraction > 0 && fraction <= 22 && n < (std::uint64_t(1) << 62) && nearly_scaled(n, fraction, d)))
        d = n == 0 ? 0.0 : decimal_value(n, -fraction);
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    bits |= std::uint64_t(negative) << 63;
    std::memcpy(&v, &bits, sizeof v);
    return true;
}

} // namespace internal

// The bytes quick_plain_line needs after the start of a line.
constexpr long plain_line_room = 96;

// Reads the line at p, at least plain_line_room bytes before end, when it
// is x, the delimiter, y and a line end ("\n" or "\r\n"), both numbers plain
// decimal ones (as quick_decimal reads them, without exponent) and the line
// shorter than 64 bytes: sets x and y, and returns the start of the next
// line and in number_end the end of y. Returns nullptr for any other line.
[[gnu::always_inline]] inline const char* quick_plain_line(const char* p, const char* end, char delimiter, double& x,
                                                           double& y, const char*& number_end)
{
#if defined(__SSE2__)
    using namespace internal;
    if (end - p < plain_line_room)
        return nullptr;
    const Line_window w = line_window(p, delimiter);
    if (w.delimiter == 0 || w.line_end == 0)
        return nullptr;
    const int d = __builtin_ctzll(w.delimiter), nl = __builtin_ctzll(w.line_end);
    if (d > nl)
        return nullptr;
    const int y_end = nl > d + 1 && p[nl - 1] == '\r' ? nl - 1 : nl;
    if (!plain_field(p, w, 0, d, x) || !plain_field(p, w, d + 1, y_end, y))
        return nullptr;
    number_end = p + y_end;
    return p + nl + 1;
#else
    (void)p, (void)end, (void)delimiter, (void)x, (void)y, (void)number_end;
    return nullptr;
#endif
}

} // namespace VELK::point_text

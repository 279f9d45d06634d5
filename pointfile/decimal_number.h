#pragma once
// The value of a decimal number from its digits, to the double nearest to
// it (ties to even), as std::from_chars gives it: the digits read eight at
// a time into a whole number w of at most 19 digits, and w·10^power for
// |power| <= 27 rounded from exact bits. The point reader's quick way to
// the numbers of a plain line (pointfile/plain_line.h). No Qt.
#include <cstdint>
#include <cstring>

namespace VELK::point_text {

namespace internal {

// The powers of five below 2^63.
constexpr std::uint64_t powers_of_five[28] = {1u,
                                              5u,
                                              25u,
                                              125u,
                                              625u,
                                              3125u,
                                              15625u,
                                              78125u,
                                              390625u,
                                              1953125u,
                                              9765625u,
                                              48828125u,
                                              244140625u,
                                              1220703125u,
                                              6103515625u,
                                              30517578125u,
                                              152587890625u,
                                              762939453125u,
                                              3814697265625u,
                                              19073486328125u,
                                              95367431640625u,
                                              476837158203125u,
                                              2384185791015625u,
                                              11920928955078125u,
                                              59604644775390625u,
                                              298023223876953125u,
                                              1490116119384765625u,
                                              7450580596923828125u};

[[gnu::always_inline]] inline std::uint64_t load8(const char* q)
{
    std::uint64_t chunk;
    std::memcpy(&chunk, q, 8);
    return chunk;
}

// The value of the n digits at q, 1 <= n <= 8; q + 8 must lie within the
// text. The bytes after the digits (and what taking off '0' borrows from
// them) are shifted out, zeros (digits 0) come in before the first digit.
[[gnu::always_inline]] inline std::uint64_t value_of_digits(const char* q, int n)
{
    std::uint64_t chunk = (load8(q) - 0x3030303030303030u) << (8 * (8 - n));
    chunk = chunk * 10 + (chunk >> 8);
    return ((chunk & 0x000000FF000000FFu) * 0x000F424000000064u
            + ((chunk >> 16) & 0x000000FF000000FFu) * 0x0000271000000001u)
           >> 32;
}

// The value of the n digits at q, 0 <= n <= 19; the eight bytes from q on
// must lie within the text.
[[gnu::always_inline]] inline std::uint64_t value_of_run(const char* q, int n)
{
    if (n == 0)
        return 0;
    if (n <= 8)
        return value_of_digits(q, n);
    if (n <= 16)
        return value_of_digits(q, n - 8) * 100000000u + value_of_digits(q + n - 8, 8);
    return (value_of_digits(q, n - 16) * 100000000u + value_of_digits(q + n - 16, 8)) * 100000000u
           + value_of_digits(q + n - 8, 8);
}

constexpr std::uint64_t powers_of_ten[20] = {1u,
                                             10u,
                                             100u,
                                             1000u,
                                             10000u,
                                             100000u,
                                             1000000u,
                                             10000000u,
                                             100000000u,
                                             1000000000u,
                                             10000000000u,
                                             100000000000u,
                                             1000000000000u,
                                             10000000000000u,
                                             100000000000000u,
                                             1000000000000000u,
                                             10000000000000000u,
                                             100000000000000000u,
                                             1000000000000000000u,
                                             10000000000000000000u};

// hi:lo over d, for hi < d: the quotient, and the remainder in rem.
inline std::uint64_t divide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d, std::uint64_t& rem)
{
#if defined(__x86_64__) && defined(__GNUC__)
    std::uint64_t q;
    __asm__("divq %4" : "=a"(q), "=d"(rem) : "a"(lo), "d"(hi), "rm"(d) : "cc");
    return q;
#else
    const unsigned __int128 n = (static_cast<unsigned __int128>(hi) << 64) | lo;
    rem = std::uint64_t(n % d);
    return std::uint64_t(n / d);
#endif
}

// The double nearest to m·2^e (ties to even), m with its top bit set and
// sticky telling whether anything below m was dropped; the value must lie
// within the normal doubles.
inline double nearest_double(std::uint64_t m, int e, bool sticky)
{
    std::uint64_t significand = m >> 11;
    const std::uint64_t rest = m & 0x7FF;
    significand += rest > 0x400 || (rest == 0x400 && (sticky || (significand & 1)));
    // significand·2^(e + 11), its top bit 2^52 (or 2^53 once rounded up,
    // which the sum carries into the exponent).
    const std::uint64_t bits = (std::uint64_t(e + 11 + 52 + 1023 - 1) << 52) + significand;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

} // namespace internal

// w·10^power for w > 0 and |power| <= 27, to the nearest double (ties to
// even).
inline double decimal_value(std::uint64_t w, int power)
{
    using namespace internal;
    if (power >= 0) {
        // w·5^power exactly, in 128 bits, then 2^power.
        const unsigned __int128 p = static_cast<unsigned __int128>(w) * powers_of_five[power];
        const std::uint64_t hi = std::uint64_t(p >> 64), lo = std::uint64_t(p);
        if (hi == 0) {
            const int z = __builtin_clzll(lo);
            return nearest_double(lo << z, power - z, false);
        }
        const int z = __builtin_clzll(hi);
        const std::uint64_t m = z == 0 ? hi : (hi << z) | (lo >> (64 - z));
        return nearest_double(m, 64 - z + power, (lo << z) != 0);
    }
    const int k = -power;
    // w·2^s over 5^k, its quotient 63 or 64 bits long and its remainder
    // telling whether the quotient is exact; then 2^-(s + k).
    const std::uint64_t d = powers_of_five[k];
    const int s = 63 + (64 - __builtin_clzll(d)) - (64 - __builtin_clzll(w));
    const std::uint64_t hi = s >= 64 ? w << (s - 64) : w >> (64 - s), lo = s >= 64 ? 0 : w << s;
    std::uint64_t rem;
    const std::uint64_t q = divide(hi, lo, d, rem);
    const int z = __builtin_clzll(q);
    return nearest_double(q << z, -s - k - z, rem != 0);
}

} // namespace VELK::point_text

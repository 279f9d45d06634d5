// The quick way to a plain line's numbers against std::from_chars: any
// line it reads must read the same, to the bit and to the same next line,
// the general way. The input is the line (its first byte chooses the
// delimiter), followed by room enough for the quick way.
#include "pointfile/plain_line.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const char delimiter = data[0] % 3 == 0 ? ',' : data[0] % 3 == 1 ? ';' : '\t';
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    text.append(std::size_t(VELK::point_text::plain_line_room), '\n');
    const char* p = text.data();
    const char* end = p + text.size();
    double x, y;
    const char* number_end;
    const char* next = VELK::point_text::quick_plain_line(p, end, delimiter, x, y, number_end);
    if (!next)
        return 0;
    double gx, gy;
    const std::from_chars_result rx = std::from_chars(p, end, gx);
    if (rx.ec != std::errc() || rx.ptr == end || *rx.ptr != delimiter)
        std::abort();
    const std::from_chars_result ry = std::from_chars(rx.ptr + 1, end, gy);
    if (ry.ec != std::errc() || ry.ptr != number_end || !std::isfinite(gx) || !std::isfinite(gy))
        std::abort();
    const char* q = ry.ptr;
    const char* general_next = *q == '\n' ? q + 1 : (*q == '\r' && q[1] == '\n') ? q + 2 : nullptr;
    if (general_next != next || std::memcmp(&x, &gx, sizeof x) != 0 || std::memcmp(&y, &gy, sizeof y) != 0)
        std::abort();
    return 0;
}

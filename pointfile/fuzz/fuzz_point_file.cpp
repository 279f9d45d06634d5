// libFuzzer target of the point file reader: any bytes must give either
// points or errors, never both, never a crash; points that were read write
// and read back bit for bit.
#include "pointfile/point_file.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const VELK::Point_file_result r = VELK::read_points(text);
    check(r.errors.size() == std::min(r.error_count, VELK::point_file_max_errors));

    // Handed to a sink, the same points in the same order, and the same errors.
    std::vector<VELK::Point_xy> handed;
    const VELK::Point_file_result s =
        VELK::read_points_into(text, [&handed](double x, double y) { handed.push_back({x, y}); });
    check(s.ok() == r.ok() && s.error_count == r.error_count && s.points.empty());
    if (r.ok()) {
        check(handed.size() == r.points.size());
        for (std::size_t i = 0; i < handed.size(); ++i)
            check(same_bits(handed[i].x, r.points[i].x) && same_bits(handed[i].y, r.points[i].y));
    }
    if (!r.ok()) {
        check(r.points.empty());
        for (const VELK::Point_file_error& e : r.errors)
            check(e.line >= 1 && e.column >= 1 && !e.message.empty() && !VELK::describe(e).empty());
        return 0;
    }
    check(!r.points.empty());

    const VELK::Point_file_result again = VELK::read_points(VELK::write_points(r.points));
    check(again.ok() && again.points.size() == r.points.size());
    for (std::size_t i = 0; i < r.points.size(); ++i)
        check(same_bits(again.points[i].x, r.points[i].x) && same_bits(again.points[i].y, r.points[i].y));
    return 0;
}

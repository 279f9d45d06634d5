// libFuzzer target of the point file reader: any bytes must give either
// points or errors, never both, never a crash; read in blocks they give the
// same; points that were read write and read back bit for bit, in the
// default form and in the form they were read in.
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
    std::size_t grouped = 0;
    for (const VELK::Point_file_error_group& g : r.error_groups)
        grouped += g.count;
    check(grouped <= r.error_count
          && (r.error_groups.size() == VELK::point_file_max_error_groups || grouped == r.error_count));

    // Fed in blocks of a size the input chooses: the same points and errors.
    {
        const std::size_t block = size == 0 ? 1 : std::size_t(data[0]) % 17 + 1;
        std::vector<VELK::Point_xy> fed;
        VELK::Point_file_reader reader([&fed](double x, double y) { fed.push_back({x, y}); });
        for (std::size_t at = 0; at < size; at += block)
            if (!reader.feed(text.substr(at, block)))
                break;
        const VELK::Point_file_result b = reader.finish();
        // A NUL byte refuses the text; blocks before it may have had errors
        // of their own.
        check(b.ok() == r.ok());
        if (text.find('\0') == std::string_view::npos) {
            check(b.error_count == r.error_count && b.errors.size() == r.errors.size());
            for (std::size_t i = 0; i < r.errors.size(); ++i)
                check(VELK::describe(b.errors[i]) == VELK::describe(r.errors[i]));
        }
        if (r.ok()) {
            check(fed.size() == r.points.size());
            for (std::size_t i = 0; i < fed.size(); ++i)
                check(same_bits(fed[i].x, r.points[i].x) && same_bits(fed[i].y, r.points[i].y));
        }
    }

    // Handed to a sink, the same points in the same order, and the same errors.
    std::vector<VELK::Point_xy> handed;
    const VELK::Point_file_result s = VELK::read_points_into(text, [&handed](double x, double y) {
        handed.push_back({x, y});
    });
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

    // In the form read: the same points, delimiter, decimal mark and line ends.
    const VELK::Point_file_layout layout = VELK::layout_of(r.format);
    const std::string same_form = VELK::write_points(
        r.points.begin(), r.points.end(), [](const VELK::Point_xy& p) { return p; }, layout);
    const VELK::Point_file_result back = VELK::read_points(same_form);
    check(back.ok() && back.points.size() == r.points.size());
    for (std::size_t i = 0; i < r.points.size(); ++i)
        check(same_bits(back.points[i].x, r.points[i].x) && same_bits(back.points[i].y, r.points[i].y));
    check(back.format.delimiter == r.format.delimiter && back.format.crlf == r.format.crlf
          && back.format.byte_order_mark == layout.byte_order_mark && !back.format.other_fields);
    if (!r.format.other_fields)
        check(back.format.header_line == r.format.header_line);

    // With any other delimiter, as Save As gives it for a name's ending.
    for (const char delimiter : {',', ';', '\t', ' '}) {
        const std::string other = VELK::write_points(
            r.points.begin(), r.points.end(), [](const VELK::Point_xy& p) { return p; },
            VELK::layout_of(r.format, delimiter));
        const VELK::Point_file_result o = VELK::read_points(other);
        check(o.ok() && o.points.size() == r.points.size() && o.format.delimiter == delimiter
              && !o.format.other_fields);
        for (std::size_t i = 0; i < r.points.size(); ++i)
            check(same_bits(o.points[i].x, r.points[i].x) && same_bits(o.points[i].y, r.points[i].y));
    }
    return 0;
}

// libFuzzer target of the moments reader: any bytes must give either
// moments or an error "LINE:COLUMN: message", never a crash; an error
// leaves the groups as they were; moments that were read are finite, one
// entry a group, and write and read back to the bit.
#include "app/moments_text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Ends the process by abort() rather than assert(), so a broken rule is still reported in a build
// with NDEBUG.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Compares bytes, not values: 0.0 and -0.0 differ here though == calls them equal, and a NaN
// equals its own copy.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_bits(const VELK::Moments_2& a, const VELK::Moments_2& b)
{
    return a.rows == b.rows && same_bits(a.weight, b.weight) && same_bits(a.mean_x, b.mean_x)
           && same_bits(a.mean_y, b.mean_y) && same_bits(a.sxx, b.sxx) && same_bits(a.sxy, b.sxy)
           && same_bits(a.syy, b.syy) && same_bits(a.min_x, b.min_x) && same_bits(a.max_x, b.max_x)
           && same_bits(a.min_y, b.min_y) && same_bits(a.max_y, b.max_y) && same_bits(a.mean_x_low, b.mean_x_low)
           && same_bits(a.mean_y_low, b.mean_y_low) && same_bits(a.sxx_low, b.sxx_low)
           && same_bits(a.sxy_low, b.sxy_low) && same_bits(a.syy_low, b.syy_low) && a.scale_x == b.scale_x
           && a.scale_y == b.scale_y;
}

// "LINE:COLUMN: " with both numbers 1 or more.
bool placed(const std::string& error)
{
    // Each pass takes one number and its colon. For "12:3: bad" the first pass stops after "12:",
    // the second after "3:", and a space with at least one character after it must follow.
    std::size_t i = 0;
    for (int part = 0; part < 2; ++part) {
        const std::size_t start = i;
        while (i < error.size() && error[i] >= '0' && error[i] <= '9')
            ++i;
        // A first digit 0 is refused, which rules out both the number 0 and leading zeros.
        if (i == start || error[start] == '0' || i >= error.size() || error[i] != ':')
            return false;
        ++i;
    }
    return i + 1 < error.size() && error[i] == ' ';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A marker group goes in first, so that a failed read can be seen to have left it alone.
    std::vector<Group_moments> groups(1);
    groups[0].group = "before";
    std::string error;
    if (!read_moments(text, groups, error)) {
        check(placed(error));
        check(groups.size() == 1 && groups[0].group == "before");
        return 0;
    }
    check(error.empty() && !groups.empty());

    std::string written;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const Group_moments& g = groups[i];
        // Either every entry has a group, or there is a single entry without one.
        check(g.has_group == groups[0].has_group);
        check(g.has_group || groups.size() == 1);
        for (std::size_t j = 0; j < i; ++j)
            check(groups[j].group != g.group);
        const VELK::Moments_2& m = g.moments;
        for (const double v : {m.weight, m.mean_x, m.mean_y, m.sxx, m.sxy, m.syy})
            check(std::isfinite(v));
        check(m.sxx >= 0 && m.syy >= 0 && m.weight >= 0);
        // The texts are joined without a separator and read back in one go, so the reader must
        // also accept several entries in a row.
        written += moments_json(g);
    }
    std::vector<Group_moments> again;
    check(read_moments(written, again, error));
    check(again.size() == groups.size());
    // The entries must come back in the order they were written.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        check(again[i].group == groups[i].group && again[i].has_group == groups[i].has_group);
        check(same_bits(again[i].moments, groups[i].moments));
    }
    return 0;
}

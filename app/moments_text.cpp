// The sums of a fit as text: JSON lines written in shortest round-trip form,
// and read_moments, which reads such lines or the CSV rows of the SQL
// aggregates one at a time (moments_line.h) and merges them group by group.
#include "app/moments_text.h"

#include "app/moments_line.h"

#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

using moments_line::is_blank;
using VELK::Moments_2;

constexpr double infinity = std::numeric_limits<double>::infinity();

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

// ---- Reading ---------------------------------------------------------------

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

// The lines of a text read one after the other, each merged into its group.
// Whether the sums are those of some points: Cauchy and Schwarz bound
// |sxy| by √(sxx·syy); what an engine's rounding adds is far below the
// margin. Sums that break it, of columns put in another order, would give
// a fit that looks perfect.
bool possible(const Moments_2& m)
{
    // The scales of the sums cancel: sxy is at 2^(scale_x + scale_y).
    return std::abs(m.sxy) <= std::sqrt(m.sxx) * std::sqrt(m.syy) * (1 + 1e-6);
}

class Moments_reader {
public:
    explicit Moments_reader(std::string& error_text) : error(error_text) {}

    // Reads the line numbered number (without its line end).
    bool line(std::string_view text, std::size_t number);
    // The groups read, or the fault of having none.
    bool finish(std::vector<Group_moments>& groups);

private:
    bool fail(std::size_t column, const std::string& message)
    {
        error = std::to_string(line_number) + ':' + std::to_string(column) + ": " + message;
        return false;
    }
    bool add(Group_moments&& m);

    std::string& error;
    std::vector<Group_moments> read;
    std::unordered_map<std::string, std::size_t> index; // group -> its entry in read
    std::size_t line_number = 0;
    std::size_t first_line = 0; // the first line that is not blank; 0 before it
    bool json = false;
};

bool Moments_reader::line(std::string_view text, std::size_t number)
{
    line_number = number;
    while (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    if (text.size() > moments_max_line)
        return fail(moments_max_line + 1,
                    "the line is too long (more than " + std::to_string(moments_max_line) + " bytes)");
    std::size_t lead = 0;
    while (lead < text.size() && is_blank(text[lead]))
        ++lead;
    if (lead == text.size())
        return true;
    const bool first = first_line == 0;
    if (first) {
        first_line = number;
        json = text[lead] == '{';
    }
    Group_moments got;
    bool header = false;
    moments_line::Fault fault;
    if (json ? !moments_line::read_json(text, got, fault) : !moments_line::read_csv(text, first, got, header, fault))
        return fail(fault.column, fault.message);
    if (!header && !possible(got.moments))
        return fail(1, "sxy: larger than sxx and syy allow (sxy² > sxx·syy): the sums are of no points; are the "
                       "columns in the order count,avgx,avgy,sxx,sxy,syy?");
    return header || add(std::move(got));
}

bool Moments_reader::add(Group_moments&& m)
{
    if (!read.empty() && m.has_group != read.front().has_group)
        return fail(1, std::string(m.has_group ? "a group, but" : "no group, but") + " line "
                           + std::to_string(first_line) + (m.has_group ? " has none" : " has one"));
    const auto [it, added] = index.try_emplace(m.group, read.size());
    if (added) {
        read.push_back(std::move(m));
        return true;
    }
    Moments_2& whole = read[it->second].moments;
    Moments_2 sum = VELK::merged(whole, m.moments);
    forget_unknown_ranges(sum, whole, m.moments);
    if (!finite(sum))
        return fail(1, "the sums with this line's leave the range of doubles");
    whole = sum;
    return true;
}

bool Moments_reader::finish(std::vector<Group_moments>& groups)
{
    if (read.empty()) {
        line_number = first_line == 0 ? 1 : first_line;
        return fail(1,
                    first_line == 0 ? "no moments: the text is empty or blank" : "no moments: only the column names");
    }
    groups = std::move(read);
    return true;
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
    Moments_reader reader(error);
    std::size_t number = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (!reader.line(text.substr(at, end - at), ++number))
            return false;
        at = end + 1;
    }
    return reader.finish(groups);
}

// Reading point files: the public functions over the line reader.
#include "pointfile/point_file.h"
#include "pointfile/line_reader.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace VELK {

using internal::Line_reader;

namespace {

// Shared by the three functions that read a text held in memory; it is a template so that a
// Point_sink and a Row_sink both reach the reader's set_sink by their own type. The reader writes
// into the caller's result, so that must outlive the call.
template <class Sink>
void read_whole(std::string_view text, const Sink* sink, const Point_file_options& options,
                const Point_file_progress& progress, Point_file_result& result)
{
    Line_reader reader(options, result, progress, text.size());
    reader.set_sink(sink);
    const char* b = text.data();
    const char* e = b + text.size();
    // Not text at all: nothing else of it is worth reading.
    if (const void* nul = std::memchr(b, '\0', text.size())) {
        // The refusal is given the start of the text and the NUL's place in it, and finish() is
        // not called after it.
        reader.refuse(b, static_cast<const char*>(nul));
        return;
    }
    // true says that no more text follows, so a last line without a line end is read too.
    reader.consume(b, e, true);
    reader.finish();
}

} // namespace

Point_file_result read_points(std::string_view text, const Point_file_progress& progress)
{
    Point_file_result result;
    // The cast gives the template its Sink type, which a bare nullptr could not. Without a sink
    // the points are gathered in result.
    read_whole(text, static_cast<const Point_sink*>(nullptr), {}, progress, result);
    // Points read before an error are dropped, so a failed result never carries part of a text.
    if (!result.ok())
        result.points = {};
    return result;
}

Point_file_result read_points_into(std::string_view text, const Point_sink& sink, const Point_file_progress& progress)
{
    Point_file_result result;
    read_whole(text, &sink, {}, progress, result);
    return result;
}

Point_file_result read_rows(std::string_view text, const Row_sink& sink, const Point_file_options& options,
                            const Point_file_progress& progress)
{
    Point_file_result result;
    read_whole(text, &sink, options, progress, result);
    return result;
}

// The reader is given result and progress when it is built, so both must stay declared before it.
// It also keeps the address of a sink in this object, which therefore stays in one place on the
// heap.
struct Point_file_reader::State {
    State(Point_sink s, std::size_t total, const Point_file_options& options)
        : point_sink(std::move(s)), reader(options, result, progress, total)
    {
        reader.set_sink(&point_sink);
    }
    State(Row_sink s, std::size_t total, const Point_file_options& options)
        : row_sink(std::move(s)), reader(options, result, progress, total)
    {
        reader.set_sink(&row_sink);
    }

    Point_sink point_sink;
    Row_sink row_sink;
    Point_file_progress progress;
    Point_file_result result;
    Line_reader reader;
    std::string carry; // the start of a line that the next block ends
};

Point_file_reader::Point_file_reader(Point_sink sink, std::size_t total_bytes)
    : state(std::make_unique<State>(std::move(sink), total_bytes, Point_file_options{}))
{
}

Point_file_reader::Point_file_reader(Row_sink sink, std::size_t total_bytes, Point_file_options options)
    : state(std::make_unique<State>(std::move(sink), total_bytes, options))
{
}

// Defined here, where State is complete, as unique_ptr needs to delete it.
Point_file_reader::~Point_file_reader() = default;

// Whole lines go to the reader at once and the unfinished rest waits in carry. Given "1,2\n3," and
// then "4\n", the first call uses 4 bytes and keeps "3,"; the second reads "3,4\n" and leaves
// carry empty.
bool Point_file_reader::feed(std::string_view block)
{
    State& s = *state;
    if (s.reader.stopped())
        return false;
    if (const void* nul = std::memchr(block.data(), '\0', block.size())) {
        // The lines before it in this block are not read: the text is
        // refused, as a whole text with a NUL byte is.
        s.carry.append(block.data(), std::size_t(static_cast<const char*>(nul) - block.data()) + 1);
        // The NUL was appended as carry's last byte, so size() - 1 is its place.
        s.reader.refuse(s.carry.data(), s.carry.data() + s.carry.size() - 1);
        // Swapping with a temporary frees the memory, which clear() would keep.
        std::string().swap(s.carry);
        return false;
    }
    // With nothing carried the block is read in place, and just its tail is copied.
    if (s.carry.empty()) {
        const std::size_t used = s.reader.consume(block.data(), block.data() + block.size(), false);
        s.carry.assign(block.data() + used, block.size() - used);
    } else {
        s.carry.append(block.data(), block.size());
        const std::size_t used = s.reader.consume(s.carry.data(), s.carry.data() + s.carry.size(), false);
        s.carry.erase(0, used);
    }
    return !s.reader.stopped();
}

// Errors count here as well as a stop, while feed looks at the stop alone.
bool Point_file_reader::failed() const { return state->result.error_count != 0 || state->reader.stopped(); }

// Reads what is left in carry as the last line, before the reader finishes. The result is moved
// out, so call this once, after the last block.
Point_file_result Point_file_reader::finish()
{
    State& s = *state;
    s.reader.consume(s.carry.data(), s.carry.data() + s.carry.size(), true);
    std::string().swap(s.carry);
    s.reader.finish();
    return std::move(s.result);
}

// Field 0 means the error belongs to no field, and the column is given instead: "12: field 3
// ('y'): m: 'abc'" against "12:7: m: 'abc'".
std::string describe(const Point_file_error& error)
{
    std::string out = std::to_string(error.line);
    if (error.field != 0) {
        out += ": field " + std::to_string(error.field);
        if (!error.field_name.empty())
            out += " ('" + error.field_name + "')";
        out += ": " + error.message;
    } else {
        out += ':' + std::to_string(error.column) + ": " + error.message;
    }
    if (!error.text.empty())
        out += ": '" + error.text + "'";
    return out;
}

std::string every_row_fails(const Point_file_result& result)
{
    const bool skipped = result.rows != 0 && result.skipped == result.rows;
    const std::size_t bad = skipped ? result.skipped : result.bad_rows;
    const std::vector<Point_file_error_group>& groups = skipped ? result.skipped_groups : result.error_groups;
    // A list of groups at its cap may lack some, and the sums by field below would then prove
    // nothing.
    if (result.rows == 0 || bad != result.rows || groups.empty() || groups.size() >= point_file_max_error_groups)
        return {};
    // Each row gives at most one error in a field: a field whose errors
    // are as many as the rows failed in every row.
    std::map<std::size_t, std::pair<std::size_t, std::string>> fields; // errors and name by field
    for (const Point_file_error_group& g : groups) {
        if (g.first.field == 0)
            return {};
        auto& f = fields[g.first.field];
        // A field may have several groups: with 100 bad rows, groups of 60 and 40 in field 2 add
        // up to every row.
        f.first += g.count;
        f.second = g.first.field_name;
    }
    std::string out = "every row fails in ";
    std::size_t i = 0;
    for (const auto& [field, f] : fields) {
        // One field that failed in only some of the rows empties the whole answer, even if another
        // failed in all.
        if (f.first != bad)
            return {};
        // From the second field on, ++i is the number of the field being written, so the last gets
        // " and ": "field 1, field 2 and field 4".
        if (i != 0)
            out += ++i == fields.size() ? " and " : ", ";
        else
            ++i;
        out += "field " + std::to_string(field);
        if (!f.second.empty())
            out += " ('" + f.second + "')";
    }
    return out + ": choose the columns to read";
}

// Without a header, two fields or fewer can only be x and y. With one, the names decide and the
// number of fields does not: "X,Y,w" needs no choice, "a,b" does.
bool columns_need_choosing(const Point_file_format& format)
{
    if (format.header_line.empty())
        return format.fields > 2;
    const auto named = [&format](char name) {
        // Setting bit 0x20 turns a capital letter into its small one, so "X" matches 'x'.
        return std::any_of(format.header.begin(), format.header.end(),
                           [name](const std::string& n) { return n.size() == 1 && (n[0] | 0x20) == name; });
    };
    return !named('x') || !named('y');
}

} // namespace VELK

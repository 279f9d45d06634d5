// Reading a text in parts: the head settles the form, later parts are read
// with it on their own, and their results are merged in order into what one
// pass over the whole text gives.
#include "pointfile/line_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace VELK::internal {

namespace {

const char* const nul_message = "NUL byte: not a text file";

// Whether result is a text refused for a NUL byte: then nothing else of it
// counts.
bool refused_for_nul(const Point_file_result& result)
{
    return result.error_count == 1 && result.errors.size() == 1 && result.errors.front().message == nul_message;
}

void move_errors(std::vector<Point_file_error>& to, std::vector<Point_file_error>& from, std::size_t shift)
{
    for (Point_file_error& e : from) {
        if (to.size() >= point_file_max_errors)
            break;
        e.line += shift;
        to.push_back(std::move(e));
    }
}

// The groups of a later part added to those before it: counts to the
// groups seen before, new groups while there is room.
void move_groups(std::vector<Point_file_error_group>& to, std::vector<Point_file_error_group>& from, std::size_t shift)
{
    for (Point_file_error_group& g : from) {
        auto group = std::find_if(to.begin(), to.end(), [&](const Point_file_error_group& w) {
            return w.first.field == g.first.field && w.first.message == g.first.message;
        });
        if (group != to.end()) {
            group->count += g.count;
        } else if (to.size() < point_file_max_error_groups) {
            g.first.line += shift;
            to.push_back(std::move(g));
        }
    }
}

} // namespace

std::size_t settle_form(std::string_view text, const Row_sink& sink, const Point_file_options& options,
                        Point_file_result& result, Line_form& form)
{
    // Where the head ends, found first without handing anything over: a
    // NUL byte in it leaves the whole text to the sequential reader.
    std::size_t head = 0;
    {
        Point_file_result dry;
        Line_reader reader(options, dry, {}, 0);
        reader.stop_when_settled();
        head = reader.consume(text.data(), text.data() + text.size(), false);
        if (!reader.settled() || reader.stopped() || std::memchr(text.data(), '\0', head))
            return 0;
    }
    Line_reader reader(options, result, {}, 0);
    reader.set_sink(&sink);
    reader.stop_when_settled();
    reader.consume(text.data(), text.data() + head, false);
    form = reader.form();
    return head;
}

std::size_t read_part(const Line_form& form, const char* b, const char* e, std::size_t first_line, const Row_sink& sink,
                      Point_file_result& result, const Point_run_sink* runs)
{
    Line_reader reader(form, first_line, result);
    reader.set_sink(&sink);
    reader.set_sink(runs);
    // A NUL byte refuses the text where it stands, whatever else it holds:
    // it is looked for in the lines that are not plain, as a plain line
    // holds none, rather than in a pass of its own over the part.
    reader.refuse_nul_in_lines();
    reader.consume(b, e, true);
    if (!reader.refused_for_nul())
        return reader.lines();
    std::size_t lines = 0;
    for (const char* p = b; p < e; ++lines) {
        const void* eol = std::memchr(p, '\n', std::size_t(e - p));
        p = eol ? static_cast<const char*>(eol) + 1 : e;
    }
    return lines;
}

void merge_part(Point_file_result& whole, Point_file_result&& part, std::size_t first_line)
{
    if (refused_for_nul(whole) || whole.cancelled)
        return;
    const std::size_t shift = first_line - 1;
    if (refused_for_nul(part)) {
        // The sequential reader reads nothing of a text with a NUL byte.
        Point_file_error error = std::move(part.errors.front());
        error.line += shift;
        whole = Point_file_result{};
        whole.error_count = 1;
        whole.error_groups.push_back({1, error});
        whole.errors.push_back(std::move(error));
        return;
    }
    if (part.error_count != 0)
        whole.points = {};
    whole.error_count += part.error_count;
    move_errors(whole.errors, part.errors, shift);
    move_groups(whole.error_groups, part.error_groups, shift);
    move_groups(whole.skipped_groups, part.skipped_groups, shift);
    whole.bad_rows += part.bad_rows;
    if (whole.error_count == 0)
        whole.points.insert(whole.points.end(), part.points.begin(), part.points.end());
    whole.rows += part.rows;
    whole.skipped += part.skipped;
    move_errors(whole.skipped_errors, part.skipped_errors, shift);
    whole.cancelled = whole.cancelled || part.cancelled;
    Point_file_format& w = whole.format;
    const Point_file_format& p = part.format;
    w.decimal_comma = w.decimal_comma || p.decimal_comma;
    w.comments = w.comments || p.comments;
    w.other_fields = w.other_fields || p.other_fields;
    w.fields = std::max(w.fields, p.fields);
}

void finish_parts(Point_file_result& whole)
{
    if (!refused_for_nul(whole) && !whole.cancelled)
        check_rows_read(whole);
}

} // namespace VELK::internal

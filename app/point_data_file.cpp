#include "app/point_data_file.h"

#include "app/file_write.h"

#include <QCoreApplication>
#include <QIODevice>

#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The rows of a text (or of one part of it) gathered into a Point_data:
// the included points, their extras from the first point that has any,
// the excluded points, and, when the rows are kept, where each row's line
// stands in the text.
struct Gathered {
    Point_data data;
    std::vector<Source_row> rows;
    bool any_extra = false;

    // Whether the row gives a point what a point without extras has.
    static bool plain_row(const VELK::Point_row& row)
    {
        return row.weight == 1 && std::isnan(row.sx) && std::isnan(row.sy) && row.rxy == 0;
    }

    // Adds row; with keep_row its line, at offset, is one of the rows.
    void add(const VELK::Point_row& row, bool keep_row, std::size_t offset)
    {
        // Most rows of most files: an included point of plain extras, its
        // line not kept. Nothing but its list node and its coordinates.
        if (!keep_row && !any_extra && !row.excluded && plain_row(row)) {
            data.points.emplace_back(row.x, row.y);
            return;
        }
        Point_extra extra;
        extra.weight = row.weight;
        extra.sx = row.sx;
        extra.sy = row.sy;
        extra.rxy = row.rxy;
        if (keep_row) {
            extra.row = rows.size();
            rows.push_back(Source_row{offset, row.text.size(), row.x, row.y, row.excluded});
        }
        // The extras are kept from the first point that has any: a file of
        // plain points costs no more than their list.
        if (!any_extra && !extra.plain()) {
            any_extra = true;
            data.extras.assign(data.points.size(), plain_extra());
        }
        if (row.excluded) {
            data.excluded.push_back(Excluded_point{Point(row.x, row.y), extra, data.points.size()});
        } else {
            data.points.emplace_back(row.x, row.y);
            if (any_extra)
                data.extras.push_back(extra);
        }
    }

    // Appends what part gathered, as if its rows had been added after
    // these: its points spliced (in constant time), its counts of points
    // before and its row numbers moved past these, its rows' offsets by
    // offset (the part's place in the text). part is left empty. The
    // vectors grow as push_back grows them: room reserved for each part
    // alone would move the whole of them once a part.
    void append(Gathered&& part, std::size_t offset)
    {
        const std::size_t before = data.points.size(), row_base = rows.size();
        const auto moved = [row_base](std::size_t row) { return row == no_row ? row : row + row_base; };
        if (part.any_extra && !any_extra) {
            any_extra = true;
            data.extras.assign(before, plain_extra());
        }
        if (any_extra && !part.any_extra) {
            data.extras.insert(data.extras.end(), part.data.points.size(), plain_extra());
        } else if (any_extra) {
            for (Point_extra e : part.data.extras) {
                e.row = moved(e.row);
                data.extras.push_back(e);
            }
        }
        for (Excluded_point e : part.data.excluded) {
            e.before += before;
            e.extra.row = moved(e.extra.row);
            data.excluded.push_back(e);
        }
        if (rows.empty() && offset == 0) {
            rows = std::move(part.rows);
        } else {
            for (Source_row r : part.rows) {
                r.offset += offset;
                rows.push_back(r);
            }
        }
        data.points.splice(data.points.end(), part.data.points);
        part = Gathered();
    }

    // What was gathered, with the text and the rows when they are kept.
    Point_data finish(const VELK::Point_file_format& format, bool keep_rows, std::string&& text)
    {
        if (keep_rows) {
            auto source = std::make_shared<Point_source>();
            source->format = format;
            source->text = std::move(text);
            source->rows = std::move(rows);
            data.source = std::move(source);
        }
        Point_data done = std::move(data);
        *this = Gathered();
        return done;
    }
};

// Gathers the rows the sequential reader hands over, and, for the source,
// finds where each row's line stands in the text.
class Data_builder {
public:
    // text: the text the rows are read from (as far as read), when their
    // places are kept.
    explicit Data_builder(const std::string* text_) : text(text_) {}

    void add(const VELK::Point_row& row) { gathered.add(row, text != nullptr, text ? offset_of(row) : 0); }

    // What was read, with the file's text and rows when they are kept.
    Point_data finish(const VELK::Point_file_format& format, std::string&& whole)
    {
        return gathered.finish(format, text != nullptr, std::move(whole));
    }

    // Drops everything: the text held an error.
    void drop() { gathered = Gathered(); }

private:
    // Where the row's line stands in the text: its line's start (after a
    // byte-order mark), found by counting line ends from the last row's,
    // so that the whole text is walked once.
    std::size_t offset_of(const VELK::Point_row& row)
    {
        const std::string& t = *text;
        while (line < row.line) {
            const std::size_t end = t.find('\n', start);
            if (end == std::string::npos)
                break;
            start = end + 1;
            ++line;
        }
        std::size_t at = start;
        if (row.line == 1 && t.compare(0, 3, "\xEF\xBB\xBF") == 0)
            at += 3;
        // The row's text is its line's start; should a reader have passed
        // over something first, the text is looked for in the line.
        if (t.compare(at, row.text.size(), row.text) != 0) {
            const std::size_t found = t.find(row.text, at);
            if (found != std::string::npos)
                at = found;
        }
        return at;
    }

    Gathered gathered;
    const std::string* text;
    std::size_t line = 1;  // the line that starts at start
    std::size_t start = 0; // in text
};

// Reads path with the sequential reader, block after block on this thread.
bool read_data_sequentially(const QString& path, const VELK::Point_file_options& options, bool keep_source,
                            Point_data& data, VELK::Point_file_result& result, QString& error,
                            const Point_file_read_progress& progress)
{
    std::string text;
    Data_builder builder(keep_source ? &text : nullptr);
    bool kept = true; // whether the builder still holds every row so far
    const bool done = read_point_rows(
        path, options,
        [&](const VELK::Point_row& row) {
            if (kept)
                builder.add(row);
        },
        result, error, progress, keep_source ? &text : nullptr,
        [&] {
            kept = false;
            builder.drop();
        });
    if (!done || !result.ok()) {
        builder.drop();
        return done;
    }
    data = builder.finish(result.format, std::move(text));
    return true;
}

// What one part's thread gathers into, on cache lines of its own (two, for
// the processors that fetch lines in pairs): every row writes the list's
// end and size, and threads writing beside one another took turns at the
// line (the gathering took twice as long).
struct alignas(128) Slot {
    Gathered gathered;
};

// Reads path on every core: each part's rows gathered on the thread that
// reads it, the parts appended in the file's order here. After the first
// error nothing more is gathered and what was is given back.
bool read_data_in_parts(const QString& path, const VELK::Point_file_options& options, bool keep_source,
                        Point_data& data, VELK::Point_file_result& result, QString& error,
                        const Point_file_read_progress& progress, const Point_file_parts& parts)
{
    std::vector<Slot> held(point_file_slots(parts));
    Gathered whole;
    std::atomic<bool> failed{false};
    VELK::Parallel_sink sink;
    sink.row = [&](std::size_t slot, const VELK::Point_row& row, std::size_t offset) {
        if (!failed.load(std::memory_order_relaxed))
            held[slot].gathered.add(row, keep_source, offset);
    };
    sink.merge = [&](std::size_t slot, std::size_t, std::size_t offset, const VELK::Point_file_result& so_far) {
        if (!so_far.ok() && !failed.exchange(true))
            whole = Gathered();
        if (failed)
            held[slot].gathered = Gathered();
        else
            whole.append(std::move(held[slot].gathered), offset);
    };
    std::string text;
    const bool done =
        read_point_parts(path, options, sink, result, error, progress, keep_source ? &text : nullptr, parts);
    if (!done || !result.ok()) {
        failed = true;
        whole = Gathered();
        held.clear();
        give_memory_back();
        return done;
    }
    data = whole.finish(result.format, keep_source, std::move(text));
    return true;
}

bool any_weight(const Point_extra& e) { return e.weight != 1; }
bool any_sx(const Point_extra& e) { return !std::isnan(e.sx); }
bool any_sy(const Point_extra& e) { return !std::isnan(e.sy); }
bool any_rxy(const Point_extra& e) { return e.rxy != 0; }

// Whether some point of the data has what has says.
bool some_point(bool (*has)(const Point_extra&))
{
    for (const Point_extra& e : point_extras)
        if (has(e))
            return true;
    for (const Excluded_point& e : excluded_points)
        if (has(e.extra))
            return true;
    return false;
}

// The form of a new file in layout with the optional columns names, after
// x and y: a header and one row of it, read.
VELK::Point_file_format new_form(const VELK::Point_file_layout& layout, const std::vector<const char*>& names)
{
    const std::string d(1, layout.delimiter);
    std::string text = layout.header.empty() ? "x" + d + "y" : layout.header;
    std::string row = "0" + d + "0";
    for (const char* name : names) {
        text += d + name;
        row += d + "0";
    }
    text += "\n" + row + "\n";
    VELK::Point_file_options options;
    options.delimiter = layout.delimiter;
    options.header = 1;
    VELK::Point_file_format format = VELK::read_rows(text, {}, options).format;
    format.decimal_comma = layout.decimal_comma;
    format.crlf = layout.crlf;
    format.byte_order_mark = layout.byte_order_mark;
    return format;
}

} // namespace

bool keeps_source(const VELK::Point_file_format& format)
{
    return format.other_fields || format.fields > 2 || format.header.size() > 2
           || format.weight_column != VELK::no_column || format.sx_column != VELK::no_column
           || format.sy_column != VELK::no_column || format.rxy_column != VELK::no_column
           || format.excluded_column != VELK::no_column;
}

bool read_point_data(const QString& path, const VELK::Point_file_options& options, bool keep_source, Point_data& data,
                     VELK::Point_file_result& result, QString& error, const Point_file_read_progress& progress,
                     const Point_file_parts& parts)
{
    data = Point_data();
    if (parts.sequential)
        return read_data_sequentially(path, options, keep_source, data, result, error, progress);
    return read_data_in_parts(path, options, keep_source, data, result, error, progress, parts);
}

VELK::Point_file_result parse_point_data(std::string_view text, const VELK::Point_file_options& options,
                                         Point_data& data, const VELK::Point_file_progress& progress)
{
    data = Point_data();
    Data_builder builder(nullptr);
    VELK::Point_file_result result = VELK::read_rows(
        text, [&](const VELK::Point_row& row) { builder.add(row); }, options, progress);
    if (result.ok())
        data = builder.finish(result.format, {});
    else
        builder.drop();
    return result;
}

void append_point_data(Point_data& to, Point_data&& from)
{
    const std::size_t before = to.points.size();
    // The rows of another file than to's source are no rows of it.
    if (from.source != to.source) {
        for (Point_extra& e : from.extras)
            e.row = no_row;
        for (Excluded_point& e : from.excluded)
            e.extra.row = no_row;
    }
    // Extras for all or for none: the points that had none get plain ones.
    if (!from.extras.empty() || !to.extras.empty()) {
        to.extras.resize(before, plain_extra());
        if (from.extras.empty())
            from.extras.assign(from.points.size(), plain_extra());
        to.extras.insert(to.extras.end(), from.extras.begin(), from.extras.end());
    }
    for (Excluded_point& e : from.excluded) {
        e.before += before;
        to.excluded.push_back(std::move(e));
    }
    to.points.splice(to.points.end(), from.points);
}

Row_save plan_row_save(const VELK::Point_file_layout& layout)
{
    Row_save plan;
    const bool weights = some_point(any_weight), sx = some_point(any_sx), sy = some_point(any_sy);
    const bool rxy = some_point(any_rxy);
    const bool excluded = !excluded_points.empty();
    if (point_source && point_source->format.delimiter == layout.delimiter) {
        plan.rows = true;
        plan.by_source = true;
        plan.format = point_source->format;
        plan.add_excluded = excluded && plan.format.excluded_column == VELK::no_column;
        if (weights && plan.format.weight_column == VELK::no_column)
            plan.left_out << QCoreApplication::translate("Point_file_io", "the weights");
        if (sx && plan.format.sx_column == VELK::no_column)
            plan.left_out << QCoreApplication::translate("Point_file_io", "the uncertainties of x");
        if (sy && plan.format.sy_column == VELK::no_column)
            plan.left_out << QCoreApplication::translate("Point_file_io", "the uncertainties of y");
        if (rxy && plan.format.rxy_column == VELK::no_column)
            plan.left_out << QCoreApplication::translate("Point_file_io", "the correlations of x and y");
        return plan;
    }
    if (!weights && !sx && !sy && !rxy && !excluded)
        return plan;
    std::vector<const char*> names;
    if (weights)
        names.push_back("weight");
    if (sx)
        names.push_back("sx");
    if (sy)
        names.push_back("sy");
    if (rxy)
        names.push_back("rxy");
    if (excluded)
        names.push_back("excluded");
    plan.rows = true;
    plan.format = new_form(layout, names);
    return plan;
}

bool save_point_rows(const QString& path, const Row_save& plan, QString& error)
{
    const VELK::Row_layout rows(plan.format, plan.add_excluded);
    const VELK::Point_file_layout& layout = rows.layout();
    // The lines of a file of another form are not written from: the rows
    // are new ones.
    const Point_source* source = plan.by_source ? point_source.get() : nullptr;
    return write_in_blocks(
        path,
        [&](std::string& text, const std::function<bool()>& put_when_full) {
            if (plan.format.byte_order_mark)
                text += "\xEF\xBB\xBF";
            const std::string header = rows.header_line();
            if (!header.empty()) {
                text += header;
                VELK::append_line_end(text, layout);
            }
            bool good = true;
            for_each_data_point([&](const Point& p, const Point_extra& extra, bool excluded) {
                if (!good)
                    return;
                // A row read from the file is written from its line: what did
                // not change stays as it stood, byte for byte.
                std::string_view original;
                if (source && extra.row < source->rows.size()) {
                    const Source_row& r = source->rows[extra.row];
                    original = std::string_view(source->text).substr(r.offset, r.size);
                }
                VELK::Point_row values;
                values.x = p.x();
                values.y = p.y();
                values.weight = extra.weight;
                values.sx = extra.sx;
                values.sy = extra.sy;
                values.rxy = extra.rxy;
                values.excluded = excluded;
                rows.append_row(text, original, values);
                good = put_when_full();
            });
            return good;
        },
        error);
}

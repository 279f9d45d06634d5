// libFuzzer target of the point file reader: any bytes must give either
// points or errors, never both, never a crash; read in blocks they give the
// same; points that were read write and read back bit for bit, in the
// default form and in the form they were read in. With options taken from
// the input's first bytes: the same rows and errors read whole, in blocks
// and in two parts; rows written back through Row_layout stand as they
// were when their values are theirs, and read back as the values written.
#include "pointfile/line_reader.h"
#include "pointfile/point_file.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A failed check says where, for the input that the run leaves behind.
void check_at(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_point_file.cpp:%d: check failed\n", line);
        std::abort();
    }
}
#define check(condition) check_at(condition, __LINE__)

// Two texts that must be the same, both shown when they are not.
void check_same_at(const std::string& a, const std::string& b, int line)
{
    if (a != b)
        std::fprintf(stderr, "----\n%s\n----\n%s\n----\n", a.c_str(), b.c_str());
    check_at(a == b, line);
}
#define check_same(a, b) check_same_at(a, b, __LINE__)

struct Row {
    VELK::Point_row values;
    std::string text;
};

bool same_values(const VELK::Point_row& a, const VELK::Point_row& b)
{
    return same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.weight, b.weight)
           && (std::isnan(a.sx) ? std::isnan(b.sx) : same_bits(a.sx, b.sx))
           && (std::isnan(a.sy) ? std::isnan(b.sy) : same_bits(a.sy, b.sy)) && same_bits(a.rxy, b.rxy)
           && a.excluded == b.excluded;
}

bool same_rows(const std::vector<Row>& a, const std::vector<Row>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same_values(a[i].values, b[i].values) || a[i].values.line != b[i].values.line || a[i].text != b[i].text)
            return false;
    return true;
}

// Everything of a result but its points, as one text.
std::string summary(const VELK::Point_file_result& r)
{
    std::string out = std::to_string(r.error_count) + ' ' + std::to_string(r.rows) + ' ' + std::to_string(r.skipped)
                      + ' ' + std::to_string(r.bad_rows) + '\n';
    for (const VELK::Point_file_error& e : r.errors)
        out += VELK::describe(e) + '\n';
    for (const auto* groups : {&r.error_groups, &r.skipped_groups})
        for (const VELK::Point_file_error_group& g : *groups)
            out += std::to_string(g.count) + " x " + VELK::describe(g.first) + '\n';
    for (const VELK::Point_file_error& e : r.skipped_errors)
        out += "skipped " + VELK::describe(e) + '\n';
    const VELK::Point_file_format& f = r.format;
    out += std::string(1, f.delimiter) + std::to_string(f.decimal_comma) + std::to_string(f.crlf)
           + std::to_string(f.byte_order_mark) + std::to_string(f.comments) + f.header_line + '|'
           + std::to_string(f.header.size()) + ' ' + std::to_string(f.x_column) + ' ' + std::to_string(f.y_column) + ' '
           + std::to_string(f.weight_column) + ' ' + std::to_string(f.sx_column) + ' ' + std::to_string(f.sy_column)
           + ' ' + std::to_string(f.rxy_column) + ' ' + std::to_string(f.excluded_column) + ' '
           + std::to_string(f.xy_named) + ' ' + std::to_string(f.fields) + ' ' + std::to_string(f.other_fields);
    return out;
}

// A column choice from a byte: none, a field number, or a name.
VELK::Column_choice choice_of(std::uint8_t b)
{
    static const char* const names[] = {"x", "y", "Weight", "sx", "SY", "excluded", "a", "X (mm)", "rxy"};
    switch (b % 4) {
    case 0:
        return {};
    case 1:
        return VELK::column_choice(std::to_string(b / 4 % 5 + 1));
    default:
        return VELK::column_choice(names[b / 4 % std::size(names)]);
    }
}

// Options from the input's first four bytes.
VELK::Point_file_options options_of(const std::uint8_t* data, std::size_t size)
{
    VELK::Point_file_options o;
    if (size < 4)
        return o;
    static const char delimiters[] = {0, 0, 0, ',', ';', '\t', ' '};
    o.delimiter = delimiters[data[0] % 7];
    o.decimal_comma = data[0] / 7 % 3 - 1;
    o.header = data[0] / 21 % 3 - 1;
    o.skip_bad_rows = data[1] & 1;
    o.x = choice_of(std::uint8_t(data[1] >> 1));
    o.y = choice_of(data[2]);
    switch (data[3] % 5) {
    case 1:
        o.weight = choice_of(data[3]);
        break;
    case 2:
        o.sx = choice_of(data[3]);
        break;
    case 3:
        o.excluded = choice_of(data[3]);
        break;
    case 4:
        o.rxy = choice_of(data[3]);
        break;
    default:
        break;
    }
    return o;
}

std::vector<Row> read_with(std::string_view text, const VELK::Point_file_options& options,
                           VELK::Point_file_result& result)
{
    std::vector<Row> rows;
    result = VELK::read_rows(
        text,
        [&rows](const VELK::Point_row& r) {
            rows.push_back({r, std::string(r.text)});
        },
        options);
    return rows;
}

// The text read with options whole, in blocks, in two parts, and its rows
// written back.
void check_options(std::string_view text, const std::uint8_t* data, std::size_t size)
{
    const VELK::Point_file_options options = options_of(data, size);
    VELK::Point_file_result r;
    const std::vector<Row> rows = read_with(text, options, r);
    check(r.errors.size() == std::min(r.error_count, VELK::point_file_max_errors));
    check(r.skipped_errors.size() <= VELK::point_file_max_errors && r.skipped <= r.rows);
    check(options.skip_bad_rows || r.skipped == 0);
    if (r.ok())
        check(rows.size() == r.rows - r.skipped && !rows.empty());
    for (const Row& row : rows)
        check(row.values.line >= 1 && std::isfinite(row.values.x) && std::isfinite(row.values.y)
              && row.values.weight >= 0 && !(row.values.sx < 0) && !(row.values.sy < 0) && row.values.rxy >= -1
              && row.values.rxy <= 1);
    (void)VELK::every_row_fails(r);
    (void)VELK::columns_need_choosing(r.format);
    (void)VELK::preview_points(text, options, 5);
    const bool has_nul = text.find('\0') != std::string_view::npos;

    // In blocks.
    if (!has_nul) {
        const std::size_t block = size < 5 ? 1 : std::size_t(data[4]) % 23 + 1;
        std::vector<Row> fed;
        VELK::Point_file_reader reader(
            [&fed](const VELK::Point_row& row) {
                fed.push_back({row, std::string(row.text)});
            },
            0, options);
        for (std::size_t at = 0; at < size; at += block)
            if (!reader.feed(text.substr(at, block)))
                break;
        const VELK::Point_file_result b = reader.finish();
        check_same(summary(b), summary(r));
        if (r.ok())
            check(same_rows(fed, rows));
    }

    // In two parts after the head, cut at a line end the input chooses.
    {
        std::vector<Row> parts_rows;
        const VELK::Row_sink sink = [&parts_rows](const VELK::Point_row& row) {
            parts_rows.push_back({row, std::string(row.text)});
        };
        VELK::Point_file_result whole;
        VELK::internal::Line_form form;
        const std::size_t head = VELK::internal::settle_form(text, sink, options, whole, form);
        if (head != 0) {
            // The head's result and rows, for a second reading of the parts.
            VELK::Point_file_result head_result = whole;
            const std::size_t head_rows = parts_rows.size();
            const char* b = text.data() + head;
            const char* e = text.data() + text.size();
            const char* cut = b + (size < 6 ? 0 : std::size_t(data[5]) * std::size_t(e - b) / 256);
            while (cut > b && cut[-1] != '\n')
                --cut;
            std::size_t first_line = 1;
            for (const char* p = text.data(); p < b; ++p)
                first_line += *p == '\n';
            const std::size_t head_first_line = first_line;
            const char* bounds[] = {b, cut, e};
            for (int i = 0; i < 2; ++i) {
                VELK::Point_file_result part;
                const std::size_t at = parts_rows.size();
                const std::size_t lines = VELK::internal::read_part(form, bounds[i], bounds[i + 1], 1, sink, part);
                for (std::size_t k = at; k < parts_rows.size(); ++k)
                    parts_rows[k].values.line += first_line - 1;
                VELK::internal::merge_part(whole, std::move(part), first_line);
                first_line += lines;
            }
            VELK::internal::finish_parts(whole);
            check_same(summary(whole), summary(r));
            if (r.ok())
                check(same_rows(parts_rows, rows));

            // The same parts, their rows of x and y alone handed as runs of
            // points: the same points in the same order, the same result.
            std::vector<Row> run_rows(parts_rows.begin(), parts_rows.begin() + std::ptrdiff_t(head_rows));
            const VELK::Row_sink row_sink = [&run_rows](const VELK::Point_row& row) { run_rows.push_back({row, {}}); };
            const VELK::internal::Point_run_sink runs = [&run_rows](const double* x, const double* y, std::size_t n) {
                check(n >= 1);
                for (std::size_t k = 0; k < n; ++k) {
                    VELK::Point_row row;
                    row.x = x[k];
                    row.y = y[k];
                    run_rows.push_back({row, {}});
                }
            };
            std::size_t line = head_first_line;
            for (int i = 0; i < 2; ++i) {
                VELK::Point_file_result part;
                const std::size_t lines =
                    VELK::internal::read_part(form, bounds[i], bounds[i + 1], 1, row_sink, part, &runs);
                VELK::internal::merge_part(head_result, std::move(part), line);
                line += lines;
            }
            VELK::internal::finish_parts(head_result);
            check_same(summary(head_result), summary(r));
            if (r.ok()) {
                check(run_rows.size() == rows.size());
                for (std::size_t k = 0; k < rows.size() && k < run_rows.size(); ++k)
                    check(same_values(run_rows[k].values, rows[k].values));
            }
        } else {
            check(!r.ok() || rows.size() <= 1);
        }
    }

    if (!r.ok())
        return;
    // Each row written back with its own values stands as it was; the
    // rows written read back as they were read.
    const VELK::Row_layout same(r.format, false);
    std::string out;
    if (same.layout().byte_order_mark)
        out += "\xEF\xBB\xBF";
    if (!same.header_line().empty()) {
        out += same.header_line();
        VELK::append_line_end(out, same.layout());
    }
    const std::string line_end = r.format.crlf ? "\r\n" : "\n";
    for (const Row& row : rows) {
        const std::size_t at = out.size();
        same.append_row(out, row.text, row.values);
        check(out.compare(at, std::string::npos, row.text + line_end) == 0);
    }
    // Read back in the form written: a row that comes first now may hold
    // another delimiter's character, which detection would take.
    VELK::Point_file_options form = options;
    form.delimiter = r.format.delimiter;
    form.header = r.format.header_line.empty() ? 0 : 1;
    VELK::Point_file_result back;
    const std::vector<Row> again = read_with(out, form, back);
    if (!back.ok() || again.size() != rows.size())
        std::fprintf(stderr, "written:\n%s\nread back: %s, %zu rows of %zu\n", out.c_str(),
                     back.errors.empty() ? "" : VELK::describe(back.errors.front()).c_str(), again.size(), rows.size());
    check(back.ok() && again.size() == rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        check(same_values(again[i].values, rows[i].values));

    // Changed values, and an excluded column added where there was none:
    // read back as written.
    const bool add = r.format.excluded_column == VELK::no_column && !r.format.header_line.empty();
    const VELK::Row_layout changed(r.format, add);
    std::string other;
    if (changed.layout().byte_order_mark)
        other += "\xEF\xBB\xBF";
    other += changed.header_line();
    VELK::append_line_end(other, changed.layout());
    std::vector<VELK::Point_row> written;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        VELK::Point_row v = rows[i].values;
        v.x = -v.x / 3;
        v.excluded = i % 2 == 0;
        if (r.format.weight_column != VELK::no_column)
            v.weight = double(i);
        if (r.format.rxy_column != VELK::no_column)
            v.rxy = -v.rxy / 3;
        written.push_back(v);
        changed.append_row(other, i % 3 == 2 ? std::string_view() : std::string_view(rows[i].text), v);
    }
    // Read back with the columns chosen by name taken by the numbers the
    // first read found them at: the excluded column added may bear a chosen
    // name exactly where the header had it in other capitals ('eXcluded'
    // chosen as y by the name 'excluded'), and an exact name comes first.
    VELK::Point_file_options by_number = form;
    const auto at_number = [](VELK::Column_choice& c, std::size_t column) {
        if (!c.name.empty() && column != VELK::no_column) {
            c.name.clear();
            c.number = column + 1;
        }
    };
    at_number(by_number.x, r.format.x_column);
    at_number(by_number.y, r.format.y_column);
    at_number(by_number.weight, r.format.weight_column);
    at_number(by_number.sx, r.format.sx_column);
    at_number(by_number.sy, r.format.sy_column);
    at_number(by_number.rxy, r.format.rxy_column);
    at_number(by_number.excluded, r.format.excluded_column);
    VELK::Point_file_result back2;
    const std::vector<Row> again2 = read_with(other, by_number, back2);
    if (!back2.ok() || again2.size() != written.size())
        std::fprintf(stderr, "written:\n%s\nread back: %s, %zu rows of %zu\n", other.c_str(),
                     back2.errors.empty() ? "" : VELK::describe(back2.errors.front()).c_str(), again2.size(),
                     written.size());
    check(back2.ok() && again2.size() == written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        VELK::Point_row v = written[i];
        if (r.format.excluded_column == VELK::no_column && !add)
            v.excluded = false;
        if (!same_values(again2[i].values, v))
            std::fprintf(stderr, "written:\n%s\nrow %zu read back as %.17g %.17g %.17g %.17g %.17g %d\n", other.c_str(),
                         i, again2[i].values.x, again2[i].values.y, again2[i].values.weight, again2[i].values.sx,
                         again2[i].values.sy, int(again2[i].values.excluded));
        check(same_values(again2[i].values, v));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_options(text, data, size);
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

#include "app/fit_commands.h"

#include "app/command_output.h"
#include "app/fit_report_text.h"
#include "app/point_file_io.h"
#include "app/point_store.h"
#include "app/read_messages.h"
#include "app/store_cache.h"
#include "kernel/bootstrap_angle.h"
#include "kernel/direction_test.h"
#include "kernel/fit_statistics.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Fit = VELK::Fit_statistics<Rep>;

// How the fit is printed: as text or JSON, the test's level, and the
// bootstrap's replicates (none when 0) and seed.
struct Fit_options {
    bool json = false;
    double alpha = 0.05;
    std::size_t bootstrap = 0;
    std::uint64_t seed = 0;
};

// The name of the input in messages.
QString input_name(const QString& file) { return file == QLatin1String("-") ? QStringLiteral("<stdin>") : file; }

// Says on err that out could not be written.
int output_failed(const Command_streams& s)
{
    print(s.err, s.program + QStringLiteral(": ") + write_error(s.out) + QLatin1Char('\n'));
    return exit_bad_data;
}

// Prints text to out; a failure to write it is said on err.
int print_result(const std::string& text, const Command_streams& s)
{
    return write_all(s.out, text) ? int(exit_ok) : output_failed(s);
}

// The bootstrap of the fit's angle on every processor: replicate b's draws
// depend on the seed and b alone, so the interval is the same for any
// number of threads.
VELK::Bootstrap_interval bootstrap(const std::vector<Plain_point>& points, const Fit& f,
                                   const VELK::Direction_verdict& v, const Fit_options& options)
{
    if (!v.determined())
        return VELK::Bootstrap_interval{0, 0, 0, options.seed, v.level};
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<double> angles = VELK::bootstrap_angles_on_threads<std::vector<Plain_point>::const_iterator, Rep>(
        points.cbegin(), points.size(), options.seed, options.bootstrap, threads);
    return VELK::bootstrap_interval(std::move(angles), f.angle_degrees, options.seed, v.level);
}

// About how many points text holds, from the lines of its first 64 KiB and
// an eighth more, so that a file of even lines needs no second allocation.
// Never more points than the text has bytes / sizeof(Plain_point): a text of
// blank lines or very short ones grows its array instead.
std::size_t estimated_points(const char* text, std::size_t size)
{
    const std::size_t sample = std::min<std::size_t>(size, 64 * 1024);
    std::size_t lines = 0;
    for (const char* p = text; (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(text + sample - p))));
         ++p)
        ++lines;
    if (sample == 0)
        return 0;
    const double estimate = double(lines + 1) * (double(size) / double(sample)) * 1.125;
    return std::min(std::size_t(estimate), size / sizeof(Plain_point) + 1);
}

// The reader's options from the command line's columns and --skip-bad-rows.
VELK::Point_file_options point_file_options(const Command_line& command)
{
    // TODO(reader): VELK::column_choice once it is defined.
    const auto choice = [](const QString& text) {
        VELK::Column_choice c;
        bool number = false;
        const qulonglong n = text.toULongLong(&number);
        if (number && text.front().isDigit())
            c.number = std::size_t(n);
        else
            c.name = text.toLocal8Bit().toStdString();
        return c;
    };
    const Column_names& c = command.columns;
    VELK::Point_file_options o;
    o.x = choice(c.x);
    o.y = choice(c.y);
    o.weight = choice(c.weights);
    o.sx = choice(c.sx);
    o.sy = choice(c.sy);
    o.excluded = choice(c.excluded);
    o.skip_bad_rows = command.skip_bad_rows;
    return o;
}

bool xy_chosen(const Column_names& c) { return !c.x.isEmpty() || !c.y.isEmpty(); }

// Prints the lines of text that are not empty on err, each with its line end.
void say(const Command_streams& s, std::initializer_list<QString> texts)
{
    QString all;
    for (const QString& t : texts)
        if (!t.isEmpty())
            all += t + QLatin1Char('\n');
    if (!all.isEmpty())
        print(s.err, all);
}

// What reading said beside the points: the columns read, the rows skipped
// and those left out.
void report_reading(const QString& name, const VELK::Point_file_result& result, std::size_t fitted,
                    const Command_line& command, const Command_streams& s)
{
    const std::size_t excluded = result.rows - result.skipped - std::min(fitted, result.rows - result.skipped);
    say(s, {columns_note(name, result.format, xy_chosen(command.columns)), skipped_rows(name, result),
            excluded_rows(name, excluded, result.rows)});
}

// The fit of the points held in memory, as the bootstrap needs them.
int fit_held_points(const QByteArray& bytes, const QString& name, const Command_line& command,
                    const Command_streams& s)
{
    const std::size_t size = std::size_t(bytes.size());
    std::vector<Plain_point> points;
    points.reserve(estimated_points(bytes.constData(), size));
    bool weighted = false;
    const VELK::Point_file_result result = VELK::read_rows(
        std::string_view(bytes.constData(), size),
        [&points, &weighted](const VELK::Point_row& row) {
            if (row.excluded)
                return;
            weighted = weighted || row.weight != 1;
            points.push_back({row.x, row.y});
        },
        point_file_options(command));
    if (!result.ok()) {
        print(s.err, refusal(name, result) + QLatin1Char('\n'));
        return exit_bad_data;
    }
    report_reading(name, result, points.size(), command, s);
    // A resample draws points one by one, each as likely as the next.
    if (weighted && command.bootstrap > 0) {
        print(s.err, QStringLiteral("%1: --bootstrap resamples points of weight 1: the weights of %2 are not all 1\n")
                         .arg(name, QStringLiteral("field %1").arg(result.format.weight_column + 1)));
        return exit_bad_data;
    }
    if (weighted) {
        print(s.err, s.program + QStringLiteral(": weights are not available in this build\n"));
        return exit_usage;
    }
    const Fit_options options{command.json, command.alpha, command.bootstrap,
                              command.seed ? *command.seed : VELK::fresh_seed()};
    const Fit f = VELK::fit_statistics_2<std::vector<Plain_point>::const_iterator, Rep>(points.cbegin(), points.cend());
    Fit_report report{f, VELK::direction_verdict(f, options.alpha), std::nullopt, std::nullopt};
    if (options.bootstrap > 0)
        report.bootstrap = bootstrap(points, f, report.verdict, options);
    return print_result(options.json ? fit_json(report) : fit_text(report), s);
}

// Says that a mode cannot run in this build yet.
int not_yet(const Command_line& command, const Command_streams& s, const char* what)
{
    (void)command;
    print(s.err, s.program + QStringLiteral(": %1 is not available in this build\n").arg(QString::fromUtf8(what)));
    return exit_usage;
}

} // namespace

int run_fit(const Command_line& command, const Command_streams& s)
{
    QByteArray bytes;
    QString error;
    const bool from_stdin = command.fit_file == QLatin1String("-");
    const bool read =
        from_stdin ? read_stream_bytes(s.in, bytes, error) : read_file_bytes(command.fit_file, bytes, error);
    if (!read) {
        print(s.err, s.program + QStringLiteral(": ") + error + QLatin1Char('\n'));
        return exit_bad_data;
    }
    return fit_held_points(bytes, input_name(command.fit_file), command, s);
}

int run_emit_moments(const Command_line& command, const Command_streams& s)
{
    return not_yet(command, s, "--emit-moments");
}

int run_moments(const Command_line& command, const Command_streams& s) { return not_yet(command, s, "--moments"); }

int run_print_sql(const Command_line& command, const Command_streams& s)
{
    return not_yet(command, s, "--print-sql");
}

bool sql_engine_known(const QString& name)
{
    return name == QLatin1String("postgresql") || name == QLatin1String("duckdb") || name == QLatin1String("spark")
           || name == QLatin1String("bigquery");
}

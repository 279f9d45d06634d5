#include "app/fit_commands.h"

#include "app/command_output.h"
#include "app/fit_input.h"
#include "app/fit_report_text.h"
#include "app/model_commands.h"
#include "app/moments_text.h"
#include "app/point_store.h"
#include "app/read_messages.h"
#include "kernel/bootstrap_angle.h"
#include "kernel/direction_test.h"
#include "kernel/fit_from_moments.h"
#include "kernel/fit_statistics.h"
#include "kernel/moments_2.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

using Fit = VELK::Fit_statistics<Rep>;

// The bootstrap of the fit's angle on every processor: replicate b's draws
// depend on the seed and b alone, so the interval is the same for any
// number of threads.
VELK::Bootstrap_interval bootstrap(const std::vector<Plain_point>& points, const Fit& f,
                                   const VELK::Direction_verdict& v, std::size_t replicates, std::uint64_t seed)
{
    if (!v.determined())
        return VELK::Bootstrap_interval{0, 0, 0, seed, v.level};
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<double> angles = VELK::bootstrap_angles_on_threads<std::vector<Plain_point>::const_iterator, Rep>(
        points.cbegin(), points.size(), seed, replicates, threads);
    return VELK::bootstrap_interval(std::move(angles), f.angle_degrees, seed, v.level);
}

// The reader's options from the command line's columns and --skip-bad-rows.
VELK::Point_file_options point_file_options(const Command_line& command)
{
    const auto choice = [](const QString& text) {
        return text.isEmpty() ? VELK::Column_choice{} : VELK::column_choice(text.toLocal8Bit().toStdString());
    };
    const Column_names& c = command.columns;
    VELK::Point_file_options o;
    o.x = choice(c.x);
    o.y = choice(c.y);
    o.weight = choice(c.weights);
    o.sx = choice(c.sx);
    o.sy = choice(c.sy);
    o.rxy = choice(c.rxy);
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

// Reads the input as --fit and --emit-moments read it, the points held
// as hold says; false, with the message said on err, when it cannot be
// read or holds errors. Says what reading found beside the points.
bool read_input(const Command_line& command, const Command_streams& s, const Fit_input_hold& hold, Fit_input& input)
{
    QString error;
    if (!read_fit_input(command.fit_file, s.in, point_file_options(command), hold, input, error)) {
        say_error(s, error);
        return false;
    }
    const QString name = input_name(command.fit_file);
    if (!input.result.ok()) {
        print(s.err, refusal(name, input.result) + QLatin1Char('\n'));
        return false;
    }
    report_reading(name, input.result, input.moments.rows, command, s);
    // Weights of finite values may still sum beyond the largest double:
    // the sums would hold no number.
    if (!std::isfinite(input.moments.weight)) {
        print(s.err, QStringLiteral("%1: the weights of %2 sum beyond the largest number; scale them down\n")
                         .arg(name, column_words(input.result.format, input.result.format.weight_column)));
        return false;
    }
    return true;
}

int print_report(const Fit_report& report, const Command_line& command, const Command_streams& s)
{
    return print_output(command.json ? fit_json(report) : fit_text(report), s);
}

// The fit of points held, with the bootstrap when it is asked for: the
// window's two-pass fit, or that of the sums when the points have weights;
// with model, the fit of a model that needs the points, else that of the
// command's model.
int print_held_fit(const Fit_input& input, const Command_line& command, const Command_streams& s,
                   const Model_report* model)
{
    // A resample draws points one by one, each as likely as the next.
    if (input.weighted && command.bootstrap > 0) {
        print(s.err, QStringLiteral("%1: --bootstrap resamples points of weight 1: the weights of %2 are not all 1\n")
                         .arg(input_name(command.fit_file),
                              column_words(input.result.format, input.result.format.weight_column)));
        return exit_bad_data;
    }
    if (input.weighted)
        return print_sums_fit(input.moments, std::nullopt, command, s, model);
    const std::vector<Plain_point>& points = input.points;
    const Fit f = VELK::fit_statistics_2<std::vector<Plain_point>::const_iterator, Rep>(points.cbegin(), points.cend());
    const Model_report closed_form = model ? Model_report{} : model_of_points(input, command);
    Fit_report report{f, VELK::direction_verdict(f, command.alpha), std::nullopt, std::nullopt};
    report.model = model ? model : &closed_form;
    if (command.bootstrap > 0)
        report.bootstrap =
            bootstrap(points, f, report.verdict, command.bootstrap, command.seed ? *command.seed : VELK::fresh_seed());
    return print_report(report, command, s);
}

} // namespace

int print_sums_fit(const VELK::Moments_2& m, const std::optional<std::string>& group, const Command_line& command,
                   const Command_streams& s, const Model_report* model)
{
    const Fit f = VELK::fit_statistics_from_moments<Rep>(m);
    // Only the points can be resampled; --fit holds them for it.
    const bool bootstrap_asked = command.mode == Command_line::Mode::moments && command.bootstrap > 0;
    const Model_report of_sums = model ? Model_report{} : model_of_sums(m, command);
    return print_report(Fit_report{f, VELK::direction_verdict(f, command.alpha), std::nullopt, group, bootstrap_asked,
                                   model ? model : &of_sums},
                        command, s);
}

int run_fit(const Command_line& command, const Command_streams& s)
{
    // The bootstrap resamples the points, and York's and the robust fit
    // read them: they are held.
    Fit_input input;
    if (!read_input(command, s, input_hold(command), input))
        return exit_bad_data;
    // As a file without points is refused, so is one whose every row is
    // left out.
    if (input.moments.rows == 0) {
        print(s.err, input_name(command.fit_file) + QStringLiteral(": every row is excluded: no points to fit\n"));
        return exit_bad_data;
    }
    // Nor is one whose rows all weigh nothing: they have no mean.
    if (!(input.moments.weight > 0)) {
        print(s.err, QStringLiteral("%1: every weight of %2 is 0: no points to fit\n")
                         .arg(input_name(command.fit_file),
                              column_words(input.result.format, input.result.format.weight_column)));
        return exit_bad_data;
    }
    if (model_needs_points(command.model)) {
        const Model_report model = model_of_points(input, command);
        // York's fit without its uncertainties, or one that does not
        // converge, gives no line to print: its inputs are wrong.
        if (command.model == VELK::Fit_model::york && !model.fit.ok) {
            print(s.err, input_name(command.fit_file) + QStringLiteral(": ") + QString::fromStdString(model.fit.why)
                             + QLatin1Char('\n'));
            return exit_bad_data;
        }
        return print_held_fit(input, command, s, &model);
    }
    if (input.held)
        return print_held_fit(input, command, s, nullptr);
    return print_sums_fit(input.moments, std::nullopt, command, s);
}

int run_emit_moments(const Command_line& command, const Command_streams& s)
{
    Fit_input input;
    if (!read_input(command, s, Fit_input_hold{}, input))
        return exit_bad_data;
    return print_output(moments_json(Group_moments{{}, input.moments, false}), s);
}

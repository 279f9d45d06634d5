/*
 * Checks the options that ask for a figure, reads the point files through a window that is kept
 * off the screen, and writes the figure to a file. The options are declared first, then
 * export_values checks them and fills in c, and run_export_command turns c into figure options and
 * does the work. The window's questions are answered by prompts set here, so the run does not wait
 * for a user. The message filter at the end stands apart and shares one handler pointer with the
 * function that installs it.
 */
#include "app/export_command.h"

#include "app/command_line.h"
#include "app/command_output.h"
#include "app/figure.h"
#include "app/my_window.h"
#include "app/point_document.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QtGlobal>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

const QString export_option = QStringLiteral("export");
const QString width_option = QStringLiteral("width");
const QString height_option = QStringLiteral("height");
const QString dpi_option = QStringLiteral("dpi");
const QString equal_scales_option = QStringLiteral("equal-scales");

// The figure's size on paper when --width and --height are not given.
constexpr double default_width_inches = 6, default_height_inches = 4;
constexpr double largest_pixels = 20000;

// The result is false in each case, so a check can end with "return usage(...)" and both mark c
// and tell its caller to stop.
bool usage(Command_line& c, const QString& error)
{
    c.mode = Command_line::Mode::usage_error;
    c.error = error;
    return false;
}

// A decimal number, the whole text, in the C locale.
std::optional<double> number_value(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    double v = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), v);
    // from_chars stops at the first character it cannot use, so "12px" is refused by the test of
    // end. It also reads "inf" and "nan", which isfinite refuses; "1e3" is taken as 1000.
    if (bytes.isEmpty() || error != std::errc() || end != bytes.constData() + bytes.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The one value of option into value when it lies in [lo, hi] (whole
// when whole); false with a usage error naming the option otherwise.
bool bounded_value(const QCommandLineParser& parser, const QString& option, double lo, double hi, bool whole,
                   const char* what, double& value, Command_line& c)
{
    // An option not given leaves value as it was. For the sizes that is how export_values later
    // knows, by a 0 still there, which ones to work out.
    if (!parser.isSet(option))
        return true;
    const QStringList values = parser.values(option);
    if (values.size() > 1)
        return usage(c, QStringLiteral("--%1 is given more than once").arg(option));
    const std::optional<double> v = number_value(values.first());
    // The test for no number comes first, since the others read *v. The user's own text is put
    // into the message last, so that a "%1" typed in it is not filled in by a later arg.
    if (!v || *v < lo || *v > hi || (whole && *v != std::floor(*v)))
        return usage(c, QStringLiteral("--%1 takes %2 from %3 to %4, not '%5'")
                            .arg(option, QString::fromUtf8(what))
                            .arg(lo)
                            .arg(hi)
                            .arg(values.first()));
    value = *v;
    return true;
}

} // namespace

void add_export_options(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(
        export_option,
        QStringLiteral("Write the figure of the point files given (with axes, frame and legend, the view fitted to "
                       "the points) to <FILE>, a .png, .svg or .pdf, and exit, without a window or a display."),
        QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(
        width_option, QStringLiteral("With --export: the figure's width, 1 to 20000 pixels (6 inches at --dpi)."),
        QStringLiteral("PX")));
    parser.addOption(QCommandLineOption(
        height_option, QStringLiteral("With --export: the figure's height, 1 to 20000 pixels (4 inches at --dpi)."),
        QStringLiteral("PX")));
    parser.addOption(QCommandLineOption(
        dpi_option,
        QStringLiteral("With --export: the resolution, 30 to 2400 dots per inch (300); text is sized in points."),
        QStringLiteral("DPI")));
    parser.addOption(QCommandLineOption(
        equal_scales_option,
        QStringLiteral("With --export: one scale for both axes, as on the canvas, instead of each axis fitted to the "
                       "points on its own; an orthogonal fit's residuals then look perpendicular to its line.")));
}

bool export_values(const QCommandLineParser& parser, Command_line& c)
{
    if (!parser.isSet(export_option)) {
        for (const QString* o : {&width_option, &height_option, &dpi_option, &equal_scales_option})
            if (parser.isSet(*o))
                return usage(c, QStringLiteral("--%1 goes with --export").arg(*o));
        return true;
    }
    // The mode must already have been set from the other options when this runs; any but the
    // window's is refused.
    if (c.mode != Command_line::Mode::window)
        return usage(c, QStringLiteral("--export goes with point files, not with another mode"));
    const QStringList values = parser.values(export_option);
    if (values.size() > 1)
        return usage(c, QStringLiteral("--export is given more than once"));
    // Refused here so that export_options can read the format from the same name later.
    if (!figure_format_of(values.first()))
        return usage(
            c, QStringLiteral("--export takes a file ending in .png, .svg or .pdf, not '%1'").arg(values.first()));
    if (parser.positionalArguments().isEmpty())
        return usage(c, QStringLiteral("--export needs a point file to draw"));
    c.export_file = values.first();
    c.export_equal_scales = parser.isSet(equal_scales_option);
    // The first value refused ends the checks, so c.error holds one message. The resolution must
    // be known before the sizes below are worked out from it.
    if (!bounded_value(parser, dpi_option, 30, 2400, false, "a resolution in dots per inch", c.export_dpi, c)
        || !bounded_value(parser, width_option, 1, largest_pixels, true, "a number of pixels", c.export_width, c)
        || !bounded_value(parser, height_option, 1, largest_pixels, true, "a number of pixels", c.export_height, c))
        return false;
    // A size not given keeps the other's shape of 3 by 2, or 6 by 4 inches.
    if (c.export_width == 0 && c.export_height == 0) {
        // At 300 dpi this gives 1800 by 1200 pixels, and at the top 2400 dpi 14400 by 9600, still
        // within the limit.
        c.export_width = std::min(largest_pixels, std::round(default_width_inches * c.export_dpi));
        c.export_height = std::min(largest_pixels, std::round(default_height_inches * c.export_dpi));
    } else if (c.export_width == 0) {
        // A height of 400 gives a width of 600. The limit wins over the shape: a height of 20000
        // would give 30000 and is cut to 20000.
        c.export_width = std::clamp(std::round(c.export_height * 1.5), 1.0, largest_pixels);
    } else if (c.export_height == 0) {
        // A width of 100 gives 66.67, rounded to a height of 67.
        c.export_height = std::clamp(std::round(c.export_width / 1.5), 1.0, largest_pixels);
    }
    return true;
}

// export_values stores the file name before it checks the sizes, so a name alone does not mean an
// export: a refused size leaves the mode at usage_error, which this test turns away.
bool exports_figure(const Command_line& c) { return c.mode == Command_line::Mode::window && !c.export_file.isEmpty(); }

Figure_options export_options(const Command_line& c)
{
    Figure_options o;
    // The fallback to png only fills the optional; a name that passed export_values has one of the
    // three endings.
    o.format = figure_format_of(c.export_file).value_or(Figure_options::Format::png);
    o.width_px = c.export_width;
    o.height_px = c.export_height;
    o.dpi = c.export_dpi;
    // The parts not named here keep the defaults of Figure_options. The axis titles are left for
    // export_points_figure, which can ask for them only after the points are read.
    o.axes = o.frame = o.legend = true;
    o.equal_scales = c.export_equal_scales;
    return o;
}

bool export_points_figure(const QStringList& files, const QString& file, const Figure_options& options, QString& error)
{
    // No one to ask: the columns offered (the choice remembered for the
    // header, else the reader's) are read, points held are dropped, and
    // what a dialog would show is kept for the message.
    QStringList shown;
    // Set before the window is made, so that its reading of the files already finds these answers.
    Document_prompts prompts;
    prompts.choose_file = [](QWidget*, const QString&, const QString&, bool) { return QString(); };
    prompts.ask_discard = [](QWidget*) { return Discard_answer::discard; };
    prompts.ask_narrow = [](QWidget*, const QString&, const QString&) { return Narrow_answer::cancel; };
    prompts.choose_columns = [](QWidget*, const QString&, const std::string&, VELK::Point_file_options&) {
        return true;
    };
    // A note goes out at once and does not make the export fail; the texts of the two error
    // prompts below are gathered and used only if the files do not open.
    prompts.show_note = [](QWidget*, const QString&, const QString& text, const QString&) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program_name), qPrintable(text));
    };
    prompts.show_error = [&shown](QWidget*, const QString&, const QString& text) { shown << text; };
    prompts.show_error_list = [&shown](QWidget*, const QString&, const QString&, const QString& full) {
        shown << full;
    };
    set_document_prompts(prompts);

    // This is the size of the window, not of the figure, whose pixels come from options.
    MyWindow window(900, 650);
    // Set before show(), which then lays the window out as if shown but puts nothing on the
    // screen.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    if (!window.open_files(files, false)) {
        // When no prompt said why, the message lists the files instead, so error is filled in
        // either way.
        error = shown.isEmpty() ? QStringLiteral("%1: no points to draw").arg(files.join(QStringLiteral(", ")))
                                : shown.join(QLatin1Char('\n'));
        return false;
    }
    // A copy, since options is the caller's. The titles are asked for after open_files, as they
    // belong to the points just read.
    Figure_options o = options;
    default_axis_titles(o.x_title, o.y_title);
    return export_figure(*window.get_canvas(), &window.get_fit_overlays(), file, o, error);
}

int run_export_command(const Command_line& c, std::FILE* err)
{
    QString error;
    if (export_points_figure(c.files, c.export_file, export_options(c), error))
        return exit_ok;
    std::fprintf(err, "%s: %s\n", qPrintable(program_name), qPrintable(error));
    return exit_bad_data;
}

namespace {

// The handler that stood before drop_offscreen_notices, which passes on to it what it does not
// drop; null until quiet_offscreen_notices has run.
QtMessageHandler earlier_handler = nullptr;

void drop_offscreen_notices(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The first notice is matched by its start, since its text goes on after these words; the
    // second must match in full. Only warnings are dropped, so the same words at another level
    // still come through.
    if (type == QtWarningMsg
        && (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))
            || message == QLatin1String("This plugin does not support propagateSizeHints()")))
        return;
    // With no earlier handler the message is formatted and printed here, so that it is not lost.
    if (earlier_handler)
        earlier_handler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

// Call it once: after a second call earlier_handler would be drop_offscreen_notices itself, which
// would then call itself without end.
void quiet_offscreen_notices() { earlier_handler = qInstallMessageHandler(drop_offscreen_notices); }

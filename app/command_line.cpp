#include "app/command_line.h"

#include "app/point_file_io.h"
#include "app/point_store.h"
#include "app/store_cache.h"
#include "kernel/fit_statistics.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#ifndef PCA_DEMO_VERSION
#define PCA_DEMO_VERSION "1.0.0"
#endif

namespace {

const QString fit_option = QStringLiteral("fit");
const QString json_option = QStringLiteral("json");
const QString reset_settings_option = QStringLiteral("reset-settings");

const char* const program_description =
    "Fits a line to planar points by least squares (principal component analysis).\n"
    "Without options, opens a window; with FILE arguments, starts with their points.\n"
    "\n"
    "Point files are delimited text: two numbers per line, separated by commas,\n"
    "semicolons, tabs or blanks, with an optional header line naming x and y.\n"
    "\n"
    "Exit status: 0 on success, 1 on bad data, a file that cannot be read or\n"
    "output that cannot be written, 2 on wrong usage.";

// The toolkit's own options, which QApplication takes out of the arguments:
// those followed by a value, and those standing alone.
const QSet<QString>& toolkit_options_with_value()
{
    static const QSet<QString> names = {"platform",
                                        "platformpluginpath",
                                        "platformtheme",
                                        "plugin",
                                        "qwindowgeometry",
                                        "qwindowicon",
                                        "qwindowtitle",
                                        "session",
                                        "style",
                                        "stylesheet",
                                        "display",
                                        "geometry",
                                        "title",
                                        "name",
                                        "fn",
                                        "font",
                                        "bg",
                                        "background",
                                        "fg",
                                        "foreground",
                                        "btn",
                                        "button",
                                        "im",
                                        "inputstyle",
                                        "ncols",
                                        "cmap",
                                        "visual"};
    return names;
}

const QSet<QString>& toolkit_flags()
{
    static const QSet<QString> names = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    return names;
}

// The arguments without the toolkit's options, which QApplication reads.
QStringList without_toolkit_options(const QStringList& arguments)
{
    QStringList out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (i == 0 || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            out << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            out << arguments.mid(i);
            break;
        }
        QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
        const bool inline_value = name.contains(QLatin1Char('='));
        name = name.section(QLatin1Char('='), 0, 0);
        if (toolkit_flags().contains(name))
            continue;
        if (toolkit_options_with_value().contains(name)) {
            if (!inline_value)
                ++i; // its value
            continue;
        }
        out << a;
    }
    return out;
}

// Writes bytes to stream and flushes it; false, with errno telling why, when
// any of it was not written.
bool write_all(std::FILE* stream, const char* bytes, std::size_t size)
{
    errno = 0;
    const bool written = std::fwrite(bytes, 1, size, stream) == size;
    const int write_error = errno;
    if (std::fflush(stream) != 0 || !written || std::ferror(stream)) {
        if (errno == 0)
            errno = write_error;
        return false;
    }
    return true;
}

bool print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return write_all(stream, bytes.constData(), std::size_t(bytes.size()));
}

// "standard output: No space left on device", for a write to out that failed.
QString write_error(std::FILE* out)
{
    const int code = errno;
    const QString what = out == stdout ? QStringLiteral("standard output") : QStringLiteral("output");
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code != 0 ? code : EIO));
}

// The shortest text that reads back as v; no sign on a zero, as -0 and 0
// are the same coordinate and the same coefficient; "null" for a value that
// is not a finite number.
std::string number(double v)
{
    if (!std::isfinite(v))
        return "null";
    std::string out;
    VELK::append_number(out, v + 0.0);
    return out;
}

using Fit = VELK::Fit_statistics<Rep>;

std::string pair(double x, double y, const char* open, const char* separator, const char* close)
{
    return open + number(x) + separator + number(y) + close;
}

std::string optional_number(const std::optional<double>& v, const char* none)
{
    return v ? number(*v) : std::string(none);
}

std::string json_text(const Fit& f)
{
    std::string out = "{\"n\":" + std::to_string(f.n);
    out += ",\"centroid\":" + pair(f.centroid.x(), f.centroid.y(), "[", ",", "]");
    out += ",\"direction\":" + pair(f.direction.x(), f.direction.y(), "[", ",", "]");
    out += ",\"angle_deg\":" + number(f.angle_degrees);
    out += ",\"angle_stderr_deg\":" + optional_number(f.angle_stderr_degrees, "null");
    out += ",\"line\":[" + number(f.line.a()) + ',' + number(f.line.b()) + ',' + number(f.line.c()) + ']';
    out += ",\"eigenvalues\":" + pair(f.l1, f.l2, "[", ",", "]");
    out += ",\"quality\":" + number(f.quality);
    out += ",\"rms_residual\":" + number(f.rms_residual);
    out += "}\n";
    return out;
}

std::string plain_text(const Fit& f)
{
    std::string out = "n: " + std::to_string(f.n) + '\n';
    out += "centroid: " + pair(f.centroid.x(), f.centroid.y(), "", " ", "\n");
    out += "direction: " + pair(f.direction.x(), f.direction.y(), "", " ", "\n");
    out += "angle_deg: " + number(f.angle_degrees) + '\n';
    out += "angle_stderr_deg: " + optional_number(f.angle_stderr_degrees, "undefined") + '\n';
    out += "line: " + number(f.line.a()) + ' ' + number(f.line.b()) + ' ' + number(f.line.c()) + '\n';
    out += "eigenvalues: " + pair(f.l1, f.l2, "", " ", "\n");
    out += "quality: " + number(f.quality) + '\n';
    out += "rms_residual: " + number(f.rms_residual) + '\n';
    return out;
}

} // namespace

void add_options(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QString::fromLatin1(program_description));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(fit_option,
                                        QStringLiteral("Print the fit of the points of <FILE> (- for standard input) "
                                                       "and exit, without a window."),
                                        QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(json_option, QStringLiteral("With --fit: print the fit as one JSON object.")));
    parser.addOption(QCommandLineOption(reset_settings_option,
                                        QStringLiteral("Start as on the first run: forget the window's place and size, "
                                                       "the last folder and the menus' toggles.")));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Point files to start with."),
                                 QStringLiteral("[FILE...]"));
}

Command_line parse_command_line(const QStringList& arguments)
{
    QCommandLineParser parser;
    add_options(parser);
    Command_line c;
    if (!parser.parse(without_toolkit_options(arguments))) {
        c.mode = Command_line::Mode::usage_error;
        c.error = parser.errorText();
        return c;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        c.mode = Command_line::Mode::help;
        return c;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        c.mode = Command_line::Mode::version;
        return c;
    }
    c.json = parser.isSet(json_option);
    if (parser.isSet(fit_option)) {
        const QStringList values = parser.values(fit_option);
        if (values.size() > 1 || !parser.positionalArguments().isEmpty()) {
            c.mode = Command_line::Mode::usage_error;
            c.error = QStringLiteral("--fit takes exactly one file");
            return c;
        }
        c.mode = Command_line::Mode::fit;
        c.fit_file = values.first();
        return c;
    }
    if (c.json) {
        c.mode = Command_line::Mode::usage_error;
        c.error = QStringLiteral("--json goes with --fit");
        return c;
    }
    c.files = parser.positionalArguments();
    c.reset_settings = parser.isSet(reset_settings_option);
    return c;
}

namespace {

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

} // namespace

int print_fit(const QByteArray& bytes, const QString& name, bool json, std::FILE* out, std::FILE* err,
              const QString& program)
{
    const std::size_t size = std::size_t(bytes.size());
    std::vector<Plain_point> points;
    points.reserve(estimated_points(bytes.constData(), size));
    const VELK::Point_file_result result =
        VELK::read_points_into(std::string_view(bytes.constData(), size), [&points](double x, double y) {
            points.push_back({x, y});
        });
    if (!result.ok()) {
        print(err, error_lines(name, result) + QLatin1Char('\n'));
        return exit_bad_data;
    }
    const Fit f = VELK::fit_statistics_2<std::vector<Plain_point>::const_iterator, Rep>(points.cbegin(), points.cend());
    const std::string text = json ? json_text(f) : plain_text(f);
    if (!write_all(out, text.data(), text.size())) {
        print(err, program + QStringLiteral(": ") + write_error(out) + QLatin1Char('\n'));
        return exit_bad_data;
    }
    return exit_ok;
}

QString started_name(const QStringList& arguments)
{
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    return name.isEmpty() ? program_name : name;
}

int run_command_line(const Command_line& command, std::FILE* out, std::FILE* err, std::FILE* in)
{
    // The name it was started as: pca-demo installed, pca_demo in the build
    // tree, or whatever a link to it is called.
    const QStringList arguments = QCoreApplication::arguments();
    const QString program = started_name(arguments);
    // Help and version are the program's output: a failure to write them is
    // said, as for the fit.
    const auto print_out = [&](const QString& text) {
        if (print(out, text))
            return int(exit_ok);
        print(err, program + QStringLiteral(": ") + write_error(out) + QLatin1Char('\n'));
        return int(exit_bad_data);
    };
    switch (command.mode) {
    case Command_line::Mode::help: {
        QCommandLineParser parser;
        add_options(parser);
        // The toolkit's usage line names the program by the whole path it
        // was started with.
        QString text = parser.helpText();
        const QString usage = QStringLiteral("Usage: ");
        if (!arguments.isEmpty() && text.startsWith(usage + arguments.first() + QLatin1Char(' ')))
            text.replace(usage.size(), arguments.first().size(), program);
        return print_out(text);
    }
    case Command_line::Mode::version:
        return print_out(program + QLatin1Char(' ') + QCoreApplication::applicationVersion() + QLatin1Char('\n'));
    case Command_line::Mode::usage_error:
        print(err, QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, command.error));
        return exit_usage;
    case Command_line::Mode::fit: {
        QByteArray bytes;
        QString error;
        const bool from_stdin = command.fit_file == QLatin1String("-");
        const bool read =
            from_stdin ? read_stream_bytes(in, bytes, error) : read_file_bytes(command.fit_file, bytes, error);
        if (!read) {
            print(err, program + QStringLiteral(": ") + error + QLatin1Char('\n'));
            return exit_bad_data;
        }
        return print_fit(bytes, from_stdin ? QStringLiteral("<stdin>") : command.fit_file, command.json, out, err,
                         program);
    }
    case Command_line::Mode::window:
        break;
    }
    return exit_usage;
}

void set_application_names()
{
    QCoreApplication::setOrganizationName(QStringLiteral("pca-demo"));
    QCoreApplication::setApplicationName(QStringLiteral("pca-demo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PCA_DEMO_VERSION));
}

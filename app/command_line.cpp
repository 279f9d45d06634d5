/*
 * Turns the argument list into a Command_line and carries out the modes that need no window.
 * parse_command_line strips the toolkit's options, lets a QCommandLineParser split the rest and
 * checks each value; a usage error is stored in the result, not printed. run_command_line then
 * switches on the mode. For a fit, it reads the bytes and hands them to print_fit, which parses
 * points, computes the fit and its verdict, adds a bootstrap if asked, and writes the report as
 * text or JSON. Failed writes travel through errno from write_all to write_error, so the message
 * must be made soon after the failure.
 */
#include "app/command_line.h"

#include "app/point_file_io.h"
#include "app/point_store.h"
#include "app/store_cache.h"
#include "kernel/bootstrap_angle.h"
#include "kernel/direction_test.h"
#include "kernel/fit_statistics.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#ifndef PCA_DEMO_VERSION
// A build may define its own value, which must be a plain string literal because
// set_application_names wraps it in QStringLiteral.
#define PCA_DEMO_VERSION "1.0.0"
#endif

namespace {

// These names are used both to declare the options and to look them up after parsing, so a renamed
// option stays consistent. The messages and help texts spell the names out again and need the same
// change by hand.
const QString fit_option = QStringLiteral("fit");
const QString json_option = QStringLiteral("json");
const QString reset_settings_option = QStringLiteral("reset-settings");
const QString alpha_option = QStringLiteral("alpha");
const QString bootstrap_option = QStringLiteral("bootstrap");
const QString seed_option = QStringLiteral("seed");

// The keys explained here are written out again in json_text and plain_text, so a key that is
// added or renamed has to change in all three places. The text goes through QString::fromUtf8
// because of the middle dots.
const char* const program_description =
    "Fits a line to planar points by least squares (principal component analysis).\n"
    "Without options, opens a window; with FILE arguments, starts with their points.\n"
    "\n"
    "Point files are delimited text: two numbers per line, separated by commas,\n"
    "semicolons, tabs or blanks, with an optional header line naming x and y.\n"
    "\n"
    "--fit prints one key a line (or one JSON object with --json): n; centroid;\n"
    "direction, a unit vector; angle_deg, its angle in (-90, 90]; angle_stderr_deg,\n"
    "the angle's standard error; line: a b c, the line a\u00b7x + b\u00b7y + c = 0;\n"
    "eigenvalues, the variances along and across the line, divided by n and\n"
    "not n - 1 (divisor: n); quality, 1 - l2/l1; rms_residual; determined,\n"
    "whether the points fix a direction: true when n >= 3 and the test of a round\n"
    "cloud rejects it at level alpha; isotropy_p, the test's p-value; alpha;\n"
    "angle_ci_deg, the angle's 1 - alpha confidence interval, given only when the\n"
    "direction is determined; eigenvalues_ci, the variances' intervals; with\n"
    "--bootstrap, the bootstrap's replicates, seed and angle_ci_deg. A value that\n"
    "does not exist is undefined (null in JSON): fewer than two distinct points\n"
    "have no direction and no angle.\n"
    "\n"
    "Exit status: 0 on success, 1 on bad data, a file that cannot be read or\n"
    "output that cannot be written, 2 on wrong usage.";

// The toolkit's own options, which QApplication takes out of the arguments:
// those followed by a value, and those standing alone.
const QSet<QString>& toolkit_options_with_value()
{
    // Names stand without dashes, as without_toolkit_options removes one or two before the lookup.
    // Being in this set makes the following argument disappear too, so a flag without a value
    // listed here would swallow a file name.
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
    // A name in this set removes just its own argument and leaves the next one in place.
    static const QSet<QString> names = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    return names;
}

// The arguments without the toolkit's options, which QApplication reads.
QStringList without_toolkit_options(const QStringList& arguments)
{
    // With pca-demo -platform offscreen --fit a.csv, the second and third arguments are dropped
    // and pca-demo --fit a.csv remains for the parser.
    QStringList out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // The program's name is kept whatever it looks like, since the parser expects it first. A
        // lone dash is kept because it means standard input for --fit.
        if (i == 0 || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            out << a;
            continue;
        }
        // After a double dash everything is a file name, so the rest is copied unchanged, the
        // double dash included, as the parser needs it for the same reason.
        if (a == QLatin1String("--")) {
            out << arguments.mid(i);
            break;
        }
        QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
        // Noted before the name is cut at the equals sign: -style=fusion carries its value along,
        // while -style fusion has it in the next argument, which must be skipped as well.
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
    // Cleared first so that an old errno from some earlier call is not reported as the cause of
    // this failure.
    errno = 0;
    const bool written = std::fwrite(bytes, 1, size, stream) == size;
    const int write_error = errno;
    // fwrite may only fill the stream's buffer, so a full disk often shows up at the flush. The
    // flush stands first in the condition so that it runs even when fwrite has already fallen
    // short.
    if (std::fflush(stream) != 0 || !written || std::ferror(stream)) {
        if (errno == 0)
            errno = write_error;
        return false;
    }
    return true;
}

// Converts to the locale's encoding before writing. Callers that print to err ignore the result
// and let the exit status tell of the failure.
bool print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return write_all(stream, bytes.constData(), std::size_t(bytes.size()));
}

// "standard output: No space left on device", for a write to out that failed.
QString write_error(std::FILE* out)
{
    // Copied before the strings below are built, because their allocations could change errno. A
    // zero code, possible when the stream fails without setting errno, is reported as EIO.
    const int code = errno;
    const QString what = out == stdout ? QStringLiteral("standard output") : QStringLiteral("output");
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code != 0 ? code : EIO));
}

// The shortest text that reads back as v; no sign on a zero, as -0 and 0
// are the same coordinate and the same coefficient; "null" for a value that
// is not a finite number.
std::string number(double v)
{
    // JSON has no notation for NaN or infinity. The plain text report goes through here as well,
    // so it too shows null for such a value.
    if (!std::isfinite(v))
        return "null";
    std::string out;
    // Adding positive zero turns -0.0 into 0.0 under the usual rounding and leaves every other
    // finite value as it is.
    VELK::append_number(out, v + 0.0);
    return out;
}

using Fit = VELK::Fit_statistics<Rep>;

// The three strings let one function serve both formats: 1.5 and 2.5 become [1.5,2.5] with JSON's
// brackets and comma, or 1.5 2.5 with a blank between and nothing around.
std::string pair(double x, double y, const char* open, const char* separator, const char* close)
{
    return open + number(x) + separator + number(y) + close;
}

// The caller chooses the word for a missing value: null for JSON, undefined for text.
std::string optional_number(const std::optional<double>& v, const char* none)
{
    return v ? number(*v) : std::string(none);
}

// The fit with its verdict, and the bootstrap's interval when one was asked for.
struct Fit_report {
    // A reference, not a copy, so the fit has to outlive the report. In print_fit both are locals
    // and the fit is declared first.
    const Fit& f;
    VELK::Direction_verdict verdict;
    std::optional<VELK::Bootstrap_interval> bootstrap;

    // Fewer than two distinct points have neither a direction nor an angle.
    bool has_direction() const { return verdict.kind != VELK::Direction_kind::none; }
};

// Either [lo, hi] or null, in JSON; "lo hi" or none in text.
std::string interval(bool present, double lo, double hi, bool json, const char* none)
{
    if (!present)
        return none;
    return json ? pair(lo, hi, "[", ",", "]") : pair(lo, hi, "", " ", "");
}

std::string spread_interval(const std::optional<VELK::Spread_interval>& i, bool json, const char* none)
{
    // The arguments are evaluated before the call, so each needs its own test to avoid reading an
    // empty optional. The zeros are never printed, because interval returns none first.
    return interval(bool(i), i ? i->lo : 0, i ? i->hi : 0, json, none);
}

std::string angle_interval(const VELK::Direction_verdict& v, bool json, const char* none)
{
    return interval(bool(v.angle), v.angle ? v.angle->lo_degrees : 0, v.angle ? v.angle->hi_degrees : 0, json, none);
}

// The bootstrap's interval, when it ran (only for a determined direction).
std::string bootstrap_interval(const VELK::Bootstrap_interval& b, bool json, const char* none)
{
    // Zero replicates is the mark of a bootstrap that was asked for but not run, so its bounds are
    // not shown.
    return interval(b.replicates > 0, b.lo_degrees, b.hi_degrees, json, none);
}

// The object is put together by hand without escaping, which works because the values are numbers,
// true, false, null or fixed words; a free text value would need escaping. Each piece brings the
// comma before its key, so optional parts can be left out without a stray comma at the end.
std::string json_text(const Fit_report& r)
{
    const Fit& f = r.f;
    const VELK::Direction_verdict& v = r.verdict;
    const bool direction = r.has_direction();
    std::string out = "{\"n\":" + std::to_string(f.n);
    out += ",\"centroid\":" + pair(f.centroid.x(), f.centroid.y(), "[", ",", "]");
    out += ",\"direction\":" + (direction ? pair(f.direction.x(), f.direction.y(), "[", ",", "]") : "null");
    out += ",\"angle_deg\":" + (direction ? number(f.angle_degrees) : "null");
    out += ",\"angle_stderr_deg\":" + optional_number(f.angle_stderr_degrees, "null");
    out += ",\"line\":[" + number(f.line.a()) + ',' + number(f.line.b()) + ',' + number(f.line.c()) + ']';
    out += ",\"eigenvalues\":" + pair(f.l1, f.l2, "[", ",", "]");
    out += ",\"quality\":" + number(f.quality);
    out += ",\"rms_residual\":" + number(f.rms_residual);
    // The explicit std::string is needed because both sides would otherwise be character pointers,
    // which cannot be added.
    out += std::string(",\"determined\":") + (v.determined() ? "true" : "false");
    out += ",\"isotropy_p\":" + optional_number(v.isotropy_p, "null");
    out += ",\"alpha\":" + number(v.alpha);
    out += ",\"angle_ci_deg\":" + angle_interval(v, true, "null");
    // The array has two places even when an interval is missing, so the reader can tell which one
    // it was: [null,[1,2]] lacks the first.
    out +=
        ",\"eigenvalues_ci\":[" + spread_interval(v.l1, true, "null") + ',' + spread_interval(v.l2, true, "null") + ']';
    out += ",\"divisor\":\"n\"";
    // The key is absent when no bootstrap was requested. When one was requested but the direction
    // is not determined, the object is present with zero replicates, the seed and a null interval.
    if (r.bootstrap) {
        const VELK::Bootstrap_interval& b = *r.bootstrap;
        out += ",\"bootstrap\":{\"replicates\":" + std::to_string(b.replicates);
        out += ",\"seed\":" + std::to_string(b.seed);
        out += ",\"angle_ci_deg\":" + bootstrap_interval(b, true, "null") + '}';
    }
    out += "}\n";
    return out;
}

// Gives the same values in the same order as json_text, so the two have to be kept in step. The
// nested bootstrap object becomes three keys with a bootstrap_ prefix, as lines cannot nest.
std::string plain_text(const Fit_report& r)
{
    const Fit& f = r.f;
    const VELK::Direction_verdict& v = r.verdict;
    const bool direction = r.has_direction();
    std::string out = "n: " + std::to_string(f.n) + '\n';
    // The newline goes in as the closing string of the pair, so none is added after it.
    out += "centroid: " + pair(f.centroid.x(), f.centroid.y(), "", " ", "\n");
    out += "direction: " + (direction ? pair(f.direction.x(), f.direction.y(), "", " ", "") : "undefined") + '\n';
    out += "angle_deg: " + (direction ? number(f.angle_degrees) : "undefined") + '\n';
    out += "angle_stderr_deg: " + optional_number(f.angle_stderr_degrees, "undefined") + '\n';
    out += "line: " + number(f.line.a()) + ' ' + number(f.line.b()) + ' ' + number(f.line.c()) + '\n';
    out += "eigenvalues: " + pair(f.l1, f.l2, "", " ", "\n");
    out += "quality: " + number(f.quality) + '\n';
    out += "rms_residual: " + number(f.rms_residual) + '\n';
    out += std::string("determined: ") + (v.determined() ? "true" : "false") + '\n';
    out += "isotropy_p: " + optional_number(v.isotropy_p, "undefined") + '\n';
    out += "alpha: " + number(v.alpha) + '\n';
    out += "angle_ci_deg: " + angle_interval(v, false, "undefined") + '\n';
    // A missing interval is written as two words, as a present one is, which keeps four words on
    // the line and the second interval at the third word.
    out += "eigenvalues_ci: " + spread_interval(v.l1, false, "undefined undefined") + ' '
           + spread_interval(v.l2, false, "undefined undefined") + '\n';
    out += "divisor: n\n";
    if (r.bootstrap) {
        const VELK::Bootstrap_interval& b = *r.bootstrap;
        out += "bootstrap_replicates: " + std::to_string(b.replicates) + '\n';
        out += "bootstrap_seed: " + std::to_string(b.seed) + '\n';
        out += "bootstrap_angle_ci_deg: " + bootstrap_interval(b, false, "undefined") + '\n';
    }
    return out;
}

// The bootstrap of the fit's angle on every processor: replicate b's draws
// depend on the seed and b alone, so the interval is the same for any
// number of threads.
VELK::Bootstrap_interval bootstrap(const std::vector<Plain_point>& points, const Fit& f,
                                   const VELK::Direction_verdict& v, const Fit_options& options)
{
    // No resampling is done without a determined direction. The zero replicates tell the report
    // that there is no interval, while the seed and level are still passed on.
    if (!v.determined())
        return VELK::Bootstrap_interval{0, 0, 0, options.seed, v.level};
    // hardware_concurrency may return 0 when the number is unknown, and at least one thread is
    // needed.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<double> angles = VELK::bootstrap_angles_on_threads<std::vector<Plain_point>::const_iterator, Rep>(
        points.cbegin(), points.size(), options.seed, options.bootstrap, threads);
    // The angles are handed over by move and must not be used afterwards. The interval takes the
    // verdict's level, the same one as the interval printed beside it.
    return VELK::bootstrap_interval(std::move(angles), f.angle_degrees, options.seed, v.level);
}

} // namespace

// Used both for parsing and for building the help text, so the options accepted and the options
// listed are the same. No option gets a default value here; the defaults are in Command_line, and
// isSet tells whether an option was given.
void add_options(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QString::fromUtf8(program_description));
    // This and the version option are merely declared: parse() does not act on them, so
    // parse_command_line asks for them itself.
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(fit_option,
                                        QStringLiteral("Print the fit of the points of <FILE> (- for standard input) "
                                                       "and exit, without a window."),
                                        QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(json_option, QStringLiteral("With --fit: print the fit as one JSON object.")));
    parser.addOption(QCommandLineOption(alpha_option,
                                        QStringLiteral("With --fit: the level <A> of the test whether the points fix a "
                                                       "direction, and 1 - A the confidence of the intervals; "
                                                       "0 < A < 1, 0.05 by default."),
                                        QStringLiteral("A")));
    parser.addOption(QCommandLineOption(bootstrap_option,
                                        QStringLiteral("With --fit: also the bootstrap's percentile interval of the "
                                                       "angle from <N> resamples of the points (1 to %1), when the "
                                                       "direction is determined.")
                                            .arg(max_bootstrap),
                                        QStringLiteral("N")));
    parser.addOption(
        QCommandLineOption(seed_option,
                           QStringLiteral("With --bootstrap: the seed <S> of its draws, an integer from 0 "
                                          "to 18446744073709551615; the same seed gives the same interval. "
                                          "Without it a fresh seed, printed with the interval."),
                           QStringLiteral("S")));
    parser.addOption(QCommandLineOption(reset_settings_option,
                                        QStringLiteral("Start as on the first run: forget the window's place and size, "
                                                       "the last folder and the menus' toggles.")));
    // Serves the help text only, as the parser collects positional arguments whether or not they
    // are declared.
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Point files to start with."),
                                 QStringLiteral("[FILE...]"));
}

namespace {

// The one value of an option, when it was given once; otherwise a usage
// error in c.
bool single_value(const QCommandLineParser& parser, const QString& name, QString& value, Command_line& c)
{
    // An option that was not given yields an empty list, which leaves value empty and counts as
    // success; the caller distinguishes that case with isSet.
    const QStringList values = parser.values(name);
    if (values.size() > 1) {
        c.mode = Command_line::Mode::usage_error;
        c.error = QStringLiteral("--%1 is given more than once").arg(name);
        return false;
    }
    value = values.value(0);
    return true;
}

// Returns false every time, so that a checking function can record the error and leave in a single
// return statement.
bool usage_error(Command_line& c, const QString& error)
{
    c.mode = Command_line::Mode::usage_error;
    c.error = error;
    return false;
}

// A level strictly between 0 and 1, the whole text a decimal number.
std::optional<double> level_value(const QString& text)
{
    // Characters outside Latin-1 do not survive this conversion, but their replacements are no
    // part of a number, so the text is still refused.
    const QByteArray bytes = text.toLatin1();
    double v = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), v);
    // from_chars ignores the locale and takes no leading blank or plus sign: 0.05 and 5e-2 pass,
    // while 0,05 stops at the comma and fails the end check. The range is written as a negated
    // condition so that nan, which from_chars can read, is refused too.
    if (error != std::errc() || end != bytes.constData() + bytes.size() || !(v > 0 && v < 1))
        return std::nullopt;
    return v;
}

// An unsigned integer of decimal digits alone, within 64 bits.
std::optional<std::uint64_t> unsigned_value(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    // The digit check refuses signs, blanks and the empty text before any conversion, so -1 and +5
    // both fail here.
    if (bytes.isEmpty() || !std::all_of(bytes.begin(), bytes.end(), [](char d) { return d >= '0' && d <= '9'; }))
        return std::nullopt;
    std::uint64_t v = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), v);
    // With digits alone, what can still fail is the size: 18446744073709551615 fits in 64 bits and
    // 18446744073709551616 does not.
    if (error != std::errc() || end != bytes.constData() + bytes.size())
        return std::nullopt;
    return v;
}

// --alpha, --bootstrap and --seed into c, each checked, and each only with
// the option it goes with; false, with a usage error in c, when one is wrong.
bool fit_values(const QCommandLineParser& parser, Command_line& c)
{
    QString alpha, bootstrap, seed;
    // Repeated options are looked for first in all three, before any value is examined, so --alpha
    // 2 --seed 1 --seed 2 complains about the seed.
    if (!single_value(parser, alpha_option, alpha, c) || !single_value(parser, bootstrap_option, bootstrap, c)
        || !single_value(parser, seed_option, seed, c))
        return false;
    const bool fit = parser.isSet(fit_option);
    // Asks isSet instead of testing for an empty text, so that --alpha= is refused as a bad level
    // and does not quietly keep the default.
    if (parser.isSet(alpha_option)) {
        if (!fit)
            return usage_error(c, QStringLiteral("--alpha goes with --fit"));
        const std::optional<double> a = level_value(alpha);
        if (!a)
            return usage_error(
                c, QStringLiteral("--alpha takes a level between 0 and 1 (both excluded), not '%1'").arg(alpha));
        c.alpha = *a;
    }
    if (parser.isSet(bootstrap_option)) {
        if (!fit)
            return usage_error(c, QStringLiteral("--bootstrap goes with --fit"));
        const std::optional<std::uint64_t> n = unsigned_value(bootstrap);
        // The limit is checked on the full 64-bit value, before the conversion to std::size_t
        // below could cut it short.
        if (!n || *n < 1 || *n > max_bootstrap)
            return usage_error(c, QStringLiteral("--bootstrap takes a number of replicates from 1 to %1, not '%2'")
                                      .arg(max_bootstrap)
                                      .arg(bootstrap));
        c.bootstrap = std::size_t(*n);
    }
    if (parser.isSet(seed_option)) {
        // Requiring --bootstrap is enough to require --fit as well, since the block above has
        // already refused a bootstrap without a fit.
        if (!parser.isSet(bootstrap_option))
            return usage_error(c, QStringLiteral("--seed goes with --bootstrap"));
        // Kept as an optional because 0 is a valid seed and has to differ from no seed given.
        c.seed = unsigned_value(seed);
        if (!c.seed)
            return usage_error(
                c, QStringLiteral("--seed takes an integer from 0 to 18446744073709551615, not '%1'").arg(seed));
    }
    return true;
}

} // namespace

Command_line parse_command_line(const QStringList& arguments)
{
    QCommandLineParser parser;
    add_options(parser);
    Command_line c;
    // parse() reports an error through its return value, where process() would print a message and
    // end the program, and so the caller decides what happens.
    if (!parser.parse(without_toolkit_options(arguments))) {
        c.mode = Command_line::Mode::usage_error;
        c.error = parser.errorText();
        return c;
    }
    // Help and version are looked at before the values are checked, so --help --alpha 7 shows the
    // help and not an error about the level. Help wins when both are given.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        c.mode = Command_line::Mode::help;
        return c;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        c.mode = Command_line::Mode::version;
        return c;
    }
    // Recorded here because the fit branch returns early; whether --json stands without --fit is
    // tested after that branch.
    c.json = parser.isSet(json_option);
    if (!fit_values(parser, c))
        return c;
    if (parser.isSet(fit_option)) {
        const QStringList values = parser.values(fit_option);
        // Both forms of a second file are refused: --fit a.csv --fit b.csv gives two values, and
        // --fit a.csv b.csv gives one value and one positional argument.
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
    // Reached only without --fit, with the mode still at its default, window.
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
    // Each search covers just what is left of the sample. After a newline on its last byte the
    // length is 0, for which memchr returns null and ends the loop.
    for (const char* p = text; (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(text + sample - p))));
         ++p)
        ++lines;
    // An empty text would otherwise lead to a division of zero by zero below.
    if (sample == 0)
        return 0;
    // The added 1 stands for a last line without a newline. A text of 655360 bytes with 4095
    // newlines in its first 65536 gives 4096 * 10 * 1.125 = 46080 points.
    const double estimate = double(lines + 1) * (double(size) / double(sample)) * 1.125;
    return std::min(std::size_t(estimate), size / sizeof(Plain_point) + 1);
}

} // namespace

int print_fit(const QByteArray& bytes, const QString& name, const Fit_options& options, std::FILE* out, std::FILE* err,
              const QString& program)
{
    const std::size_t size = std::size_t(bytes.size());
    std::vector<Plain_point> points;
    // Only a hint for the allocation: a low estimate costs a reallocation later and changes no
    // result.
    points.reserve(estimated_points(bytes.constData(), size));
    // The view refers to the caller's bytes without copying them, and each point goes straight
    // into the array through the callback.
    const VELK::Point_file_result result =
        VELK::read_points_into(std::string_view(bytes.constData(), size), [&points](double x, double y) {
            points.push_back({x, y});
        });
    // Points read before the error are dropped with the array, and nothing has gone to out yet, so
    // a failed read prints no partial fit.
    if (!result.ok()) {
        print(err, error_lines(name, result) + QLatin1Char('\n'));
        return exit_bad_data;
    }
    const Fit f = VELK::fit_statistics_2<std::vector<Plain_point>::const_iterator, Rep>(points.cbegin(), points.cend());
    // The verdict is made before the bootstrap because the bootstrap depends on it: it runs only
    // for a determined direction and uses the verdict's level.
    Fit_report report{f, VELK::direction_verdict(f, options.alpha), std::nullopt};
    if (options.bootstrap > 0)
        report.bootstrap = bootstrap(points, f, report.verdict, options);
    // The whole report is built in memory and written in one call, so out receives nothing until
    // every value has been computed.
    const std::string text = options.json ? json_text(report) : plain_text(report);
    if (!write_all(out, text.data(), text.size())) {
        print(err, program + QStringLiteral(": ") + write_error(out) + QLatin1Char('\n'));
        return exit_bad_data;
    }
    return exit_ok;
}

// /usr/bin/pca-demo gives pca-demo. A first argument that is empty or ends in a slash has no last
// part, and program_name takes its place.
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
        // Success is known only after the flush in write_all, so a full disk changes the exit
        // status here too.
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
        // The path is replaced only when it stands exactly where expected, with the blank after
        // it: Usage: /opt/bin/pca-demo [options] becomes Usage: pca-demo [options]. A usage line
        // of another form, such as a translated one, is printed as it is.
        if (!arguments.isEmpty() && text.startsWith(usage + arguments.first() + QLatin1Char(' ')))
            text.replace(usage.size(), arguments.first().size(), program);
        return print_out(text);
    }
    case Command_line::Mode::version:
        // The version comes from the application object's settings, so set_application_names has
        // to run before this.
        return print_out(program + QLatin1Char(' ') + QCoreApplication::applicationVersion() + QLatin1Char('\n'));
    case Command_line::Mode::usage_error:
        // The two-argument form of arg fills all places in one pass, so a percent sign and digit
        // inside the error text, which may quote the user's input, is not taken for a place to
        // fill.
        print(err, QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, command.error));
        return exit_usage;
    case Command_line::Mode::fit: {
        QByteArray bytes;
        QString error;
        // A file really called - can still be read by writing it as ./- instead.
        const bool from_stdin = command.fit_file == QLatin1String("-");
        const bool read =
            from_stdin ? read_stream_bytes(in, bytes, error) : read_file_bytes(command.fit_file, bytes, error);
        if (!read) {
            print(err, program + QStringLiteral(": ") + error + QLatin1Char('\n'));
            return exit_bad_data;
        }
        // A fresh seed is drawn only when none was given. It travels with the options into the
        // bootstrap's result and is printed, so the same interval can be produced again with
        // --seed.
        const Fit_options options{command.json, command.alpha, command.bootstrap,
                                  command.seed ? *command.seed : VELK::fresh_seed()};
        return print_fit(bytes, from_stdin ? QStringLiteral("<stdin>") : command.fit_file, options, out, err, program);
    }
    // The window is opened by the caller, not here; a call in this mode prints nothing and ends in
    // the usage status below.
    case Command_line::Mode::window:
        break;
    }
    return exit_usage;
}

// A QSettings made without names finds its file through the first two, so this has to run before
// any such object is created.
void set_application_names()
{
    QCoreApplication::setOrganizationName(QStringLiteral("pca-demo"));
    QCoreApplication::setApplicationName(QStringLiteral("pca-demo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PCA_DEMO_VERSION));
}

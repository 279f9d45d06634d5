/*
 * Turns the program's arguments into one checked Command_line, and then carries it out unless it
 * asks for a window. Parsing takes out the toolkit's options, lets QCommandLineParser split the
 * rest, and passes the parser and one Command_line through a chain of checkers that store the
 * values; a checker that finds a mistake puts the usage error into that same object and ends the
 * chain. The order of the chain matters, since later checkers read the mode, model and columns
 * that earlier ones stored. Running prints short answers itself and hands the fits, sums and
 * queries to their own functions. Both halves declare the options through add_options, so the help
 * lists what the parser accepts.
 */
#include "app/command_line.h"

#include "app/command_output.h"
#include "app/export_command.h"
#include "app/fit_commands.h"
#include "app/moments_commands.h"
#include "app/sql_query.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#ifndef PCA_DEMO_VERSION
// A build may define its own version, which must be a string literal, because
// set_application_names wraps it in QStringLiteral.
#define PCA_DEMO_VERSION "1.0.0"
#endif

namespace {

// The names stand without dashes, as QCommandLineOption and isSet take them. The tables below hold
// pointers to these strings, so the parser, the checks and the error messages share one spelling.
const QString fit_option = QStringLiteral("fit");
const QString emit_moments_option = QStringLiteral("emit-moments");
const QString moments_option = QStringLiteral("moments");
const QString print_sql_option = QStringLiteral("print-sql");
const QString json_option = QStringLiteral("json");
const QString reset_settings_option = QStringLiteral("reset-settings");
const QString alpha_option = QStringLiteral("alpha");
const QString bootstrap_option = QStringLiteral("bootstrap");
const QString seed_option = QStringLiteral("seed");
const QString x_option = QStringLiteral("x");
const QString y_option = QStringLiteral("y");
const QString weights_option = QStringLiteral("weights");
const QString sx_option = QStringLiteral("sx");
const QString sy_option = QStringLiteral("sy");
const QString rxy_option = QStringLiteral("rxy");
const QString excluded_option = QStringLiteral("excluded");
const QString skip_bad_rows_option = QStringLiteral("skip-bad-rows");
const QString table_option = QStringLiteral("table");
const QString group_by_option = QStringLiteral("group-by");
const QString model_option = QStringLiteral("model");
const QString lambda_option = QStringLiteral("lambda");

const char* const program_description =
    "Fits a line to planar points by least squares (principal component analysis).\n"
    "Without options, opens a window; with FILE arguments, starts with their points.\n"
    "\n"
    "Point files are delimited text: numbers separated by commas, semicolons, tabs\n"
    "or blanks, one point a line, with an optional header line. The columns named\n"
    "x and y are read, or else the first two; --x and --y choose others, by the\n"
    "header's name or by field number. A column named weight (or chosen with\n"
    "--weights) weighs each point, one named excluded (0 or 1) leaves rows out of\n"
    "the fit, and columns sx and sy, the uncertainties of x and y, and rxy, the\n"
    "correlation of their errors, are checked.\n"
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
    "have no direction and no angle. These describe the orthogonal fit; then\n"
    "follow model, the model --model chose, and its slope, intercept,\n"
    "slope_stderr, intercept_stderr and n_used, with lambda (deming), iterations\n"
    "(york), seed, outliers and outlier_lines (robust), and model_why when the\n"
    "data cannot support the model.\n"
    "\n"
    "The fit needs only the sums of the points: their number, means and centred\n"
    "sums of squares and products. A text beyond 16 MiB is read in blocks on every\n"
    "core and fitted from its sums. --emit-moments prints them as one JSON object;\n"
    "--moments reads such objects, or CSV lines count,avgx,avgy,sxx,sxy,syy as the\n"
    "query of --print-sql gives them from a database, merges them and prints the\n"
    "fit as --fit does, one fit per group when the lines have groups.\n"
    "\n"
    "Exit status: 0 on success, 1 on bad data, a file that cannot be read or\n"
    "output that cannot be written, 2 on wrong usage.";

// The toolkit's own options, which QApplication takes out of the arguments:
// those followed by a value, and those standing alone.
const QSet<QString>& toolkit_options_with_value()
{
    // Built once, on the first call. The names have no dashes because without_toolkit_options
    // strips one or two before it looks them up. A name missing here would leave both the option
    // and its value in the list, and the parser would refuse the option as unknown.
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
    // These take no value, so the argument that follows one of them is kept. A name listed here
    // that did take a value would leave that value behind as a point file.
    static const QSet<QString> names = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    return names;
}

// The arguments without the toolkit's options, which QApplication reads.
QStringList without_toolkit_options(const QStringList& arguments)
{
    QStringList out;
    // An index rather than a range loop, because an option with a separate value uses up two
    // arguments. For example, "pca_demo -style fusion a.csv" comes out as "pca_demo a.csv".
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // The program's name at index 0 is kept whatever it looks like, as the parser expects it
        // there. A lone "-" is the word for standard input and no option, so it stays too, as does
        // each argument without a dash.
        if (i == 0 || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            out << a;
            continue;
        }
        // After "--" everything is a file name, even "-style". The rest is copied together with
        // the "--" itself, so that the parser also stops looking for options there.
        if (a == QLatin1String("--")) {
            out << arguments.mid(i);
            break;
        }
        // The toolkit's options are recognised with one dash or two, and with the value after "="
        // or in the next argument. From "--style=fusion" the name becomes "style", and
        // inline_value records that the next argument is not its value.
        QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
        const bool inline_value = name.contains(QLatin1Char('='));
        name = name.section(QLatin1Char('='), 0, 0);
        if (toolkit_flags().contains(name))
            continue;
        if (toolkit_options_with_value().contains(name)) {
            // When the option is the last argument, this steps past the end and the loop simply
            // finishes; no element is read.
            if (!inline_value)
                ++i; // its value
            continue;
        }
        // What the toolkit does not know goes on unchanged, dashes and value included, so a
        // mistyped option is reported by the parser and not dropped here.
        out << a;
    }
    return out;
}

} // namespace

// Called for parsing and again for the help text, each time on a fresh parser. Declaring an option
// here only makes it parse: one that belongs to some modes also needs its row in option_uses, and
// its value needs a checker that stores it.
void add_options(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QString::fromUtf8(program_description));
    parser.addHelpOption();
    parser.addVersionOption();
    // With value left null the option is a plain flag; otherwise it takes a value, and value is
    // the placeholder the help shows, as in "--alpha <A>".
    const auto add = [&parser](const QString& name, const char* description, const char* value = nullptr) {
        parser.addOption(value ? QCommandLineOption(name, QString::fromUtf8(description), QString::fromUtf8(value))
                               : QCommandLineOption(name, QString::fromUtf8(description)));
    };
    add(fit_option, "Print the fit of the points of <FILE> (- for standard input) and exit, without a window.", "FILE");
    add(json_option, "With --fit or --moments: print the fit as one JSON object.");
    add(alpha_option,
        "With --fit or --moments: the level <A> of the test whether the points fix a direction, and 1 - A the "
        "confidence of the intervals; 0 < A < 1, 0.05 by default.",
        "A");
    // Declared without the helper because its text is put together at run time: the upper bound
    // comes from max_bootstrap, so the help follows the limit that fit_values enforces.
    parser.addOption(QCommandLineOption(bootstrap_option,
                                        QStringLiteral("With --fit: also the bootstrap's percentile interval of the "
                                                       "angle from <N> resamples of the points (1 to %1), when the "
                                                       "direction is determined. With --moments it is said to "
                                                       "need the points, which sums do not give.")
                                            .arg(max_bootstrap),
                                        QStringLiteral("N")));
    add(seed_option,
        "With --bootstrap: the seed <S> of its draws, an integer from 0 to 18446744073709551615; the same seed "
        "gives the same interval. Without it a fresh seed, printed with the interval. With --model robust: the "
        "seed of its random choices, 1 by default.",
        "S");
    add(model_option,
        "With --fit or --moments: the model of the slope and intercept printed after the orthogonal fit's "
        "statistics: orthogonal (the default), deming (with --lambda), sma (scale-free), york (from the columns sx "
        "and sy, and rxy if given), ols-yx (y on x), ols-xy (x on y) or robust (an orthogonal fit that outliers do not "
        "turn, seeded by --seed). York and robust need the points: with --moments they are said to.",
        "MODEL");
    add(lambda_option,
        "With --model deming: the ratio <L> of the variance of the errors in y to that in x, a finite number "
        "above 0, 1 by default (the orthogonal line).",
        "L");
    add(x_option,
        "With --fit or --emit-moments: read x from column <COL>, a name of the header line or a field number "
        "from 1. With --print-sql: the table's column of x.",
        "COL");
    add(y_option, "The same for y.", "COL");
    add(weights_option,
        "With --fit or --emit-moments: the column of the points' weights (finite, not negative), which weigh "
        "the sums of the fit; by default the column named weight, if any.",
        "COL");
    add(sx_option,
        "With --fit or --emit-moments: the column of the uncertainties of x (finite, not negative), checked, "
        "and read by --model york; by default the column named sx, if any.",
        "COL");
    add(sy_option, "The same for the uncertainties of y; by default the column named sy, if any.", "COL");
    add(rxy_option,
        "With --fit or --emit-moments: the column of the correlations of the errors in x and y (from -1 to 1; "
        "empty reads as 0), checked, and read by --model york; by default the column named rxy, if any.",
        "COL");
    add(excluded_option,
        "With --fit or --emit-moments: the column whose 1 leaves a row out of the fit (0 keeps it in); by "
        "default the column named excluded, if any.",
        "COL");
    add(skip_bad_rows_option,
        "With --fit or --emit-moments: skip the rows that do not read, say how many and the first 20 on the "
        "standard error, and fit the rest.");
    add(emit_moments_option,
        "Print the sums that fix the fit of the points of <FILE> (- for standard input), read as --fit reads "
        "them, as one JSON object on one line, and exit.",
        "FILE");
    add(moments_option,
        "Print the fit from the sums in <FILE> (- for standard input): JSON objects as --emit-moments prints "
        "them, or CSV lines as the query of --print-sql gives them; lines of one group are merged, and each "
        "group has its fit.",
        "FILE");
    add(print_sql_option,
        "Print the query for <ENGINE> (postgresql, duckdb, spark or bigquery) whose result --moments reads: "
        "the sums of the columns --x and --y of --table.",
        "ENGINE");
    add(table_option, "With --print-sql: the table <T> (or schema.table) that holds the points.", "T");
    add(group_by_option, "With --print-sql: one line of sums, and so one fit, per value of column <G>.", "G");
    add(reset_settings_option,
        "Start as on the first run: forget the window's place and size, the last folder and the menus' toggles.");
    // The options of the figure's export are declared elsewhere; export_values, the last checker
    // of parse_command_line, is their counterpart.
    add_export_options(parser);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Point files to start with."),
                                 QStringLiteral("[FILE...]"));
}

namespace {

using Mode = Command_line::Mode;

// The one value of an option, when it was given once; otherwise a usage
// error in c.
bool single_value(const QCommandLineParser& parser, const QString& name, QString& value, Command_line& c)
{
    // An option given twice is refused rather than letting one value win, since "--alpha 0.1
    // --alpha 0.01" does not say which was meant.
    const QStringList values = parser.values(name);
    if (values.size() > 1) {
        c.mode = Mode::usage_error;
        c.error = QStringLiteral("--%1 is given more than once").arg(name);
        return false;
    }
    // An option that was not given has no values, so value becomes empty and the result is still
    // true. A caller that must tell "not given" from "given as an empty text" has to ask isSet.
    value = values.value(0);
    return true;
}

// Records the error and returns false in every case, so that a checker can end with "return
// usage_error(...)" and thereby stop the chain in parse_command_line.
bool usage_error(Command_line& c, const QString& error)
{
    c.mode = Mode::usage_error;
    c.error = error;
    return false;
}

// A level strictly between 0 and 1, the whole text a decimal number.
std::optional<double> level_value(const QString& text)
{
    // from_chars takes a decimal point whatever the locale, and skips no leading blanks.
    const QByteArray bytes = text.toLatin1();
    double v = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), v);
    // The end must be reached, so "0.05x" is refused although 0.05 was read from it. The range is
    // written as a negated "inside" test because from_chars also reads "nan": each comparison with
    // it is false, so the negation refuses it, where "v <= 0 || v >= 1" would let it through.
    if (error != std::errc() || end != bytes.constData() + bytes.size() || !(v > 0 && v < 1))
        return std::nullopt;
    return v;
}

// An unsigned integer of decimal digits alone, within 64 bits.
std::optional<std::uint64_t> unsigned_value(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    // Emptiness is tested apart, since all_of is true for an empty range. The digit test keeps out
    // signs, blanks and exponents such as "1e3".
    if (bytes.isEmpty() || !std::all_of(bytes.begin(), bytes.end(), [](char d) { return d >= '0' && d <= '9'; }))
        return std::nullopt;
    std::uint64_t v = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), v);
    // Digits alone can still be too large: 18446744073709551615 is read, while
    // 18446744073709551616 gives an out-of-range error and so no value.
    if (error != std::errc() || end != bytes.constData() + bytes.size())
        return std::nullopt;
    return v;
}

// The options that choose what the program does without a window, and the
// mode each gives.
const std::pair<const QString*, Mode> mode_options[] = {{&fit_option, Mode::fit},
                                                        {&emit_moments_option, Mode::emit_moments},
                                                        {&moments_option, Mode::moments},
                                                        {&print_sql_option, Mode::print_sql}};

// What the value of a mode's option is: a file, or an engine's name.
QString mode_value_word(Mode mode)
{
    return mode == Mode::print_sql ? QStringLiteral("engine") : QStringLiteral("file");
}

// The mode and its option's value into c; false, with a usage error in c,
// when two modes are asked for or one has more or fewer values than one.
bool mode_of(const QCommandLineParser& parser, Command_line& c)
{
    const QString* chosen = nullptr;
    // The table's order decides the wording, not the order of the arguments: "--moments a --fit b"
    // is answered with "--fit and --moments go one at a time".
    for (const auto& [name, mode] : mode_options) {
        if (!parser.isSet(*name))
            continue;
        if (chosen)
            return usage_error(c, QStringLiteral("--%1 and --%2 go one at a time").arg(*chosen, *name));
        chosen = name;
        c.mode = mode;
    }
    // No mode option leaves c.mode at window, its default, and the positional arguments are then
    // the files to open.
    if (!chosen)
        return true;
    const QStringList values = parser.values(*chosen);
    // Positional arguments count as surplus values: in "--fit a.csv b.csv" the parser gives a.csv
    // to --fit and b.csv stands alone, which is refused instead of being silently left out.
    if (values.size() > 1 || !parser.positionalArguments().isEmpty())
        return usage_error(c, QStringLiteral("--%1 takes exactly one %2").arg(*chosen, mode_value_word(c.mode)));
    // For print_sql this is the engine's name, held here only until query_values moves it to
    // sql_engine. The list is not empty, as isSet was true for the chosen option.
    c.fit_file = values.first();
    return true;
}

// The options that go with some modes only, and the words that name them.
struct Option_use {
    const QString* name;
    // An initializer_list only points at its elements, and copying it does not copy them. The rows
    // of the static table below keep theirs for the whole run; a list copied out of a temporary
    // Option_use would be left dangling.
    std::initializer_list<Mode> modes;
    const char* with;
};

// --seed has no row because its rule depends on other options and not on the mode alone;
// fit_values checks it. Mode::window is in none of the lists, so each option here is refused when
// no mode option is given: "--json" alone yields "--json goes with --fit or --moments". The text
// in with has to be kept in step with modes by hand.
const Option_use option_uses[] = {
    {&json_option, {Mode::fit, Mode::moments}, "--fit or --moments"},
    {&alpha_option, {Mode::fit, Mode::moments}, "--fit or --moments"},
    {&bootstrap_option, {Mode::fit, Mode::moments}, "--fit or --moments"},
    {&model_option, {Mode::fit, Mode::moments}, "--fit or --moments"},
    {&lambda_option, {Mode::fit, Mode::moments}, "--fit or --moments"},
    {&x_option, {Mode::fit, Mode::emit_moments, Mode::print_sql}, "--fit, --emit-moments or --print-sql"},
    {&y_option, {Mode::fit, Mode::emit_moments, Mode::print_sql}, "--fit, --emit-moments or --print-sql"},
    {&weights_option, {Mode::fit, Mode::emit_moments}, "--fit or --emit-moments"},
    {&sx_option, {Mode::fit, Mode::emit_moments}, "--fit or --emit-moments"},
    {&sy_option, {Mode::fit, Mode::emit_moments}, "--fit or --emit-moments"},
    {&rxy_option, {Mode::fit, Mode::emit_moments}, "--fit or --emit-moments"},
    {&excluded_option, {Mode::fit, Mode::emit_moments}, "--fit or --emit-moments"},
    {&skip_bad_rows_option, {Mode::fit, Mode::emit_moments}, "--fit or --emit-moments"},
    {&table_option, {Mode::print_sql}, "--print-sql"},
    {&group_by_option, {Mode::print_sql}, "--print-sql"},
};

// Every option given goes with the mode chosen; false, with a usage error
// in c, for the first that does not.
bool options_go_with_mode(const QCommandLineParser& parser, Command_line& c)
{
    for (const Option_use& use : option_uses) {
        // Skips the options that were not given and those whose list holds the chosen mode. This
        // is why mode_of has to run first: before it, c.mode would still be window and every
        // option of the table would be refused.
        if (!parser.isSet(*use.name) || std::find(use.modes.begin(), use.modes.end(), c.mode) != use.modes.end())
            continue;
        return usage_error(c, QStringLiteral("--%1 goes with %2").arg(*use.name, QString::fromUtf8(use.with)));
    }
    return true;
}

// --model and --lambda into c, each checked: a model of the command line's
// names, and a lambda (finite, above 0) only for the deming model.
bool model_values(const QCommandLineParser& parser, Command_line& c)
{
    QString model, lambda;
    if (!single_value(parser, model_option, model, c) || !single_value(parser, lambda_option, lambda, c))
        return false;
    if (parser.isSet(model_option)) {
        // Without --model, c.model keeps its default, orthogonal. The value stored here is read
        // just below for --lambda, and later by fit_values for --seed.
        const std::optional<VELK::Fit_model> m = VELK::model_from_name(model.toStdString());
        if (!m)
            return usage_error(c, QStringLiteral("--model takes orthogonal, deming, sma, york, ols-yx, ols-xy or "
                                                 "robust, not '%1'")
                                      .arg(model));
        c.model = *m;
    }
    if (!parser.isSet(lambda_option))
        return true;
    // A --lambda without --model gets its own message, because c.model would then be the default
    // and the next message would name a model that nobody typed.
    if (!parser.isSet(model_option))
        return usage_error(c, QStringLiteral("--lambda goes with --model deming"));
    if (c.model != VELK::Fit_model::deming)
        return usage_error(c, QStringLiteral("--lambda goes with --model deming, not with --model %1")
                                  .arg(QString::fromUtf8(VELK::model_name(c.model))));
    const QByteArray bytes = lambda.toLatin1();
    double v = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), v);
    // from_chars reads "inf" and "nan" as numbers, hence the test for finiteness besides the sign.
    // "2.5" is taken; "0", "-1", "inf" and "2.5x" are refused.
    if (error != std::errc() || end != bytes.constData() + bytes.size() || !std::isfinite(v) || !(v > 0))
        return usage_error(c, QStringLiteral("--lambda takes a finite number above 0, not '%1'").arg(lambda));
    c.lambda = v;
    return true;
}

// --alpha, --bootstrap and --seed into c, each checked; false, with a usage
// error in c, when one is wrong.
bool fit_values(const QCommandLineParser& parser, Command_line& c)
{
    QString alpha, bootstrap, seed;
    if (!single_value(parser, alpha_option, alpha, c) || !single_value(parser, bootstrap_option, bootstrap, c)
        || !single_value(parser, seed_option, seed, c))
        return false;
    if (parser.isSet(alpha_option)) {
        const std::optional<double> a = level_value(alpha);
        if (!a)
            return usage_error(
                c, QStringLiteral("--alpha takes a level between 0 and 1 (both excluded), not '%1'").arg(alpha));
        c.alpha = *a;
    }
    if (parser.isSet(bootstrap_option)) {
        const std::optional<std::uint64_t> n = unsigned_value(bootstrap);
        // Zero is refused because c.bootstrap == 0 means that no bootstrap was asked for. The
        // upper bound, checked before the conversion below, also keeps the number well within a
        // size_t.
        if (!n || *n < 1 || *n > max_bootstrap)
            return usage_error(c, QStringLiteral("--bootstrap takes a number of replicates from 1 to %1, not '%2'")
                                      .arg(max_bootstrap)
                                      .arg(bootstrap));
        c.bootstrap = std::size_t(*n);
    }
    if (parser.isSet(seed_option)) {
        // Needs c.model, so model_values must have run. It also ties the seed to a mode:
        // --bootstrap and --model have already been refused outside --fit and --moments, which
        // leaves moments as the one further case to turn away.
        if (!parser.isSet(bootstrap_option) && c.model != VELK::Fit_model::robust)
            return usage_error(c, QStringLiteral("--seed goes with --bootstrap or --model robust"));
        // Sums are not resampled: no draws for a seed to fix.
        if (c.mode == Mode::moments)
            return usage_error(c, QStringLiteral("--seed goes with --fit: sums are not resampled"));
        // Stored as an optional, so that a seed of 0 stays different from no seed at all. A text
        // that does not read leaves it empty, and that is reported next.
        c.seed = unsigned_value(seed);
        if (!c.seed)
            return usage_error(
                c, QStringLiteral("--seed takes an integer from 0 to 18446744073709551615, not '%1'").arg(seed));
    }
    return true;
}

// Whether text chooses a column of a point file: a name, or a field number
// from 1 that a size_t holds.
bool column_text(const QString& text)
{
    if (text.isEmpty())
        return false;
    // One character that is not a digit makes the text a name: "3a" and "-1" are names, while "3"
    // is judged as a field number below.
    if (!std::all_of(text.begin(), text.end(), [](QChar d) { return d >= QLatin1Char('0') && d <= QLatin1Char('9'); }))
        return true;
    const std::optional<std::uint64_t> n = unsigned_value(text);
    // "0" is refused, as fields count from 1, and so is a number too long for 64 bits. Where
    // size_t has 64 bits the largest number taken is 18446744073709551614, one below the type's
    // maximum.
    return n && *n >= 1 && *n <= std::uint64_t(std::size_t(-1) - 1);
}

// The column options into c.columns, each given once and with a value that
// names a column; no two naming the same column.
bool column_values(const QCommandLineParser& parser, Command_line& c)
{
    // Pairs each option with its field in c, so that single_value writes straight into c.columns
    // and the loops below treat all columns alike.
    const std::pair<const QString*, QString*> columns[] = {
        {&x_option, &c.columns.x},
        {&y_option, &c.columns.y},
        {&weights_option, &c.columns.weights},
        {&sx_option, &c.columns.sx},
        {&sy_option, &c.columns.sy},
        {&rxy_option, &c.columns.rxy},
        {&excluded_option, &c.columns.excluded},
    };
    for (const auto& [name, value] : columns) {
        if (!single_value(parser, *name, *value, c))
            return false;
        if (!parser.isSet(*name))
            continue;
        // In a database query "2" is a possible column name and not a field number, so only
        // emptiness is checked. Of these options just --x and --y get this far in print_sql;
        // options_go_with_mode has refused the others.
        if (c.mode == Mode::print_sql && value->isEmpty())
            return usage_error(c, QStringLiteral("--%1 takes a column's name, not ''").arg(*name));
        if (c.mode != Mode::print_sql && !column_text(*value))
            return usage_error(c,
                               QStringLiteral("--%1 takes a name of the header line or a field number from 1, not '%2'")
                                   .arg(*name, *value));
    }
    // Compares each pair once, as b starts after a. Empty texts are passed over, since two options
    // that were not given would otherwise count as equal. "--x t --y t" is answered with "--x and
    // --y name the same column 't'".
    for (auto a = std::begin(columns); a != std::end(columns); ++a)
        for (auto b = a + 1; b != std::end(columns); ++b)
            if (!a->second->isEmpty() && *a->second == *b->second)
                return usage_error(
                    c, QStringLiteral("--%1 and --%2 name the same column '%3'").arg(*a->first, *b->first, *a->second));
    c.skip_bad_rows = parser.isSet(skip_bad_rows_option);
    return true;
}

// --print-sql's engine, --table and --group-by into c: an engine it knows,
// and --table, --x and --y all given with a name.
bool query_values(const QCommandLineParser& parser, Command_line& c)
{
    // Read in every mode, but outside print_sql both stay empty, as options_go_with_mode has
    // already refused them there.
    if (!single_value(parser, table_option, c.table, c) || !single_value(parser, group_by_option, c.group_by, c))
        return false;
    if (c.mode != Mode::print_sql)
        return true;
    // mode_of stores the value of any mode's option in fit_file; here it moves to its proper
    // field, and fit_file is emptied so that the engine's name cannot be taken for a path.
    c.sql_engine = c.fit_file;
    c.fit_file.clear();
    if (!sql_engine_known(c.sql_engine))
        return usage_error(c, QStringLiteral("--print-sql takes an engine of %1, not '%2'")
                                  .arg(QString::fromUtf8(sql_engine_names), c.sql_engine));
    // An option left out and one given as '' both show as empty, so one test covers the two. The
    // columns are there to test only because column_values ran before.
    if (c.table.isEmpty() || c.columns.x.isEmpty() || c.columns.y.isEmpty())
        return usage_error(c, QStringLiteral("--print-sql needs --table, --x and --y, each with a name"));
    // An empty group_by is valid when the option was not given and means a single fit, so isSet
    // has to tell the two cases apart.
    if (parser.isSet(group_by_option) && c.group_by.isEmpty())
        return usage_error(c, QStringLiteral("--group-by takes a column's name, not ''"));
    return true;
}

} // namespace

// Prints nothing and does not end the program: a mistake comes back as Mode::usage_error with its
// text, for run_command_line to print.
Command_line parse_command_line(const QStringList& arguments)
{
    QCommandLineParser parser;
    add_options(parser);
    Command_line c;
    // parse, unlike process, neither exits nor needs an application object; it returns false for
    // an unknown option or a missing value. This comes before the test for help, so "--help
    // --nonsense" is a usage error.
    if (!parser.parse(without_toolkit_options(arguments))) {
        c.mode = Mode::usage_error;
        c.error = parser.errorText();
        return c;
    }
    // Help, and then the version, win over everything the checkers would refuse: "--help --fit a
    // --moments b" prints the help.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        c.mode = Mode::help;
        return c;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        c.mode = Mode::version;
        return c;
    }
    c.json = parser.isSet(json_option);
    // The || chain stops at the first checker that returns false, so the user sees one error, the
    // first. Keep the order: mode_of sets the mode that the others read, model_values comes before
    // fit_values, which needs the model for --seed, and column_values before query_values, which
    // needs x and y.
    if (!mode_of(parser, c) || !options_go_with_mode(parser, c) || !model_values(parser, c) || !fit_values(parser, c)
        || !column_values(parser, c) || !query_values(parser, c) || !export_values(parser, c))
        return c;
    // The other modes have no files to carry over, as mode_of refuses positional arguments next to
    // a mode option.
    if (c.mode == Mode::window) {
        c.files = parser.positionalArguments();
        c.reset_settings = parser.isSet(reset_settings_option);
    }
    return c;
}

QString started_name(const QStringList& arguments)
{
    // "/usr/bin/pca-demo" gives "pca-demo". A first argument that is empty or ends in a slash has
    // no file name, and program_name stands in, as it does for an empty list.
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
        // The result of the write becomes the exit status: a failure is reported on err with the
        // program's name in front, and ends with 1 and not 0.
        if (print(out, text))
            return int(exit_ok);
        print(err, program + QStringLiteral(": ") + write_error(out) + QLatin1Char('\n'));
        return int(exit_bad_data);
    };
    const Command_streams streams{out, err, in, program};
    switch (command.mode) {
    // Builds a second parser just for its help text, as the one used for parsing is gone by now.
    // Of the two corrections, the later one swaps "-x <COL> " for "--x <COL>": both are nine
    // characters long, the dropped blank making up for the added dash, so the descriptions stay
    // aligned.
    case Mode::help: {
        QCommandLineParser parser;
        add_options(parser);
        // The toolkit's usage line names the program by the whole path it
        // was started with.
        QString text = parser.helpText();
        const QString usage = QStringLiteral("Usage: ");
        // Replaces only when the text starts exactly as expected, so a usage line worded otherwise
        // is left as it is. "Usage: /opt/bin/pca-demo [options]" becomes "Usage: pca-demo
        // [options]".
        if (!arguments.isEmpty() && text.startsWith(usage + arguments.first() + QLatin1Char(' ')))
            text.replace(usage.size(), arguments.first().size(), program);
        // The toolkit lists an option of one letter as a short one (-x);
        // it is given as --x, as the other column options are.
        for (const QString* name : {&x_option, &y_option})
            text.replace(QStringLiteral("\n  -%1 <COL> ").arg(*name), QStringLiteral("\n  --%1 <COL>").arg(*name));
        return print_out(text);
    }
    case Mode::version:
        // The version is the one set_application_names stored, so that has to be called before
        // this mode runs.
        return print_out(program + QLatin1Char(' ') + QCoreApplication::applicationVersion() + QLatin1Char('\n'));
    case Mode::usage_error:
        // Both texts go in through one call of arg, which does not look for placeholders in what
        // it has inserted; a "%1" typed by the user and quoted in the error therefore prints as
        // typed.
        print(err, QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, command.error));
        return exit_usage;
    case Mode::fit:
        return run_fit(command, streams);
    case Mode::emit_moments:
        return run_emit_moments(command, streams);
    case Mode::moments:
        return run_moments(command, streams);
    case Mode::print_sql:
        return run_print_sql(command, streams);
    // Opening a window is left to the caller. The case is listed, and no default given, so that a
    // compiler can warn when a new Mode is not handled here; a call with window ends in
    // exit_usage.
    case Mode::window:
        break;
    }
    return exit_usage;
}

void set_application_names()
{
    // QSettings derives its place from the organisation and application names, so changing either
    // makes the program start without the settings stored under the old ones.
    QCoreApplication::setOrganizationName(QStringLiteral("pca-demo"));
    QCoreApplication::setApplicationName(QStringLiteral("pca-demo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PCA_DEMO_VERSION));
}

#pragma once
// The program's command line: files to start with, or a fit printed without
// a window. Parsing needs no application object, so the program can choose
// between a QCoreApplication and a QApplication afterwards.
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

class QCommandLineParser;

struct Command_line {
    enum class Mode { window, fit, help, version, usage_error };
    Mode mode = Mode::window;
    QStringList files;                 // window: the point files to start with
    QString fit_file;                  // fit: a path, or "-" for standard input
    bool json = false;                 // fit: one JSON object instead of plain text
    double alpha = 0.05;               // fit: the level of the test whether the points fix a direction
    std::size_t bootstrap = 0;         // fit: the bootstrap's replicates, 0 for none
    std::optional<std::uint64_t> seed; // fit with bootstrap: the seed given, or none for a fresh one
    bool reset_settings = false;       // window: start as on the first run
    QString error;                     // usage_error: what is wrong
};

// The exit statuses, as --help lists them.
enum Exit_status { exit_ok = 0, exit_bad_data = 1, exit_usage = 2 };

// Declares every option; the one place to add more.
void add_options(QCommandLineParser& parser);

// arguments as main receives them, the program's name first. Options of the
// toolkit's own (-platform NAME, -style NAME, ...) are left to QApplication.
Command_line parse_command_line(const QStringList& arguments);

// Runs a mode other than window: prints help, the version, a usage error or
// the fit to out and err and returns the exit status. Needs a
// QCoreApplication.
int run_command_line(const Command_line& command, std::FILE* out, std::FILE* err, std::FILE* in = stdin);

// The program's name in messages when it was started without one.
inline const QString program_name = QStringLiteral("pca_demo");

// How --fit prints: as text or JSON, the test's level, and the bootstrap's
// replicates (none when 0) and seed.
struct Fit_options {
    bool json = false;
    double alpha = 0.05;
    std::size_t bootstrap = 0;
    std::uint64_t seed = 0;
};

// The most replicates --bootstrap takes.
constexpr std::size_t max_bootstrap = 1000000;

// The fit of the points of bytes, named name in errors, as options say. A
// failure to write it is said on err, after program's name.
int print_fit(const QByteArray& bytes, const QString& name, const Fit_options& options, std::FILE* out, std::FILE* err,
              const QString& program = program_name);

// The name the program was started as, from its arguments as main receives
// them: the last part of the first, or program_name when there is none.
QString started_name(const QStringList& arguments);

// The organisation and application names (the settings file's place:
// ~/.config/pca-demo/pca-demo.conf) and the version, set once in main.
void set_application_names();

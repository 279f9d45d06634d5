#pragma once
// The program's command line: files to start with, a fit printed without a
// window, the sums of a file and the fit from such sums, or the database
// query that gives them. Parsing needs no application object, so the
// program can choose between a QCoreApplication and a QApplication
// afterwards.
#include "kernel/fit_model.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

class QCommandLineParser;

// The columns a point file is read from, as the command line names them: a
// header name, or a 1-based field number ("3"); empty when not given. For
// --print-sql, x and y are the table's column names.
struct Column_names {
    QString x, y, weights, sx, sy, rxy, excluded;
};

struct Command_line {
    enum class Mode { window, fit, emit_moments, moments, print_sql, help, version, usage_error };
    Mode mode = Mode::window;
    QStringList files;                 // window: the point files to start with
    QString fit_file;                  // fit, emit_moments, moments: a path, or "-" for standard input
    bool json = false;                 // fit, moments: one JSON object instead of plain text
    double alpha = 0.05;               // fit, moments: the level of the test whether the points fix a direction
    std::size_t bootstrap = 0;         // fit: the bootstrap's replicates, 0 for none
    std::optional<std::uint64_t> seed; // fit with bootstrap or --model robust: the seed given, or none
    double lambda = 1;                 // fit, moments with --model deming: var(error in y) / var(error in x)
    Column_names columns;              // fit, emit_moments: the columns read; print_sql: x and y
    bool skip_bad_rows = false;        // fit, emit_moments: rows that do not read are skipped, not refused
    QString sql_engine;                // print_sql: postgresql, duckdb, spark or bigquery
    QString table;                     // print_sql: the table (or schema.table) the points are in
    QString group_by;                  // print_sql: the column whose groups are fitted apart; empty for none
    bool reset_settings = false;       // window: start as on the first run
    QString export_file;               // window with --export: the figure's file, written without a window
    double export_width = 0, export_height = 0, export_dpi = 300; // --width, --height (pixels), --dpi
    bool export_equal_scales = false; // --equal-scales: one scale for both axes of the figure
    QString error;                    // usage_error: what is wrong
    // fit, moments: the model of the slope and intercept printed after the orthogonal fit's statistics
    VELK::Fit_model model = VELK::Fit_model::orthogonal;
};

// The exit statuses, as --help lists them.
enum Exit_status { exit_ok = 0, exit_bad_data = 1, exit_usage = 2 };

// Declares every option; the one place to add more.
void add_options(QCommandLineParser& parser);

// arguments as main receives them, the program's name first. Options of the
// toolkit's own (-platform NAME, -style NAME, ...) are left to QApplication.
Command_line parse_command_line(const QStringList& arguments);

// Runs a mode other than window: prints help, the version, a usage error,
// the fit, the sums or the query to out and err and returns the exit
// status. Needs a QCoreApplication.
int run_command_line(const Command_line& command, std::FILE* out, std::FILE* err, std::FILE* in = stdin);

// The program's name in messages when it was started without one.
inline const QString program_name = QStringLiteral("pca_demo");

// The most replicates --bootstrap takes.
constexpr std::size_t max_bootstrap = 1000000;

// The name the program was started as, from its arguments as main receives
// them: the last part of the first, or program_name when there is none.
QString started_name(const QStringList& arguments);

// The organisation and application names (the settings file's place:
// ~/.config/pca-demo/pca-demo.conf) and the version, set once in main.
void set_application_names();

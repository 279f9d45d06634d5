#pragma once
// What the program keeps from one run to the next: the first window's place
// and size, the folder of the last file dialog and the checkable entries of
// the menus. One INI file under the user's configuration folder
// ($XDG_CONFIG_HOME/<organisation>/<application>.conf, from the names set on
// the application in main).
//
// Nothing read back is trusted. A file that is not a regular file (a folder,
// a device, a FIFO), is larger than any settings file can be, cannot be read
// or does not parse counts as empty, and the next change replaces it; a value
// of the wrong kind counts as absent. Bad settings cost the defaults, never
// a crash or a hang.
#include "pointfile/point_file.h"

#include <optional>
#include <string>

class QAction;
class QString;
class QWidget;

// The settings file's path; it need not exist.
QString settings_file_path();

// The folder a file dialog starts in: the one last remembered while it is
// still a folder, otherwise the home folder.
QString last_folder();

// Remembers the folder of path (a file chosen in a dialog, or a folder) for
// the next file dialog.
void remember_folder(const QString& path);

// Checks or unchecks action as it was when the program last ran (its current
// state when nothing valid was kept), and keeps every later change under key.
// Not for a dock's toggle: closing the window unchecks it (and setting it
// does not move the dock); docks are kept with QMainWindow::saveState.
void persist_checkable(QAction* action, const QString& key);

// A top-level window's place and size under key: restore before the window
// is shown, save when it is closed. Nothing changes, and the window is
// placed as on the first run, when what was kept is broken or not on a
// screen (its title bar off every screen, or larger than the screen). A
// main window is kept as without its docks beside the central widget, which
// start closed: otherwise every run with one open would start wider.
void restore_window_geometry(QWidget& window, const QString& key);
void save_window_geometry(const QWidget& window, const QString& key);

// The level of the fit's tests and intervals (the status bar's and the fit
// panel's), one of fit_alphas: 0.05 when nothing, or anything else, is kept.
double kept_fit_alpha();
// Keeps alpha for the next run; a level not offered is not kept.
void keep_fit_alpha(double alpha);
// The levels offered, the default among them.
inline constexpr double fit_alphas[] = {0.01, 0.05, 0.10};
inline constexpr double default_fit_alpha = 0.05;

// The columns chosen in the import dialog for files whose header line is
// header (as columns_key gives it), or nothing when none were chosen, or what
// was kept is not a sound choice. The choice gives the columns by field
// number, the delimiter, decimal mark and header as chosen, and whether
// bad rows are skipped.
std::optional<VELK::Point_file_options> remembered_columns(const std::string& header);
// Keeps options as the choice for header, the most recent first; the
// choices of at most max_remembered_headers headers are kept.
void remember_columns(const std::string& header, const VELK::Point_file_options& options);
inline constexpr int max_remembered_headers = 20;

// The text kept under key, or a null text when none (or a value of another
// kind) is kept: for settings whose readers check what they read back.
QString kept_text(const char* key);
void keep_text(const char* key, const QString& text);

// Forgets everything kept: the program starts as on its first run.
void reset_settings();

// The key of the first main window's geometry.
extern const char* const first_window_geometry_key;
// The key of the fit's level, kept as the text "0.01", "0.05" or "0.1".
extern const char* const fit_alpha_key;
// The key of the remembered column choices, a list of texts
// "HEADER x=N y=N weight=N sx=N sy=N excluded=N delimiter=C decimal=D header=H skip=S",
// HEADER percent-encoded.
extern const char* const column_choices_key;

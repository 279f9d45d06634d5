#pragma once
// --export FILE.png|svg|pdf: the figure of point files written without a
// window, for scripts that make figures. The points are read as the window
// reads them at its start, shown with View All, and drawn as File > Export
// Picture draws a figure with axes, frame and legend.
#include <QString>
#include <QStringList>

#include <cstdio>

class QCommandLineParser;
struct Command_line;
struct Figure_options;

// Declares --export, --width, --height, --dpi and --equal-scales.
void add_export_options(QCommandLineParser& parser);

// --export and its size into c, each checked: the file's ending, the
// sizes (1 to 20000 pixels) and the resolution (30 to 2400 dpi), point
// files given, no other mode chosen. False, with a usage error in c, when
// one is wrong. Without --width and --height the figure is 6 by 4 inches.
bool export_values(const QCommandLineParser& parser, Command_line& c);

// Whether the arguments (as main receives them) ask for --export: checked
// before any application object exists, to choose a platform.
bool exports_figure(const Command_line& c);

// The figure options of c: the format by the file's ending, the size and
// resolution, the scales, and the axis titles of the points read.
Figure_options export_options(const Command_line& c);

// Reads files as the window opens them and writes their figure to file
// with options; false with error (the file and why) when the points
// cannot be read or the figure cannot be written. Needs a QApplication.
bool export_points_figure(const QStringList& files, const QString& file, const Figure_options& options, QString& error);

// Runs --export: messages on err, the exit status returned.
int run_export_command(const Command_line& c, std::FILE* err);

// Keeps the offscreen platform's notices that say nothing about the figure
// (no runtime folder set, no size hints for a window that is never shown)
// off standard error, so that a script's export that worked prints nothing;
// every other message goes on as before. Installed before the application
// object, which gives the first of them.
void quiet_offscreen_notices();

#pragma once
// Point files read into everything the store keeps of them (the points
// fitted and those left out, their weights and uncertainties, and the rows
// they came from) and written back keeping what was not read: the header,
// the fields besides the ones read, the delimiter and the decimal mark.
#include "app/point_extras.h"
#include "app/point_file_io.h"

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

// Whether a file of format holds more than a writer of x and y gives back:
// fields or header names besides x and y, or the optional columns. Its text
// and rows are then kept with its points, for Save.
bool keeps_source(const VELK::Point_file_format& format);

// Reads the regular file path with options into data (what data held is
// replaced): the rows that are excluded go to data.excluded, the others to
// data.points, with their extras when some row has any; with keep_source
// the file's text and rows go to data.source. Returns as read_point_rows;
// data is empty unless the result is ok(). The file is read on every core
// (read_point_parts), each part's points put in a list of its own on the
// thread that reads it and the lists spliced in the file's order; the data
// are the ones the sequential reader gives (parts.sequential).
bool read_point_data(const QString& path, const VELK::Point_file_options& options, bool keep_source, Point_data& data,
                     VELK::Point_file_result& result, QString& error, const Point_file_read_progress& progress = {},
                     const Point_file_parts& parts = {});

// The same for a text in memory (the clipboard's); no source is kept.
VELK::Point_file_result parse_point_data(std::string_view text, const VELK::Point_file_options& options,
                                         Point_data& data, const VELK::Point_file_progress& progress = {});

// Appends the points of from after those of to, as if read one after the
// other; the source is to's.
void append_point_data(Point_data& to, Point_data&& from);

// How a save writes the points when they carry more than x and y.
struct Row_save {
    bool rows = false;              // written by rows (Row_layout); otherwise as plain x and y
    VELK::Point_file_format format; // the form of the file written
    bool add_excluded = false;      // an excluded column is added to format's
    bool by_source = false;         // format is point_source\'s: its rows are written from their lines
    QStringList left_out;           // what the points hold that the save cannot keep: "the weights"
};

// How the points are saved to a file given layout (the form today's
// writer gives it): by the rows of the file they came from when its
// delimiter is layout's, else by rows of a new form when some point is
// excluded or carries a weight or an uncertainty, else plainly.
Row_save plan_row_save(const VELK::Point_file_layout& layout);

// Writes the points, included and excluded, to path as plan says, by
// write_file_safely: a row that did not change since it was read is
// written as it stood, byte for byte; a changed row keeps its other
// fields; a new point leaves them empty.
bool save_point_rows(const QString& path, const Row_save& plan, QString& error);

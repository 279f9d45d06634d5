#pragma once
// Point files on disk and on standard input: their bytes read with the
// checks that outside input needs, and points saved so that a failure
// leaves the old file as it was.
#include "app/point_store.h"
#include "pointfile/point_file.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <list>

// Larger files are refused before they are read.
constexpr qint64 max_point_file_bytes = qint64(1) << 30;

// Reads the whole of a regular file of at most max_point_file_bytes.
// Devices, FIFOs, folders and missing files are refused with a message
// naming the file.
bool read_file_bytes(const QString& path, QByteArray& bytes, QString& error);

// Reads stream to its end, at most max_point_file_bytes.
bool read_stream_bytes(std::FILE* stream, QByteArray& bytes, QString& error);

// The reader's result for bytes; the points read go straight into a list
// of the point store's own kind, which is appended to points only when the
// whole text was read without an error.
VELK::Point_file_result parse_points(const QByteArray& bytes, std::list<Point>& points,
                                     const VELK::Point_file_progress& progress = {});

// The text of a point file holding points.
std::string point_file_text(const std::list<Point>& points);

// Writes text to path by write_file_safely: a target that is not a
// regular file is refused, and on failure the old file is untouched.
bool save_file_bytes(const QString& path, const std::string& text, QString& error);

// The errors of a result, one per line as "NAME:LINE:COLUMN: message", and
// the total when there were more than were kept.
QString error_lines(const QString& name, const VELK::Point_file_result& result);

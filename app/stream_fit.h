#pragma once
// The fit of a point file of any size: its text read in blocks on every
// core and summed as it is read (Moments_2), without holding the text or
// the points.
#include "kernel/moments_2.h"
#include "pointfile/point_file.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <functional>

// Reads a point file (path, or stream for "-") in blocks on every core,
// without holding the text or the points: the moments of its rows that are
// not excluded, with their weights, and the reader's result (errors,
// skipped, format; no points). The moments are empty unless the result is
// ok(). False with error ("PATH: cause") when it cannot be read: a path
// that is no regular file (a folder, a device, a FIFO) is refused before a
// byte is read; there is no limit on the size. A stream that is a regular
// file (standard input from a file) is read as a file is, from where it
// stands on, and left at its end.
bool stream_moments(const QString& path, std::FILE* stream, const VELK::Point_file_options& options,
                    VELK::Moments_2& moments, VELK::Point_file_result& result, QString& error);

// Whether stream is a regular file with more than bytes from where it
// stands: standard input that stream_moments reads as a file.
bool regular_file_beyond(std::FILE* stream, std::uint64_t bytes);

// The same, with the block size and the number of threads chosen (0: one
// for each core), for the tests and the benchmarks; after_first_part, when
// given, is called once the first part is summed (the tests change the file
// there). A file whose size or time of change differs after the read from
// when it was opened is refused: its parts may be of two texts.
bool stream_moments(const QString& path, std::FILE* stream, const VELK::Point_file_options& options,
                    VELK::Moments_2& moments, VELK::Point_file_result& result, QString& error, std::size_t block_size,
                    unsigned threads, const std::function<void()>& after_first_part = {});

#pragma once
// The text --moments reads: a regular file, or standard input, of bounded
// size, so that a device, a FIFO or an endless stream cannot hold the
// program or fill its memory.
#include <QString>

#include <cstddef>
#include <cstdio>
#include <string>

// The most bytes --moments reads: far more than the sums of a million
// groups, one line each.
constexpr std::size_t max_moments_bytes = std::size_t(256) << 20;

// The most lines it holds: each may be a group of its own, whose sums are
// kept apart until the end.
constexpr std::size_t max_moments_lines = 1000000;

// Reads the whole of the regular file path, or of stream when path is "-",
// at most max_moments_bytes in at most max_moments_lines lines; false with
// error ("PATH: cause", "standard input: cause") when it is missing, not a
// regular file, too large or cannot be read.
bool read_moments_input(const QString& path, std::FILE* stream, std::string& text, QString& error);

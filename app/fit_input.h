#pragma once
// The command line's input (a point file, or standard input) as the fit
// takes it: a text of modest size with its points held in memory, fitted
// by the same two-pass fit as the window's, so that both give the same
// digits; a larger one as the sums of its rows alone, read in blocks on
// every core, in memory that does not grow with it.
#include "app/store_cache.h"
#include "kernel/moments_2.h"
#include "pointfile/point_file.h"

#include <QString>

#include <cstdio>
#include <vector>

// Texts of at most this many bytes have their points held.
constexpr qint64 held_fit_bytes = qint64(16) << 20;

struct Fit_input {
    bool held = false;               // the points were held: points holds them
    std::vector<Plain_point> points; // held: the rows not excluded, in order
    VELK::Moments_2 moments;         // the sums of the rows not excluded, weighted
    bool weighted = false;           // held: some row had a weight other than 1
    VELK::Point_file_result result;  // the reader's, without points
};

// Reads file ("-" for in) with options: its points held when it is small,
// or always with hold_points (a text of at most max_point_file_bytes, as
// the bootstrap resamples them). False with error ("PATH: cause") when the
// input cannot be read; true with the reader's result, errors and all,
// when it was read.
bool read_fit_input(const QString& file, std::FILE* in, const VELK::Point_file_options& options, bool hold_points,
                    Fit_input& input, QString& error);

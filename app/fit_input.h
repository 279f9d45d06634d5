#pragma once
// The command line's input (a point file, or standard input) as the fit
// takes it: a text of modest size with its points held in memory, fitted
// by the same two-pass fit as the window's, so that both give the same
// digits; a larger one as the sums of its rows alone, read in blocks on
// every core, in memory that does not grow with it.
#include "app/store_cache.h"
#include "kernel/fit_model.h"
#include "kernel/moments_2.h"
#include "pointfile/point_file.h"

#include <QString>

#include <cstdio>
#include <vector>

// Texts of at most this many bytes have their points held.
constexpr qint64 held_fit_bytes = qint64(16) << 20;
// A model that needs the points (York's, the robust one) has them held, 48
// bytes a point and the line, from texts of at most this many bytes.
constexpr qint64 held_model_bytes = qint64(256) << 20;

// What is held beside the sums.
struct Fit_input_hold {
    bool points = false;       // the points whatever the text's size (at most max_point_file_bytes)
    bool model_points = false; // the points as a model reads them, with their lines
    QString model;             // model_points: the option that needs them ("--model york"), for messages
};

struct Fit_input {
    bool held = false;               // the points were held: points holds them
    std::vector<Plain_point> points; // held: the rows not excluded, in order
    VELK::Moments_2 moments;         // the sums of the rows not excluded, weighted
    bool weighted = false;           // held: some row had a weight other than 1
    // With Fit_input_hold::model_points: the rows not excluded with their
    // weights and uncertainties, and the line each stands on (1-based).
    std::vector<VELK::Model_point> model_points;
    std::vector<std::size_t> model_lines;
    VELK::Point_file_result result; // the reader's, without points
};

// Reads file ("-" for in) with options: its points held when it is small,
// or always with hold.points (a text of at most max_point_file_bytes, as
// the bootstrap resamples them) or hold.model_points (a text of at most
// held_model_bytes). False with error ("PATH: cause") when the input
// cannot be read or is too large for what is held; true with the reader's
// result, errors and all, when it was read.
bool read_fit_input(const QString& file, std::FILE* in, const VELK::Point_file_options& options,
                    const Fit_input_hold& hold, Fit_input& input, QString& error);

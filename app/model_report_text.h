#pragma once
// The model's part of the fit as the command line prints it, after the
// orthogonal fit's statistics: the model's name, its slope and intercept
// with their standard errors and the points it used, one key a line or as
// the keys that end a JSON object.
#include "kernel/fit_model.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The most outliers' lines printed; their count is printed whole.
constexpr std::size_t max_outlier_lines = 1000;

struct Model_report {
    VELK::Model_fit fit;
    std::optional<std::uint64_t> seed;      // robust: the seed of its choices
    std::vector<std::size_t> outlier_lines; // robust: the first max_outlier_lines outliers' lines, 1-based
};

// The model's keys, each after a comma: ",\"model\":\"deming\",\"lambda\":2,...".
std::string model_json_keys(const Model_report& report);

// The model's lines: "model: deming\nlambda: 2\n...".
std::string model_text_lines(const Model_report& report);

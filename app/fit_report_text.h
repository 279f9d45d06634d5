#pragma once
// The fit as the command line prints it: one key a line, or one JSON object
// a line, every number in its shortest round-trip form.
#include "app/model_report_text.h"
#include "app/point_store.h"
#include "kernel/bootstrap_angle.h"
#include "kernel/direction_test.h"
#include "kernel/fit_statistics.h"

#include <optional>
#include <string>

// The fit with its verdict, the bootstrap's interval when one was asked
// for, and the group it is the fit of when the sums came in groups.
struct Fit_report {
    const VELK::Fit_statistics<Rep>& f;
    VELK::Direction_verdict verdict;
    std::optional<VELK::Bootstrap_interval> bootstrap;
    std::optional<std::string> group;
    // The bootstrap was asked of sums: it needs the points, which they do
    // not give ("bootstrap: needs the points" in text, null in JSON).
    bool bootstrap_needs_points = false;
    // The chosen model's line, printed after everything else; none when
    // not given.
    const Model_report* model = nullptr;

    // Fewer than two distinct points have neither a direction nor an angle.
    bool has_direction() const { return verdict.kind != VELK::Direction_kind::none; }
};

// One JSON object and a line end; "group" first when the report has one.
std::string fit_json(const Fit_report& report);

// One key a line; a heading "group: NAME" first when the report has one.
std::string fit_text(const Fit_report& report);

// The shortest text that reads back as v, without a sign on a zero; "null"
// for a value that is not a finite number.
std::string number_text(double v);

// s as a JSON string, in quotes, with what JSON must escape escaped.
std::string json_string(const std::string& s);

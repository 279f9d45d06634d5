#include "app/model_report_text.h"

#include "app/fit_report_text.h"

#include <algorithm>
#include <cmath>

namespace {

// A key and its value, as JSON (",\"key\":value") or as a line ("key: value").
struct Keys {
    bool json;
    std::string out;

    void add(const char* key, const std::string& value)
    {
        if (json)
            out += std::string(",\"") + key + "\":" + value;
        else
            out += std::string(key) + ": " + value + '\n';
    }
    // A number, null in JSON and undefined in text when it is none.
    void number(const char* key, double v) { add(key, std::isfinite(v) ? number_text(v) : none()); }
    void count(const char* key, std::size_t n) { add(key, std::to_string(n)); }
    void text(const char* key, const std::string& s) { add(key, json ? json_string(s) : s); }
    std::string none() const { return json ? "null" : "undefined"; }
};

std::string keys(const Model_report& r, bool json)
{
    const VELK::Model_fit& f = r.fit;
    Keys k{json, {}};
    k.add("model", json ? json_string(VELK::model_name(f.model)) : std::string(VELK::model_name(f.model)));
    if (f.model == VELK::Fit_model::deming)
        k.number("lambda", f.lambda);
    // A model the data cannot support has no line: its numbers are none,
    // and model_why says why.
    k.number("slope", f.ok ? f.slope : NAN);
    k.number("intercept", f.ok ? f.intercept : NAN);
    k.number("slope_stderr", f.ok ? f.slope_stderr : NAN);
    k.number("intercept_stderr", f.ok ? f.intercept_stderr : NAN);
    if (f.ok && f.vertical)
        k.number("vertical_x", f.x_vertical);
    if (f.ok)
        k.count("n_used", f.n_used);
    else
        k.add("n_used", k.none());
    if (!f.ok) {
        k.text("model_why", f.why);
        return k.out;
    }
    if (f.model == VELK::Fit_model::york)
        k.count("iterations", std::size_t(std::max(f.iterations, 0)));
    if (f.model == VELK::Fit_model::robust) {
        if (r.seed)
            k.add("seed", std::to_string(*r.seed));
        k.count("outliers", f.outliers.size());
        // The lines in text only when there are some: an empty line says nothing.
        if (json || !r.outlier_lines.empty()) {
            std::string lines;
            for (std::size_t line : r.outlier_lines)
                lines += (lines.empty() ? "" : json ? "," : " ") + std::to_string(line);
            k.add("outlier_lines", json ? '[' + lines + ']' : lines);
        }
    }
    return k.out;
}

} // namespace

std::string model_json_keys(const Model_report& report) { return keys(report, true); }

std::string model_text_lines(const Model_report& report) { return keys(report, false); }

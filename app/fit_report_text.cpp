/*
 * Turns a finished Fit_report into a string, as one JSON object or as lines of text, without
 * computing any statistics itself. json_object and text_lines append the same values in the same
 * order, so a value added to one belongs in the other too. Both go through the small helpers,
 * which take the word for a missing value from the caller: null in JSON, undefined in text.
 * Strings from outside, such as the group's name, pass through json_string, which relies on
 * utf8_sequence to keep its output well-formed. No state is kept between calls.
 */
#include "app/fit_report_text.h"

#include "pointfile/point_file.h"

#include <cmath>
#include <cstdio>

namespace {

using Fit = VELK::Fit_statistics<Rep>;

// The length of the well-formed UTF-8 sequence at p (of at most size
// bytes), 0 when none starts there: no overlong forms, surrogates or code
// points beyond U+10FFFF.
std::size_t utf8_sequence(const unsigned char* p, std::size_t size)
{
    // Reads p[0] unchecked, so size must be at least 1; the loop in json_string ensures it.
    const unsigned char c = p[0];
    std::size_t length = 0;
    unsigned char lo = 0x80, hi = 0xbf; // the second byte's range
    // 0xc0 and 0xc1 are left out because they could only start overlong forms of ASCII; 0x80 to
    // 0xbf are continuation bytes and start nothing.
    if (c >= 0xc2 && c <= 0xdf)
        length = 2;
    else if (c >= 0xe0 && c <= 0xef) {
        length = 3;
        // After 0xe0 a second byte below 0xa0 would be overlong: e0 9f bf would spell U+07FF,
        // which fits in two bytes. After 0xed one above 0x9f would be a surrogate: ed a0 80 is
        // U+D800.
        lo = c == 0xe0 ? 0xa0 : 0x80;
        hi = c == 0xed ? 0x9f : 0xbf;
    } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4;
        // f0 90 80 80 is U+10000, the first code point that needs four bytes, and f4 8f bf bf is
        // U+10FFFF, the last one there is.
        lo = c == 0xf0 ? 0x90 : 0x80;
        hi = c == 0xf4 ? 0x8f : 0xbf;
    }
    // The size test must come before p[1] is read: a sequence cut off by the end of the string
    // gives 0 here and nothing is read past the end.
    if (length == 0 || size < length || p[1] < lo || p[1] > hi)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xbf)
            return 0;
    return length;
}

// The shortest text that reads back as v; no sign on a zero, as -0 and 0
// are the same coordinate and the same coefficient; "null" for a value that
// is not a finite number.
std::string number(double v)
{
    if (!std::isfinite(v))
        return "null";
    std::string out;
    // Adding 0.0 turns -0.0 into +0.0 and leaves every other finite value as it is.
    VELK::append_number(out, v + 0.0);
    return out;
}

std::string pair(double x, double y, const char* open, const char* separator, const char* close)
{
    return open + number(x) + separator + number(y) + close;
}

// In text, a value that is not a finite number (those of a group of no
// points) is undefined, as a direction that does not exist is.
std::string text_number(double v) { return std::isfinite(v) ? number(v) : std::string("undefined"); }

// Ends the line itself, so its callers add no line end, unlike those of pair.
std::string text_pair(double x, double y) { return text_number(x) + ' ' + text_number(y) + '\n'; }

std::string optional_number(const std::optional<double>& v, const char* none)
{
    return v ? number(*v) : std::string(none);
}

// Either [lo, hi] or null, in JSON; "lo hi" or none in text.
std::string interval(bool present, double lo, double hi, bool json, const char* none)
{
    if (!present)
        return none;
    return json ? pair(lo, hi, "[", ",", "]") : pair(lo, hi, "", " ", "");
}

std::string spread_interval(const std::optional<VELK::Spread_interval>& i, bool json, const char* none)
{
    // The arguments are evaluated even when the interval is absent, so the zeros only avoid
    // reading an empty optional; interval never prints them.
    return interval(bool(i), i ? i->lo : 0, i ? i->hi : 0, json, none);
}

std::string angle_interval(const VELK::Direction_verdict& v, bool json, const char* none)
{
    return interval(bool(v.angle), v.angle ? v.angle->lo_degrees : 0, v.angle ? v.angle->hi_degrees : 0, json, none);
}

// The bootstrap's interval, when it ran (only for a determined direction).
std::string bootstrap_interval(const VELK::Bootstrap_interval& b, bool json, const char* none)
{
    // With no replicates the ends mean nothing, so the count decides whether they are printed.
    return interval(b.replicates > 0, b.lo_degrees, b.hi_degrees, json, none);
}

std::string json_object(const Fit_report& r)
{
    const Fit& f = r.f;
    const VELK::Direction_verdict& v = r.verdict;
    const bool direction = r.has_direction();
    std::string out = "{";
    if (r.group)
        out += "\"group\":" + json_string(*r.group) + ',';
    out += "\"n\":" + std::to_string(f.n);
    // For a group of no points this gives [null,null], as number writes each coordinate, whereas a
    // missing direction below is a single null.
    out += ",\"centroid\":" + pair(f.centroid.x(), f.centroid.y(), "[", ",", "]");
    out += ",\"direction\":" + (direction ? pair(f.direction.x(), f.direction.y(), "[", ",", "]") : "null");
    out += ",\"angle_deg\":" + (direction ? number(f.angle_degrees) : "null");
    out += ",\"angle_stderr_deg\":" + optional_number(f.angle_stderr_degrees, "null");
    out += ",\"line\":[" + number(f.line.a()) + ',' + number(f.line.b()) + ',' + number(f.line.c()) + ']';
    out += ",\"eigenvalues\":" + pair(f.l1, f.l2, "[", ",", "]");
    out += ",\"quality\":" + number(f.quality);
    out += ",\"rms_residual\":" + number(f.rms_residual);
    out += std::string(",\"determined\":") + (v.determined() ? "true" : "false");
    out += ",\"isotropy_p\":" + optional_number(v.isotropy_p, "null");
    out += ",\"alpha\":" + number(v.alpha);
    out += ",\"angle_ci_deg\":" + angle_interval(v, true, "null");
    out +=
        ",\"eigenvalues_ci\":[" + spread_interval(v.l1, true, "null") + ',' + spread_interval(v.l2, true, "null") + ']';
    out += ",\"divisor\":\"n\"";
    // Three cases: an object when the bootstrap ran, null when it was asked of sums, and no key at
    // all when it was not asked for.
    if (r.bootstrap) {
        const VELK::Bootstrap_interval& b = *r.bootstrap;
        out += ",\"bootstrap\":{\"replicates\":" + std::to_string(b.replicates);
        out += ",\"seed\":" + std::to_string(b.seed);
        out += ",\"angle_ci_deg\":" + bootstrap_interval(b, true, "null") + '}';
    } else if (r.bootstrap_needs_points) {
        out += ",\"bootstrap\":null";
    }
    // No comma is added here, so the model's keys must bring their own leading one.
    if (r.model)
        out += model_json_keys(*r.model);
    out += "}\n";
    return out;
}

std::string text_lines(const Fit_report& r)
{
    const Fit& f = r.f;
    const VELK::Direction_verdict& v = r.verdict;
    const bool direction = r.has_direction();
    std::string out = r.group ? "group: " + json_string(*r.group) + '\n' : std::string();
    out += "n: " + std::to_string(f.n) + '\n';
    out += "centroid: " + text_pair(f.centroid.x(), f.centroid.y());
    out += "direction: " + (direction ? pair(f.direction.x(), f.direction.y(), "", " ", "") : "undefined") + '\n';
    out += "angle_deg: " + (direction ? number(f.angle_degrees) : "undefined") + '\n';
    out += "angle_stderr_deg: " + optional_number(f.angle_stderr_degrees, "undefined") + '\n';
    out += "line: " + text_number(f.line.a()) + ' ' + text_number(f.line.b()) + ' ' + text_number(f.line.c()) + '\n';
    out += "eigenvalues: " + text_pair(f.l1, f.l2);
    out += "quality: " + text_number(f.quality) + '\n';
    out += "rms_residual: " + text_number(f.rms_residual) + '\n';
    out += std::string("determined: ") + (v.determined() ? "true" : "false") + '\n';
    out += "isotropy_p: " + optional_number(v.isotropy_p, "undefined") + '\n';
    out += "alpha: " + number(v.alpha) + '\n';
    out += "angle_ci_deg: " + angle_interval(v, false, "undefined") + '\n';
    // The word for a missing interval is doubled so that the line has four fields whichever
    // intervals exist.
    out += "eigenvalues_ci: " + spread_interval(v.l1, false, "undefined undefined") + ' '
           + spread_interval(v.l2, false, "undefined undefined") + '\n';
    out += "divisor: n\n";
    if (r.bootstrap) {
        const VELK::Bootstrap_interval& b = *r.bootstrap;
        out += "bootstrap_replicates: " + std::to_string(b.replicates) + '\n';
        out += "bootstrap_seed: " + std::to_string(b.seed) + '\n';
        out += "bootstrap_angle_ci_deg: " + bootstrap_interval(b, false, "undefined") + '\n';
    } else if (r.bootstrap_needs_points) {
        out += "bootstrap: needs the points\n";
    }
    if (r.model)
        out += model_text_lines(*r.model);
    return out;
}

} // namespace

std::string number_text(double v) { return number(v); }

std::string fit_json(const Fit_report& report) { return json_object(report); }

std::string fit_text(const Fit_report& report) { return text_lines(report); }

std::string json_string(const std::string& s)
{
    std::string out = "\"";
    // Read as unsigned, since where char is signed the bytes from 0x80 up would be negative and
    // pass for control characters.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* const end = p + s.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
            ++p;
        } else if (c < 0x20 || c == 0x7f) {
            // Six characters and the closing zero take 7 of the 8 bytes, as c is below 0x80.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            out += escaped;
            ++p;
        } else if (c < 0x80) {
            out += char(c);
            ++p;
        } else {
            // A whole UTF-8 sequence as it stands; a byte that starts none
            // is the replacement character, so the output stays UTF-8.
            const std::size_t length = utf8_sequence(p, std::size_t(end - p));
            if (length == 0) {
                out += "\\ufffd";
                // Only one byte is skipped, so valid text after a broken sequence survives: e2 82
                // 41 gives two replacement characters and then A.
                ++p;
            } else {
                out.append(reinterpret_cast<const char*>(p), length);
                p += length;
            }
        }
    }
    return out + '"';
}

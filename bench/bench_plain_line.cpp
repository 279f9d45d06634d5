// The numbers of plain "x,y" lines as big files hold them (%.17g, about 40
// bytes a line): the line reader's quick way (pointfile/plain_line.h), the
// same built for the machine's fused multiply-add as the reader is, against
// two std::from_chars a line, the floor the reader had before, over the
// same bytes in the same run.
#include "pointfile/plain_line.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <string>

namespace {

const std::string& printed_lines()
{
    static const std::string text = [] {
        std::mt19937_64 random(5);
        std::normal_distribution<double> along(0, 300), across(0, 20);
        std::string t;
        char line[96];
        for (int i = 0; i < 1000000; ++i) {
            const double a = along(random), c = across(random);
            std::snprintf(line, sizeof line, "%.17g,%.17g\n", 1000 + 0.8 * a - 0.6 * c, -500 + 0.6 * a + 0.8 * c);
            t += line;
        }
        return t;
    }();
    return text;
}

// Reads every line, the last ones (within plain_line_room of the end) the
// other way; false when a line does not read. Inlined, so that it is
// built as its caller is.
template <class Quick>
[[gnu::always_inline]] inline bool read_all(const std::string& text, Quick quick, double& sum)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        double x, y;
        const char* number_end;
        const char* next = quick(p, end, x, y, number_end);
        if (!next) {
            const std::from_chars_result rx = std::from_chars(p, end, x);
            const std::from_chars_result ry = std::from_chars(rx.ptr + 1, end, y);
            if (rx.ec != std::errc() || ry.ec != std::errc())
                return false;
            next = ry.ptr + 1;
        }
        sum += x + y;
        p = next;
    }
    return true;
}

const char* never(const char*, const char*, double&, double&, const char*&) { return nullptr; }

// As the line reader is built (not under ThreadSanitizer).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("fma", "default")))
#endif
bool read_quickly(const std::string& text, double& sum)
{
    return read_all(
        text,
        [](const char* p, const char* end, double& x, double& y, const char*& number_end) {
            return VELK::point_text::quick_plain_line(p, end, ',', x, y, number_end);
        },
        sum);
}

void BM_PlainLinesQuick(benchmark::State& state)
{
    const std::string& text = printed_lines();
    for (auto _ : state) {
        double sum = 0;
        if (!read_quickly(text, sum))
            state.SkipWithError("a line did not read");
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_PlainLinesQuick)->Unit(benchmark::kMillisecond);

void BM_PlainLinesFromChars(benchmark::State& state)
{
    const std::string& text = printed_lines();
    for (auto _ : state) {
        double sum = 0;
        if (!read_all(text, never, sum))
            state.SkipWithError("a line did not read");
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_PlainLinesFromChars)->Unit(benchmark::kMillisecond);

} // namespace

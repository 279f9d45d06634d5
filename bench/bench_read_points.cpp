// Reading a point file of a million lines into the point store, as "Open
// Points" does once it has the bytes, against a bare std::from_chars loop
// over the same bytes: the floor that parsing the numbers alone costs.
#include "app/point_file_io.h"
#include "app/point_store.h"
#include "pointfile/point_file.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>

namespace {

// n points uniformly in the unit disc, seeded, as the writer writes them:
// "x,y" and one line per point in shortest round-trip form.
const std::string& point_text(std::size_t n)
{
    static std::map<std::size_t, std::string> texts;
    std::string& text = texts[n];
    if (text.empty()) {
        std::mt19937_64 random(1);
        std::uniform_real_distribution<double> unit(0, 1);
        std::vector<VELK::Point_xy> points(n);
        for (VELK::Point_xy& p : points) {
            const double angle = 2 * M_PI * unit(random), r = std::sqrt(unit(random));
            p = {r * std::cos(angle), r * std::sin(angle)};
        }
        text = VELK::write_points(points);
        // bench/compare.py reads the very same file with NumPy.
        if (const char* path = std::getenv("PCA_BENCH_POINTS_FILE"))
            std::ofstream(path, std::ios::binary) << text;
    }
    return text;
}

void BM_ReadPoints(benchmark::State& state)
{
    const std::string& text = point_text(std::size_t(state.range(0)));
    for (auto _ : state) {
        Point_list store;
        const QByteArray bytes = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
        parse_points(bytes, store);
        if (store.size() != std::size_t(state.range(0))) {
            state.SkipWithError("wrong number of points");
            break;
        }
        benchmark::DoNotOptimize(store);
        state.PauseTiming(); // freeing the points is not reading them
        store.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ReadPoints)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The reader alone, into its own array: the share of the reading in
// BM_ReadPoints, the rest being the store's allocations.
void BM_ReadPointsArray(benchmark::State& state)
{
    const std::string& text = point_text(std::size_t(state.range(0)));
    for (auto _ : state) {
        const VELK::Point_file_result result = VELK::read_points(text);
        if (result.points.size() != std::size_t(state.range(0))) {
            state.SkipWithError("wrong number of points");
            break;
        }
        benchmark::DoNotOptimize(result.points.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ReadPointsArray)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A file on disk as "Open Points" reads it now: block after block, its text
// never held whole, into the point store's kind of list.
void BM_ReadPointFile(benchmark::State& state)
{
    const std::string& text = point_text(std::size_t(state.range(0)));
    const std::string path =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/pca_bench_points.csv";
    std::ofstream(path, std::ios::binary) << text;
    for (auto _ : state) {
        Point_list store;
        VELK::Point_file_result result;
        QString error;
        if (!read_point_file(QString::fromStdString(path), store, result, error)
            || store.size() != std::size_t(state.range(0))) {
            state.SkipWithError("the file was not read");
            break;
        }
        benchmark::DoNotOptimize(store);
        state.PauseTiming();
        store.clear();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ReadPointFile)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A file of 256 MiB of NUL bytes: refused in its first block, so its time is
// that of one block, whatever the file's size.
void BM_RefuseBinaryFile(benchmark::State& state)
{
    const std::string path =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/pca_bench_binary.dat";
    {
        std::ofstream out(path, std::ios::binary);
        const std::string block(1 << 20, '\0');
        for (int i = 0; i < state.range(0); ++i)
            out << block;
    }
    for (auto _ : state) {
        Point_list store;
        VELK::Point_file_result result;
        QString error;
        if (!read_point_file(QString::fromStdString(path), store, result, error) || result.ok()) {
            state.SkipWithError("the file was not refused");
            break;
        }
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_RefuseBinaryFile)->Arg(256)->Unit(benchmark::kMicrosecond);

// Only the numbers: from_chars over each "x,y" line after the header, the
// values summed so that none is left out.
void BM_ReadPointsFloor(benchmark::State& state)
{
    const std::string& text = point_text(std::size_t(state.range(0)));
    for (auto _ : state) {
        const char* p = text.data() + text.find('\n') + 1;
        const char* end = text.data() + text.size();
        double sum = 0;
        std::size_t n = 0;
        while (p < end) {
            double x, y;
            p = std::from_chars(p, end, x).ptr + 1; // the comma
            p = std::from_chars(p, end, y).ptr + 1; // the line end
            sum += x + y;
            ++n;
        }
        if (n != std::size_t(state.range(0))) {
            state.SkipWithError("wrong number of points");
            break;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ReadPointsFloor)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

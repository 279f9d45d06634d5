// The least-squares fit over the point store's own layout (a std::list of
// point handles) and, with the very same passes, over a plain contiguous array
// of the same coordinates: the second is the limit that the memory layout
// allows.
#include "app/point_list.h"
#include "kernel/cartesian.h"
#include "kernel/disc_point_generator.h"
#include "kernel/fit_statistics.h"
#include "kernel/linear_least_squares_fitting_2.h"
#include "kernel/random_source.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <list>
#include <malloc.h>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using K = VELK::Cartesian<double>;
using Point = VELK::Point_2<K>;
using Line = VELK::Line_2<K>;
using Vector = VELK::Vector_2<K>;

// Resident memory of this process, in bytes.
double resident_bytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

struct Point_set {
    Point_list store;       // the point store's type
    std::vector<double> xy; // the same coordinates, x and y interleaved
    double bytes_per_point; // resident memory the list costs, per point
};

// Built once per size and kept: the benchmark runs its loop several times.
// The points are drawn as "Generate points" draws them: a handle made, then
// appended, so the list's nodes and the representations interleave in memory.
const Point_set& point_set(std::size_t n)
{
    static std::map<std::size_t, std::unique_ptr<Point_set>> sets;
    std::unique_ptr<Point_set>& set = sets[n];
    if (!set) {
        set = std::make_unique<Point_set>();
        std::srand(1);
        VELK::Disc_point_generator<K> generator(1.0, VELK::default_random_source);
        malloc_trim(0); // return freed memory first, so that the list must take fresh pages
        const double before = resident_bytes();
        for (std::size_t i = 0; i < n; ++i)
            set->store.push_back(*generator++);
        set->bytes_per_point = (resident_bytes() - before) / double(n);
        set->xy.reserve(2 * n);
        for (const Point& p : set->store) {
            set->xy.push_back(p.x());
            set->xy.push_back(p.y());
        }
    }
    return *set;
}

// A forward iterator over x, y pairs in an array: the fit's own passes run
// over it unchanged.
struct Xy {
    const double* v;
    double x() const { return v[0]; }
    double y() const { return v[1]; }
};

struct Xy_iterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = Xy;
    using difference_type = std::ptrdiff_t;
    using pointer = const Xy*;
    using reference = Xy;

    const double* v;
    Xy operator*() const { return Xy{v}; }
    Xy_iterator& operator++()
    {
        v += 2;
        return *this;
    }
    bool operator!=(const Xy_iterator& other) const { return v != other.v; }
};

// The fit over the array: the same arithmetic in the same order as the fit
// over points.
double fit_contiguous(const double* xy, std::size_t n, Line& line)
{
    double covariance[3];
    const Point c = VELK::internal::centroid_and_covariance<K>(Xy_iterator{xy}, Xy_iterator{xy + 2 * n}, covariance);
    return VELK::internal::principal_line(c, covariance, line);
}

void BM_Fit(benchmark::State& state)
{
    const Point_set& set = point_set(std::size_t(state.range(0)));
    for (auto _ : state) {
        Line line;
        double quality = VELK::linear_least_squares_fitting_2(set.store.begin(), set.store.end(), line);
        benchmark::DoNotOptimize(quality);
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    if (state.range(0) == 1000000)
        state.counters["bytes_per_point"] = set.bytes_per_point;
}

void BM_FitContiguous(benchmark::State& state)
{
    const Point_set& set = point_set(std::size_t(state.range(0)));
    const std::size_t n = set.store.size();

    // Both layouts must give the very same line.
    Line expected, got;
    VELK::linear_least_squares_fitting_2(set.store.begin(), set.store.end(), expected);
    fit_contiguous(set.xy.data(), n, got);
    if (got.a() != expected.a() || got.b() != expected.b() || got.c() != expected.c()) {
        state.SkipWithError("the contiguous fit differs from the fit over the list");
        return;
    }

    for (auto _ : state) {
        Line line;
        double quality = fit_contiguous(set.xy.data(), n, line);
        benchmark::DoNotOptimize(quality);
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Everything the fit panel shows, over the same list: the fit's passes and,
// for a round cloud like this one, nothing more.
void BM_FitStatistics(benchmark::State& state)
{
    const Point_set& set = point_set(std::size_t(state.range(0)));
    for (auto _ : state) {
        const auto s = VELK::fit_statistics_2(set.store.begin(), set.store.end());
        benchmark::DoNotOptimize(s.rms_residual);
        benchmark::DoNotOptimize(s.line);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A set so near a line that the spread across it is summed again from the
// distances to the line: one pass more than the fit.
void BM_FitStatisticsThin(benchmark::State& state)
{
    static std::map<std::size_t, Point_list> sets;
    Point_list& thin = sets[std::size_t(state.range(0))];
    if (thin.empty())
        for (const Point& p : point_set(std::size_t(state.range(0))).store)
            thin.emplace_back(p.x(), 0.5 * p.x() + 1e-6 * p.y());
    for (auto _ : state) {
        const auto s = VELK::fit_statistics_2(thin.begin(), thin.end());
        benchmark::DoNotOptimize(s.rms_residual);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_FitStatistics)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FitStatisticsThin)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fit)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FitContiguous)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The point store's list nodes from slabs (app/point_node_allocator.h,
// kernel/small_blocks.h), against the same list with the heap's blocks, in
// the same run (the points' representations come from the slabs in both):
//
// - BM_ListBuild<List>/N: a list of N points built on one thread, as a
//   file's part is gathered.
// - BM_ListFree<List>/N: such a list freed, as replacing the store (or a
//   step that held the old one) frees it.
// - BM_ListWalk<List>/N: the sum of x and y over the list just built, as
//   the store's copy is made.
// - BM_StoreCopy/N/fresh: the store's contiguous copy made anew
//   (app/store_cache.h) from N points built in 15 parts on threads of their
//   own and spliced into the store, as a file read in parts gives them;
//   with fresh 1 in new memory, as after an Open, with 0 over the last copy.
// - BM_PointChurn/N: one point added, deleted, the deletion undone and
//   redone, on a store of N points through the undo stack: counters give
//   the slabs mapped after every iteration, the most seen, and the
//   resident memory the process grew by.
#include "app/point_edit.h"
#include "app/point_node_allocator.h"
#include "kernel/small_blocks.h"
#include "app/point_store.h"
#include "app/store_cache.h"

#include <benchmark/benchmark.h>

#include <QUndoStack>

#include <algorithm>
#include <fstream>
#include <list>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Heap_list = std::list<Point>;

double resident_bytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

template <class List>
List built(std::size_t n)
{
    List points;
    for (std::size_t i = 0; i < n; ++i)
        points.emplace_back(double(i), 0.5);
    return points;
}

template <class List>
void BM_ListBuild(benchmark::State& state)
{
    const auto n = std::size_t(state.range(0));
    for (auto _ : state) {
        List points = built<List>(n);
        benchmark::DoNotOptimize(points.back());
        state.PauseTiming();
        points.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(n));
}

template <class List>
void BM_ListFree(benchmark::State& state)
{
    const auto n = std::size_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        List points = built<List>(n);
        state.ResumeTiming();
        points.clear();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(n));
}

template <class List>
void BM_ListWalk(benchmark::State& state)
{
    const auto n = std::size_t(state.range(0));
    const List points = built<List>(n);
    for (auto _ : state) {
        double sx = 0, sy = 0;
        for (const Point& p : points) {
            sx += p.x();
            sy += p.y();
        }
        benchmark::DoNotOptimize(sx);
        benchmark::DoNotOptimize(sy);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(n));
}

void BM_StoreCopy(benchmark::State& state)
{
    const auto n = std::size_t(state.range(0));
    constexpr std::size_t parts = 15;
    point_edit::forget_steps();
    point_store.clear();
    std::vector<Point_list> built_parts(parts);
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < parts; ++k)
        threads.emplace_back([&built_parts, k, n] { built_parts[k] = built<Point_list>(n / parts); });
    for (std::thread& t : threads)
        t.join();
    for (Point_list& part : built_parts)
        point_store.splice(point_store.end(), part);
    Store_cache& cache = Store_cache::shared();
    const bool fresh = state.range(1) != 0;
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            cache.set_copy_from(~std::size_t(0));
            ++change_count;
            cache.points();
            cache.set_copy_from(Store_cache::default_copy_from);
            state.ResumeTiming();
        }
        ++change_count;
        benchmark::DoNotOptimize(cache.points());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(n));
    point_store.clear();
    ++change_count;
    cache.points();
}

void BM_PointChurn(benchmark::State& state)
{
    const auto n = std::size_t(state.range(0));
    point_edit::forget_steps();
    point_store = built<Point_list>(n);
    const double before = resident_bytes();
    std::size_t most = 0, i = 0;
    for (auto _ : state) {
        point_edit::add_point(Point(0.25, 0.75));
        point_edit::delete_point(i++ % n);
        point_undo_stack().undo();
        point_undo_stack().redo();
        most = std::max(most, VELK::small_blocks::slabs_in_use());
    }
    state.counters["slabs"] = double(VELK::small_blocks::slabs_in_use());
    state.counters["most_slabs"] = double(most);
    state.counters["resident_growth_MB"] = (resident_bytes() - before) / 1e6;
    point_edit::forget_steps();
    point_store.clear();
}

} // namespace

BENCHMARK_TEMPLATE(BM_ListBuild, Point_list)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ListBuild, Heap_list)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ListFree, Point_list)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ListFree, Heap_list)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ListWalk, Point_list)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ListWalk, Heap_list)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreCopy)->Args({1000000, 0})->Args({10000000, 0})->Args({10000000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointChurn)->Arg(1000)->Iterations(400000)->Unit(benchmark::kMicrosecond);

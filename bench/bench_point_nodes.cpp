// The point store's list nodes from slabs (app/point_node_allocator.h),
// against the same list with the heap's blocks, in the same run:
//
// - BM_ListBuild<List>/N: a list of N points built on one thread, as a
//   file's part is gathered.
// - BM_ListFree<List>/N: such a list freed, as replacing the store (or a
//   step that held the old one) frees it.
// - BM_ListWalk<List>/N: the sum of x and y over the list just built, as
//   the store's copy is made.
// - BM_PointChurn/N: one point added, deleted, the deletion undone and
//   redone, on a store of N points through the undo stack: counters give
//   the slabs mapped after every iteration, the most seen, and the
//   resident memory the process grew by.
#include "app/point_edit.h"
#include "app/point_node_allocator.h"
#include "app/point_store.h"

#include <benchmark/benchmark.h>

#include <QUndoStack>

#include <algorithm>
#include <fstream>
#include <list>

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
        most = std::max(most, point_nodes::slabs_in_use());
    }
    state.counters["slabs"] = double(point_nodes::slabs_in_use());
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
BENCHMARK(BM_PointChurn)->Arg(1000)->Iterations(400000)->Unit(benchmark::kMicrosecond);

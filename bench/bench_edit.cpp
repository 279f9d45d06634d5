// Editing the point store through its undo stack, on a store of N points:
//
// - BM_DragStep/N: one step of a drag of the store's last point, merged
//   into the drag's one undo step: the drag's point is found where the
//   last step left it, and the store's copy changes in that one point, so
//   this costs the same at every N.
// - BM_DeleteAndUndo/N: deleting the middle point and undoing it: a walk
//   of half the list to the point each way, and the copy's second half
//   moved by one place each way.
// - BM_AddPoint/N: one click's point added as a step, the stack at its
//   limit, so the oldest step goes each time: independent of N.
// - BM_EditStoreWalk/N: the floor, a bare loop summing x and y over the
//   store, to read the others against in the same run.
// - BM_OpenTwelveTimes/MB: "Open Points" of a million points twelve times
//   with the undo history's budget at MB megabytes: the resident memory the
//   process grows by, against what the history counts it holds.
#include "app/point_edit.h"
#include "app/point_store.h"
#include "app/store_cache.h"
#include "bench/store_walk.h"

#include <benchmark/benchmark.h>

#include <QUndoStack>

#include <fstream>
#include <list>

#include <malloc.h>
#include <unistd.h>

namespace {

// Resident memory of this process, in bytes.
double resident_bytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

void fill(std::size_t n)
{
    point_edit::forget_steps();
    point_store.clear();
    for (std::size_t i = 0; i < n; ++i)
        point_store.push_back(Point(double(i % 1000) / 1000.0, double(i / 1000) / 1000.0));
    // As after the window's first redraw: the copy made, so that every step
    // changes it too.
    Store_cache::shared().points();
}

void BM_DragStep(benchmark::State& state)
{
    const auto n = std::size_t(state.range(0));
    fill(n);
    const int drag = point_edit::new_drag();
    double x = 0;
    for (auto _ : state) {
        point_edit::move_point(n - 1, Point(x, 0.5), drag);
        x += 1e-6;
    }
    benchmark::DoNotOptimize(point_store.back());
    point_edit::forget_steps();
}

void BM_DeleteAndUndo(benchmark::State& state)
{
    const auto n = std::size_t(state.range(0));
    fill(n);
    for (auto _ : state) {
        point_edit::delete_point(n / 2);
        point_undo_stack().undo();
    }
    point_edit::forget_steps();
}

void BM_AddPoint(benchmark::State& state)
{
    fill(std::size_t(state.range(0)));
    while (point_undo_stack().count() < point_undo_stack().undoLimit())
        point_edit::add_point(Point(0.5, 0.5));
    for (auto _ : state)
        point_edit::add_point(Point(0.25, 0.75));
    point_edit::forget_steps();
}

void BM_EditStoreWalk(benchmark::State& state)
{
    fill(std::size_t(state.range(0)));
    for (auto _ : state)
        walk_point_store();
}

void BM_OpenTwelveTimes(benchmark::State& state)
{
    const std::size_t budget = point_edit::history_budget();
    point_edit::set_history_budget(std::size_t(state.range(0)) << 20);
    double growth = 0, held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fill(0);
        malloc_trim(0);
        const double before = resident_bytes();
        state.ResumeTiming();
        for (int k = 0; k < 12; ++k) {
            Point_list points;
            for (int i = 0; i < 1000000; ++i)
                points.push_back(Point(k, i));
            point_edit::replace_points(std::move(points), QStringLiteral("Open Points"), QStringLiteral("f"));
        }
        state.PauseTiming();
        growth = resident_bytes() - before;
        held = double(point_edit::history_bytes());
        fill(0);
        state.ResumeTiming();
    }
    state.counters["resident_growth_MB"] = growth / 1e6;
    state.counters["history_MB"] = held / 1e6;
    point_edit::set_history_budget(budget);
}

} // namespace

BENCHMARK(BM_DragStep)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_DeleteAndUndo)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_AddPoint)->Arg(1000)->Arg(1000000);
BENCHMARK(BM_EditStoreWalk)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_OpenTwelveTimes)->Arg(256)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);

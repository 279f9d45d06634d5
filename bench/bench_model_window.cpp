// What a click costs the window's model fit, on a store of N points read
// from its copy (as after the window's first redraw):
//
// - BM_ClickModelFit/<model>/N: one point added as a step, then the store's
//   model fit read as the red line, the status bar and the panel read it
//   (once for all of them). The orthogonal row reads the store's fit, which
//   continues its sums over the appended point; the other closed forms read
//   every point's coordinates again, into two arrays of doubles, York's and
//   the robust fit the points with their extras, and fit them.
// - BM_ClickModelFloor/N: the floor, a bare loop summing x and y over the
//   store, to read the others against in the same run.
#include "app/fit_model_choice.h"
#include "app/point_edit.h"
#include "app/point_store.h"
#include "app/store_cache.h"
#include "bench/store_walk.h"

#include <benchmark/benchmark.h>

#include <QUndoStack>

namespace {

void fill_store(std::size_t n)
{
    point_edit::forget_steps();
    point_store.clear();
    for (std::size_t i = 0; i < n; ++i)
        point_store.push_back(Point(double(i % 1000) / 1000.0, double(i / 1000) / 1000.0 + 0.3 * (i % 1000) / 1000.0));
    Store_cache::shared().points();
}

void BM_ClickModelFit(benchmark::State& state)
{
    const auto model = VELK::Fit_model(state.range(0));
    fill_store(std::size_t(state.range(1)));
    Model_choice choice;
    choice.model = model;
    Store_cache& cache = Store_cache::shared();
    while (point_undo_stack().count() < point_undo_stack().undoLimit())
        point_edit::add_point(Point(0.5, 0.5));
    for (auto _ : state) {
        point_edit::add_point(Point(0.25, 0.75));
        if (model == VELK::Fit_model::orthogonal)
            benchmark::DoNotOptimize(cache.statistics().line.a());
        else
            benchmark::DoNotOptimize(cache.model_fit(choice).slope);
    }
    state.SetLabel(VELK::model_name(model));
    point_edit::forget_steps();
}

void BM_ClickModelFloor(benchmark::State& state)
{
    fill_store(std::size_t(state.range(0)));
    for (auto _ : state)
        walk_point_store();
}

void model_rows(benchmark::internal::Benchmark* b)
{
    for (VELK::Fit_model m :
         {VELK::Fit_model::orthogonal, VELK::Fit_model::deming, VELK::Fit_model::ols_yx, VELK::Fit_model::robust})
        for (long n : {1000L, 1000000L})
            b->Args({long(m), n});
}

} // namespace

BENCHMARK(BM_ClickModelFit)->Apply(model_rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickModelFloor)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The fitting models over the points BM_FitContiguous fits (the same
// generator, seed and count), as plain x and y arrays: each closed form is
// one pass, to be compared with BM_FitContiguous/1000000 in the same run;
// York's iteration (a pass per iteration, on the points with uncertainties)
// and the robust fit (a bounded search, then a few passes) are measured too.
#include "kernel/cartesian.h"
#include "kernel/disc_point_generator.h"
#include "kernel/fit_model.h"
#include "kernel/random_source.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using K = VELK::Cartesian<double>;

struct Coordinates {
    std::vector<double> xs, ys;
    std::vector<VELK::Model_point> points; // with uncertainties, for York
};

// The points of bench_fit.cpp's point_set: "Generate points" from the unit
// disc after srand(1); a line's worth of slope added, so that every model has
// a direction to find; York's points with uncertainties that vary.
const Coordinates& coordinates(std::size_t n)
{
    static std::map<std::size_t, std::unique_ptr<Coordinates>> sets;
    std::unique_ptr<Coordinates>& set = sets[n];
    if (!set) {
        set = std::make_unique<Coordinates>();
        std::srand(1);
        VELK::Disc_point_generator<K> generator(1.0, VELK::default_random_source);
        set->xs.reserve(n);
        set->ys.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const VELK::Point_2<K> p = *generator++;
            set->xs.push_back(p.x());
            set->ys.push_back(p.y());
        }
    }
    return *set;
}

const std::vector<VELK::Model_point>& york_points(std::size_t n)
{
    static std::map<std::size_t, std::vector<VELK::Model_point>> sets;
    std::vector<VELK::Model_point>& points = sets[n];
    if (points.empty()) {
        const Coordinates& c = coordinates(n);
        for (std::size_t i = 0; i < n; ++i)
            points.push_back(
                {c.xs[i], c.ys[i] + 0.5 * c.xs[i], 1, 0.1 + 0.01 * double(i % 7), 0.2 + 0.01 * double(i % 5), 0});
    }
    return points;
}

void fit_model(benchmark::State& state, VELK::Fit_model model)
{
    const std::size_t n = std::size_t(state.range(0));
    const Coordinates& c = coordinates(n);
    VELK::Model_options options;
    options.lambda = 2;
    if (!VELK::fit_model(model, c.xs.data(), c.ys.data(), n, options).ok) {
        state.SkipWithError("the model refused the points");
        return;
    }
    for (auto _ : state) {
        VELK::Model_fit f = VELK::fit_model(model, c.xs.data(), c.ys.data(), n, options);
        benchmark::DoNotOptimize(f.slope);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void fit_york(benchmark::State& state)
{
    const std::vector<VELK::Model_point>& points = york_points(std::size_t(state.range(0)));
    int iterations = 0;
    for (auto _ : state) {
        VELK::Model_fit f = VELK::fit_model(VELK::Fit_model::york, points);
        iterations = f.iterations;
        benchmark::DoNotOptimize(f.slope);
    }
    state.counters["york_iterations"] = iterations;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same from the points as the program holds them for the models (x, y,
// weight, uncertainties): a check of the weights, then the same pass.
void fit_model_points(benchmark::State& state, VELK::Fit_model model)
{
    const std::vector<VELK::Model_point>& points = york_points(std::size_t(state.range(0)));
    for (auto _ : state) {
        VELK::Model_fit f = VELK::fit_model(model, points);
        benchmark::DoNotOptimize(f.slope);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// BM_FitModel/<model>/<points>.
const bool registered = [] {
    for (VELK::Fit_model m : {VELK::Fit_model::orthogonal, VELK::Fit_model::deming, VELK::Fit_model::sma,
                              VELK::Fit_model::ols_yx, VELK::Fit_model::ols_xy, VELK::Fit_model::robust})
        benchmark::RegisterBenchmark((std::string("BM_FitModel/") + VELK::model_name(m)).c_str(),
                                     [m](benchmark::State& state) { fit_model(state, m); })
            ->Arg(1000)
            ->Arg(1000000)
            ->Unit(benchmark::kMicrosecond);
    for (VELK::Fit_model m : {VELK::Fit_model::orthogonal, VELK::Fit_model::deming})
        benchmark::RegisterBenchmark((std::string("BM_FitModelPoints/") + VELK::model_name(m)).c_str(),
                                     [m](benchmark::State& state) { fit_model_points(state, m); })
            ->Arg(1000000)
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_FitModel/york", fit_york)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace

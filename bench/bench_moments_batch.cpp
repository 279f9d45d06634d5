// The streamed sums of a million points: Moments_2_batch with each set of
// instructions it may use (plain, FMA on 4 doubles, 8 doubles), against
// their peers in the same run: the plain double sums of the floor reader
// (n, Σx, Σy, Σx², Σxy, Σy², no care for rounding) and the sums point by
// point (Moments_2::add). Compare the times as ratios to the plain sums.
#include "kernel/moments_2.h"
#include "kernel/moments_batch.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

struct Cloud {
    std::vector<double> x, y;
};

const Cloud& cloud()
{
    static const Cloud c = [] {
        Cloud made;
        std::mt19937_64 rng(7);
        std::normal_distribution<double> normal;
        for (int i = 0; i < 1000000; ++i) {
            const double u = 80 * normal(rng), v = 0.5 * normal(rng);
            made.x.push_back(1000 + 0.8 * u - 0.6 * v);
            made.y.push_back(-500 + 0.6 * u + 0.8 * v);
        }
        return made;
    }();
    return c;
}

void BM_SumsPlainDoubles(benchmark::State& state)
{
    const Cloud& c = cloud();
    for (auto _ : state) {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            const double x = c.x[i], y = c.y[i];
            n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y, syy += y * y;
        }
        benchmark::DoNotOptimize(n + sx + sy + sxx + sxy + syy);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(c.x.size()));
}

// Arg: 0 plain instructions, 1 FMA on 4 doubles, 2 vectors of 8 (each only
// where the machine has them).
void BM_MomentsBatch(benchmark::State& state)
{
    using Instructions = VELK::Moments_2_batch::Instructions;
    const Cloud& c = cloud();
    VELK::Moments_2_batch::most_instructions = Instructions(state.range(0));
    VELK::Moments_2_batch batch;
    for (auto _ : state) {
        batch.clear();
        batch.add_points(c.x.data(), c.y.data(), c.x.size());
        benchmark::DoNotOptimize(batch.sums().sxx);
    }
    VELK::Moments_2_batch::most_instructions = Instructions::wide;
    state.SetItemsProcessed(state.iterations() * std::int64_t(c.x.size()));
}

void BM_MomentsPointByPoint(benchmark::State& state)
{
    const Cloud& c = cloud();
    for (auto _ : state) {
        VELK::Moments_2 m;
        for (std::size_t i = 0; i < c.x.size(); ++i)
            m.add(c.x[i], c.y[i]);
        benchmark::DoNotOptimize(m.sxx);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(c.x.size()));
}

} // namespace

BENCHMARK(BM_SumsPlainDoubles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MomentsBatch)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MomentsPointByPoint)->Unit(benchmark::kMicrosecond);

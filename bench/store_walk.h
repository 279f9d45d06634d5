#pragma once
// The floor of the benchmarks that read the whole point store: a bare loop
// summing x and y over it, which no reading of every point can beat.
#include "app/point_store.h"

#include <benchmark/benchmark.h>

inline void walk_point_store()
{
    double x = 0, y = 0;
    for (const Point& p : point_store) {
        x += p.x();
        y += p.y();
    }
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
}

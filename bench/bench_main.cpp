// The benchmarks' entry point; the benchmarks themselves live in bench_*.cpp.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();

// Chart data of a series of 1,000,000 readings: the histogram (31 classes,
// normal curve) and the trend reduced to a 1000-pixel wide chart, each
// against the series' own statistics computation in the same run.

#include "bench/BenchSupport.h"
#include "present/HistogramData.h"
#include "present/TrendData.h"
#include "store/batch/StatData.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

void BM_Statistics(benchmark::State &state)
{
    TStatData series = MillionReadingSeries();
    for (auto _ : state) {
        series.Calculate();
        benchmark::DoNotOptimize(series.Mean);
    }
}

void BM_Histogram(benchmark::State &state)
{
    const TStatData &series = MillionReadingSeries();
    for (auto _ : state) {
        THistogramData histogram(series, TThicknessFormat{});
        benchmark::DoNotOptimize(histogram.Bars());
    }
}

void BM_TrendReduced(benchmark::State &state)
{
    const TStatData &series = MillionReadingSeries();
    for (auto _ : state) {
        TTrendData trend(series, TThicknessFormat{}, 1000);
        benchmark::DoNotOptimize(trend.Points());
    }
}

} // namespace

BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Histogram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendReduced)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

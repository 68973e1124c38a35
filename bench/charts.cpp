// Chart data of a series of 1,000,000 readings: the histogram (31 classes,
// normal curve) and the trend reduced to a 1000-pixel wide chart, each
// against the series' own statistics computation in the same run.

#include "present/HistogramData.h"
#include "present/TrendData.h"
#include "store/batch/StatData.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int ReadingCount = 1000000;

const TStatData &Series()
{
    static const TStatData series = [] {
        TStatData made(pcFN);
        made.Readings.reserve(ReadingCount);
        std::mt19937 random(7);
        std::normal_distribution<double> thickness(120, 15);
        for (int i = 0; i < ReadingCount; ++i)
            made.AddReading(thickness(random), true, 1);
        made.SetInput(siUpperLimit, 160);
        made.SetInput(siLowerLimit, 90);
        made.Calculate();
        return made;
    }();
    return series;
}

void BM_Statistics(benchmark::State &state)
{
    TStatData series = Series();
    for (auto _ : state) {
        series.Calculate();
        benchmark::DoNotOptimize(series.Mean);
    }
}

void BM_Histogram(benchmark::State &state)
{
    const TStatData &series = Series();
    for (auto _ : state) {
        THistogramData histogram(series, TThicknessFormat{});
        benchmark::DoNotOptimize(histogram.Bars());
    }
}

void BM_TrendReduced(benchmark::State &state)
{
    const TStatData &series = Series();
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

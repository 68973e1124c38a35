// The chart windows of a series of 1,000,000 readings, built and painted
// offscreen at 900 x 600: the histogram (core data, widget, first paint)
// and the trend (reduced for the plot, widget, first paint), against the
// series' own statistics computation in the same run.

#include "bench/BenchSupport.h"
#include "present/HistogramData.h"
#include "present/ui/HistogramChart.h"
#include "present/ui/TrendChart.h"
#include "store/batch/StatData.h"

#include <QApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Copies the shared series once, so Calculate can run on the copy again and again without touching
// the cached series the other benchmarks read.
void BM_Statistics(benchmark::State &state)
{
    TStatData series = MillionReadingSeries();
    for (auto _ : state) {
        series.Calculate();
        benchmark::DoNotOptimize(series.Mean);
    }
}

void BM_HistogramChartBuild(benchmark::State &state)
{
    const TStatData &series = MillionReadingSeries();
    for (auto _ : state) {
        // The chart is built but never resized or grabbed, so this time contains data and chart
        // setup without painting.
        THistogramChart chart(THistogramData(series, TThicknessFormat{}), true);
        benchmark::DoNotOptimize(chart.chart());
    }
}

void BM_HistogramChartFirstPaint(benchmark::State &state)
{
    const TStatData &series = MillionReadingSeries();
    for (auto _ : state) {
        THistogramChart chart(THistogramData(series, TThicknessFormat{}), true);
        // resize and grab paint the widget once into a 900 x 600 pixmap without showing a window.
        // Building is included, so painting alone is this minus the build benchmark.
        chart.resize(900, 600);
        QPixmap picture = chart.grab();
        benchmark::DoNotOptimize(picture);
    }
}

void BM_TrendChartBuild(benchmark::State &state)
{
    const TStatData &series = MillionReadingSeries();
    for (auto _ : state) {
        // The trend chart takes the series itself and reduces it for the plot.
        TTrendChart chart(series, TThicknessFormat{}, true);
        benchmark::DoNotOptimize(chart.chart());
    }
}

void BM_TrendChartFirstPaint(benchmark::State &state)
{
    const TStatData &series = MillionReadingSeries();
    for (auto _ : state) {
        TTrendChart chart(series, TThicknessFormat{}, true);
        chart.resize(900, 600);
        QPixmap picture = chart.grab();
        benchmark::DoNotOptimize(picture);
    }
}

} // namespace

BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistogramChartBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistogramChartFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendChartBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendChartFirstPaint)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The offscreen platform is used unless one is already chosen, so the program runs without a
    // display; it must be set before QApplication starts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Unrecognized flags end the program with status 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

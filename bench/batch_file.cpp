// Batch file of 1,000,000 readings in one series: loading (which computes the
// statistics), CalcStatistics alone and saving, each against plain file I/O
// of the same bytes in the same run, loading also from a heap without free
// memory (a first open); then the peak memory of load + statistics + save
// against the file size.

#include "bench/BenchSupport.h"
#include "store/batch/BatchObject.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>

namespace {

// One series of this many readings makes up the whole input file; the summary prints this count
// beside the file size.
constexpr int ReadingCount = 1000000;

// Reads the whole file in one readAll. This is the plain-I/O yardstick that the loading benchmarks
// are divided by. It returns an empty array when the file cannot be opened.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Writes the input file once, before any timing. The batch has one series with limits 70 and 130
// and a million readings around 100 (sigma 12) from a fixed seed, so every run works on the same
// bytes.
void MakeBatchFile(const QString &path)
{
    TBatchObject batch(QString{});
    batch.SetText(TBatchObject::tfProbeType, QStringLiteral("FN1.5"));
    TStatData &series = batch.Series(0);
    series.SetInput(siUpperLimit, 130);
    series.SetInput(siLowerLimit, 70);
    std::mt19937 random(7);
    std::normal_distribution<double> thickness(100, 12);
    series.Readings.reserve(ReadingCount);
    // Every 97th reading (i = 0, 97, 194, …) is added with false as its second argument, so 10,310
    // of the million readings differ from the rest in that flag.
    for (int i = 0; i < ReadingCount; ++i)
        series.AddReading(thickness(random), i % 97 != 0, 1);
    // Without the file no benchmark can run, so a failed save ends the process with status 1 at
    // once.
    if (!batch.SaveAs(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// Keeps wall time by benchmark_name() while still printing the console table. The registrations
// below set only a unit, so the keys are the names given to RegisterBenchmark.
class TCollectingReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> seconds;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            seconds[run.benchmark_name()] = run.GetAdjustedRealTime() * 1e-9;
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // All three files live in a directory that is removed when dir goes out of scope, after the
    // benchmarks and the summary.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.dv7"));
    const QString savePath = dir.filePath(QStringLiteral("saved.dv7"));
    const QString plainPath = dir.filePath(QStringLiteral("plain.bin"));
    MakeBatchFile(path);
    // File size in MiB is the divisor of the memory ratio. For example, a 24 MiB file and a peak
    // 60 MiB above the start print 2.50x.
    const double fileMb = QFileInfo(path).size() / 1048576.0;

    // Peak memory of load + statistics + save, from a settled heap.
    malloc_trim(0);
    // The heap is trimmed and then the high-water mark is reset, so VmHWM below holds the peak of
    // the block alone. When the reset fails, the summary prints a note instead of the ratio.
    const bool peakReset = ResetPeakRss();
    // Resident kB before the load, subtracted from the peak so that only the growth caused by the
    // block counts.
    const long rssBefore = StatusKb("VmRSS:");
    {
        // The braces end the batch's life before VmHWM is read; the high-water mark keeps the peak
        // that the batch reached.
        TBatchObject batch(path);
        batch.Series(0).Modified = true;
        if (!batch.SaveAs(savePath))
            return 1;
    }
    const long peak = StatusKb("VmHWM:");

    // Benchmarks are only registered here and run at RunSpecifiedBenchmarks. The lambdas capture
    // the paths by reference, and those stay alive through that call.
    benchmark::RegisterBenchmark("plain_read", [&](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(ReadFile(path));
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("load_and_statistics", [&](benchmark::State &state) {
        for (auto _ : state) {
            // Constructing from the path loads the file; reading Mean through DoNotOptimize keeps
            // the load from being treated as unused.
            TBatchObject batch(path);
            benchmark::DoNotOptimize(batch.Series(0).Mean);
        }
    })->Unit(benchmark::kMillisecond);
    // The same two from a heap that has given its memory back, as when a
    // program opens its first large file: every page is fresh.
    benchmark::RegisterBenchmark("plain_read_first_open", [&](benchmark::State &state) {
        for (auto _ : state) {
            // The heap is trimmed with the timer paused, so only the read onto fresh pages is
            // timed.
            state.PauseTiming();
            malloc_trim(0);
            state.ResumeTiming();
            benchmark::DoNotOptimize(ReadFile(path));
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("load_and_statistics_first_open", [&](benchmark::State &state) {
        for (auto _ : state) {
            state.PauseTiming();
            malloc_trim(0);
            state.ResumeTiming();
            TBatchObject batch(path);
            benchmark::DoNotOptimize(batch.Series(0).Mean);
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("document_load_only", [&](benchmark::State &state) {
        for (auto _ : state) {
            // Parses only the binary document, without a batch built on it; its ratio to
            // plain_read shows what parsing alone costs.
            TQelBinaryStreamData document;
            benchmark::DoNotOptimize(document.LoadFromFile(path));
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("calc_statistics", [&](benchmark::State &state) {
        // Loaded once outside the loop, so each iteration times CalcStatistics alone on the same
        // million readings.
        TBatchObject batch(path);
        for (auto _ : state) {
            batch.CalcStatistics();
            benchmark::DoNotOptimize(batch.Series(0).Median);
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("plain_write", [&](benchmark::State &state) {
        // The input file's bytes are read once outside the loop; each iteration times only
        // opening, writing and committing them.
        const QByteArray bytes = ReadFile(path);
        for (auto _ : state) {
            QSaveFile file(plainPath);
            // QSaveFile writes to a temporary file and replaces plainPath on commit, so that
            // rename is part of each timed write.
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            benchmark::DoNotOptimize(file.commit());
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("save", [&](benchmark::State &state) {
        // Loaded once; each iteration saves the same batch over savePath again.
        TBatchObject batch(path);
        for (auto _ : state)
            benchmark::DoNotOptimize(batch.SaveAs(savePath));
    })->Unit(benchmark::kMillisecond);

    // Initialize reads the command-line flags, and a filter there can leave benchmarks out. That
    // is why each ratio below first checks that both names are in the map.
    benchmark::Initialize(&argc, argv);
    TCollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto &s = reporter.seconds;
    std::printf("\nfile: %d readings, %.1f MiB\n", ReadingCount, fileMb);
    if (s.count("plain_read") && s.count("load_and_statistics") && s.count("calc_statistics")) {
        std::printf("load + statistics / plain read: %.2fx (target <= 3x)\n",
                    s["load_and_statistics"] / s["plain_read"]);
        std::printf("statistics alone / plain read:  %.2fx\n", s["calc_statistics"] / s["plain_read"]);
        if (s.count("plain_read_first_open") && s.count("load_and_statistics_first_open"))
            std::printf("first open: load + statistics / plain read: %.2fx\n",
                        s["load_and_statistics_first_open"] / s["plain_read_first_open"]);
        if (s.count("document_load_only"))
            std::printf("document load alone / plain read: %.2fx\n", s["document_load_only"] / s["plain_read"]);
    }
    if (s.count("plain_write") && s.count("save"))
        std::printf("save / plain write:             %.2fx\n", s["save"] / s["plain_write"]);
    // Needs both a successful reset and a VmHWM line; StatusKb gives -1 when the line is absent.
    if (peakReset && peak > 0)
        std::printf("peak memory of load + statistics + save: %.1f MiB above the %.1f MiB before = %.2fx file size"
                    " (target < 3x)\n",
                    (peak - rssBefore) / 1024.0, rssBefore / 1024.0, (peak - rssBefore) / 1024.0 / fileMb);
    else
        std::printf("peak memory: could not reset the high-water mark\n");
    return 0;
}

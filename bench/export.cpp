// Spreadsheet export of a batch with 1,000,000 readings against a bare
// libxlsxwriter loop that writes the same readings-sheet cells in the same
// run (target: within 1.5x), and the peak memory of an export of 100,000
// and of 1,000,000 readings (target: not growing with the row count).

#include "bench/BenchSupport.h"
#include "bench/CollectingReporter.h"
#include "present/WorkbookExport.h"
#include "store/batch/BatchObject.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int ReadingCount = 1000000;
// The same limits go into the series and into the bare loop's marker tests, so both writers mark
// the same rows.
constexpr double Upper = 130;
constexpr double Lower = 70;

// Values of one decimal, so the export's rounding leaves them as they are
// and both writers put the same numbers into the cells.
std::unique_ptr<TBatchObject> MakeBatch(int readings)
{
    auto batch = std::make_unique<TBatchObject>(QString{});
    batch->SetText(TBatchObject::tfProbeType, QStringLiteral("FN1.5"));
    batch->SetInteger(TBatchObject::ifCalTypeNumber, 1);
    batch->CalibrationData().SetAvailable(0, 1);
    // Calibration 0 is named Steel; the bare loop writes that same text in column 3 of every row.
    batch->CalibrationData().SetName(0, QStringLiteral("Steel"));
    TStatData &series = batch->Series(0);
    series.SetInput(siUpperLimit, Upper);
    series.SetInput(siLowerLimit, Lower);
    std::mt19937 random(7);
    std::normal_distribution<double> thickness(100, 12);
    series.Readings.reserve(static_cast<std::size_t>(readings));
    for (int i = 0; i < readings; ++i)
        series.AddReading(std::max(1.0, std::round(thickness(random) * 10) / 10), true, 1);
    // Statistics are computed here, outside every timed or memory-measured section.
    batch->CalcStatistics();
    batch->DiscardChanges();
    return batch;
}

// The same options for every export: deleted readings hidden and automatic range off.
TBatchViewOptions Options()
{
    TBatchViewOptions options;
    options.ShowDeleteReadings = false;
    options.Format.AutoRange = false;
    return options;
}

bool Export(const TBatchObject &batch, const QString &path)
{
    TWorkbookExport exporter(batch, Options(), TWorkbookContent{});
    // On failure the exporter's message goes to stderr and false is returned.
    if (!exporter.Write(path)) {
        std::fprintf(stderr, "%s\n", qPrintable(exporter.LastError()));
        return false;
    }
    return true;
}

// The readings sheet's cells written straight through the library.
bool BareLoop(const TBatchObject &batch, const QString &path)
{
    lxw_workbook_options options = {};
    // In constant-memory mode the library flushes each row as the next one starts, so rows must
    // come in increasing order, as the loop writes them.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Readings");
    lxw_format *centred = workbook_add_format(workbook);
    format_set_align(centred, LXW_ALIGN_CENTER);
    // The title sits in row 0; the readings begin at row 3.
    worksheet_write_string(sheet, 0, 0, "Single readings", centred);
    const TReadingList &readings = batch.Series(0).Readings;
    lxw_row_t row = 3;
    for (std::size_t i = 0; i < readings.size(); ++i, ++row) {
        const double value = readings[i].Value;
        // Column 0 holds the 1-based reading number.
        worksheet_write_number(sheet, row, 0, static_cast<double>(i + 1), centred);
        worksheet_write_number(sheet, row, 1, value, centred);
        worksheet_write_string(sheet, row, 2, "um", centred);
        worksheet_write_string(sheet, row, 3, "Steel", centred);
        // Values exactly at 70 or 130 get no marker; only values strictly outside the limits do.
        if (value < Lower)
            worksheet_write_string(sheet, row, 4, "<<<", centred);
        else if (value > Upper)
            worksheet_write_string(sheet, row, 4, ">>>", centred);
    }
    // workbook_close writes the file; its status is the loop's result.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

// MiB the export adds to the memory in use at its peak; -1 when the peak
// cannot be reset.
double ExportPeakMb(const TBatchObject &batch, const QString &path)
{
    // Trimming first returns freed heap memory, so the RSS baseline holds only live data.
    malloc_trim(0);
    if (!ResetPeakRss())
        return -1;
    const long before = StatusKb("VmRSS:");
    if (!Export(batch, path))
        return -1;
    // Example: VmHWM 412,000 kB minus 380,000 kB before gives 32,000 kB, which is 31.3 MiB.
    return (StatusKb("VmHWM:") - before) / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.xlsx"));
    const QString barePath = dir.filePath(QStringLiteral("bare.xlsx"));

    double smallPeak = 0;
    {
        // The small batch lives in its own scope, so its memory is freed before the
        // million-reading batch is built and measured.
        const auto small = MakeBatch(ReadingCount / 10);
        smallPeak = ExportPeakMb(*small, path);
    }
    const auto batch = MakeBatch(ReadingCount);
    const double largePeak = ExportPeakMb(*batch, path);

    // Iterations(3): each writer is timed over exactly three full writes.
    benchmark::RegisterBenchmark("bare_libxlsxwriter_loop", [&](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(BareLoop(*batch, barePath));
    })->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("workbook_export", [&](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(Export(*batch, path));
    })->Unit(benchmark::kMillisecond)->Iterations(3);

    benchmark::Initialize(&argc, argv);
    TCollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto &s = reporter.seconds;
    auto &cpu = reporter.cpuSeconds;
    if (s.count("bare_libxlsxwriter_loop") && s.count("workbook_export"))
        std::printf("\nexport of %d readings / bare loop: %.2fx wall time, %.2fx CPU time (target <= 1.5x)\n",
                    ReadingCount, s["workbook_export"] / s["bare_libxlsxwriter_loop"],
                    cpu["workbook_export"] / cpu["bare_libxlsxwriter_loop"]);
    if (smallPeak >= 0 && largePeak >= 0)
        std::printf("peak memory added by the export: %.1f MiB for %d readings, %.1f MiB for %d readings\n",
                    smallPeak, ReadingCount / 10, largePeak, ReadingCount);
    else
        std::printf("peak memory: could not reset the high-water mark\n");
    return 0;
}

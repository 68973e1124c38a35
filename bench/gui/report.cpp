// PDF report of a batch with 100,000 readings against a bare QPdfWriter
// loop that draws the same reading lines on the same number of pages in the
// same run (target: within 2x), and the peak memory a report adds for
// 10,000 and for 100,000 readings (target: not growing with the page count).

#include "bench/BenchSupport.h"
#include "bench/CollectingReporter.h"
#include "present/ReportData.h"
#include "present/ui/ReportPdf.h"
#include "store/batch/BatchObject.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace {

constexpr int ReadingCount = 100000;

// Readings are rounded to one decimal with limits 70 and 130, the values the bare loop uses for
// its markers.
std::unique_ptr<TBatchObject> MakeBatch(int readings)
{
    auto batch = std::make_unique<TBatchObject>(QString{});
    batch->SetText(TBatchObject::tfBatchName, QStringLiteral("Bench"));
    batch->SetText(TBatchObject::tfProbeType, QStringLiteral("FN1.5"));
    batch->SetInteger(TBatchObject::ifCalTypeNumber, 1);
    batch->CalibrationData().SetAvailable(0, 1);
    batch->CalibrationData().SetName(0, QStringLiteral("Steel"));
    TStatData &series = batch->Series(0);
    series.SetInput(siUpperLimit, 130);
    series.SetInput(siLowerLimit, 70);
    std::mt19937 random(7);
    std::normal_distribution<double> thickness(100, 12);
    series.Readings.reserve(static_cast<std::size_t>(readings));
    for (int i = 0; i < readings; ++i)
        series.AddReading(std::max(1.0, std::round(thickness(random) * 10) / 10), true, 1);
    batch->CalcStatistics();
    batch->DiscardChanges();
    return batch;
}

TBatchViewOptions Options()
{
    TBatchViewOptions options;
    options.ShowDeleteReadings = false;
    return options;
}

// Returns the page count of the written PDF, or 0 after printing the error; the counts decide how
// many pages the bare loop draws.
int WriteReport(const TReportData &report, const QString &path)
{
    TReportPdf writer(report, QStringLiteral("now"));
    if (!writer.Write(path)) {
        std::fprintf(stderr, "%s\n", qPrintable(writer.LastError()));
        return 0;
    }
    return writer.PageCount();
}

// Builds the snapshot inside, so the timed pdf_report covers snapshot and drawing together.
int WriteReport(const TBatchObject &batch, const QString &path)
{
    const TReportData report(batch, Options(), TReportSettings{}, roGraphic);
    return WriteReport(report, path);
}

// The reading lines drawn straight onto the pages, as many on a page as the
// report's pages hold on average.
bool BareLoop(const TBatchObject &batch, const QString &path, int pages)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    // A4 portrait at 600 dpi with millimetre margins, so the width and line heights below are in
    // device units of that layout.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 14, 14, 12),
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9.5);
    font.setStyleStrategy(QFont::PreferNoShaping);
    painter.setFont(font);
    // Line height is 1.26 times the font's line spacing.
    const qreal line = QFontMetricsF(font, &writer).lineSpacing() * 1.26;
    const TReadingList &readings = batch.Series(0).Readings;
    // Rounds up, so pages must be at least 1. Example: 100,000 readings on 1,250 pages give
    // (100,000 + 1,249) / 1,250 = 80 a page.
    const int perPage = static_cast<int>((readings.size() + pages - 1) / static_cast<std::size_t>(pages));
    const qreal width = writer.width();
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const int row = static_cast<int>(i % static_cast<std::size_t>(perPage));
        // A new page starts before the first line of every page except the first.
        if (row == 0 && i > 0)
            writer.newPage();
        const qreal y = row * line;
        const double value = readings[i].Value;
        painter.drawText(QRectF(0, y, width * 0.1, line), Qt::AlignCenter, QString::number(i + 1));
        painter.drawText(QRectF(width * 0.1, y, width * 0.17, line), Qt::AlignCenter,
                         QString::number(value, 'f', 1) + QStringLiteral(" um"));
        painter.drawText(QRectF(width * 0.27, y, width * 0.2, line), Qt::AlignCenter, QStringLiteral("Steel"));
        // Only values strictly outside 70–130 get a marker: "<<<" below, ">>>" above.
        if (value < 70 || value > 130)
            painter.drawText(QRectF(width * 0.47, y, width * 0.08, line), Qt::AlignCenter,
                             value < 70 ? QStringLiteral("<<<") : QStringLiteral(">>>"));
    }
    // end() finishes the PDF; its result is the loop's result.
    return painter.end();
}

// MiB the work adds to the memory in use at its peak; -1 when the peak
// cannot be reset.
template <typename TWork>
double PeakMb(TWork work)
{
    // Trimming first keeps freed heap pages out of the baseline before the high-water mark is
    // reset.
    malloc_trim(0);
    if (!ResetPeakRss())
        return -1;
    const long before = StatusKb("VmRSS:");
    work();
    return (StatusKb("VmHWM:") - before) / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    const QString barePath = dir.filePath(QStringLiteral("bare.pdf"));

    // A first report warms the fonts and chart code up, so the peaks compare the reports alone.
    // The snapshot (per reading: the grid's row index and the block means)
    // and the drawing of the pages are measured apart.
    int smallPages = 0;
    int largePages = 0;
    // The warm-up report's page count is ignored; only its side effect of loading fonts and code
    // matters.
    const auto small = MakeBatch(ReadingCount / 10);
    WriteReport(*small, path);
    std::unique_ptr<TReportData> report;
    // The snapshot is kept in report so that the next measurement covers drawing the pages alone.
    const double smallSnapshot = PeakMb([&] { report = std::make_unique<TReportData>(*small, Options(), TReportSettings{}, roGraphic); });
    const double smallPeak = PeakMb([&] { smallPages = WriteReport(*report, path); });
    // Freeing the snapshot before the bare loop keeps its memory out of the bare baseline.
    report.reset();
    // The bare loop draws on the page count the report produced, so both write the same number of
    // pages.
    const double smallBarePeak = PeakMb([&] { BareLoop(*small, barePath, smallPages); });
    const auto batch = MakeBatch(ReadingCount);
    const double largeSnapshot = PeakMb([&] { report = std::make_unique<TReportData>(*batch, Options(), TReportSettings{}, roGraphic); });
    const double largePeak = PeakMb([&] { largePages = WriteReport(*report, path); });
    report.reset();
    const double largeBarePeak = PeakMb([&] { BareLoop(*batch, barePath, largePages); });

    // Iterations(2): each writer is timed over exactly two full PDFs.
    benchmark::RegisterBenchmark("bare_qpdfwriter_loop", [&](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(BareLoop(*batch, barePath, largePages));
    })->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::RegisterBenchmark("pdf_report", [&](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(WriteReport(*batch, path));
    })->Unit(benchmark::kMillisecond)->Iterations(2);

    benchmark::Initialize(&argc, argv);
    TCollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto &s = reporter.seconds;
    auto &cpu = reporter.cpuSeconds;
    if (s.count("bare_qpdfwriter_loop") && s.count("pdf_report"))
        std::printf("\nreport of %d readings (%d pages) / bare loop: %.2fx wall time, %.2fx CPU time (target <= 2x)\n",
                    ReadingCount, largePages, s["pdf_report"] / s["bare_qpdfwriter_loop"],
                    cpu["pdf_report"] / cpu["bare_qpdfwriter_loop"]);
    // Printed only when both drawing peaks were measured; -1 marks a failed reset.
    if (smallPeak >= 0 && largePeak >= 0)
        std::printf("peak memory added by drawing the report: %.1f MiB for %d readings (%d pages), %.1f MiB for %d "
                    "readings (%d pages)\n",
                    smallPeak, ReadingCount / 10, smallPages, largePeak, ReadingCount, largePages);
    if (smallSnapshot >= 0 && largeSnapshot >= 0)
        std::printf("memory of the report's snapshot: %.1f MiB for %d readings, %.1f MiB for %d readings\n",
                    smallSnapshot, ReadingCount / 10, largeSnapshot, ReadingCount);
    if (smallBarePeak >= 0 && largeBarePeak >= 0)
        std::printf("peak memory added by the bare loop: %.1f MiB for %d pages, %.1f MiB for %d pages\n", smallBarePeak,
                    smallPages, largeBarePeak, largePages);
    else
        std::printf("peak memory: could not reset the high-water mark\n");
    return 0;
}

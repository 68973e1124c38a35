// The batch views of a batch file of 1,000,000 readings, against the core's
// own load and statistics in the same run:
//  - BM_CoreLoadAndStatistics: the batch file loaded and its statistics computed;
//  - BM_ViewsFirstPaint: every page built from the loaded batch and the
//    shown page painted, then the readings page painted;
//  - BM_ScrollAndSwitchTabs: the readings grid scrolled to its last row and
//    back and every page shown in turn; RowRebuilds counts the rebuilds of
//    the grid rows (model resets) this caused, which must stay 0;
//  - ViewsMemoryPerFileByte: the memory the open views take beyond the
//    loaded batch, per byte of the batch file.

#include "present/ReadingGridModel.h"
#include "present/ui/BatchPageSet.h"
#include "present/ui/ReadingGrid.h"
#include "store/batch/BatchObject.h"
#include "support/ScriptedUserDialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <random>
#include <unistd.h>

namespace {

constexpr int ReadingCount = 1000000;

ScriptedUserDialog Dialog;

// A batch of one series, block size 5, limits, a deleted reading in every
// thousand and a note in every ten thousand.
const QString &BatchPath()
{
    static const QString path = [] {
        const QString folder = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QString made = folder + QStringLiteral("/bench_views_%1.dv7").arg(getpid());
        TBatchObject batch(made);
        batch.SetInteger(TBatchObject::ifCalTypeNumber, 1);
        batch.SetInteger(TBatchObject::ifBlockSize, 5);
        TStatData &series = batch.Series(0);
        series.Readings.reserve(ReadingCount);
        std::mt19937 random(7);
        std::normal_distribution<double> thickness(120, 15);
        for (int i = 0; i < ReadingCount; ++i) {
            TReadingRecord record;
            record.Value = thickness(random);
            record.Flags = i % 1000 == 999 ? rfPresent : rfCounted;
            record.CalNumber = 1;
            series.Readings.push_back(record);
            if (i % 10000 == 0)
                series.Notes.push_back({'M', i, QStringLiteral("note %1").arg(i) + TReadingGridModel::NoteSeparator});
        }
        series.SetInput(siUpperLimit, 160);
        series.SetInput(siLowerLimit, 90);
        series.Modified = true;
        batch.CalcStatistics();
        if (!batch.Save())
            qFatal("cannot write %s", qPrintable(made));
        return made;
    }();
    return path;
}

// Heap in use; resident memory would not show what freed blocks of an
// earlier run give back.
double HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

struct TOpenViews
{
    QTabWidget Pages;
    TBatchPageSet PageSet;

    explicit TOpenViews(TBatchObject &batch)
        : PageSet(Pages, batch, TBatchViewOptions{}, Dialog)
    {
        Pages.resize(900, 600);
        PageSet.Fill();
        Pages.show();
    }

    void PaintPage(TBatchPage page)
    {
        Pages.setCurrentIndex(PageSet.PageIndex(page));
        Pages.grab();
    }
};

void BM_CoreLoadAndStatistics(benchmark::State &state)
{
    const QString path = BatchPath();
    for (auto _ : state) {
        TBatchObject batch(path, &Dialog);
        batch.CalcStatistics();
        benchmark::DoNotOptimize(batch.Series(0).Mean);
    }
    state.counters["FileBytes"] = static_cast<double>(QFileInfo(path).size());
}

void BM_ViewsFirstPaint(benchmark::State &state)
{
    TBatchObject batch(BatchPath(), &Dialog);
    batch.CalcStatistics();
    QElapsedTimer clock;
    double fillMs = 0;
    double shownMs = 0;
    double readingsMs = 0;
    for (auto _ : state) {
        clock.start();
        TOpenViews views(batch);
        fillMs += clock.nsecsElapsed() / 1e6;
        clock.start();
        views.Pages.grab();
        shownMs += clock.nsecsElapsed() / 1e6;
        clock.start();
        views.PaintPage(bpReadings);
        readingsMs += clock.nsecsElapsed() / 1e6;
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["FillMs"] = fillMs / runs;
    state.counters["FirstPageMs"] = shownMs / runs;
    state.counters["ReadingsPageMs"] = readingsMs / runs;
}

void BM_ScrollAndSwitchTabs(benchmark::State &state)
{
    TBatchObject batch(BatchPath(), &Dialog);
    batch.CalcStatistics();
    TOpenViews views(batch);
    int rebuilds = 0;
    QObject::connect(&views.PageSet.GridModel(0), &QAbstractItemModel::modelAboutToBeReset, [&rebuilds] { ++rebuilds; });
    TReadingGrid *grid = views.PageSet.Grid(0);
    for (auto _ : state) {
        views.PaintPage(bpReadings);
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        grid->viewport()->grab();
        grid->verticalScrollBar()->setValue(0);
        grid->viewport()->grab();
        for (TBatchPage page : {bpOverview, bpStatistics, bpHistogram, bpTrend, bpPictures, bpNotes, bpReadings})
            views.PaintPage(page);
    }
    state.counters["RowRebuilds"] = rebuilds;
    state.counters["GridRows"] = views.PageSet.GridModel(0).rowCount();
}

// One measurement, not a timing: the resident memory the views add.
void BM_ViewsMemory(benchmark::State &state)
{
    TBatchObject batch(BatchPath(), &Dialog);
    batch.CalcStatistics();
    double added = 0;
    for (auto _ : state) {
        const double before = HeapBytes();
        TOpenViews views(batch);
        views.PaintPage(bpReadings);
        views.PaintPage(bpStatistics);
        added = HeapBytes() - before;
    }
    const double fileBytes = static_cast<double>(QFileInfo(BatchPath()).size());
    state.counters["ViewsMiB"] = added / (1024 * 1024);
    state.counters["ViewsMemoryPerFileByte"] = added / fileBytes;
}

BENCHMARK(BM_CoreLoadAndStatistics)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ViewsFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScrollAndSwitchTabs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ViewsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QFile::remove(BatchPath());
    return 0;
}

#include "app/ui/FileView.h"
#include "app/ui/ShellFixture.h"
#include "present/ReadingGridModel.h"
#include "present/ui/BatchPageSet.h"
#include "present/ui/BatchViews.h"
#include "present/ui/ReadingGrid.h"
#include "store/batch/BatchObject.h"

#include <QCryptographicHash>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>

namespace {

QStringList VisibleTabs(const QTabWidget &tabs)
{
    QStringList captions;
    for (int index = 0; index < tabs.count(); ++index) {
        if (tabs.isTabVisible(index))
            captions << tabs.tabText(index);
    }
    return captions;
}

struct TFileState
{
    QByteArray Hash;
    QDateTime Modified;
    bool operator==(const TFileState &) const = default;
};

TFileState StateOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return {QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256),
            QFileInfo(path).lastModified()};
}

} // namespace

// The main window with the batch views bound to it, and a batch file of
// three series (block size 2, a deleted reading, limits and a note) on disk.
class BatchViewsTest : public ShellFixture
{
protected:
    QString batchPath;
    std::unique_ptr<TBatchViews> views;

    void SetUp() override
    {
        batchPath = dir.filePath(QStringLiteral("three.dv7"));
        {
            TBatchObject batch(batchPath);
            batch.SetInteger(TBatchObject::ifCalTypeNumber, 1);
            batch.SetInteger(TBatchObject::ifSeriesCount, 3);
            batch.SetInteger(TBatchObject::ifBlockSize, 2);
            batch.SetText(TBatchObject::tfBatchName, QStringLiteral("Three layers"));
            for (int series = 0; series < 3; ++series) {
                TStatData &data = batch.Series(series);
                for (double value : {100.0, 120.0, 140.0, 180.0, 90.0}) {
                    TReadingRecord record;
                    record.Value = value + 10 * series;
                    record.Flags = rfCounted;
                    record.CalNumber = 1;
                    data.Readings.push_back(record);
                }
                data.Readings[2].Flags = rfPresent;   // present, deleted
                data.SetInput(siUpperLimit, 170.0);
                data.SetInput(siLowerLimit, 95.0);
                data.Modified = true;
            }
            batch.Series(0).Notes.push_back({'M', 0, QStringLiteral("first") + TReadingGridModel::NoteSeparator});
            batch.CalcStatistics();
            ASSERT_TRUE(batch.Save());
        }
        Start();
        views = std::make_unique<TBatchViews>(*main);
    }

    void TearDown() override
    {
        views.reset();
        main.reset();
    }

    // The views open the batch through the event queue.
    void Show(const QString &path)
    {
        main->FileView()->ShowFile(path);
        QCoreApplication::processEvents();
    }
    QTabWidget *Pages() const { return main->FileView()->BatchPageControl(); }
    QTabWidget *SeriesTabs(const char *name) const { return Pages()->findChild<QTabWidget *>(QString::fromLatin1(name)); }
};

TEST_F(BatchViewsTest, SelectingABatchShowsItsPagesAndSeriesTabs)
{
    EXPECT_FALSE(Pages()->isVisibleTo(main.get()));
    Show(batchPath);

    ASSERT_NE(views->Batch(), nullptr);
    EXPECT_TRUE(Pages()->isVisibleTo(main.get()));
    EXPECT_EQ(VisibleTabs(*Pages()), (QStringList{"Overview", "Statistics", "Readings", "Histogram", "Trend diagram",
                                                  "Pictures", "Notes"}));
    EXPECT_EQ(Pages()->tabText(Pages()->currentIndex()), QStringLiteral("Overview"));
    for (const char *name : {"OverviewSeries", "StatisticsSeries", "ReadingsSeries", "HistogramSeries", "TrendSeries"}) {
        QTabWidget *series = SeriesTabs(name);
        ASSERT_NE(series, nullptr) << name;
        EXPECT_EQ(VisibleTabs(*series), (QStringList{"Total", "Layer 1", "Layer 2"})) << name;
    }

    // Another file takes the pages down again.
    const QString other = dir.filePath(QStringLiteral("plain.txt"));
    QFile text(other);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    Show(other);
    EXPECT_EQ(views->Batch(), nullptr);
    EXPECT_FALSE(Pages()->isVisibleTo(main.get()));
}

TEST_F(BatchViewsTest, LoneSeriesShowsItsPagesWithoutSeriesTabs)
{
    const QString path = dir.filePath(QStringLiteral("one.dv7"));
    {
        TBatchObject batch(path);
        TReadingRecord record;
        record.Value = 50.0;
        record.Flags = rfCounted;
        batch.Series(0).Readings.push_back(record);
        batch.Series(0).Modified = true;
        batch.CalcStatistics();
        ASSERT_EQ(batch.SeriesCount(), 1);
        ASSERT_TRUE(batch.Save());
    }
    Show(path);
    Pages()->setCurrentIndex(views->PageSet()->PageIndex(bpReadings));
    QTabWidget *series = SeriesTabs("ReadingsSeries");
    ASSERT_NE(series, nullptr);
    EXPECT_FALSE(series->tabBar()->isVisibleTo(main.get()));
    ASSERT_NE(views->PageSet()->Grid(0), nullptr);
    EXPECT_TRUE(views->PageSet()->Grid(0)->isVisibleTo(main.get()));
    EXPECT_EQ(views->PageSet()->Grid(0)->model()->rowCount(), 1);
}

TEST_F(BatchViewsTest, ReadingsGridShowsTheRowsOfTheCoreModel)
{
    Show(batchPath);
    for (int series = 0; series < 3; ++series) {
        TReadingGrid *grid = views->PageSet()->Grid(series);
        ASSERT_NE(grid, nullptr);
        TReadingGridModel reference(*views->Batch(), series, TBatchViewOptions::From(info->Edition(), info->Brand(), main->Record()));
        ASSERT_EQ(grid->model()->rowCount(), reference.rowCount());
        ASSERT_EQ(grid->model()->columnCount(), reference.columnCount());
        for (int row = 0; row < reference.rowCount(); ++row) {
            for (int column = 0; column < reference.columnCount(); ++column)
                EXPECT_EQ(grid->model()->index(row, column).data(), reference.index(row, column).data())
                    << "series " << series << " row " << row << " column " << column;
        }
    }
    // The note stored on reading 0 of the total shows in the first note column.
    TReadingGridModel &model = views->PageSet()->GridModel(0);
    EXPECT_EQ(model.index(0, model.FirstNoteColumn()).data().toString(), QStringLiteral("first"));
}

TEST_F(BatchViewsTest, ViewingAndLeavingLeavesTheFileAlone)
{
    const TFileState before = StateOf(batchPath);
    QThread::msleep(20);   // a rewrite would show in the change time
    Show(batchPath);
    for (int page = 0; page < Pages()->count(); ++page) {
        Pages()->setCurrentIndex(page);
        QCoreApplication::processEvents();
    }
    main->FileView()->CloseFile();
    EXPECT_EQ(StateOf(batchPath), before);

    // Reselecting and closing the window: still untouched.
    Show(batchPath);
    views.reset();
    EXPECT_EQ(StateOf(batchPath), before);
}

TEST_F(BatchViewsTest, EditedNoteAndDeletedReadingAreSavedWhenLeaving)
{
    Show(batchPath);
    TReadingGridModel &model = views->PageSet()->GridModel(1);
    const int noteColumn = model.FirstNoteColumn();
    ASSERT_TRUE(model.setData(model.index(1, noteColumn), QStringLiteral("checked")));

    // Delete the first reading of the total through the grid's range.
    TReadingGrid *grid = views->PageSet()->Grid(0);
    grid->selectRow(0);
    ASSERT_TRUE(grid->SetSelectionActive(false));
    QCoreApplication::processEvents();   // the queued refresh
    EXPECT_TRUE(views->PageSet()->GridModel(1).index(1, noteColumn).data().toString() == QStringLiteral("checked"))
        << "the note typed before the refresh survives it";
    main->FileView()->CloseFile();

    TBatchObject saved(batchPath);
    const auto &notes = saved.Series(1).Notes;
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes.front().Text.trimmed(), QStringLiteral("checked"));
    EXPECT_FALSE(saved.Series(0).Readings[0].Flags & 1);
    EXPECT_FALSE(saved.Series(2).Readings[0].Flags & 1) << "deleting acts on every series";
    EXPECT_EQ(saved.Series(0).Notes.size(), 1u) << "the untouched note is kept";
}

TEST_F(BatchViewsTest, NoteStillBeingTypedIsKeptWhenLeaving)
{
    Show(batchPath);
    Pages()->setCurrentIndex(views->PageSet()->PageIndex(bpReadings));
    TReadingGrid *grid = views->PageSet()->Grid(0);
    const QModelIndex cell = grid->model()->index(1, views->PageSet()->GridModel(0).FirstNoteColumn());
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("typed"));
    main->FileView()->CloseFile();

    TBatchObject saved(batchPath);
    const auto &notes = saved.Series(0).Notes;
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes.back().Text.trimmed(), QStringLiteral("typed"));
}

TEST_F(BatchViewsTest, ViewshotSavesOnePictureAPageAndSeriesAndLeavesTheFileAlone)
{
    const TFileState before = StateOf(batchPath);
    const QString outDir = dir.filePath(QStringLiteral("shots"));
    QProcess viewshot;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    viewshot.setProcessEnvironment(env);
    viewshot.start(qEnvironmentVariable("GAUGE_BINARY_DIR") + QStringLiteral("/src/present/ui/viewshot"),
                   {batchPath, outDir});
    ASSERT_TRUE(viewshot.waitForFinished(60000));
    EXPECT_EQ(viewshot.exitCode(), 0) << viewshot.readAllStandardError().toStdString();

    const QStringList shots = QDir(outDir).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    EXPECT_EQ(shots, (QStringList{"1-overview-layer_1.png", "1-overview-layer_2.png", "1-overview-total.png",
                                  "2-statistics-layer_1.png", "2-statistics-layer_2.png", "2-statistics-total.png",
                                  "3-readings-layer_1.png", "3-readings-layer_2.png", "3-readings-total.png",
                                  "4-histogram-layer_1.png", "4-histogram-layer_2.png", "4-histogram-total.png",
                                  "5-trend_diagram-layer_1.png", "5-trend_diagram-layer_2.png",
                                  "5-trend_diagram-total.png", "6-pictures.png", "7-notes.png"}));
    for (const QString &shot : shots)
        EXPECT_FALSE(QImage(QDir(outDir).filePath(shot)).isNull()) << shot.toStdString();
    EXPECT_EQ(StateOf(batchPath), before);

    viewshot.start(qEnvironmentVariable("GAUGE_BINARY_DIR") + QStringLiteral("/src/present/ui/viewshot"),
                   {dir.filePath(QStringLiteral("missing.dv7")), outDir});
    ASSERT_TRUE(viewshot.waitForFinished(60000));
    EXPECT_NE(viewshot.exitCode(), 0) << "a missing file is an error";
}

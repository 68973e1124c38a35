/*
 * Drives the batch views bound to the main window through the widgets a person uses. The fixture
 * writes a three-series batch file, starts the shell and binds TBatchViews to its file view; Show
 * then opens a file through the event queue. Most tests act on pages, grids or actions and close
 * the file, then read the file back with a fresh TBatchObject to see what was saved. StateOf
 * compares hash and modification time to prove that a file was left untouched.
 */
#include "present/ui/FileView.h"
#include "app/ShellFixture.h"
#include "present/ReadingGridModel.h"
#include "present/RtfPlainText.h"
#include "present/ui/BatchPageSet.h"
#include "present/ui/BatchViews.h"
#include "present/ui/PicturesPage.h"
#include "present/ui/ReadingGrid.h"
#include "present/ui/StatisticsPage.h"
#include "store/batch/BatchObject.h"

#include <QCryptographicHash>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>

namespace {

// Captions of the tabs that are not hidden, in tab order.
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

// A file that cannot be opened gives an empty state; a readable file never matches it, since it
// always has a hash.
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
            // The batch lives only in this block, so it is saved and destroyed before the shell
            // starts.
            TBatchObject batch(batchPath);
            batch.SetInteger(TBatchObject::ifCalTypeNumber, 1);
            batch.SetInteger(TBatchObject::ifSeriesCount, 3);
            batch.SetInteger(TBatchObject::ifBlockSize, 2);
            batch.SetText(TBatchObject::tfBatchName, QStringLiteral("Three layers"));
            for (int series = 0; series < 3; ++series) {
                TStatData &data = batch.Series(series);
                for (double value : {100.0, 120.0, 140.0, 180.0, 90.0}) {
                    TReadingRecord record;
                    // Each series is offset by 10: series 1 reads 110, 130, 150, 190, 100.
                    record.Value = value + 10 * series;
                    record.Flags = rfCounted;
                    record.CalNumber = 1;
                    data.Readings.push_back(record);
                }
                data.Readings[2].Flags = rfPresent;   // present, deleted
                // With these limits, 180 lies above and 90 below the limits in series 0.
                data.SetInput(siUpperLimit, 170.0);
                data.SetInput(siLowerLimit, 95.0);
                data.Modified = true;
            }
            // Series 0 gets one note whose text ends in the grid model's separator; the grid shows
            // it as "first".
            batch.Series(0).Notes.push_back({'M', 0, QStringLiteral("first") + TReadingGridModel::NoteSeparator});
            batch.CalcStatistics();
            ASSERT_TRUE(batch.Save());
        }
        Start();
        // The views bind to the main window and its file view, so TearDown destroys them before
        // main.
        views = std::make_unique<TBatchViews>(*main, *main->FileView());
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
    QLineEdit *Field(QWidget *page, const char *name) const
    {
        return page->findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    // Types text into a field as the person does and leaves it with Enter.
    static void Type(QLineEdit *field, const QString &text)
    {
        field->setFocus(Qt::OtherFocusReason);
        // Typing after selectAll replaces the field's whole text.
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();   // the queued refresh
    }
    void WritePictureFiles()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        // PNG data is saved under a name ending in .txt, while readme.png below holds plain text,
        // so only reading by content tells the two apart.
        ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("photo.jpeg.txt")), "PNG"));   // a PNG by content
        QFile text(dir.filePath(QStringLiteral("readme.png")));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
    }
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
    // Each of the five per-series pages has its own series tab widget, and each one shows the
    // total and the two layers.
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
    // An empty plain file is not a batch, so the views drop the batch and hide the pages.
    Show(other);
    EXPECT_EQ(views->Batch(), nullptr);
    EXPECT_FALSE(Pages()->isVisibleTo(main.get()));
}

// A file that did not load offers nothing to print or export.
TEST_F(BatchViewsTest, FileThatDidNotLoadCannotBePrintedOrExported)
{
    const QString damaged = dir.filePath(QStringLiteral("damaged.dv7"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a batch at all");
    file.close();
    const char *outputs[] = {"PrintDlg1", "ActionExportPDF", "ActionTextExport", "ActionExcelExport", "ActionCsvExport"};
    // The good batch enables the outputs first, so their disabling below is due to the damaged
    // file.
    Show(batchPath);
    for (const char *action : outputs)
        EXPECT_TRUE(main->Action(QString::fromLatin1(action))->isEnabled()) << action;
    Show(damaged);
    // The load failure is reported through the fixture's dialog with TBatchObject's message.
    EXPECT_TRUE(dialog.messages.contains(TBatchObject::UnknownFormatMessage)) << dialog.messages.join(u'|').toStdString();
    for (const char *action : outputs)
        EXPECT_FALSE(main->Action(QString::fromLatin1(action))->isEnabled()) << action;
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
        // Without a series count set, the batch holds a single series.
        ASSERT_EQ(batch.SeriesCount(), 1);
        ASSERT_TRUE(batch.Save());
    }
    Show(path);
    Pages()->setCurrentIndex(views->PageSet()->PageIndex(bpReadings));
    QTabWidget *series = SeriesTabs("ReadingsSeries");
    ASSERT_NE(series, nullptr);
    // With one series the tab bar is hidden, but its grid still shows the single reading.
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
        // A model built apart from the views, with the same batch, series and view options, is the
        // reference that each shown cell must match.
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
    // The separator stored after "first" does not show in the cell.
    EXPECT_EQ(model.index(0, model.FirstNoteColumn()).data().toString(), QStringLiteral("first"));
}

TEST_F(BatchViewsTest, ViewingAndLeavingLeavesTheFileAlone)
{
    const TFileState before = StateOf(batchPath);
    QThread::msleep(20);   // a rewrite would show in the change time
    Show(batchPath);
    // Every page is visited, and each gets to handle its events before the file is closed.
    for (int page = 0; page < Pages()->count(); ++page) {
        Pages()->setCurrentIndex(page);
        QCoreApplication::processEvents();
    }
    // Leaving is when edited batches are saved, so an unchanged batch must keep both its hash and
    // its time.
    main->FileView()->CloseFile();
    EXPECT_EQ(StateOf(batchPath), before);

    // Reselecting and closing the window: still untouched.
    Show(batchPath);
    // Destroying the views stands for closing the window while the batch is still shown.
    views.reset();
    EXPECT_EQ(StateOf(batchPath), before);
}

TEST_F(BatchViewsTest, EditedNoteAndDeletedReadingAreSavedWhenLeaving)
{
    Show(batchPath);
    TReadingGridModel &model = views->PageSet()->GridModel(1);
    const int noteColumn = model.FirstNoteColumn();
    // Row 1 of series 1 gets a note while series 1 has none yet.
    ASSERT_TRUE(model.setData(model.index(1, noteColumn), QStringLiteral("checked")));

    // Delete the first reading of the total through the grid's range.
    TReadingGrid *grid = views->PageSet()->Grid(0);
    grid->selectRow(0);
    // Deactivating the selected first row of the total deletes that reading.
    ASSERT_TRUE(grid->SetSelectionActive(false));
    QCoreApplication::processEvents();   // the queued refresh
    EXPECT_TRUE(views->PageSet()->GridModel(1).index(1, noteColumn).data().toString() == QStringLiteral("checked"))
        << "the note typed before the refresh survives it";
    main->FileView()->CloseFile();

    TBatchObject saved(batchPath);
    const auto &notes = saved.Series(1).Notes;
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes.front().Text.trimmed(), QStringLiteral("checked"));
    // The reading's lowest flag bit is cleared in series 0 and, through the deletion on the total,
    // in series 2 as well.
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
    // The editor is left open with uncommitted text, so CloseFile must take that text into the
    // batch.
    grid->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("typed"));
    main->FileView()->CloseFile();

    TBatchObject saved(batchPath);
    const auto &notes = saved.Series(0).Notes;
    // The note from SetUp plus the typed one.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes.back().Text.trimmed(), QStringLiteral("typed"));
}

TEST_F(BatchViewsTest, ViewshotSavesOnePictureAPageAndSeriesAndLeavesTheFileAlone)
{
    const TFileState before = StateOf(batchPath);
    const QString outDir = dir.filePath(QStringLiteral("shots"));
    QProcess viewshot;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The viewshot binary runs as its own process, without a display and without leak reports.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    viewshot.setProcessEnvironment(env);
    viewshot.start(qEnvironmentVariable("GAUGE_BINARY_DIR") + QStringLiteral("/src/present/ui/viewshot"),
                   {batchPath, outDir});
    ASSERT_TRUE(viewshot.waitForFinished(60000));
    EXPECT_EQ(viewshot.exitCode(), 0) << viewshot.readAllStandardError().toStdString();

    // The names are sorted, so layer_1 and layer_2 come before total. Five pages with three series
    // each give fifteen pictures, plus one each for pictures and notes: seventeen in all.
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

    // The same process object is reused for a second run, on a file that does not exist.
    viewshot.start(qEnvironmentVariable("GAUGE_BINARY_DIR") + QStringLiteral("/src/present/ui/viewshot"),
                   {dir.filePath(QStringLiteral("missing.dv7")), outDir});
    ASSERT_TRUE(viewshot.waitForFinished(60000));
    EXPECT_NE(viewshot.exitCode(), 0) << "a missing file is an error";
}

TEST_F(BatchViewsTest, LimitsAndBlockSizeTypedIntoTheStatisticsAreKeptInOrderAndSaved)
{
    Show(batchPath);
    Pages()->setCurrentIndex(views->PageSet()->PageIndex(bpStatistics));
    // Series 1 had limits of 95 to 170, so an upper limit of 50 lies below the lower one.
    Type(Field(views->PageSet()->StatisticsPage(1), "StatUpperLimit"), QStringLiteral("50"));
    EXPECT_EQ(Field(views->PageSet()->StatisticsPage(1), "StatLowerLimit")->text(), QStringLiteral("50 um"))
        << "an upper limit typed below the lower one moves the lower one";

    Type(Field(views->PageSet()->StatisticsPage(0), "StatBlockSize"), QStringLiteral("256"));
    // 256 is refused with a message that names the range, and series 2's page still shows the old
    // block size of 2.
    ASSERT_EQ(dialog.messages.size(), 1);
    EXPECT_TRUE(dialog.messages.front().contains(QStringLiteral("1 to 255")));
    EXPECT_EQ(Field(views->PageSet()->StatisticsPage(2), "StatBlockSize")->text(), QStringLiteral("2"));

    QLineEdit *blockSize = Field(views->PageSet()->StatisticsPage(0), "StatBlockSize");
    blockSize->selectAll();
    // Typing without Enter: the block size is shared by all series, and series 2's page follows
    // each keystroke.
    QTest::keyClicks(blockSize, QStringLiteral("3"));
    EXPECT_EQ(Field(views->PageSet()->StatisticsPage(2), "StatBlockSize")->text(), QStringLiteral("3"))
        << "every frame shows the block size being typed";
    QTest::keyClick(blockSize, Qt::Key_Return);
    QCoreApplication::processEvents();
    main->FileView()->CloseFile();

    TBatchObject saved(batchPath);
    // 3 was committed with Enter; the refused 256 never reached the file.
    EXPECT_EQ(saved.BlockSize(), 3);
    EXPECT_DOUBLE_EQ(saved.Series(1).UpperLimit, 50);
    EXPECT_DOUBLE_EQ(saved.Series(1).LowerLimit, 50);
    EXPECT_DOUBLE_EQ(saved.Series(0).LowerLimit, 95) << "other series keep their limits";
}

TEST_F(BatchViewsTest, EnteringAFilledBatchFieldAsksAndNoLeavesIt)
{
    Show(batchPath);
    // The window is shown so that the field can take focus.
    main->show();
    dialog.answers = {IUserDialog::TAnswer::No};
    QLineEdit *name = Field(views->PageSet()->OverviewPage(), "BatchDataName");
    name->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_EQ(dialog.questions.size(), 1);
    EXPECT_TRUE(dialog.questions.front().startsWith(QStringLiteral("Are you sure you want to modify this batch information ?")));
    // Answering No moves the focus out of the field.
    EXPECT_FALSE(name->hasFocus());

    // Yes: the edit is taken; a name character that cannot stand in a file name is refused.
    name->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    // end(false) puts the cursor after the existing name without selecting it, so the keystrokes
    // append.
    name->end(false);
    QTest::keyClicks(name, QStringLiteral(" 2/b"));
    // The slash is refused, so " 2/b" adds only " 2b".
    EXPECT_EQ(name->text(), QStringLiteral("Three layers 2b"));
    main->FileView()->CloseFile();
    EXPECT_EQ(TBatchObject(batchPath).BatchName(), QStringLiteral("Three layers 2b"));
}

TEST_F(BatchViewsTest, PicturesAreAddedByContentAndSavedByteForByte)
{
    WritePictureFiles();
    Show(batchPath);
    auto *page = Pages()->findChild<TPicturesPage *>();
    ASSERT_NE(page, nullptr);
    // Remove with no picture selected leaves the list and the batch unchanged.
    page->findChild<QPushButton *>(QStringLiteral("btnPictureRemove"))->click();   // nothing selected: nothing

    dialog.files = {dir.filePath(QStringLiteral("photo.jpeg.txt"))};
    page->findChild<QPushButton *>(QStringLiteral("btnPictureLoad"))->click();
    dialog.files = {dir.filePath(QStringLiteral("readme.png"))};
    // Each click takes the one file put in dialog.files just before it.
    page->findChild<QPushButton *>(QStringLiteral("btnPictureLoad"))->click();
    auto *list = page->findChild<QListWidget *>(QStringLiteral("PictureListBox"));
    // The file that is no picture is still listed.
    ASSERT_EQ(list->count(), 2);
    auto *preview = page->findChild<QLabel *>(QStringLiteral("PicturePreview"));
    EXPECT_EQ(preview->text(), QStringLiteral("No preview")) << "the added file that is no picture is selected";
    list->setCurrentRow(0);
    EXPECT_FALSE(preview->pixmap().isNull()) << "decoded by content, not by its name";
    main->FileView()->CloseFile();

    TBatchObject saved(batchPath);
    // Both files are stored, including the one that is no picture.
    ASSERT_EQ(saved.Pictures().size(), 2u);
    EXPECT_EQ(saved.Pictures()[1].Name, QStringLiteral("readme.png"));
    EXPECT_EQ(saved.Pictures()[1].Data, QByteArray("not a picture"));
}

TEST_F(BatchViewsTest, ImportAppendsTheReadingsAndRefusesWithAMessage)
{
    const QString otherPath = dir.filePath(QStringLiteral("other.dv7"));
    ASSERT_TRUE(QFile::copy(batchPath, otherPath));
    QFile::setPermissions(otherPath, QFile::ReadOwner | QFile::WriteOwner);
    const QString lonePath = dir.filePath(QStringLiteral("lone.dv7"));
    {
        TBatchObject lone(lonePath);
        // lone.dv7 sets only a block size, so it has one series, unlike the three of the open
        // batch.
        lone.SetInteger(TBatchObject::ifBlockSize, 2);
        ASSERT_TRUE(lone.Save());
    }
    Show(batchPath);
    QAction *import = main->Action(QStringLiteral("ActionBatchImport"));
    ASSERT_TRUE(import->isEnabled());
    const int before = views->PageSet()->GridModel(0).rowCount();

    // Each trigger takes the next file: first the open batch itself, then the one-series batch,
    // then the copy.
    dialog.files = {batchPath, lonePath, otherPath};
    import->trigger();
    import->trigger();
    ASSERT_EQ(dialog.messages.size(), 2);
    EXPECT_EQ(dialog.messages.at(0), QStringLiteral("Same file !"));
    EXPECT_FALSE(dialog.messages.at(1).isEmpty()) << "another series count is refused";
    import->trigger();
    QCoreApplication::processEvents();   // the queued refresh
    EXPECT_EQ(dialog.messages.size(), 2);
    EXPECT_GT(views->PageSet()->GridModel(0).rowCount(), before);
    main->FileView()->CloseFile();
    const TBatchObject saved(batchPath);
    // Series 2 had 5 readings and gains the copy's 5.
    EXPECT_EQ(saved.Series(2).Readings.size(), 10u) << "every series is appended";
    EXPECT_TRUE(RtfPlainLines(saved.Notes()).contains(QStringLiteral("| Import from: other.dv7 |")))
        << "the notes record the import";
}

TEST_F(BatchViewsTest, SaveAsWritesTheNewFileAndKeepsTheBatchOpenUnderIt)
{
    const TFileState before = StateOf(batchPath);
    // Made absolute because it is compared with ShownFile and FileName below.
    const QString copy = QFileInfo(dir.filePath(QStringLiteral("copy.dv7"))).absoluteFilePath();
    QFile existing(copy);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("older");
    existing.close();
    // The file is chosen through the main window here rather than through the file view.
    main->ShowChosenFile(batchPath);
    QCoreApplication::processEvents();
    const TBatchObject *open = views->Batch();
    ASSERT_NE(open, nullptr);
    QAction *saveAs = main->Action(QStringLiteral("FileSaveAs1"));
    ASSERT_TRUE(saveAs->isEnabled());

    // Three answers to the save dialog, one per trigger: a name in a folder that does not exist,
    // then "copy" twice, which the extension completes to copy.dv7.
    dialog.saveFiles = {dir.filePath(QStringLiteral("missing/copy")), dir.filePath(QStringLiteral("copy")),
                        dir.filePath(QStringLiteral("copy"))};
    // The only queued answer refuses to overwrite copy.dv7 on the second trigger.
    dialog.answers = {IUserDialog::TAnswer::No};
    saveAs->trigger();
    ASSERT_EQ(dialog.messages.size(), 1) << "a folder that is not there is reported";
    saveAs->trigger();
    ASSERT_EQ(dialog.questions.size(), 1) << "the name completed with the extension names a file that exists";
    EXPECT_EQ(StateOf(copy).Hash, QCryptographicHash::hash("older", QCryptographicHash::Sha256));
    // The third trigger writes copy.dv7 and moves the shown batch to it.
    saveAs->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(main->FileView()->ShownFile(), copy);
    EXPECT_EQ(views->Batch(), open) << "the batch stays open, not read again";
    EXPECT_EQ(views->Batch()->FileName(), copy);
    EXPECT_EQ(TBatchObject(copy).BatchName(), QStringLiteral("Three layers"));
    main->FileView()->CloseFile();
    // Neither the save under the new name nor closing touches the original file.
    EXPECT_EQ(StateOf(batchPath), before);
    // With no file shown, Save As is disabled.
    EXPECT_FALSE(main->Action(QStringLiteral("FileSaveAs1"))->isEnabled());
}

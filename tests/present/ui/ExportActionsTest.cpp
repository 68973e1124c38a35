/*
 * Tests the export actions of the main window against one shown batch. SetUp writes a batch named
 * "A/B" with a single reading of 12.5 and one picture, then starts the shell with report preview
 * off and binds the batch views. The fixture's dialog is given save paths in saveFiles and answers
 * in answers, and its questions, statuses and messages are checked afterwards. Actions are found
 * by object name and must be enabled only while a batch is shown.
 */
#include "present/ui/FileView.h"
#include "app/ShellFixture.h"
#include "present/export/WorkbookReader.h"
#include "present/ReportData.h"
#include "present/ui/BatchViews.h"
#include "present/ui/PicturesPage.h"
#include "store/batch/BatchObject.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QProgressDialog>
#include <QTabWidget>
#include <QTimer>

namespace {

// "Excel document" and "CSV file" of the main window on a shown batch.
class ExportActionsTest : public ShellFixture
{
protected:
    QString batchPath;
    std::unique_ptr<TBatchViews> views;
    // The explicit length of 8 keeps the bytes after the embedded NUL, so the picture export must
    // reproduce all eight bytes exactly.
    const QByteArray Picture = QByteArray("pic\0\r\n\x1A\xFF", 8);

    void SetUp() override
    {
        batchPath = dir.filePath(QStringLiteral("plate.dv7"));
        {
            TBatchObject batch(batchPath);
            batch.SetText(TBatchObject::tfBatchName, QStringLiteral("A/B"));
            batch.Series(0).AddReading(12.5, true, 1);
            batch.AddPicture(QStringLiteral("scans\\photo.jpg"), Picture);
            batch.CalcStatistics();
            ASSERT_TRUE(batch.Save());
        }
        Start();
        TSettingsRecord record = main->Record();
        record.ReportPreview = false;   // no desktop application in a test
        main->SetRecord(record);
        views = std::make_unique<TBatchViews>(*main, *main->FileView());
    }
    void TearDown() override
    {
        views.reset();
        main.reset();
    }
    void Show()
    {
        main->FileView()->ShowFile(batchPath);
        QCoreApplication::processEvents();
    }
};

TEST_F(ExportActionsTest, ActionsFollowTheShownBatch)
{
    // Export is disabled with no batch shown, enabled once one is shown, and disabled again after
    // CloseFile.
    EXPECT_FALSE(Action("ActionExcelExport")->isEnabled());
    EXPECT_FALSE(Action("ActionCsvExport")->isEnabled());
    Show();
    EXPECT_TRUE(Action("ActionExcelExport")->isEnabled());
    EXPECT_TRUE(Action("ActionCsvExport")->isEnabled());
    main->FileView()->CloseFile();
    EXPECT_FALSE(Action("ActionExcelExport")->isEnabled());
}

TEST_F(ExportActionsTest, WorkbookAndCsvAreWrittenWhereChosen)
{
    Show();
    // The first two paths serve the two workbook exports and the third serves the CSV export. None
    // has an extension, and the exports add .xlsx and .csv.
    dialog.saveFiles = {dir.filePath(QStringLiteral("report")), dir.filePath(QStringLiteral("report")),
                        dir.filePath(QStringLiteral("readings"))};
    // The only answer, Cancel, is consumed by the overwrite question of the second workbook
    // export.
    dialog.answers = {IUserDialog::TAnswer::Cancel};
    Action("ActionExcelExport")->trigger();
    const TWorkbookReader book(dir.filePath(QStringLiteral("report.xlsx")));
    // The workbook has these four sheets, in this order.
    EXPECT_EQ(book.SheetNames(), (QStringList{"Overview", "Statistics", "Readings", "Notes"}));
    // value(size - 1) gives an empty string when no status was recorded, so the check fails
    // instead of crashing.
    EXPECT_EQ(dialog.statuses.value(dialog.statuses.size() - 1), QStringLiteral("Completed"));

    // The second time the file exists, and Cancel keeps it.
    Action("ActionExcelExport")->trigger();
    // The first workbook and the CSV target are new files, so exactly one question is asked.
    EXPECT_EQ(dialog.questions, QStringList{QStringLiteral("File already exists! Continue ?")});

    Action("ActionCsvExport")->trigger();
    QFile csv(dir.filePath(QStringLiteral("readings.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // This is the row of the single reading, 12.5 um, numbered 1.
    EXPECT_TRUE(csv.readAll().contains("1,12.5,um"));
    EXPECT_TRUE(dialog.messages.isEmpty()) << dialog.messages.join(u'\n').toStdString();
}

TEST_F(ExportActionsTest, TextAndPdfReportsAreWrittenWhereChosen)
{
    EXPECT_FALSE(Action("ActionExportPDF")->isEnabled());
    EXPECT_FALSE(Action("PrintDlg1")->isEnabled());
    Show();
    for (const char *name : {"ActionTextExport", "ActionExportPDF", "PrintDlg1"})
        EXPECT_TRUE(Action(name)->isEnabled()) << name;
    // "report.v2" still gets ".pdf" appended, giving report.v2.pdf, and "plain" becomes plain.txt.
    dialog.saveFiles = {dir.filePath(QStringLiteral("report.v2")), dir.filePath(QStringLiteral("plain"))};
    Action("ActionExportPDF")->trigger();
    EXPECT_EQ(dialog.statuses.value(dialog.statuses.size() - 1), QStringLiteral("Completed"));
    QFile pdf(dir.filePath(QStringLiteral("report.v2.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The file must start with the PDF signature.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    Action("ActionTextExport")->trigger();
    QFile text(dir.filePath(QStringLiteral("plain.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // The text report contains the batch name "A/B" unchanged.
    EXPECT_TRUE(text.readAll().contains("A/B"));
    EXPECT_TRUE(dialog.messages.isEmpty()) << dialog.messages.join(u'\n').toStdString();
}

TEST_F(ExportActionsTest, FailedOrEmptyReportSaysSo)
{
    Show();
    // The folder does not exist, so writing fails. One message is shown, and the progress ends
    // neither as exporting nor as completed.
    dialog.saveFiles = {dir.filePath(QStringLiteral("missing/folder/report"))};
    Action("ActionExportPDF")->trigger();
    ASSERT_EQ(dialog.messages.size(), 1);
    EXPECT_NE(dialog.statuses.value(dialog.statuses.size() - 1), QStringLiteral("Exporting data"));
    EXPECT_NE(dialog.statuses.value(dialog.statuses.size() - 1), QStringLiteral("Completed"));

    TSettingsRecord record = main->Record();
    // With every section turned off, the report is empty.
    record.ExportOverview = record.ExportStats = record.ExportReadings = record.ExportNotes = false;
    record.ExportHisto = record.ExportTrend = record.ExportPicture = false;
    main->SetRecord(record);
    dialog.saveFiles = {dir.filePath(QStringLiteral("never"))};
    for (const char *name : {"ActionExportPDF", "ActionTextExport", "PrintDlg1"})
        Action(name)->trigger();
    // One message from the failed export plus one per action gives four, with the last from
    // PrintDlg1. The unused save path is still queued, because no file is asked for.
    EXPECT_EQ(dialog.messages.size(), 4);
    EXPECT_EQ(dialog.messages.value(3), TReportData::EmptyReportMessage);
    EXPECT_EQ(dialog.saveFiles.size(), 1) << "no file is asked for an empty report";
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("never.pdf"))));
}

// A long PDF export leaves the window's event loop running (a timer goes
// on firing while the pages are written), and Esc in its progress window
// stops it with the target as it was.
TEST_F(ExportActionsTest, LongExportLeavesTheWindowAnsweringAndEscCancelsIt)
{
    {
        // Reopening the batch adds 50000 readings from 100 to 149 to series 0, so the PDF takes
        // long enough to write.
        TBatchObject batch(batchPath);
        for (int i = 0; i < 50000; ++i)
            batch.Series(0).AddReading(100 + i % 50, true, 1);
        batch.CalcStatistics();
        ASSERT_TRUE(batch.Save());
    }
    Show();
    const QString target = dir.filePath(QStringLiteral("long.pdf"));
    {
        // The target is pre-filled, so the test can check that cancelling leaves it unchanged.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old report");
    }
    dialog.saveFiles = {target};
    // Ticks counted while the worker writes pages; Esc once the window has answered a while.
    int ticks = 0;
    QTimer tick;
    tick.setInterval(10);
    // A tick counts only while the modal progress dialog shows a "Page " label. At the 30th tick,
    // at least 300 ms at 10 ms intervals, it presses Esc and stops the timer.
    QObject::connect(&tick, &QTimer::timeout, [&ticks, &tick] {
        auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (!progress || !progress->labelText().startsWith(QStringLiteral("Page ")))
            return;
        if (++ticks == 30) {
            QTest::keyClick(progress, Qt::Key_Escape);
            tick.stop();
        }
    });
    tick.start();
    Action("ActionExportPDF")->trigger();
    // Thirty ticks are possible only if the event loop ran during the export.
    EXPECT_EQ(ticks, 30) << "the event loop ran while the pages were written";
    EXPECT_EQ(dialog.statuses.value(dialog.statuses.size() - 1), QStringLiteral("Cancelled"));
    EXPECT_TRUE(dialog.messages.isEmpty()) << dialog.messages.join(u'\n').toStdString();
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The cancelled export must leave the old bytes in place.
    EXPECT_EQ(kept.readAll(), QByteArray("the old report"));
}

TEST_F(ExportActionsTest, PictureExportWritesTheStoredBytes)
{
    Show();
    // The pictures page sits under the batch page control and owns the PictureExport action.
    auto *page = main->FileView()->BatchPageControl()->findChild<TPicturesPage *>();
    ASSERT_NE(page, nullptr);
    auto *exportAction = page->findChild<QAction *>(QStringLiteral("PictureExport"));
    ASSERT_NE(exportAction, nullptr);
    ASSERT_TRUE(exportAction->isEnabled());
    dialog.saveFiles = {dir.filePath(QStringLiteral("copy.jpg"))};
    exportAction->trigger();
    QFile copy(dir.filePath(QStringLiteral("copy.jpg")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The exported copy must equal the stored bytes, including the NUL, CR, LF and high bytes.
    EXPECT_EQ(copy.readAll(), Picture);
}

} // namespace

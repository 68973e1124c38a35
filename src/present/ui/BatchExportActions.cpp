/*
 * Carries out the export menu commands for the shown batch. Each command picks a target through
 * TExportTarget, refuses a target with a problem before doing any work, and runs the writer inside
 * TBackgroundOutput so the window stays responsive. The worker's result, cancel state and error
 * text come back to Finished, which reports them. Spreadsheet and CSV exports write from a copy of
 * the batch. Text and PDF reports write from prepared report data, and a PDF's charts are recorded
 * on the window's thread first.
 */
#include "present/ui/BatchExportActions.h"

#include "base/Settings.h"
#include "base/UserDialog.h"
#include "base/ui/ShellWindow.h"
#include "present/BatchCopy.h"
#include "present/CsvExport.h"
#include "present/ExportTarget.h"
#include "present/SpreadsheetConverter.h"
#include "present/ReportTextExport.h"
#include "present/WorkbookExport.h"
#include "present/ui/BackgroundOutput.h"
#include "present/ui/ReportCharts.h"
#include "present/ui/ReportPdf.h"
#include "present/ui/ReportRun.h"
#include "present/ui/BatchPageSet.h"
#include "present/ui/BatchViews.h"
#include "store/batch/BatchObject.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>

namespace {

const QString NoBatchMessage = QStringLiteral("No batch has been opened !");

} // namespace

TBatchExportActions::TBatchExportActions(TShellWindow &mainScreen, TBatchViews &views)
    : QObject(&views), FMainScreen(mainScreen), FViews(views)
{
    // The actions are looked up by object name in the main window, and their handlers run on the
    // window's thread.
    connect(mainScreen.Action(QStringLiteral("ActionExcelExport")), &QAction::triggered, this,
            &TBatchExportActions::ExportWorkbook);
    connect(mainScreen.Action(QStringLiteral("ActionCsvExport")), &QAction::triggered, this,
            &TBatchExportActions::ExportCsv);
    connect(mainScreen.Action(QStringLiteral("ActionTextExport")), &QAction::triggered, this,
            &TBatchExportActions::ExportText);
    connect(mainScreen.Action(QStringLiteral("ActionExportPDF")), &QAction::triggered, this,
            &TBatchExportActions::ExportPdf);
}

void TBatchExportActions::EnableActions(bool batchShown)
{
    FMainScreen.Action(QStringLiteral("ActionExcelExport"))->setEnabled(batchShown);
    FMainScreen.Action(QStringLiteral("ActionCsvExport"))->setEnabled(batchShown);
    FMainScreen.Action(QStringLiteral("ActionTextExport"))->setEnabled(batchShown);
    FMainScreen.Action(QStringLiteral("ActionExportPDF"))->setEnabled(batchShown);
}

void TBatchExportActions::ExportText()
{
    ExportReport(false);
}

void TBatchExportActions::ExportPdf()
{
    ExportReport(true);
}

bool TBatchExportActions::ExportReport(bool pdf)
{
    IUserDialog &dialog = FMainScreen.Dialog();
    TReportRun run(FMainScreen, FViews);
    // PDF uses the graphic report options and text uses the text options. A null report means
    // nothing is exported.
    const TReportData *report = run.Prepare(pdf ? roGraphic : roText);
    if (!report)
        return false;
    const TSettingsRecord &settings = FMainScreen.Record();
    // The proposed target is built from the batch name, the settings' export folder and the
    // current folder.
    const QString target = TExportTarget::Choose(dialog, pdf ? TExportTarget::ekPdf : TExportTarget::ekText,
                                                 report->Batch().BatchName(), settings.ExportDir,
                                                 FMainScreen.CurrentFolder(), false, FViews.Batch()->FileName());
    if (target.isEmpty() || !TargetAccepted(target))
        return false;
    dialog.ShowStatus(tr("Exporting data"));
    // Chart widgets live on the window's thread: the charts are recorded
    // here, the pages are written by the worker.
    TReportCharts charts;
    if (pdf) {
        // Chart progress goes through the report run with a 1-based chart number, so done 0 of 5
        // reads "Preparing chart 1 of 5". A false answer stops the recording.
        const bool recorded = charts.Record(*report, [&run](int done, int total) {
            return run.Progress(done, total, QStringLiteral("Preparing chart %1 of %2").arg(done + 1).arg(total));
        });
        // The report run's own progress ends here in both cases, before the worker's progress
        // window opens.
        run.Finish();
        if (!recorded) {
            dialog.ShowStatus(tr("Cancelled"));
            return false;
        }
    }
    // The printed time is taken once, on this thread, before the worker starts.
    const QString printed = TReportData::PrintedNow();
    QString error;
    // PDF steps are 0-based page indices, shown 1-based. Text steps are rows written, shown as
    // they come. A total of 0 or less means the count is not yet known.
    TBackgroundOutput output(&FMainScreen, QStringLiteral("Status of data report"), [pdf](qint64 step, qint64 total) {
        if (total <= 0)
            return QStringLiteral("Please wait...");
        return pdf ? QStringLiteral("Page %1 of %2").arg(step + 1).arg(total)
                   : QStringLiteral("Export row %1 of %2").arg(step).arg(total);
    });
    // The worker captures report, charts, target and error by reference. These stay valid because
    // Run returns only after the worker thread has joined, and error is read only after that.
    const bool written = output.Run([&](const TBackgroundOutput::TProgress &progress) {
        if (pdf) {
            TReportPdf writer(*report, printed);
            writer.SetCharts(&charts);
            // Adapts the PDF writer's int page callback to the 64-bit progress.
            writer.SetProgress([&progress](int page, int pages) { return progress(page, pages); });
            const bool ok = writer.Write(target);
            error = writer.LastError();
            return ok;
        }
        TReportTextExport writer(*report);
        writer.SetProgress(progress);
        const bool ok = writer.Write(target, printed);
        error = writer.LastError();
        return ok;
    });
    return Finished(written, output.Cancelled(), error, target);
}

// Refused targets are refused before any work, with the reason.
bool TBatchExportActions::TargetAccepted(const QString &target)
{
    // With no batch shown, the problem check gets an empty batch file name.
    const QString problem = TExportTarget::Problem(target, FViews.Batch() ? FViews.Batch()->FileName() : QString());
    if (problem.isEmpty())
        return true;
    FMainScreen.Dialog().ShowMessage(problem);
    return false;
}

bool TBatchExportActions::Finished(bool written, bool cancelled, const QString &error, const QString &target)
{
    IUserDialog &dialog = FMainScreen.Dialog();
    // Cancel is checked first, so a stopped export shows only a status and no error message.
    if (cancelled) {
        dialog.ShowStatus(tr("Cancelled"));
        return false;
    }
    if (!written) {
        dialog.ShowStatus(QString());
        // The writer's own error is shown when there is one; otherwise a generic message names the
        // target.
        dialog.ShowMessage(error.isEmpty() ? tr("The export to %1 failed.").arg(target) : error);
        return false;
    }
    Completed(target);
    return true;
}

void TBatchExportActions::Completed(const QString &target)
{
    IUserDialog &dialog = FMainScreen.Dialog();
    dialog.ShowStatus(tr("Completed"));
    dialog.Beep();
    // The desktop's default program opens the file only when the ReportPreview setting is on.
    if (FMainScreen.Record().ReportPreview)
        QDesktopServices::openUrl(QUrl::fromLocalFile(target));
}

void TBatchExportActions::ExportWorkbook()
{
    Export(true);
}

void TBatchExportActions::ExportCsv()
{
    Export(false);
}

bool TBatchExportActions::Export(bool workbook)
{
    IUserDialog &dialog = FMainScreen.Dialog();
    TBatchObject *batch = FViews.Batch();
    if (!batch) {
        dialog.ShowMessage(NoBatchMessage);
        return false;
    }
    // Edits still pending in the batch pages are collected first, so the copy made below includes
    // them.
    FViews.PageSet()->CollectEdits();
    const TSettingsRecord &settings = FMainScreen.Record();
    const QString target = TExportTarget::Choose(
        dialog, workbook ? TExportTarget::ekWorkbook : TExportTarget::ekCsv, batch->BatchName(), settings.ExportDir,
        FMainScreen.CurrentFolder(), !TSpreadsheetConverter::Program().isEmpty());
    if (target.isEmpty() || !TargetAccepted(target))
        return false;
    dialog.ShowStatus(tr("Exporting data"));
    const TProgramInfo &info = FMainScreen.Info();
    // All options are read from the settings here, on the window's thread; the worker only reads
    // these values.
    const TBatchViewOptions options = TBatchViewOptions::From(info.Edition(), info.Brand(), settings);
    const TWorkbookContent content = TWorkbookContent::From(settings);
    const TCsvOptions csv = TCsvOptions::From(settings);
    // The worker reads a copy: nothing the window does meanwhile can change or free it.
    const std::unique_ptr<const TBatchObject> copy = CopyOfBatch(*batch);
    QString error;
    TBackgroundOutput output(&FMainScreen, QStringLiteral("Status of data export"), [](qint64 step, qint64 total) {
        return total > 0 ? QStringLiteral("Export reading %1 of %2").arg(step).arg(total)
                         : QStringLiteral("Please wait...");
    });
    // The workbook or CSV writer runs over the same copy and progress. The copy is freed only
    // after Run returns, once the worker has joined.
    const bool written = output.Run([&](const TBackgroundOutput::TProgress &progress) {
        if (workbook) {
            TWorkbookExport exporter(*copy, options, content);
            exporter.SetProgress(progress);
            const bool ok = exporter.Write(target);
            error = exporter.LastError();
            return ok;
        }
        TCsvExport exporter(*copy, options, csv);
        exporter.SetProgress(progress);
        const bool ok = exporter.Write(target);
        error = exporter.LastError();
        return ok;
    });
    return Finished(written, output.Cancelled(), error, target);
}

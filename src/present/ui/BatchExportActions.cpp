#include "present/ui/BatchExportActions.h"

#include "base/Settings.h"
#include "base/UserDialog.h"
#include "base/ui/ShellWindow.h"
#include "present/CsvExport.h"
#include "present/ExportTarget.h"
#include "present/SpreadsheetConverter.h"
#include "present/ReportTextExport.h"
#include "present/WorkbookExport.h"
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
    const TReportData *report = run.Prepare(pdf ? roGraphic : roText);
    if (!report)
        return false;
    const TSettingsRecord &settings = FMainScreen.Record();
    const QString target = TExportTarget::Choose(dialog, pdf ? TExportTarget::ekPdf : TExportTarget::ekText,
                                                 report->Batch().BatchName(), settings.ExportDir,
                                                 FMainScreen.CurrentFolder(), false, FViews.Batch()->FileName());
    if (target.isEmpty())
        return false;
    dialog.ShowStatus(tr("Exporting data"));
    bool written = false;
    bool cancelled = false;
    QString error;
    if (pdf) {
        TReportPdf writer(*report, TReportData::PrintedNow());
        writer.SetProgress([&run](int page, int pages) { return run.Progress(page, pages); });
        written = writer.Write(target);
        error = writer.LastError();
    } else {
        TReportTextExport writer(*report);
        writer.SetProgress([&run](qint64 step, qint64 total) { return run.Progress(step, total); });
        written = writer.Write(target, TReportData::PrintedNow());
        cancelled = writer.WasCancelled();
        error = writer.LastError();
    }
    run.Finish();
    if (cancelled) {
        dialog.ShowStatus(tr("Cancelled"));
        return false;
    }
    if (!written) {
        dialog.ShowStatus(QString());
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
    FViews.PageSet()->CollectEdits();
    const TSettingsRecord &settings = FMainScreen.Record();
    const QString target = TExportTarget::Choose(
        dialog, workbook ? TExportTarget::ekWorkbook : TExportTarget::ekCsv, batch->BatchName(), settings.ExportDir,
        FMainScreen.CurrentFolder(), !TSpreadsheetConverter::Program().isEmpty());
    if (target.isEmpty())
        return false;
    dialog.ShowStatus(tr("Exporting data"));
    const TProgramInfo &info = FMainScreen.Info();
    const TBatchViewOptions options = TBatchViewOptions::From(info.Edition(), info.Brand(), settings);
    QString error;
    bool written = false;
    if (workbook) {
        TWorkbookExport exporter(*batch, options, TWorkbookContent::From(settings));
        written = exporter.Write(target);
        error = exporter.LastError();
    } else {
        TCsvExport exporter(*batch, options, TCsvOptions::From(settings));
        written = exporter.Write(target);
        error = exporter.LastError();
    }
    if (!written) {
        dialog.ShowStatus(QString());
        dialog.ShowMessage(error.isEmpty() ? tr("The export to %1 failed.").arg(target) : error);
        return false;
    }
    Completed(target);
    return true;
}

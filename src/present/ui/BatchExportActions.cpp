#include "present/ui/BatchExportActions.h"

#include "app/Settings.h"
#include "app/UserDialog.h"
#include "app/ui/MainScreen.h"
#include "present/CsvExport.h"
#include "present/ExportTarget.h"
#include "present/SpreadsheetConverter.h"
#include "present/WorkbookExport.h"
#include "present/ui/BatchPageSet.h"
#include "present/ui/BatchViews.h"
#include "store/batch/BatchObject.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>

namespace {

const QString NoBatchMessage = QStringLiteral("No batch has been opened !");

} // namespace

TBatchExportActions::TBatchExportActions(TMainScreen &mainScreen, TBatchViews &views)
    : QObject(&views), FMainScreen(mainScreen), FViews(views)
{
    connect(mainScreen.Action(QStringLiteral("ActionExcelExport")), &QAction::triggered, this,
            &TBatchExportActions::ExportWorkbook);
    connect(mainScreen.Action(QStringLiteral("ActionCsvExport")), &QAction::triggered, this,
            &TBatchExportActions::ExportCsv);
}

void TBatchExportActions::EnableActions(bool batchShown)
{
    FMainScreen.Action(QStringLiteral("ActionExcelExport"))->setEnabled(batchShown);
    FMainScreen.Action(QStringLiteral("ActionCsvExport"))->setEnabled(batchShown);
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
    dialog.ShowStatus(tr("Completed"));
    dialog.Beep();
    if (settings.ReportPreview)
        QDesktopServices::openUrl(QUrl::fromLocalFile(target));
    return true;
}

/*
 * Prepares one report from the shown batch and shows its progress. Prepare collects the views'
 * pending edits, then builds a TReportData snapshot and keeps it, or shows a message and returns
 * null. Progress creates a modal progress dialog on its first call and updates its range, value
 * and label on every call. Finish, which the destructor also calls, destroys that dialog.
 */
#include "present/ui/ReportRun.h"

#include "base/Settings.h"
#include "base/UserDialog.h"
#include "base/ui/ShellWindow.h"
#include "present/ui/BatchPageSet.h"
#include "present/ui/BatchViews.h"
#include "store/batch/BatchObject.h"

#include <QProgressDialog>

#include <algorithm>
#include <climits>

TReportRun::TReportRun(TShellWindow &mainScreen, TBatchViews &views) : FMainScreen(mainScreen), FViews(views) {}

TReportRun::~TReportRun()
{
    // Closes the progress window on every exit path, including early returns in the caller.
    Finish();
}

const TReportData *TReportRun::Prepare(TReportOutput output)
{
    IUserDialog &dialog = FMainScreen.Dialog();
    TBatchObject *batch = FViews.Batch();
    if (!batch) {
        dialog.ShowMessage(TReportData::NoBatchMessage);
        return nullptr;
    }
    // Edits still open in the views go into the batch first, so the snapshot includes them.
    FViews.PageSet()->CollectEdits();
    const TSettingsRecord &settings = FMainScreen.Record();
    const TProgramInfo &info = FMainScreen.Info();
    FReport = std::make_unique<TReportData>(*batch, TBatchViewOptions::From(info.Edition(), info.Brand(), settings),
                                            TReportSettings::From(settings), output);
    if (const QString problem = FReport->Problem(); !problem.isEmpty()) {
        dialog.ShowMessage(problem);
        // Dropping the snapshot also makes Progress fall back to page labels.
        FReport.reset();
        return nullptr;
    }
    return FReport.get();
}

bool TReportRun::Progress(qint64 step, qint64 total, const QString &label)
{
    if (!FProgress) {
        // Shown at once and modal: the person's input stays out until the report is done.
        FProgress = std::make_unique<QProgressDialog>(QStringLiteral("Please wait..."), QStringLiteral("Cancel"), 0, 0,
                                                      &FMainScreen);
        FProgress->setWindowTitle(QStringLiteral("Status of data report"));
        FProgress->setWindowModality(Qt::ApplicationModal);
        FProgress->setMinimumDuration(0);
        // With auto close and auto reset off, reaching the maximum neither hides nor resets the
        // window; only Finish removes it.
        FProgress->setAutoClose(false);
        FProgress->setAutoReset(false);
        FProgress->show();
    }
    // The dialog takes ints, so a total of 3,000,000,000 shows as INT_MAX.
    FProgress->setMaximum(static_cast<int>(std::min<qint64>(total, INT_MAX)));
    FProgress->setValue(static_cast<int>(std::min<qint64>(step, INT_MAX)));
    // An explicit label wins; text output shows rows ("Export row 5 of 20"); otherwise step 0
    // shows "Print page 1".
    FProgress->setLabelText(!label.isEmpty() ? label
                            : FReport && FReport->Output() == roText
                                ? QStringLiteral("Export row %1 of %2").arg(step).arg(total)
                                : QStringLiteral("Print page %1").arg(step + 1));
    return !FProgress->wasCanceled();
}

void TReportRun::Finish()
{
    // Resetting an empty pointer does nothing, so a second call after the destructor's is
    // harmless.
    FProgress.reset();
}

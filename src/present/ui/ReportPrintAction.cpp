/*
 * Prints the shown batch's report. The main window's "PrintDlg1" action triggers Print. Print
 * takes a report snapshot through TReportRun and names a high-resolution QPrinter after the batch.
 * It then either opens a print preview, whose paint requests draw the report, or a print dialog
 * followed by direct printing with the run's progress window. Both paths draw through PrintReport,
 * and the outcome ends in a status text with a beep or in a message.
 */
#include "present/ui/ReportPrintAction.h"

#include "base/Settings.h"
#include "base/UserDialog.h"
#include "base/ui/ShellWindow.h"
#include "present/ui/ReportRun.h"
#include "store/batch/BatchObject.h"

#include <QAction>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

TReportPrintAction::TReportPrintAction(TShellWindow &mainScreen, TBatchViews &views)
    : QObject(&mainScreen), FMainScreen(mainScreen), FViews(views)
{
    // The action is looked up by name in the main window; this object is parented to that window.
    connect(mainScreen.Action(QStringLiteral("PrintDlg1")), &QAction::triggered, this, &TReportPrintAction::Print);
}

void TReportPrintAction::EnableAction(bool batchShown)
{
    FMainScreen.Action(QStringLiteral("PrintDlg1"))->setEnabled(batchShown);
}

bool TReportPrintAction::PrintReport(const TReportData &report, QPrinter &printer, const QString &printed,
                                     const TReportPainter::TProgress &progress)
{
    // A report with a problem is not drawn at all and counts as not printed.
    if (!report.Problem().isEmpty())
        return false;
    TReportPainter painter(report, printed);
    // Pages are laid out on the printer before painting begins, as in the PDF path.
    painter.Layout(printer);
    QPainter device;
    if (!device.begin(&printer))
        return false;
    const bool painted = painter.Paint(device, printer, progress);
    // The result is only whether painting finished.
    device.end();
    return painted;
}

void TReportPrintAction::Print()
{
    IUserDialog &dialog = FMainScreen.Dialog();
    TReportRun run(FMainScreen, FViews);
    const TReportData *report = run.Prepare(roGraphic);
    if (!report)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Batch - ") + report->Batch().BatchName());
    // One timestamp for the whole job, so every repaint of the preview shows the same printed
    // time.
    const QString printed = TReportData::PrintedNow();
    bool printedAll = true;
    if (FMainScreen.Record().ReportPreview) {
        QPrintPreviewDialog preview(&printer, &FMainScreen);
        preview.setWindowTitle(QStringLiteral("Data report preview"));
        // The preview draws its own pages, with its own window in front.
        connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                [&](QPrinter *target) { printedAll = PrintReport(*report, *target, printed); });
        // The preview may request painting more than once; printedAll holds the last result, and
        // the reference captures stay valid only while exec runs.
        if (preview.exec() != QDialog::Accepted)
            return;
    } else {
        QPrintDialog choose(&printer, &FMainScreen);
        choose.setWindowTitle(QStringLiteral("Output options"));
        if (choose.exec() != QDialog::Accepted)
            return;
        // run.Progress returns false after Cancel, which makes PrintReport return false.
        printedAll = PrintReport(*report, printer, printed,
                                 [&run](int page, int pages) { return run.Progress(page, pages); });
        // The progress window is closed before any message or status is shown.
        run.Finish();
    }
    if (!printedAll) {
        dialog.ShowStatus(QString());
        dialog.ShowMessage(tr("The report could not be printed."));
        return;
    }
    dialog.ShowStatus(tr("Completed"));
    dialog.Beep();
}

#pragma once

#include <QObject>

class TBatchViews;
class TShellWindow;

// "Text", "Excel document", "CSV file" and "PDF document" in the main
// window's export menu: the shown batch (with the views' edits collected)
// is written to the file the person chooses; with "ReportPreview" the
// desktop opens it afterwards. A failed export says why. The writing runs
// on a worker thread over a copy of the batch (TBackgroundOutput): the
// window repaints meanwhile, and Cancel or Esc stop it with the target as
// it was.
class TBatchExportActions : public QObject
{
    Q_OBJECT

public:
    TBatchExportActions(TShellWindow &mainScreen, TBatchViews &views);

    void EnableActions(bool batchShown);
    void ExportWorkbook();
    void ExportCsv();
    void ExportText();
    void ExportPdf();

private:
    bool Export(bool workbook);
    bool ExportReport(bool pdf);
    bool TargetAccepted(const QString &target);
    bool Finished(bool written, bool cancelled, const QString &error, const QString &target);
    void Completed(const QString &target);

    TShellWindow &FMainScreen;
    TBatchViews &FViews;
};

#pragma once

#include <QObject>

class TBatchViews;
class TShellWindow;

// "Text", "Excel document", "CSV file" and "PDF document" in the main
// window's export menu: the shown batch (with the views' edits collected)
// is written to the file the person chooses; with "ReportPreview" the
// desktop opens it afterwards. A failed export says why.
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
    void Completed(const QString &target);

    TShellWindow &FMainScreen;
    TBatchViews &FViews;
};

#pragma once

#include <QObject>

class TBatchViews;
class TMainScreen;

// "Excel document" and "CSV file" in the main window's export menu: the
// shown batch (with the views' edits collected) is written to the file the
// person chooses; with "ReportPreview" the desktop opens it afterwards.
class TBatchExportActions : public QObject
{
    Q_OBJECT

public:
    TBatchExportActions(TMainScreen &mainScreen, TBatchViews &views);

    void EnableActions(bool batchShown);
    void ExportWorkbook();
    void ExportCsv();

private:
    bool Export(bool workbook);

    TMainScreen &FMainScreen;
    TBatchViews &FViews;
};

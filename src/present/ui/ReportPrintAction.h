#pragma once

#include "present/ui/ReportPainter.h"

#include <QObject>

class QPrinter;
class TBatchViews;
class TShellWindow;

// "Print": the report of the shown batch on the printer the person picks in
// the print dialog, or, with "ReportPreview", in the print preview first.
class TReportPrintAction : public QObject
{
    Q_OBJECT

public:
    TReportPrintAction(TShellWindow &mainScreen, TBatchViews &views);

    void EnableAction(bool batchShown);
    void Print();

    // Draws the report on the printer; false when it could not be started
    // or progress said stop.
    static bool PrintReport(const TReportData &report, QPrinter &printer, const QString &printed,
                            const TReportPainter::TProgress &progress = {});

private:
    TShellWindow &FMainScreen;
    TBatchViews &FViews;
};

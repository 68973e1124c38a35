#pragma once

#include "present/ReportData.h"

#include <QString>

#include <memory>

class QWidget;
class TBatchViews;
class TShellWindow;

// One report from the shown batch: the views' edits are collected, then
// everything the report needs is copied (so nothing the person does while
// it is drawn can change or free what it reads); from the first progress
// on, a modal progress window keeps the person's input out until Finish.
class TReportRun
{
public:
    TReportRun(TShellWindow &mainScreen, TBatchViews &views);
    ~TReportRun();

    // The snapshot; null (and a message shown) without a shown batch or
    // when every page of the report is dropped.
    const TReportData *Prepare(TReportOutput output);
    // Progress of the drawing or writing; false when the person cancelled.
    // label: instead of the page or row text.
    bool Progress(qint64 step, qint64 total, const QString &label = QString());
    void Finish();

private:
    TShellWindow &FMainScreen;
    TBatchViews &FViews;
    std::unique_ptr<TReportData> FReport;
    std::unique_ptr<class QProgressDialog> FProgress;
};

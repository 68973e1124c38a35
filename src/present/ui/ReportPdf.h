#pragma once

#include "present/ui/ReportPainter.h"

#include <QByteArray>
#include <QString>

class TReportData;

// A report as a PDF file: title "Batch - NAME", the batch's user as author
// (in the XMP metadata, as the writer has no author setting), creator and
// producer. The file is written under a temporary name and renamed over the
// target only when complete.
class TReportPdf
{
public:
    static const QString Creator;     // "Self"
    static const QString Producer;    // the brand name

    TReportPdf(const TReportData &report, const QString &printed);

    void SetProgress(TReportPainter::TProgress progress) { FProgress = std::move(progress); }
    // Charts recorded on the window's thread, so that Write may run on
    // another (TReportPainter::SetCharts).
    void SetCharts(const TReportCharts *charts) { FCharts = charts; }
    bool Write(const QString &fileName);
    const QString &LastError() const { return FError; }
    int PageCount() const { return FPageCount; }

    static QString Title(const QString &batchName);
    static QByteArray XmpMetadata(const QString &title, const QString &author);

private:
    const TReportData &FReport;
    QString FPrinted;
    TReportPainter::TProgress FProgress;
    const TReportCharts *FCharts = nullptr;
    QString FError;
    int FPageCount = 0;
};

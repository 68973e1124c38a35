#pragma once

#include <QString>

#include <functional>

class QTextStream;
class TReportData;

// The report as plain text: the full template without charts and pictures,
// fixed-width columns, no form feeds. Written under a temporary name and
// renamed over the target only when complete.
class TReportTextExport
{
public:
    using TProgress = std::function<bool(qint64 step, qint64 total)>;   // false stops

    static constexpr int LabelWidth = 28;

    explicit TReportTextExport(const TReportData &report) : FReport(report) {}

    void SetProgress(TProgress progress) { FProgress = std::move(progress); }
    // printed: the date and time shown after "Print date:". False when the
    // file could not be written or the progress stopped it; the target is
    // then left as it was.
    bool Write(const QString &fileName, const QString &printed);
    bool WasCancelled() const { return FCancelled; }
    const QString &LastError() const { return FError; }

private:
    bool Write(QTextStream &out, const QString &printed);
    void WriteHeader(QTextStream &out, const QString &printed) const;
    void WriteCover(QTextStream &out) const;
    void WriteOverview(QTextStream &out) const;
    void WriteStatistics(QTextStream &out) const;
    bool WriteReadings(QTextStream &out);
    QString Line(const QString &labelParameter, const QString &value) const;

    const TReportData &FReport;
    TProgress FProgress;
    QString FError;
    bool FCancelled = false;
};

#pragma once

#include "BatchViewOptions.h"

#include <QString>

#include <functional>

class QIODevice;
class TBatchObject;
struct TSettingsRecord;

// How the CSV file is written: the decimal mark of the numbers (a comma
// mark makes the semicolon the field separator), a UTF-8 byte-order mark
// for spreadsheet programs that need one to detect the encoding, and the
// block rows after each block.
struct TCsvOptions
{
    QChar DecimalMark = u'.';
    bool ByteOrderMark = false;
    bool BlockRows = false;

    QChar Separator() const { return DecimalMark == u',' ? u';' : u','; }
    static TCsvOptions From(const TSettingsRecord &settings);
};

// The readings of a batch as a CSV table: one row per listed reading
// (number, value, unit, system, limit sign, notes), a series column in
// front when the batch has several series. Values are rounded in the base
// unit, as on the spreadsheet's readings sheets.
class TCsvExport
{
public:
    TCsvExport(const TBatchObject &batch, const TBatchViewOptions &options, const TCsvOptions &csv);

    // Rows written and rows in all; false stops the export.
    using TProgress = std::function<bool(qint64 rows, qint64 total)>;
    void SetProgress(TProgress progress) { FProgress = std::move(progress); }

    // Replaces the file only once it is written completely.
    bool Write(const QString &fileName);
    bool Write(QIODevice &device);
    const QString &LastError() const { return FError; }
    bool WasCancelled() const { return FCancelled; }

private:
    QStringList Captions() const;
    void WriteSeries(QIODevice &device, int series);
    void WriteLine(QIODevice &device, const QStringList &fields);
    QString Field(const QString &text) const;

    const TBatchObject &FBatch;
    const TBatchViewOptions FOptions;
    const TCsvOptions FCsv;
    TProgress FProgress;
    qint64 FRowsWritten = 0;
    qint64 FRowsInAll = 0;
    bool FFailed = false;
    bool FCancelled = false;
    QString FError;
};

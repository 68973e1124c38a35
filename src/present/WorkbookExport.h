#pragma once

#include "BatchViewOptions.h"
#include "XlsxWriter.h"

#include <QString>

class TBatchObject;
class TSheetNames;

// Which sheets the workbook gets ("ExportOverview" ... "ExportNotes") and,
// in the ultrasonic edition, whether all series share one readings sheet.
struct TWorkbookContent
{
    bool Overview = true;
    bool Statistics = true;
    bool Readings = true;
    bool Notes = true;
    bool ReadingsOnOneTab = false;

    static TWorkbookContent From(const TSettingsRecord &settings);
};

// The spreadsheet export of a batch: overview, statistics per series,
// readings and notes sheets, written cell by cell. The target is replaced
// only by a complete workbook. A ".xls" target is converted from the
// workbook by LibreOffice, which must be installed for it.
class TWorkbookExport
{
public:
    TWorkbookExport(const TBatchObject &batch, const TBatchViewOptions &options, const TWorkbookContent &content);

    // Rows a sheet holds before the readings continue on the next one.
    void SetMaxRows(int rows) { FMaxRows = rows; }
    // Readings written and readings in all; false stops the export (also
    // the conversion of a ".xls" target), and the target stays as it was.
    void SetProgress(TXlsxWriter::TProgress progress) { FProgress = std::move(progress); }
    bool Write(const QString &fileName);
    const QString &LastError() const { return FError; }
    bool WasCancelled() const { return FCancelled; }

    static bool IsLegacyFileName(const QString &fileName);

private:
    bool WriteWorkbook(const QString &fileName);
    bool WriteLegacy(const QString &fileName);
    void WriteSheets(TXlsxWriter &writer);
    void WriteNotes(TXlsxWriter &writer, TSheetNames &names);
    QString SeriesSheetName(const QString &caption, int series) const;

    const TBatchObject &FBatch;
    const TBatchViewOptions FOptions;
    const TWorkbookContent FContent;
    int FMaxRows = TXlsxWriter::MaxRows;
    TXlsxWriter::TProgress FProgress;
    bool FCancelled = false;
    QString FError;
};

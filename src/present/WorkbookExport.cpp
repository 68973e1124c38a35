/*
 * Writes a batch as a spreadsheet. Write checks the target first. WriteWorkbook then fills a
 * TXlsxWriter on the temporary path of a TFileReplacement, sheet by sheet in the order overview,
 * statistics, readings, notes, and commits only after the writer has closed without error. A .xls
 * target goes through WriteLegacy instead, which writes an .xlsx in a temporary folder, converts
 * it and copies the result into a second reservation of the target. One progress callback serves
 * both the writer and the conversion.
 */
#include "WorkbookExport.h"

#include "AllSeriesSheet.h"
#include "BatchPages.h"
#include "ExportTarget.h"
#include "FileReplacement.h"
#include "RtfPlainText.h"
#include "OverviewSheet.h"
#include "ReadingsSheet.h"
#include "SheetGrid.h"
#include "SheetNames.h"
#include "SpreadsheetConverter.h"
#include "StatisticsSheet.h"

#include "base/Settings.h"
#include "store/batch/BatchObject.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

TWorkbookContent TWorkbookContent::From(const TSettingsRecord &settings)
{
    return {settings.ExportOverview, settings.ExportStats, settings.ExportReadings, settings.ExportNotes,
            settings.ReadingsOnOneTab};
}

TWorkbookExport::TWorkbookExport(const TBatchObject &batch, const TBatchViewOptions &options,
                                 const TWorkbookContent &content)
    : FBatch(batch), FOptions(options), FContent(content)
{
}

bool TWorkbookExport::IsLegacyFileName(const QString &fileName)
{
    // Only the last suffix counts, and case is ignored: "run.XLS" is legacy, while "run.xls.xlsx"
    // is not.
    return QFileInfo(fileName).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0;
}

bool TWorkbookExport::Write(const QString &fileName)
{
    // Clears a cancel left by an earlier Write. The target is checked, together with the batch's
    // own file name, before anything is reserved.
    FCancelled = false;
    FError = TExportTarget::Problem(fileName, FBatch.FileName());
    if (!FError.isEmpty())
        return false;
    return IsLegacyFileName(fileName) ? WriteLegacy(fileName) : WriteWorkbook(fileName);
}

bool TWorkbookExport::WriteWorkbook(const QString &fileName)
{
    TFileReplacement file(fileName);
    if (!file.Reserve()) {
        FError = file.Error();
        return false;
    }
    TXlsxWriter writer;
    // The progress total is the number of readings in all series, so 3 series of 1000 readings
    // give 3000; the writer counts its rows against this total.
    qint64 readings = 0;
    for (int series = 0; series < FBatch.SeriesCount(); ++series)
        readings += static_cast<qint64>(FBatch.Series(series).Readings.size());
    writer.SetProgress(FProgress, readings);
    // Close runs even when Open failed, because its false result is what carries the error out.
    if (writer.Open(file.TempPath()))
        WriteSheets(writer);
    if (!writer.Close()) {
        FCancelled = writer.WasCancelled();
        // The writer's cancel message tells a stop from the progress callback apart from a real
        // write failure.
        FError = FCancelled ? QStringLiteral("The export to %1 was cancelled.").arg(fileName)
                            : QStringLiteral("The workbook %1 could not be written: %2").arg(fileName, writer.Error());
        return false;
    }
    if (!file.Commit()) {
        FError = file.Error();
        return false;
    }
    return true;
}

bool TWorkbookExport::WriteLegacy(const QString &fileName)
{
    if (TSpreadsheetConverter::Program().isEmpty()) {
        FError = QStringLiteral("A .xls file needs LibreOffice (soffice), which is not installed; "
                                "export as .xlsx instead.");
        return false;
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        FError = QStringLiteral("No temporary folder for the conversion: %1").arg(folder.errorString());
        return false;
    }
    // The intermediate workbook is named after the target inside the temporary folder, so
    // "run.xls" gives "run.xlsx". The folder and its files are removed when the folder goes out of
    // scope.
    const QString workbook = folder.filePath(QFileInfo(fileName).completeBaseName() + QStringLiteral(".xlsx"));
    if (!WriteWorkbook(workbook))
        return false;
    QString error;
    // Calling the progress with (0, 0) reports no count; it only asks whether to go on.
    const auto cancelled = [this] { return FProgress && !FProgress(0, 0); };
    const QString converted = TSpreadsheetConverter::Convert(workbook, QStringLiteral("xls"), folder.path(), error,
                                                             TSpreadsheetConverter::DefaultTimeoutMs, cancelled);
    if (converted.isEmpty()) {
        // The check is asked once more to tell a cancel from a failure.
        FCancelled = cancelled();
        FError = error;
        return false;
    }
    TFileReplacement file(fileName);
    // The reserved temporary file is removed first because QFile::copy does not overwrite an
    // existing file. A failed remove or copy sets no file error, hence the generic message.
    if (!file.Reserve() || !QFile::remove(file.TempPath()) || !QFile::copy(converted, file.TempPath())
        || !file.Commit()) {
        FError = file.Error().isEmpty() ? QStringLiteral("Cannot write %1").arg(fileName) : file.Error();
        return false;
    }
    return true;
}

QString TWorkbookExport::SeriesSheetName(const QString &caption, int series) const
{
    QString name = caption;
    // Per-series sheets carry their series, so several series give distinct names.
    if (FOptions.Ultrasonic() || FBatch.SeriesCount() > 1)
        name += QStringLiteral(" (%1)").arg(TBatchPages::SeriesTabs(FBatch.SeriesCount()).at(static_cast<std::size_t>(series)).Caption);
    // Colons are removed because workbook sheet names may not contain one.
    return name.remove(u':');
}

void TWorkbookExport::WriteSheets(TXlsxWriter &writer)
{
    const std::vector<TBatchPageTab> pages = TBatchPages::PageTabs(FOptions);
    TSheetNames names;
    // The Tarvex brand has neither an overview nor statistics page.
    if (FContent.Overview && !FOptions.Tarvex() && writer.AddSheet(names.Add(pages[bpOverview].Caption))) {
        TSheetGrid grid(FOptions.Format);
        TOverviewSheet::Fill(grid, FBatch, FOptions);
        grid.WriteTo(writer);
    }
    if (FContent.Statistics && !FOptions.Tarvex()) {
        for (int series = 0; series < FBatch.SeriesCount(); ++series) {
            // A refused sheet ends all writing, since the failed writer would ignore every later
            // call anyway.
            if (!writer.AddSheet(names.Add(SeriesSheetName(pages[bpStatistics].Caption, series))))
                return;
            TSheetGrid grid(FOptions.Format);
            TStatisticsSheet::Fill(grid, FBatch, series, FOptions);
            grid.WriteTo(writer);
        }
    }
    if (FContent.Readings) {
        const QString caption = pages[bpReadings].Caption;
        // With all readings on one tab, the sheet name carries series 0's tab caption. FMaxRows
        // lets a readings sheet continue on further sheets.
        if (FOptions.Ultrasonic() && FContent.ReadingsOnOneTab) {
            TAllSeriesSheet(writer, names, FBatch, FOptions, FMaxRows).Write(SeriesSheetName(caption, 0));
        } else {
            for (int series = 0; series < FBatch.SeriesCount() && !writer.Failed(); ++series)
                TReadingsSheet(writer, names, FBatch, series, FOptions, FMaxRows).Write(SeriesSheetName(caption, series));
        }
    }
    if (FContent.Notes)
        WriteNotes(writer, names);
}

void TWorkbookExport::WriteNotes(TXlsxWriter &writer, TSheetNames &names)
{
    if (!writer.AddSheet(names.Add(TBatchPages::PageTabs(FOptions)[bpNotes].Caption)))
        return;
    // The first column is narrow and the second wide. Line i of the plain-text notes goes to row i
    // + 1 in column 2, and an empty line leaves its row empty.
    writer.SetColumn(1, 5);
    writer.SetColumn(2, 100);
    const QStringList lines = RtfPlainLines(FBatch.Notes());
    for (int i = 0; i < lines.size(); ++i)
        writer.WriteText(i + 1, 2, lines[i]);
}

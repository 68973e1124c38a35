/*
 * Writes the readings of a batch as CSV lines. Write(fileName) checks the target and then writes
 * through a save file that replaces the old file only on commit. Write(device) writes the
 * byte-order mark, the captions and each series; WriteSeries builds the fields of each row and
 * WriteLine joins and quotes them. A short write sets the failed flag, and a progress callback
 * answering false sets the cancelled flag; either flag stops the series loop.
 */
#include "CsvExport.h"

#include "BatchPages.h"
#include "ExportTarget.h"
#include "ExportValue.h"
#include "ReadingGridModel.h"
#include "ReadingRows.h"
#include "ReadingsSheet.h"

#include "base/Settings.h"
#include "store/batch/BatchObject.h"

#include <QSaveFile>

namespace {

// Text typed by a person or named on the gauge goes into cells that a
// spreadsheet would run as a formula when it starts with one of these; the
// leading apostrophe makes it plain text there.
QString FormulaSafe(const QString &text)
{
    // Example: "=SUM(A1)" is written as "'=SUM(A1)"; empty text stays empty.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && formulaStarts.contains(text.front()) ? u'\'' + text : text;
}

QStringList NoteCaptions(const TBatchViewOptions &options)
{
    // Tarvex splits the notes into several captioned columns; the others have one Notes column.
    return options.Tarvex() ? TReadingRows::TarvexNoteCaptions() : QStringList{QStringLiteral("Notes")};
}



} // namespace

TCsvOptions TCsvOptions::From(const TSettingsRecord &settings)
{
    TCsvOptions options;
    // The decimal mark also picks the field separator, so a comma mark gives semicolon-separated
    // fields.
    options.DecimalMark = ThicknessFormatFromSettings(settings).DecimalSeparator;
    options.ByteOrderMark = settings.CsvByteOrderMark;
    options.BlockRows = settings.CsvBlockRows;
    return options;
}

TCsvExport::TCsvExport(const TBatchObject &batch, const TBatchViewOptions &options, const TCsvOptions &csv)
    : FBatch(batch), FOptions(options), FCsv(csv)
{
}

bool TCsvExport::Write(const QString &fileName)
{
    // A non-empty problem text, checked against the batch's own file name, refuses the export
    // before any file is opened.
    FError = TExportTarget::Problem(fileName, FBatch.FileName());
    if (!FError.isEmpty())
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        FError = QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString());
        return false;
    }
    // Returning without commit leaves an existing file untouched; on cancel the message replaces
    // the device's error.
    if (!Write(file)) {
        if (FCancelled)
            FError = QStringLiteral("The export to %1 was cancelled.").arg(fileName);
        return false;
    }
    if (!file.commit()) {
        FError = QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

bool TCsvExport::Write(QIODevice &device)
{
    FFailed = FCancelled = false;
    FRowsWritten = 0;
    FRowsInAll = 0;
    for (int series = 0; series < FBatch.SeriesCount(); ++series)
        FRowsInAll += static_cast<qint64>(FBatch.Series(series).Readings.size());
    // The three UTF-8 BOM bytes; a short write marks the export failed, so no series follows the
    // caption line.
    if (FCsv.ByteOrderMark && device.write("\xEF\xBB\xBF") != 3)
        FFailed = true;
    WriteLine(device, Captions());
    for (int series = 0; series < FBatch.SeriesCount() && !FFailed && !FCancelled; ++series)
        WriteSeries(device, series);
    if (FFailed)
        FError = device.errorString();
    return !FFailed && !FCancelled;
}

QStringList TCsvExport::Captions() const
{
    QStringList captions;
    // The column set varies: Series only with several series, StdDev only with block rows, and one
    // or more note columns at the end; WriteSeries pads every row to this count.
    if (FBatch.SeriesCount() > 1)
        captions << QStringLiteral("Series");
    captions << QStringLiteral("Number") << QStringLiteral("Reading");
    if (FCsv.BlockRows)
        captions << QStringLiteral("StdDev");
    captions << QStringLiteral("Unit") << (FOptions.Tarvex() ? QStringLiteral("Base material") : QStringLiteral("System"))
             << QStringLiteral("OOT") << NoteCaptions(FOptions);
    return captions;
}

namespace {

// Progress is told after this many readings.
constexpr qint64 ProgressRows = 4096;

} // namespace

void TCsvExport::WriteSeries(QIODevice &device, int seriesIndex)
{
    const TStatData &series = FBatch.Series(seriesIndex);
    // Series 0 is captioned Total and series k Layer k, as on the series tabs.
    const QString seriesCaption = TBatchPages::SeriesTabs(FBatch.SeriesCount()).at(static_cast<std::size_t>(seriesIndex)).Caption;
    const QHash<std::int32_t, int> readingNotes = FirstNotes(series, "GM");
    const QHash<std::int32_t, int> blockNotes = FirstNotes(series, "B");
    // Each hash maps a reading or block index to a position in series.Notes; an index without a
    // note gives empty text.
    auto noteOf = [&series](const QHash<std::int32_t, int> &notes, std::int32_t index) {
        const auto found = notes.constFind(index);
        return found == notes.constEnd() ? QString() : series.Notes[static_cast<std::size_t>(*found)].Text;
    };
    // Every row has at least the captions' columns, so readers that expect
    // a rectangle get one.
    const qsizetype columns = Captions().size();
    int number = 0;
    for (const TReadingRow &row : TReadingRows::Build(series, FOptions, series.BlockSize)) {
        // Only reading rows advance the counter; every 4096th one, for example rows 4096 and 8192,
        // asks the callback, and a false answer cancels.
        if (!row.IsBlock() && ++FRowsWritten % ProgressRows == 0 && FProgress
            && !FProgress(FRowsWritten, FRowsInAll)) {
            FCancelled = true;
            return;
        }
        if (FFailed)
            return;
        // Block rows are written only with the block-rows option and only for a valid block index.
        if (row.IsBlock() && (!FCsv.BlockRows || row.Block < 0))
            continue;
        QStringList fields;
        if (FBatch.SeriesCount() > 1)
            fields << seriesCaption;
        if (row.IsBlock()) {
            const TBlockRecord &block = series.Blocks.at(static_cast<std::size_t>(row.Block));
            const TExportValue mean = FormatExportValue(block.Mean, 1, FOptions.Format);
            const TExportValue stdDev = FormatExportValue(block.StdDev, 1, FOptions.Format);
            // A block row shows the block mean in the Reading column and its standard deviation;
            // its System column stays empty.
            fields << QStringLiteral("Block %1").arg(row.Index) << ExportNumberText(mean, FCsv.DecimalMark)
                   << ExportNumberText(stdDev, FCsv.DecimalMark) << ThicknessUnitText(mean.UnitIndex) << QString()
                   << TReadingRows::ExportLimitSign(block.Mean, series) << FormulaSafe(noteOf(blockNotes, row.Index));
        } else {
            const TReadingRecord &reading = series.Readings[static_cast<std::size_t>(row.Index)];
            const TExportValue value = FormatExportValue(reading.Value, 0, FOptions.Format);
            // Only counted readings get a running number, from 1 in each series; the others are
            // marked X.
            fields << (row.Kind == rkCounted ? QString::number(++number) : QStringLiteral("X"))
                   << ExportNumberText(value, FCsv.DecimalMark);
            if (FCsv.BlockRows)
                fields << QString();
            const QString system = TReadingRows::CalibrationName(FBatch, FOptions, reading.CalNumber);
            fields << ThicknessUnitText(value.UnitIndex) << FormulaSafe(system) << TReadingRows::ExportLimitSign(reading.Value, series);
            // A note is split at the grid's separator into one field per piece, filling the note
            // columns in order; empty pieces are dropped.
            for (const QString &piece : noteOf(readingNotes, row.Index).split(TReadingGridModel::NoteSeparator, Qt::SkipEmptyParts))
                fields << FormulaSafe(piece.trimmed());
        }
        while (fields.size() < columns)
            fields << QString();
        WriteLine(device, fields);
    }
}

void TCsvExport::WriteLine(QIODevice &device, const QStringList &fields)
{
    QString line;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += FCsv.Separator();
        line += Field(fields[i]);
    }
    line += QStringLiteral("\r\n");
    const QByteArray bytes = line.toUtf8();
    if (device.write(bytes) != bytes.size())
        FFailed = true;
}

QString TCsvExport::Field(const QString &raw) const
{
    const QString text = ExportableText(raw);
    // A field is quoted when it holds the separator, a quote or a line break, and inner quotes are
    // doubled: a"b becomes "a""b".
    const bool quoted = text.contains(FCsv.Separator()) || text.contains(u'"') || text.contains(u'\n')
                        || text.contains(u'\r');
    if (!quoted)
        return text;
    QString field = text;
    field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

/*
 * Writes one series' readings to spreadsheet sheets row by row. Write lists the readings,
 * numbering the counted ones through the whole series, then WriteBlocks appends a block section
 * when the block size is above 1. Every data row comes from NextRow, which opens a continuation
 * sheet through StartSheet once the current one reaches FMaxRows, so FRow is the one cursor both
 * sections share. Note lookups are built once in the constructor; calibration names and unit texts
 * are cached on first use.
 */
#include "ReadingsSheet.h"

#include "ExportValue.h"
#include "ReadingGridModel.h"
#include "SheetNames.h"

#include "store/batch/BatchObject.h"

#include <cstring>

namespace {

// Spreadsheet columns here are 1-based, so ColumnA is 1.
constexpr int ColumnA = 1;
constexpr int ColumnB = 2;
constexpr int ColumnC = 3;
constexpr int ColumnD = 4;
constexpr int ColumnE = 5;
constexpr int ColumnF = 6;


// The grid makes these columns as wide as their caption plus 40 pixels; a
// caption character is about 6 pixels of the grid's font.
int TarvexColumnPixels(const QString &caption)
{
    // "Machine" has 7 characters, so it takes 7 * 6 + 40 = 82 pixels, which StartSheet turns back
    // into a width of 82 / 6 = 13.
    return static_cast<int>(caption.size()) * 6 + 40;
}

// Each style helper returns a modified copy, so they chain, as in Bold(Centred()).
TCellStyle Centred()
{
    TCellStyle style;
    style.Align = haCentre;
    return style;
}

TCellStyle Bold(TCellStyle style)
{
    style.Bold = true;
    return style;
}

TCellStyle Title(TCellStyle style)
{
    style.Bold = true;
    style.Large = true;
    return style;
}

} // namespace

QHash<std::int32_t, int> FirstNotes(const TStatData &series, const char *kinds)
{
    QHash<std::int32_t, int> first;
    for (int i = 0; i < static_cast<int>(series.Notes.size()); ++i) {
        const TReadingNote &note = series.Notes[static_cast<std::size_t>(i)];
        // Kinds are compared upper-cased, so lower-case "g", "m" and "b" notes match too.
        const char kind = static_cast<char>(QChar::toUpper(static_cast<char32_t>(static_cast<unsigned char>(note.Kind))));
        // The '\0' test is needed because std::strchr also finds the terminating null, which would
        // let a note of kind 0 match any kinds string. Only the first note for each index is kept;
        // later ones are ignored.
        if (kind != '\0' && std::strchr(kinds, kind) && !first.contains(note.Index))
            first.insert(note.Index, i);
    }
    return first;
}

TReadingsSheet::TReadingsSheet(TXlsxWriter &writer, TSheetNames &names, const TBatchObject &batch, int series,
                               const TBatchViewOptions &options, int maxRows)
    : FWriter(writer), FNames(names), FBatch(batch), FSeries(batch.Series(series)), FOptions(options),
      FMaxRows(maxRows), FGridColumns(options.Tarvex() ? 9 : 5)
{
    // Built once here, so notes added to the series afterwards are not seen by this writer.
    FReadingNotes = FirstNotes(FSeries, "GM");
    FBlockNotes = FirstNotes(FSeries, "B");
}

void TReadingsSheet::StartSheet(TSection section)
{
    ++FSheetCount;
    // The first sheet keeps the given name; the third one, for example, becomes "Name (3)".
    const QString name = FSheetCount == 1 ? FSheetName : QStringLiteral("%1 (%2)").arg(FSheetName).arg(FSheetCount);
    FWriter.AddSheet(FNames.Add(name));
    FWriter.SetColumn(ColumnA, 10, Centred());
    FWriter.SetColumn(ColumnB, 11, Centred());
    FWriter.SetColumn(ColumnC, 11, Centred());
    FWriter.SetColumn(ColumnD, 15, Centred());
    if (FOptions.Tarvex()) {
        // Tarvex columns 5 to 10 take their widths from the six note captions, in order.
        for (int g = 3; g < FGridColumns; ++g)
            FWriter.SetColumn(g + 2, TarvexColumnPixels(TReadingRows::TarvexNoteCaptions().at(g - 3)) / 6, Centred());
    } else {
        FWriter.SetColumn(ColumnE, 8, Centred());
        FWriter.SetColumn(ColumnF, 25);
    }
    if (section == seReadings) {
        // The readings title spans one column more than FGridColumns: A..F, or A..J with Tarvex,
        // as many as the captions below it.
        FWriter.Merge(1, ColumnA, FGridColumns + 1, QStringLiteral("Single readings"), Title(Centred()));
        WriteCaptions(3, seReadings);
    } else {
        FWriter.Merge(1, ColumnA, ColumnF, QStringLiteral("Block readings"), Title(Centred()));
        WriteCaptions(3, seBlocks);
    }
    // Row 2 stays empty and row 3 holds the captions, so the first data row of every sheet is 4.
    FRow = 3;
}

void TReadingsSheet::WriteCaptions(int row, TSection section)
{
    QStringList captions;
    if (section == seBlocks)
        captions = {QStringLiteral("Number"), QStringLiteral("Mean"), QStringLiteral("StdDev"), QStringLiteral("Unit"),
                    QStringLiteral("OOT"), QStringLiteral("Notes")};
    else if (FOptions.Tarvex())
        captions = QStringList{QStringLiteral("Number"), QStringLiteral("Reading"), QStringLiteral("Unit"),
                               QStringLiteral("Base material")} + TReadingRows::TarvexNoteCaptions();
    else
        captions = {QStringLiteral("Number"), QStringLiteral("Reading"), QStringLiteral("Unit"),
                    QStringLiteral("System"), QStringLiteral("OOT"), QStringLiteral("Notes")};
    for (int i = 0; i < captions.size(); ++i) {
        const int column = i + 1;
        // Outside the Tarvex brand the Notes column is left-aligned.
        const bool centred = column <= ColumnE || FOptions.Tarvex();
        FWriter.WriteText(row, column, captions[i], Bold(centred ? Centred() : TCellStyle{}));
    }
}

int TReadingsSheet::NextRow(TSection section)
{
    // With FMaxRows 10, a sheet takes data rows 4 to 10; the eighth row goes to row 4 of the next
    // sheet.
    if (FRow + 1 > FMaxRows)
        StartSheet(section);
    return ++FRow;
}

void TReadingsSheet::Write(const QString &sheetName)
{
    FSheetName = sheetName;
    StartSheet(seReadings);
    const bool ultrasonic = FOptions.Ultrasonic() || FSeries.ProbeClass == pcUltrasonic;
    int number = 0;
    // The loop stops early once the writer reports a failure.
    for (std::size_t index = 0; index < FSeries.Readings.size() && !FWriter.Failed(); ++index) {
        const TReadingRecord &reading = FSeries.Readings[index];
        // This is the grid's counted-row rule, but here the number runs through the whole series
        // instead of restarting in each block.
        const bool numbered = reading.Flags == rfCounted || (ultrasonic && IsNoValue(reading.Value));
        if (!numbered && !FOptions.ShowDeleteReadings)
            continue;
        // Number 0 tells WriteReading to write "X" instead of a number.
        WriteReading(index, numbered ? ++number : 0);
    }
    if (FSeries.BlockSize > 1)
        WriteBlocks();
}

void TReadingsSheet::WriteReading(std::size_t index, int number)
{
    // Function-local statics, built on the first call and shared by every sheet after it.
    static const QByteArray deleted = QByteArrayLiteral("X");
    static const QByteArray missing = MissingValueText.toUtf8();
    const TReadingRecord &reading = FSeries.Readings[index];
    const int row = NextRow(seReadings);
    const TCellStyle centred = Centred();
    if (number > 0)
        FWriter.WriteNumber(row, ColumnA, number, centred);
    else
        FWriter.WriteText(row, ColumnA, deleted, centred);
    const TExportValue value = FormatExportValue(reading.Value, 0, FOptions.Format);
    if (value.Missing)
        FWriter.WriteText(row, ColumnB, missing, centred);
    else
        FWriter.WriteNumber(row, ColumnB, value.Rounded, centred);
    FWriter.WriteText(row, ColumnC, UnitText(value.UnitIndex), centred);
    FWriter.WriteText(row, ColumnD, CalibrationName(reading.CalNumber), centred);
    // With Tarvex, column E is the first note column, so no limit sign is written there.
    if (!FOptions.Tarvex())
        FWriter.WriteText(row, ColumnE, TReadingRows::ExportLimitSign(reading.Value, FSeries), centred);
    WriteNotePieces(row, static_cast<int>(index));
}

void TReadingsSheet::WriteNotePieces(int row, int index)
{
    const auto note = FReadingNotes.constFind(index);
    if (note == FReadingNotes.constEnd())
        return;
    const QString &text = FSeries.Notes[static_cast<std::size_t>(*note)].Text;
    int column = FOptions.Tarvex() ? ColumnE : ColumnF;
    // Pieces fill consecutive columns starting at E (Tarvex) or F; only pieces inside the Tarvex
    // grid columns are centred, and any beyond them are plain.
    for (const QString &piece : text.split(TReadingGridModel::NoteSeparator, Qt::SkipEmptyParts)) {
        const bool centred = FOptions.Tarvex() && column <= FGridColumns + 1;
        FWriter.WriteText(row, column++, piece, centred ? Centred() : TCellStyle{});
    }
}

void TReadingsSheet::WriteBlocks()
{
    // The section starts three rows below the readings (title, a free row,
    // the captions); a sheet without room for it and one block continues.
    const int after = FRow + 1;
    // Example: FRow 20 gives a title at row 24, captions at row 26 and a first block row of 27;
    // with FMaxRows 26 the blocks start on a new sheet instead.
    if (after + 6 > FMaxRows) {
        StartSheet(seBlocks);
    } else {
        FWriter.Merge(after + 3, ColumnA, ColumnF, QStringLiteral("Block readings"), Title(Centred()));
        WriteCaptions(after + 5, seBlocks);
        FRow = after + 5;
    }
    const TCellStyle centred = Centred();
    for (std::size_t block = 0; block < FSeries.Blocks.size() && !FWriter.Failed(); ++block) {
        const TBlockRecord &record = FSeries.Blocks[block];
        const int row = NextRow(seBlocks);
        // Block numbers are 1-based, matching the keys of FBlockNotes.
        const auto blockNumber = static_cast<std::int32_t>(block + 1);
        FWriter.WriteNumber(row, ColumnA, blockNumber, centred);
        // The unit comes from the last figure that was not missing; when both Mean and StdDev are
        // missing, the micrometre unit is shown.
        int unitIndex = tuMicrometre;
        int column = ColumnB;
        for (double figure : {record.Mean, record.StdDev}) {
            const TExportValue value = FormatExportValue(figure, 1, FOptions.Format);
            if (value.Missing) {
                // A missing figure still advances the column, so StdDev always lands in column C.
                FWriter.WriteText(row, column++, MissingValueText, centred);
                continue;
            }
            TCellStyle style = centred;
            style.Decimals = value.Decimals;
            FWriter.WriteNumber(row, column++, value.Rounded, style);
            unitIndex = value.UnitIndex;
        }
        FWriter.WriteText(row, ColumnD, UnitText(unitIndex), centred);
        FWriter.WriteText(row, ColumnE, TReadingRows::ExportLimitSign(record.Mean, FSeries), centred);
        const auto note = FBlockNotes.constFind(blockNumber);
        if (note != FBlockNotes.constEnd())
            FWriter.WriteText(row, ColumnF, FSeries.Notes[static_cast<std::size_t>(*note)].Text,
                              FOptions.Tarvex() ? centred : TCellStyle{});
    }
}

const QByteArray &TReadingsSheet::CalibrationName(int calNumber)
{
    // calNumber must lie in 0..255, the size of both caches; the known flags let an empty name be
    // cached too.
    const auto slot = static_cast<std::size_t>(calNumber);
    if (!FCalibrationKnown[slot]) {
        FCalibrationNames[slot] = TXlsxWriter::Utf8(TReadingRows::CalibrationName(FBatch, FOptions, calNumber));
        FCalibrationKnown[slot] = true;
    }
    return FCalibrationNames[slot];
}

const QByteArray &TReadingsSheet::UnitText(int unitIndex)
{
    // at throws std::out_of_range for an index past the eight slots. An empty text counts as not
    // yet looked up, so an empty unit text is looked up again on each call.
    QByteArray &text = FUnitTexts.at(static_cast<std::size_t>(unitIndex));
    if (text.isEmpty())
        text = ThicknessUnitText(unitIndex).toUtf8();
    return text;
}



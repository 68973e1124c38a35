/*
 * Writes all series of a batch side by side on one worksheet. Each series gets a TSeriesWalk that
 * numbers its rows, readings and block ends alike, from row 4. Write repeatedly takes the smallest
 * pending row number, writes every series whose next row has it, then pops those. Series 0
 * supplies the row label and the notes, and each written value adds its unit. A row past FMaxRows
 * opens a continuation sheet through StartSheet with the header repeated, and writing stops when
 * every walk is empty or the writer fails.
 */
#include "AllSeriesSheet.h"

#include "BatchPages.h"
#include "ExportValue.h"
#include "ReadingRows.h"
#include "ReadingsSheet.h"
#include "SheetNames.h"
#include "XlsxWriter.h"

#include "store/batch/BatchObject.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace {

// A row one series gives the sheet: a reading, or the row after a block.
struct TSeriesRow
{
    // Sheet-wide row number: FRow starts at 3 and is pre-incremented, so the first row is 4, under
    // the header in row 3.
    int Row = 0;
    std::int32_t Reading = -1;   // -1: block row
    QString Label;               // column 1 (series 0 only)
    std::int32_t BlockNote = 0;  // block number whose note the block row takes; 0 none
};

// Walks one series' readings the way the sheet lists them and hands out
// its rows one at a time.
class TSeriesWalk
{
public:
    TSeriesWalk(const TStatData &series, const TBatchViewOptions &options, int blockSize)
        : FSeries(series), FOptions(options), FBlockSize(blockSize)
    {
    }

    bool AtEnd()
    {
        Fill();
        return FPending.empty();
    }
    // Only valid when AtEnd() is false; both fill lazily, one reading at a time.
    const TSeriesRow &Head()
    {
        Fill();
        return FPending.front();
    }
    void Pop() { FPending.pop_front(); }

private:
    void Fill()
    {
        // Steps until a row is queued, passing over readings that yield none (not counted while
        // deleted readings are hidden); one step may queue two rows.
        while (FPending.empty() && FIndex < FSeries.Readings.size()) {
            Step(FSeries.Readings[FIndex], static_cast<std::int32_t>(FIndex));
            ++FIndex;
        }
    }

    void Step(const TReadingRecord &reading, std::int32_t index)
    {
        // Readings with rfPresent or a no-value value take a place in the block even when they are
        // not counted.
        if ((reading.Flags & rfPresent) != 0 || IsNoValue(reading.Value))
            ++FPosition;
        // Only flags exactly equal to rfCounted count and get a label; any other value is shown as
        // "---" or "XXX", and only when deleted readings are listed.
        if (reading.Flags == rfCounted) {
            ++FCounted;
            FBlockHasValue = true;
            TReadingRow row;
            row.Block = FBlockNumber;
            row.Position = FCounted;
            FPending.push_back({++FRow, index, TReadingRows::Label(row, FBlockSize, FOptions.CharBlockDescription), 0});
        } else if (FOptions.ShowDeleteReadings) {
            const bool present = (reading.Flags & rfPresent) != 0;
            FPending.push_back({++FRow, index, present ? QStringLiteral("---") : QStringLiteral("XXX"), 0});
        }
        // Example with block size 5: the fifth placed reading queues a block row. If the block had
        // a counted reading, the row takes note 1 and the next block becomes 2; otherwise it takes
        // note 0 and the number is kept. Block size 0 or 1 gives no block rows.
        if (FBlockSize > 1 && FPosition >= FBlockSize) {
            // A block without a counted reading keeps its number and takes no note.
            std::int32_t note = 0;
            if (FBlockHasValue)
                note = FBlockNumber++;
            FPending.push_back({++FRow, -1, {}, note});
            FBlockHasValue = false;
            FPosition = 0;
            FCounted = 0;
        }
    }

    const TStatData &FSeries;
    const TBatchViewOptions &FOptions;
    const int FBlockSize;
    std::size_t FIndex = 0;
    std::deque<TSeriesRow> FPending;
    int FRow = 3;
    int FPosition = 0;
    std::int32_t FCounted = 0;
    std::int32_t FBlockNumber = 1;
    bool FBlockHasValue = false;
};

TCellStyle Centred(bool bold = false)
{
    TCellStyle style;
    style.Align = haCentre;
    style.Bold = bold;
    return style;
}

} // namespace

TAllSeriesSheet::TAllSeriesSheet(TXlsxWriter &writer, TSheetNames &names, const TBatchObject &batch,
                                 const TBatchViewOptions &options, int maxRows)
    : FWriter(writer), FNames(names), FBatch(batch), FOptions(options), FMaxRows(maxRows)
{
}

void TAllSeriesSheet::StartSheet()
{
    ++FSheetCount;
    // The first sheet takes the plain name; later ones add " (2)", " (3)" and so on.
    const QString name = FSheetCount == 1 ? FSheetName : QStringLiteral("%1 (%2)").arg(FSheetName).arg(FSheetCount);
    FWriter.AddSheet(FNames.Add(name));
    const int n = FBatch.SeriesCount();
    // Columns: 1 is the number, 2 to n+1 the series, n+2 the units (4 wide per series) and n+3 the
    // notes.
    const int unitColumn = n + 2;
    const int notesColumn = n + 3;
    for (int column = 1; column < unitColumn; ++column)
        FWriter.SetColumn(column, 10, Centred());
    FWriter.SetColumn(unitColumn, 4.0 * n, Centred());
    TCellStyle left;
    left.Align = haLeft;
    FWriter.SetColumn(notesColumn, 50, left);

    TCellStyle title = Centred(true);
    title.Large = true;
    FWriter.Merge(1, 1, 8, QStringLiteral("Single readings"), title);
    const std::vector<TSeriesTab> tabs = TBatchPages::SeriesTabs(n);
    FWriter.WriteText(3, 1, QStringLiteral("Number"), Centred(true));
    FWriter.WriteText(3, 2, QStringLiteral("Reading"), Centred(true));
    for (int s = 1; s < n; ++s)
        FWriter.WriteText(3, s + 2, tabs.at(static_cast<std::size_t>(s)).Caption, Centred(true));
    FWriter.WriteText(3, unitColumn, QStringLiteral("Unit"), Centred(true));
    TCellStyle notesCaption = left;
    notesCaption.Bold = true;
    FWriter.WriteText(3, notesColumn, QStringLiteral("Notes"), notesCaption);
}

void TAllSeriesSheet::Write(const QString &sheetName)
{
    FSheetName = sheetName;
    StartSheet();
    const int n = FBatch.SeriesCount();
    // Every walk uses series 0's block size, so all series break blocks after the same count.
    const int blockSize = FBatch.Series(0).BlockSize;
    std::vector<TSeriesWalk> walks;
    walks.reserve(static_cast<std::size_t>(n));
    for (int s = 0; s < n; ++s)
        walks.emplace_back(FBatch.Series(s), FOptions, blockSize);
    const TStatData &first = FBatch.Series(0);
    // Notes are looked up in series 0 only, by reading index for reading rows and by block number
    // for block rows.
    const QHash<std::int32_t, int> readingNotes = FirstNotes(first, "GM");
    const QHash<std::int32_t, int> blockNotes = FirstNotes(first, "B");
    const TCellStyle centred = Centred();
    TCellStyle left;
    left.Align = haLeft;

    int rowOffset = 0;   // rows of the sheets before the current one
    while (!FWriter.Failed()) {
        int row = std::numeric_limits<int>::max();
        for (TSeriesWalk &walk : walks) {
            if (!walk.AtEnd())
                row = std::min(row, walk.Head().Row);
        }
        if (row == std::numeric_limits<int>::max())
            break;
        // Example with FMaxRows 1000: row 1001 opens a new sheet, rowOffset becomes 997 and the
        // row lands on sheet row 4.
        if (row - rowOffset > FMaxRows) {
            StartSheet();
            rowOffset = row - 4;
        }
        const int sheetRow = row - rowOffset;
        QString units;
        QString note;
        for (int s = 0; s < n; ++s) {
            TSeriesWalk &walk = walks[static_cast<std::size_t>(s)];
            // A series whose next row is later leaves its cell empty on this row.
            if (walk.AtEnd() || walk.Head().Row != row)
                continue;
            const TSeriesRow &entry = walk.Head();
            if (s == 0 && entry.Reading >= 0) {
                FWriter.WriteText(sheetRow, 1, entry.Label, centred);
                const auto found = readingNotes.constFind(entry.Reading);
                if (found != readingNotes.constEnd())
                    note = first.Notes[static_cast<std::size_t>(*found)].Text;
            } else if (s == 0 && entry.BlockNote > 0) {
                const auto found = blockNotes.constFind(entry.BlockNote);
                if (found != blockNotes.constEnd())
                    note = first.Notes[static_cast<std::size_t>(*found)].Text;
            }
            if (entry.Reading >= 0) {
                const double value = FBatch.Series(s).Readings[static_cast<std::size_t>(entry.Reading)].Value;
                const TExportValue formatted = FormatExportValue(value, 0, FOptions.Format);
                if (!formatted.Missing) {
                    FWriter.WriteNumber(sheetRow, s + 2, formatted.Rounded, centred);
                    // Units are joined by "/" in series order, only for values that were written.
                    units += (units.isEmpty() ? QString() : QStringLiteral("/")) + ThicknessUnitText(formatted.UnitIndex);
                }
            }
            // Only heads at this row are popped; the others wait for their own row.
            walk.Pop();
        }
        FWriter.WriteText(sheetRow, n + 2, units, centred);
        FWriter.WriteText(sheetRow, n + 3, note, left);
    }
}

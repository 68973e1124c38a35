/*
 * Builds the readings grid's row index from a series in a single pass, and supplies the formatting
 * that the grid and the exports share: row labels, limit signs, calibration names and the Tarvex
 * note captions. TRowBuilder walks the readings in order and keeps running counters for the
 * current block. It appends a block row each time a block fills, so reading rows and block rows
 * come out interleaved in display order. The TReadingRows helpers keep no state between calls
 * besides the fixed list of Tarvex captions.
 */
#include "ReadingRows.h"

#include "store/batch/BatchObject.h"
#include "store/batch/StatData.h"

namespace {

// Holds the block counters across AddReading calls; one builder serves a single Build call, since
// Build moves its rows out.
class TRowBuilder
{
public:
    TRowBuilder(const TStatData &series, const TBatchViewOptions &options, int blockSize)
        : FSeries(series), FOptions(options), FBlockSize(blockSize),
          FUltrasonicSeries(series.ProbeClass == pcUltrasonic)
    {
    }

    std::vector<TReadingRow> Build()
    {
        const TReadingList &readings = FSeries.Readings;
        // Reserves one row per reading plus one block row per full block; with block size 4 and 10
        // readings that is 10 + 10 / 4 = 12 rows.
        FRows.reserve(readings.size() + (FBlockSize > 1 ? readings.size() / static_cast<std::size_t>(FBlockSize) : 0));
        for (std::size_t index = 0; index < readings.size(); ++index)
            AddReading(readings[index], static_cast<std::int32_t>(index));
        // The Tarvex brand closes the list with a series-mean row whose Index is the next unused
        // block number.
        if (FOptions.Tarvex())
            FRows.push_back({FBlockNumber, TReadingRow::SeriesMean, 0, rkBlock});
        return std::move(FRows);
    }

private:
    void AddReading(const TReadingRecord &reading, std::int32_t index)
    {
        const bool noValue = IsNoValue(reading.Value);
        const bool present = (reading.Flags & rfPresent) != 0;
        // Positions follow the statistics, so block rows meet their block means.
        if (present || (FUltrasonicSeries && noValue))
            ++FPosition;
        // A reading is counted when its flags equal rfCounted exactly, or when it has no value in
        // ultrasonic mode or an ultrasonic series; such no-value rows get a number but do not mark
        // the block as having a value.
        const bool ultrasonicNoValue = (FOptions.Ultrasonic() || FUltrasonicSeries) && noValue;
        if (reading.Flags == rfCounted || ultrasonicNoValue) {
            ++FCounted;
            FRows.push_back({index, FBlockNumber, FCounted, rkCounted});
            if (reading.Flags == rfCounted)
                FBlockHasValue = true;
        } else if (FOptions.ShowDeleteReadings) {
            // Uncounted readings appear only when deleted readings are shown, as rkDeleted when
            // present and rkMissing otherwise, with Position 0.
            FRows.push_back({index, FBlockNumber, 0, present ? rkDeleted : rkMissing});
        }
        // A block fills on positions, not counted rows: with block size 3, the sequence counted,
        // deleted, counted fills it, and its block row carries 2 counted readings. Readings after
        // the last full block get no block row.
        if (FBlockSize > 1 && FPosition >= FBlockSize)
            CloseBlock();
    }

    // A block with a counted value takes the current block number and the next index into the
    // series' block means. An empty block gets EmptyBlock and advances neither, so the block that
    // follows reuses the same number.
    void CloseBlock()
    {
        if (FBlockHasValue) {
            FRows.push_back({FBlockNumber, FBlockMean++, FCounted, rkBlock});
            ++FBlockNumber;
        } else {
            FRows.push_back({FBlockNumber, TReadingRow::EmptyBlock, FCounted, rkBlock});
        }
        FPosition = 0;
        FCounted = 0;
        FBlockHasValue = false;
    }

    const TStatData &FSeries;
    const TBatchViewOptions &FOptions;
    const int FBlockSize;
    const bool FUltrasonicSeries;
    std::vector<TReadingRow> FRows;
    int FPosition = 0;
    std::int32_t FCounted = 0;
    std::int32_t FBlockNumber = 1;
    std::int32_t FBlockMean = 0;
    bool FBlockHasValue = false;
};

// Pads the number to two digits and maps each digit 0-9 to a-j: 5 gives "af", 11 gives "bb".
QString LetterDigits(int number)
{
    QString digits = QString::number(number).rightJustified(2, QLatin1Char('0'));
    for (QChar &digit : digits)
        digit = QChar(u'a' + (digit.unicode() - u'0'));
    return digits;
}

} // namespace

std::vector<TReadingRow> TReadingRows::Build(const TStatData &series, const TBatchViewOptions &options,
                                             int blockSize)
{
    return TRowBuilder(series, options, blockSize).Build();
}

QString TReadingRows::Label(const TReadingRow &row, int blockSize, bool charBlockDescription)
{
    if (blockSize <= 1)
        return QString::number(row.Position);
    if (!charBlockDescription)
        return QStringLiteral("%1/%2").arg(row.Block).arg(row.Position);
    if (blockSize <= 26)
        return QString::number(row.Block) + QChar(u'a' + row.Position - 1);
    // Past 26 there are not enough single letters, so position 12 of block 3 becomes "3" +
    // LetterDigits(11), which is "3bb".
    return QString::number(row.Block) + LetterDigits(row.Position - 1);
}

QString TReadingRows::ExportLimitSign(double value, const TStatData &series)
{
    if (IsNoValue(value))
        return {};
    if (!IsNoValue(series.LowerLimit) && !(value >= series.LowerLimit))
        return QStringLiteral("<<<");
    if (!IsNoValue(series.UpperLimit) && value > series.UpperLimit)
        return QStringLiteral(">>>");
    return {};
}

const QStringList &TReadingRows::TarvexNoteCaptions()
{
    static const QStringList captions = {
        QStringLiteral("Roll id number"), QStringLiteral("Screen count (L/cm or LPI)"),
        QStringLiteral("Theoretical volume"), QStringLiteral("Position of the measurement on the roll"),
        QStringLiteral("Machine"), QStringLiteral("Site")};
    return captions;
}

QString TReadingRows::CalibrationName(const TBatchObject &batch, const TBatchViewOptions &options, int calNumber)
{
    // Under the Tarvex brand, 1 and 2 name its two base materials and any other number gives an
    // empty name; otherwise numbers outside 1..RecordCount give an empty name.
    if (options.Tarvex())
        return calNumber == 1 ? QStringLiteral("steel") : calNumber == 2 ? QStringLiteral("aluminium") : QString();
    if (calNumber > 0 && calNumber <= TCalibrationData::RecordCount)
        return batch.CalibrationData().Name(calNumber - 1);
    return {};
}

QString TReadingRows::LimitSign(double value, const TStatData &series)
{
    if (IsNoValue(value))
        return {};
    if (!IsNoValue(series.UpperLimit) && value > series.UpperLimit)
        return QStringLiteral(">>>");
    if (!IsNoValue(series.LowerLimit) && value < series.LowerLimit)
        return IsNoValue(series.NDFT) ? QStringLiteral("<<<") : QStringLiteral("!");
    return {};
}

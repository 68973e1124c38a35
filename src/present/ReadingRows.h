#pragma once

#include "BatchViewOptions.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TBatchObject;
class TStatData;

// Row kinds of the readings grid, by the marker letter that links a row to
// the data: 'M' counted reading, 'm' deleted reading, 'g' reading that was
// not present, 'B' block summary.
enum TReadingRowKind : std::uint8_t { rkCounted = 'M', rkDeleted = 'm', rkMissing = 'g', rkBlock = 'B' };

// One data row of the readings grid.
struct TReadingRow
{
    static constexpr std::int32_t EmptyBlock = -1;   // block without a counted reading
    static constexpr std::int32_t SeriesMean = -2;   // closing row of the Tarvex brand

    std::int32_t Index = 0;      // reading index, or the block number of a block row
    std::int32_t Block = 0;      // block number of a reading row; index into the series' block means of a block row
    std::int32_t Position = 0;   // d: counted rows of the block so far (the whole block for block rows)
    TReadingRowKind Kind = rkCounted;

    bool IsBlock() const { return Kind == rkBlock; }
    bool IsEmptyBlock() const { return Kind == rkBlock && Block == EmptyBlock; }
};

// The data rows of a series' readings grid, built in one pass over the
// readings; cells are formatted only when asked for.
class TReadingRows
{
public:
    static std::vector<TReadingRow> Build(const TStatData &series, const TBatchViewOptions &options,
                                          int blockSize);
    // Column 0 of a counted row: "d" (block size 1), "b/d", or with letters
    // "b" + 'a' + d - 1 (block size up to 26) or two letters for the digits
    // of d - 1.
    static QString Label(const TReadingRow &row, int blockSize, bool charBlockDescription);
    // ">>>" above the upper limit, below the lower limit "!" with NDFT set,
    // else "<<<"; nothing for a missing value.
    static QString LimitSign(double value, const TStatData &series);
    // The exports' sign: below the lower limit ("<<<") wins over above the
    // upper one (">>>"); nothing for a missing value.
    static QString ExportLimitSign(double value, const TStatData &series);
    // The note columns of the Tarvex brand, in the grid and the exports.
    static const QStringList &TarvexNoteCaptions();
    // The system column of a reading measured with calibration calNumber
    // (1-based; 0 none): the Tarvex brand's two systems, else the batch's
    // calibration names.
    static QString CalibrationName(const TBatchObject &batch, const TBatchViewOptions &options, int calNumber);
};

#pragma once

#include "BatchViewOptions.h"
#include "XlsxWriter.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>
#include <vector>

class TBatchObject;
class TSheetNames;
class TStatData;

// The readings sheet of one series, written as it is walked: a row per
// listed reading, then the block readings. A sheet that is full continues
// on a new sheet named after it with " (2)", " (3)" ... that repeats the
// captions, so no row is ever dropped.
class TReadingsSheet
{
public:
    TReadingsSheet(TXlsxWriter &writer, TSheetNames &names, const TBatchObject &batch, int series,
                   const TBatchViewOptions &options, int maxRows);

    void Write(const QString &sheetName);

private:
    enum TSection { seReadings, seBlocks };

    void StartSheet(TSection section);
    void WriteCaptions(int row, TSection section);
    int NextRow(TSection section);
    void WriteReading(std::size_t index, int number);
    void WriteNotePieces(int row, int index);
    void WriteBlocks();
    const QByteArray &CalibrationName(int calNumber);
    const QByteArray &UnitText(int unitIndex);

    TXlsxWriter &FWriter;
    TSheetNames &FNames;
    const TBatchObject &FBatch;
    const TStatData &FSeries;
    const TBatchViewOptions &FOptions;
    const int FMaxRows;
    const int FGridColumns;        // 5, or 9 with the Tarvex brand
    QString FSheetName;
    int FSheetCount = 0;
    int FRow = 0;
    QHash<std::int32_t, int> FReadingNotes;   // reading index -> first "G"/"M" note
    QHash<std::int32_t, int> FBlockNotes;     // block number -> first "B" note
    std::array<QByteArray, 256> FCalibrationNames;
    std::array<bool, 256> FCalibrationKnown = {};
    std::array<QByteArray, 8> FUnitTexts;
};

// The first note of each reading ("G" or "M", any case) or block ("B") by
// index, as the readings sheets look notes up.
QHash<std::int32_t, int> FirstNotes(const TStatData &series, const char *kinds);

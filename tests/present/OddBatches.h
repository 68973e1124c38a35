#pragma once

#include "store/batch/BatchObject.h"

#include <functional>
#include <ostream>

// Batches at the edges of what a gauge or a damaged file delivers: every
// output must take each of them without crashing and write a valid file.
struct TOddBatch
{
    const char *Name;
    std::function<void(TBatchObject &)> Fill;
};

inline void PrintTo(const TOddBatch &batch, std::ostream *out)
{
    *out << batch.Name;
}

namespace OddBatch {

inline void Readings(TStatData &series, int count, double first = 80)
{
    for (int i = 0; i < count; ++i)
        series.AddReading(first + (i * 37) % 90, true, 1);
}

inline void Limits(TBatchObject &batch)
{
    batch.SetInteger(TBatchObject::ifCalTypeNumber, 2);
    for (int series = 0; series < batch.SeriesCount(); ++series) {
        batch.Series(series).SetInput(siUpperLimit, 250);
        batch.Series(series).SetInput(siLowerLimit, 120);
    }
}

} // namespace OddBatch

inline const TOddBatch OddBatches[] = {
    {"NoReadings", [](TBatchObject &) {}},
    // As a download brings the gauge's "DirectMode" batch: named, limits and
    // a calibration, no readings, no dates.
    {"DirectModeLike",
     [](TBatchObject &batch) {
         batch.SetText(TBatchObject::tfBatchName, QStringLiteral("DirectMode"));
         batch.SetText(TBatchObject::tfProbeType, QStringLiteral("FN 1.5"));
         OddBatch::Limits(batch);
         batch.CalibrationData().SetAvailable(0, 1);
         batch.CalibrationData().SetName(0, QStringLiteral("Steel plate 3mm"));
     }},
    {"FewerReadingsThanTheBlockSize",
     [](TBatchObject &batch) {
         batch.SetInteger(TBatchObject::ifBlockSize, 5);
         OddBatch::Readings(batch.Series(0), 3);
     }},
    {"BlockSize255",
     [](TBatchObject &batch) {
         batch.SetInteger(TBatchObject::ifBlockSize, 255);
         OddBatch::Limits(batch);
         OddBatch::Readings(batch.Series(0), 600);
     }},
    {"BatchMax255",
     [](TBatchObject &batch) {
         batch.SetInteger(TBatchObject::ifSeriesCount, 255);
         OddBatch::Limits(batch);
         for (int series = 1; series < batch.SeriesCount(); series += 50)
             OddBatch::Readings(batch.Series(series), series % 3 + 1);
     }},
    {"SeriesWithoutValues",
     [](TBatchObject &batch) {
         batch.SetInteger(TBatchObject::ifSeriesCount, 2);
         OddBatch::Readings(batch.Series(0), 4);
         for (int i = 0; i < 5; ++i)
             batch.Series(1).AddReading(NoValue, false, 1);
         batch.Series(1).Notes.push_back({'g', 1, QStringLiteral("probe lifted")});
         batch.AddPicture(QStringLiteral("no/such\\name"), QByteArray("not a picture"));
     }},
};

// A batch of the kind, statistics computed, in a file of its own.
inline std::unique_ptr<TBatchObject> MakeOddBatch(const TOddBatch &kind, const QString &fileName)
{
    auto batch = std::make_unique<TBatchObject>(fileName);
    batch->Reset();
    kind.Fill(*batch);
    batch->AddPicture(QStringLiteral("site.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
    batch->CalcStatistics();
    return batch;
}

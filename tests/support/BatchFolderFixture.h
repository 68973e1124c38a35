#pragma once

// Batch files for tests that copy folders of them onto a gauge.

#include "store/batch/BatchObject.h"
#include "store/batch/GaugeReading.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

// A batch file of the full gauge's sensor ("FN 1.5") named name with
// readings in series 0; its folder is made.
inline QString WriteFolderBatch(const QString &path, const QString &name, const std::vector<double> &readings = {101.5, 250.25})
{
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    TBatchObject batch(path);
    batch.Reset();
    batch.SetText(TBatchObject::tfBatchName, name);
    batch.SetText(TBatchObject::tfProbeType, QStringLiteral("FN 1.5"));
    batch.SetText(TBatchObject::tfProbeSerial, QStringLiteral("51207"));
    batch.SetInteger(TBatchObject::ifTargetNumber, 1);
    batch.SetInteger(TBatchObject::ifBlockSize, 1);
    for (const double value : readings) {
        const TPackedReading packed = PackGaugeReading(value, 3, 1);
        TPackedGaugeReading record{};
        std::copy(packed.begin(), packed.end(), record.begin());
        batch.AddGaugeReading(0, false, record);
    }
    batch.CalcStatistics();
    EXPECT_TRUE(batch.SetModified(false)) << batch.LastError().toStdString();
    return path;
}

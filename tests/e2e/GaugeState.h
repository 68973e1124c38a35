#pragma once

// What end-to-end tests read back: the simulator's state after a run, batch
// fixtures to upload, and fingerprints of downloaded batch files.

#include "../explorer/BatchFingerprint.h"

#include "store/batch/BatchObject.h"
#include "store/batch/GaugeReading.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

// "n,2n,3n..." up to upTo, for a fault on every n-th request.
inline QString EveryNth(int n, int upTo)
{
    QStringList numbers;
    for (int k = n; k <= upTo; k += n)
        numbers << QString::number(k);
    return numbers.join(u',');
}

// The fingerprint of every batch file below folder, by relative path.
inline QMap<QString, QByteArray> Fingerprints(const QString &folder)
{
    QMap<QString, QByteArray> prints;
    QDirIterator it(folder, {QStringLiteral("*.dv7")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        prints[QDir(folder).relativeFilePath(file)] = BatchFingerprint(file);
    }
    return prints;
}

inline QJsonObject FindEntry(const QJsonArray &list, const QString &name)
{
    for (const QJsonValue &value : list) {
        const QJsonObject entry = value.toObject();
        for (const char *kind : {"batch", "directory", "parameterSet"})
            if (entry.value(QLatin1String(kind)).toString() == name)
                return entry;
    }
    return {};
}

inline int CountNamed(const QJsonArray &list, const QString &name)
{
    int count = 0;
    for (const QJsonValue &value : list) {
        const QJsonObject entry = value.toObject();
        count += entry.value(QStringLiteral("batch")).toString() == name || entry.value(QStringLiteral("parameterSet")).toString() == name;
        count += CountNamed(entry.value(QStringLiteral("entries")).toArray(), name);
    }
    return count;
}

// A batch as a person sets it up: one series, calibrations 1 and 2 with two
// points in use and a third one that is not (its raw value must not reach
// the gauge), readings with and without value.
inline QString WriteFixture(const QString &path, const QString &name)
{
    TBatchObject batch(path);
    batch.Reset();
    batch.SetText(TBatchObject::tfBatchName, name);
    batch.SetText(TBatchObject::tfUser, QStringLiteral("QA Team"));
    batch.SetText(TBatchObject::tfProbeType, QStringLiteral("FN 1.5"));
    batch.SetText(TBatchObject::tfProbeSerial, QStringLiteral("51207"));
    batch.SetInteger(TBatchObject::ifTargetNumber, 1);
    batch.SetInteger(TBatchObject::ifMeasMode, 2);
    batch.SetInteger(TBatchObject::ifCalTypeNumber, 7);
    batch.SetText(TBatchObject::tfCalTypeText, QStringLiteral("ISO"));
    batch.SetInteger(TBatchObject::ifBlockSize, 5);
    TStatData &series = batch.Series(0);
    series.SetInput(siUpperLimit, 250);
    series.SetInput(siLowerLimit, 120);
    series.SetInput(siOffset, 1.5);
    series.SetInput(siRough, 2.5);
    TCalibrationData &cal = batch.CalibrationData();
    for (int record = 0; record < 2; ++record) {
        cal.SetType(record, 7);
        cal.SetAvailable(record, 1);
        const int raws[] = {1843211, 1312870, 777};
        const float thickness[] = {0, 98.5f, 50};
        for (int p = 0; p < 3; ++p) {
            cal.SetPointRaw(record, p, raws[p] + record);
            cal.SetPointThickness(record, p, thickness[p]);
            cal.SetPointState(record, p, p < 2 ? 2 : 1);
        }
    }
    for (const double value : {101.5, 99.0, NoValue, 250.25}) {
        const TPackedReading packed = IsNoValue(value) ? NoValuePackedReading : PackGaugeReading(value, 3, 1);
        TPackedGaugeReading record{};
        std::copy(packed.begin(), packed.end(), record.begin());
        batch.AddGaugeReading(0, false, record);
    }
    batch.CalcStatistics();
    EXPECT_TRUE(batch.SetModified(false)) << batch.LastError().toStdString();
    return path;
}

inline QStringList Changes(const QJsonObject &state, const QString &what)
{
    QStringList list;
    for (const QJsonValue &change : state.value(QStringLiteral("changes")).toArray())
        if (change[QStringLiteral("what")].toString() == what)
            list << QStringLiteral("%1/%2").arg(change[QStringLiteral("type")].toInt()).arg(change[QStringLiteral("handle")].toInt());
    return list;
}

#pragma once

#include "BatchViewOptions.h"

#include <QString>
#include <QStringList>

#include <vector>

class TBatchObject;

struct TCalibrationPointList
{
    QString Name;          // shown bold and underlined
    QStringList Points;    // thickness of each point in use
};

// The overview page of a batch as the view shows it.
struct TOverviewTexts
{
    QString BatchName;
    QString User;
    QString CreateDate;
    QString ChangeDate;
    QString GaugeType;
    QString GaugeSerial;
    QString ProbeType;
    QString ProbeSerial;
    QString CalTypeText;
    QString CalibrationLabel;       // "Parameter name:" for ultrasonic batches
    bool CalibrationPointsVisible = true;
    std::vector<TCalibrationPointList> CalibrationPoints;

    static TOverviewTexts Of(const TBatchObject &batch, const TBatchViewOptions &options);
    // Stores the fields the person may edit (batch name, user, gauge and
    // probe type and serial); the batch changes only where a text differs.
    void StoreInto(TBatchObject &batch) const;
};

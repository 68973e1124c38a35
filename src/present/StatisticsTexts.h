#pragma once

#include "BatchViewOptions.h"

#include <QString>

class TBatchObject;

// The statistics frame of one series as the view shows it: the texts of its
// fields and which groups and fields are shown or editable.
struct TStatisticsTexts
{
    QString AboveCount;
    QString WithinCount;
    QString BelowCount;
    QString Count;
    QString Mean;
    QString StdDev;
    QString CV;
    QString Median;
    QString Cp;
    QString Cpk;
    QString UpperLimit;
    QString LowerLimit;
    QString LimitRange;
    QString Offset;
    QString Rough;
    QString Max;
    QString Min;
    QString Range;
    QString BlockSize;
    QString NDFT;
    QString NDFTAbove;
    QString NDFTBelow;
    QString Rule9010;

    QString LimitsCaption;
    bool LimitsVisible = false;          // also capability, distribution, offset, roughness
    bool NDFTVisible = false;
    bool UpperLimitVisible = true;       // also the above count
    bool UpperLimitEditable = true;
    bool LowerLimitEditable = false;
    bool BlockSizeEditable = true;

    static TStatisticsTexts Of(const TBatchObject &batch, int series, const TBatchViewOptions &options);
    // The caption with the target suffix (" (Ferrous)", " (NonFerrous)")
    // of the probe class and target; an earlier suffix is replaced.
    static QString LimitsCaptionOf(const QString &caption, int probeClass, int targetNumber);
};

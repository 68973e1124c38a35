#pragma once

#include "base/ProgramInfo.h"
#include "store/batch/ThicknessUnits.h"

struct TSettingsRecord;

// What the batch views depend on besides the batch: edition, brand and the
// user's view and unit settings.
struct TBatchViewOptions
{
    TEdition Edition = edCoatingThickness;
    TBrand Brand = brKorventhalium;
    bool ShowDeleteReadings = true;
    bool CharBlockDescription = false;
    TThicknessFormat Format;

    static TBatchViewOptions From(TEdition edition, TBrand brand, const TSettingsRecord &settings);

    bool Ultrasonic() const { return Edition == edUltrasonic; }
    bool Tarvex() const { return Brand == brTarvex; }
};

// "---" where a value is missing.
inline const QString MissingValueText = QStringLiteral("---");

#pragma once

#include "store/batch/ThicknessUnits.h"

#include <QString>

#include <cmath>

// The one display unit of a chart axis. FormatThickness picks the unit per
// value (with automatic range 999 um stays um, 1100 um becomes mm), which
// would mix units on one axis; this picks it once from the largest magnitude
// of the series and rounds every value as FormatThickness would in that unit.
class TChartAxisUnit
{
public:
    // largestMicrometres: the largest magnitude the axis shows; a missing or
    // infinite value gives the unit of the base-unit setting alone.
    TChartAxisUnit(const TThicknessFormat &format, double largestMicrometres);
    // The unit for the values (block means) of a series, from its minimum and maximum.
    static TChartAxisUnit ForRange(const TThicknessFormat &format, double minimum, double maximum);

    int UnitIndex() const { return FUnitIndex; }
    QString UnitText() const { return ThicknessUnitText(FUnitIndex); }
    QChar DecimalSeparator() const { return FFormat.DecimalSeparator; }
    // The value in this unit, rounded as FormatThickness rounds it (NaN stays NaN).
    double Value(double micrometres, int extraDecimals) const;
    // The decimals FormatThickness would show for the value in this unit.
    int Decimals(double micrometres, int extraDecimals) const;

    struct TRounded
    {
        double Value = NAN;
        int Decimals = 0;
    };
    // Value and Decimals in one conversion, for long series.
    TRounded Rounded(double micrometres, int extraDecimals) const;
    // The value as FormatThickness shows it, but in this unit; empty for NaN.
    QString Text(double micrometres, int extraDecimals) const;

private:
    double ToUnit(double micrometres) const;
    int BaseDecimals() const;

    TThicknessFormat FFormat;
    int FUnitIndex = tuMicrometre;
};

// Label format of a numeric chart axis: "0." followed by one "#" per decimal.
QString AxisLabelFormat(int decimals);

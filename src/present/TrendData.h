#pragma once

#include "ChartAxisUnit.h"
#include "HistogramData.h"

#include <vector>

class TStatData;

// What the trend chart of one series shows, in one display unit: the block
// means at x = 1, 2, ..., and the mean and limit lines from x = 0 to the
// last value. For a chart of a given width in pixels the points are reduced
// to the smallest and largest value of each pixel column, in their order,
// so a million readings draw as fast as a few thousand and no extreme is lost.
// The values stay in the display unit (8 bytes each) for reducing again.
class TTrendData
{
public:
    // widthPixels < 1: no reduction.
    TTrendData(const TStatData &series, const TThicknessFormat &format, int widthPixels);

    // The points again for another width, from the values kept in the
    // display unit (no second pass over the series).
    void Reduce(int widthPixels);

    const TChartAxisUnit &Unit() const { return FUnit; }
    int ValueCount() const { return FValueCount; }
    // The x axis runs from 0 to the number of values.
    double XAxisMax() const { return FValueCount; }
    const std::vector<TChartPoint> &Points() const { return FPoints; }
    int LabelDecimals() const { return FLabelDecimals; }
    // NaN when missing (no values, no limit).
    double Mean() const { return FMean; }
    double UpperLimit() const { return FUpper; }
    double LowerLimit() const { return FLower; }

private:
    void AddAll();
    void AddColumnExtremes(int columns);
    void AddPoint(std::size_t index);

    TChartAxisUnit FUnit;
    std::vector<double> FValues;
    int FValueCount = 0;
    std::vector<TChartPoint> FPoints;
    int FLabelDecimals = 0;
    double FMean = NAN;
    double FUpper = NAN;
    double FLower = NAN;
};

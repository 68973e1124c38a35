#pragma once

#include "ChartAxisUnit.h"

#include <QString>

#include <array>
#include <vector>

class TStatData;

struct THistogramBar
{
    double X = 0;       // centre of the class
    int Count = 0;
};

// A point of a chart with a text beside it (the sigma marks).
struct TChartMark
{
    double X = 0;
    double Y = 0;
    QString Label;
};

struct TChartPoint
{
    double X = 0;
    double Y = 0;
};

// What the histogram of one series shows, in one display unit: 31 classes
// of the block means, the axis ranges, limits, mean, the normal curve and
// its sigma marks. Limits and mean are NaN when missing.
class THistogramData
{
public:
    static constexpr int ClassCount = 31;
    // The x axis is padded by this share of the shown range on each side.
    static constexpr double AxisPadShare = 0.05;

    // Class of a value: clamp(ceil((v - lo) / w), 0, 30); a width of 0
    // (or a value that is not a number) gives class 0.
    static int ClassIndex(double value, double lo, double width);

    THistogramData(const TStatData &series, const TThicknessFormat &format);

    const TChartAxisUnit &Unit() const { return FUnit; }
    bool HasValues() const { return FValueCount > 0; }
    int ValueCount() const { return FValueCount; }
    double Lo() const { return FLo; }
    double Hi() const { return FHi; }
    double ClassWidth() const { return FWidth; }
    const std::array<THistogramBar, ClassCount> &Bars() const { return FBars; }
    double AxisMin() const { return FAxisMin; }
    double AxisMax() const { return FAxisMax; }
    double CountAxisTop() const { return FCountTop; }
    int LabelDecimals() const { return FLabelDecimals; }
    double Mean() const { return FMean; }
    double StdDev() const { return FStdDev; }
    double UpperLimit() const { return FUpper; }
    double LowerLimit() const { return FLower; }
    // Labels of the mean and limit lines in the axis unit; empty when missing.
    const QString &MeanText() const { return FMeanText; }
    const QString &UpperLimitText() const { return FUpperText; }
    const QString &LowerLimitText() const { return FLowerText; }
    // Empty when the standard deviation is 0.
    const std::vector<TChartPoint> &NormalCurve() const { return FNormal; }
    // At z = -3 .. 3: the curve point, labelled z followed by "x".
    const std::vector<TChartMark> &SigmaMarks() const { return FSigmaMarks; }

private:
    std::vector<double> DisplayValues(const TStatData &series);
    void CountClasses(const std::vector<double> &values);
    void SetAxisRange();
    void BuildNormalCurve();

    TChartAxisUnit FUnit;
    int FValueCount = 0;
    double FLo = 0;
    double FHi = 0;
    double FWidth = 0;
    std::array<THistogramBar, ClassCount> FBars{};
    double FAxisMin = 0;
    double FAxisMax = 0;
    double FCountTop = 1;
    int FLabelDecimals = 0;
    double FMean = 0;
    double FStdDev = 0;
    double FUpper = NAN;
    double FLower = NAN;
    QString FMeanText;
    QString FUpperText;
    QString FLowerText;
    std::vector<TChartPoint> FNormal;
    std::vector<TChartMark> FSigmaMarks;
};

// The standard normal density.
double NormalDensity(double z);

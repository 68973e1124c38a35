/*
 * Turns one series' statistics into the numbers a histogram draws. The constructor picks one
 * display unit for the series' range and converts the limits and block means into it. It then runs
 * CountClasses, SetAxisRange and BuildNormalCurve in that order, each reading fields the step
 * before set: FLo and FHi from DisplayValues, FWidth and FCountTop from CountClasses. With no
 * block means it stops after the limits, so bars stay at zero and the curve stays empty.
 */
#include "HistogramData.h"

#include "store/batch/StatData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double NormalDensity(double z)
{
    return std::exp(-z * z / 2) / std::sqrt(2 * std::numbers::pi);
}

int THistogramData::ClassIndex(double value, double lo, double width)
{
    // Written as !(width > 0) so that a NaN width also lands in class 0.
    if (!(width > 0))
        return 0;
    // With lo 10 and width 0.5, value 11.2 gives ceil(2.4) = 3, and value 10 itself gives 0.
    const double position = std::ceil((value - lo) / width);
    if (!(position > 0))
        return 0;
    // Values past the last class boundary, such as an upper limit beyond the means, all fall into
    // class 30.
    return position >= ClassCount - 1 ? ClassCount - 1 : static_cast<int>(position);
}

THistogramData::THistogramData(const TStatData &series, const TThicknessFormat &format)
    : FUnit(TChartAxisUnit::ForRange(format, series.Min, series.Max))
{
    FUpper = FUnit.Value(series.UpperLimit, 0);
    FLower = FUnit.Value(series.LowerLimit, 0);
    FUpperText = FUnit.Text(series.UpperLimit, 0);
    FLowerText = FUnit.Text(series.LowerLimit, 0);
    const std::vector<double> values = DisplayValues(series);
    FValueCount = static_cast<int>(values.size());
    // Without values, mean and standard deviation stay 0 and no classes, axis or curve are
    // computed.
    if (values.empty())
        return;
    FMean = FUnit.Value(series.Mean, 1);
    FMeanText = FUnit.Text(series.Mean, 1);
    FStdDev = FUnit.Value(series.StdDev, 1);
    CountClasses(values);
    SetAxisRange();
    BuildNormalCurve();
}

// The block means in the display unit; sets lo, hi and the label decimals.
std::vector<double> THistogramData::DisplayValues(const TStatData &series)
{
    // Only the first Count blocks are used, and never more than exist. A negative Count uses none.
    const std::size_t count = std::min(series.Blocks.size(), static_cast<std::size_t>(std::max(series.Count, 0)));
    std::vector<double> values;
    values.reserve(count);
    double lo = INFINITY;
    double hi = -INFINITY;
    for (std::size_t i = 0; i < count; ++i) {
        const TChartAxisUnit::TRounded rounded = FUnit.Rounded(series.Blocks[i].Mean, 1);
        lo = std::min(lo, rounded.Value);
        hi = std::max(hi, rounded.Value);
        FLabelDecimals = std::max(FLabelDecimals, rounded.Decimals);
        values.push_back(rounded.Value);
    }
    FLo = lo;
    // An upper limit above the largest mean stretches the class range so that the limit lies
    // within it.
    FHi = !std::isnan(FUpper) && FUpper > hi ? FUpper : hi;
    return values;
}

void THistogramData::CountClasses(const std::vector<double> &values)
{
    // Thirty widths span FLo to FHi. Class i holds values in (FLo + (i-1)w, FLo + iw], so its
    // centre is FLo + iw - w/2. Equal FLo and FHi give width 0 and put every value in class 0.
    FWidth = (FHi - FLo) / (ClassCount - 1);
    for (int i = 0; i < ClassCount; ++i)
        FBars[static_cast<std::size_t>(i)].X = FLo + i * FWidth - FWidth / 2;
    for (double value : values)
        ++FBars[static_cast<std::size_t>(ClassIndex(value, FLo, FWidth))].Count;
    int largest = 0;
    for (const THistogramBar &bar : FBars)
        largest = std::max(largest, bar.Count);
    // One count above the tallest bar keeps that bar below the top of the axis.
    FCountTop = largest + 1;
}

// From mean +- 3.1 sigma, the classes and the limits, padded by a share of
// that range so that negative values keep their order and a range of 0 gets
// a width of its own.
void THistogramData::SetAxisRange()
{
    double low = std::min(FMean - 3.1 * FStdDev, FLo);
    double high = std::max(FMean + 3.1 * FStdDev, FHi);
    if (!std::isnan(FLower))
        low = std::min(low, FLower);
    if (!std::isnan(FUpper))
        high = std::max(high, FUpper);
    double pad = (high - low) * AxisPadShare;
    // A zero range is padded from its own size: low = high = 5 gives a pad of 0.25, and low = high
    // = 0 gives a pad of 1.
    if (!(pad > 0))
        pad = std::fabs(high) > 0 ? std::fabs(high) * AxisPadShare : 1.0;
    FAxisMin = low - pad;
    FAxisMax = high + pad;
}

void THistogramData::BuildNormalCurve()
{
    // A standard deviation of 0 would divide by zero in the scale.
    if (FStdDev == 0)
        return;
    // The density per sigma, times count and class width, gives the expected count per class: 100
    // values, width 0.2 and sigma 1 give a peak of about 0.399 × 20 ≈ 7.98.
    const double scale = FValueCount * FWidth / FStdDev;
    FNormal.reserve(601);
    for (int step = -300; step <= 300; ++step) {
        const double z = step / 100.0;
        FNormal.push_back({FMean + z * FStdDev, NormalDensity(z) * scale});
    }
    for (int z = -3; z <= 3; ++z)
        FSigmaMarks.push_back({FMean + z * FStdDev, NormalDensity(z) * scale, QString::number(z) + QLatin1Char('x')});
    // A curve peak above the tallest bar raises the count axis to fit it.
    const double peak = NormalDensity(0) * scale;
    if (peak > FCountTop)
        FCountTop = std::round(peak + 1);
}

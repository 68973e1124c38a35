/*
 * Prepares a series' block means for a trend chart. The constructor picks one axis unit from the
 * series minimum and maximum, converts the limits, mean and block means into it, and tracks the
 * largest label decimals. Reduce then fills FPoints, either with all values or, when there are
 * more than two per pixel column, with each column's lowest and highest value. Points use the
 * 1-based block index as x.
 */
#include "TrendData.h"

#include "store/batch/StatData.h"

#include <algorithm>

TTrendData::TTrendData(const TStatData &series, const TThicknessFormat &format, int widthPixels)
    : FUnit(TChartAxisUnit::ForRange(format, series.Min, series.Max))
{
    // The limits are set before the empty check, so a series with no values still has them.
    FUpper = FUnit.Value(series.UpperLimit, 0);
    FLower = FUnit.Value(series.LowerLimit, 0);
    // Bounded by both the stored blocks and Count, with a negative Count treated as 0.
    const std::size_t count = std::min(series.Blocks.size(), static_cast<std::size_t>(std::max(series.Count, 0)));
    if (count == 0)
        return;
    FMean = FUnit.Value(series.Mean, 1);
    FValues.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const TChartAxisUnit::TRounded rounded = FUnit.Rounded(series.Blocks[i].Mean, 1);
        FValues.push_back(rounded.Value);
        FLabelDecimals = std::max(FLabelDecimals, rounded.Decimals);
    }
    FValueCount = static_cast<int>(count);
    Reduce(widthPixels);
}

void TTrendData::Reduce(int widthPixels)
{
    FPoints.clear();
    // Keeps every value while there are at most two per pixel; 600 values at 300 pixels are kept,
    // 601 are reduced.
    if (widthPixels < 1 || FValues.size() <= 2 * static_cast<std::size_t>(widthPixels))
        AddAll();
    else
        AddColumnExtremes(widthPixels);
}

void TTrendData::AddAll()
{
    FPoints.reserve(FValues.size());
    for (std::size_t i = 0; i < FValues.size(); ++i)
        AddPoint(i);
}

void TTrendData::AddColumnExtremes(int columns)
{
    const std::size_t count = FValues.size();
    const std::size_t columnCount = static_cast<std::size_t>(columns);
    FPoints.reserve(2 * columnCount);
    for (std::size_t column = 0; column < columnCount; ++column) {
        // Integer division splits the values into nearly equal slices; 1000 values over 300
        // columns give slices 0 to 3, 3 to 6 and 6 to 10.
        const std::size_t begin = column * count / columnCount;
        const std::size_t end = (column + 1) * count / columnCount;
        if (begin == end)
            continue;
        const auto [lowest, highest] = std::minmax_element(FValues.begin() + static_cast<std::ptrdiff_t>(begin),
                                                           FValues.begin() + static_cast<std::ptrdiff_t>(end));
        // Adds the minimum and maximum in index order, so the points stay sorted by x.
        const std::size_t first = static_cast<std::size_t>(std::min(lowest, highest) - FValues.begin());
        const std::size_t second = static_cast<std::size_t>(std::max(lowest, highest) - FValues.begin());
        AddPoint(first);
        if (second != first)
            AddPoint(second);
    }
}

void TTrendData::AddPoint(std::size_t index)
{
    // x is the 1-based block number.
    FPoints.push_back({static_cast<double>(index + 1), FValues[index]});
}

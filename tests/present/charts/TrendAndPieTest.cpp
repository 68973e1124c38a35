/*
 * Tests the trend chart data and the distribution pie built from a statistics series. A small
 * series keeps every reading as a point. A large one is reduced to at most two points per pixel
 * column that keep each column's lowest and highest values, and reducing again gives the same
 * result as a fresh build. The pie gets one slice per side whose limit is set.
 */
#include "present/DistributionPie.h"
#include "present/TrendData.h"
#include "store/batch/StatData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// One default format, shared by every trend below.
const TThicknessFormat MicrometresAutoRange{};

// Readings run 100 + (i*37) % 50, so 100, 137, 124, …; because 37 and 50 share no factor, every 50
// consecutive readings hit each value from 100 to 149 once. Limits left at NoValue mean no limit
// is set.
TStatData SeriesOfCount(int count, double upper = NoValue, double lower = NoValue)
{
    TStatData series(pcFN);
    series.Readings.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        series.AddReading(100 + (i * 37) % 50, true, 1);
    series.SetInput(siUpperLimit, upper);
    series.SetInput(siLowerLimit, lower);
    return series;
}

// Exact comparison is intended, since the points carry the readings' values unchanged.
bool HasPoint(const std::vector<TChartPoint> &points, double x, double y)
{
    return std::any_of(points.begin(), points.end(), [&](const TChartPoint &p) { return p.X == x && p.Y == y; });
}

} // namespace

TEST(TrendData, SmallSeriesKeepsEveryPointWithLines)
{
    // A count of zero gives an empty series that still has limits 40 and 15; the three readings
    // follow.
    TStatData series = SeriesOfCount(0, 40, 15);
    for (double value : {10.0, 20.5, 30.0})
        series.AddReading(value, true, 1);
    series.Calculate();
    const TTrendData trend(series, MicrometresAutoRange, 800);
    ASSERT_EQ(trend.Points().size(), 3u);
    // X is the reading number counted from 1, so the second reading (20.5) sits at X = 2 and the
    // axis ends at 3.
    EXPECT_EQ(trend.Points()[1].X, 2);
    EXPECT_EQ(trend.Points()[1].Y, 20.5);
    EXPECT_EQ(trend.XAxisMax(), 3);
    EXPECT_DOUBLE_EQ(trend.Mean(), 20.17);         // 20.1666: 1 + 1 decimals
    EXPECT_EQ(trend.UpperLimit(), 40);
    EXPECT_EQ(trend.LowerLimit(), 15);
    EXPECT_EQ(trend.LabelDecimals(), 2);
    EXPECT_EQ(AxisLabelFormat(trend.LabelDecimals()), "0.##");
}

TEST(TrendData, ReductionKeepsTheExtremesOfEveryColumn)
{
    // 200000 readings over 500 columns is 400 readings a column.
    const int count = 200000;
    const int width = 500;
    TStatData series = SeriesOfCount(count);
    // Index 12345 is reading number 12346, the X the check below looks for.
    series.Readings[12345].Value = 1;          // a single low spike
    series.Readings[199999].Value = 900;       // the last reading is the highest
    series.Calculate();
    const TTrendData trend(series, MicrometresAutoRange, width);

    const auto &points = trend.Points();
    // At most two points a column: its minimum and its maximum.
    EXPECT_LE(points.size(), 2u * width);
    EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                               [](const TChartPoint &a, const TChartPoint &b) { return a.X < b.X; }));
    EXPECT_TRUE(HasPoint(points, 12346, 1));
    EXPECT_TRUE(HasPoint(points, 200000, 900));
    EXPECT_EQ(trend.XAxisMax(), count);
    // Every column still spans its own minimum and maximum.
    const std::size_t perColumn = count / width;
    // Checks every 97th column (0, 97, 194, 291, 388, 485) against the block means of its 400
    // readings.
    for (std::size_t column = 0; column < static_cast<std::size_t>(width); column += 97) {
        double low = INFINITY, high = -INFINITY;
        for (std::size_t i = column * perColumn; i < (column + 1) * perColumn; ++i) {
            low = std::min(low, series.Blocks[i].Mean);
            high = std::max(high, series.Blocks[i].Mean);
        }
        const double firstX = static_cast<double>(column * perColumn + 1);
        const double lastX = static_cast<double>((column + 1) * perColumn);
        auto inColumn = [&](double y) {
            return std::any_of(points.begin(), points.end(),
                               [&](const TChartPoint &p) { return p.X >= firstX && p.X <= lastX && p.Y == y; });
        };
        EXPECT_TRUE(inColumn(low)) << column;
        EXPECT_TRUE(inColumn(high)) << column;
    }
}

TEST(TrendData, ReducingAgainEqualsBuildingForThatWidth)
{
    const TStatData series = [] {
        TStatData made = SeriesOfCount(5000);
        made.Calculate();
        return made;
    }();
    TTrendData trend(series, MicrometresAutoRange, 1000);
    // The widths go down, up, to zero and up again, so the reduction must rebuild from the full
    // series each time rather than from the last reduced points.
    for (int width : {300, 2000, 0, 700}) {
        trend.Reduce(width);
        const TTrendData fresh(series, MicrometresAutoRange, width);
        ASSERT_EQ(trend.Points().size(), fresh.Points().size()) << width;
        for (std::size_t i = 0; i < fresh.Points().size(); ++i) {
            EXPECT_EQ(trend.Points()[i].X, fresh.Points()[i].X) << width;
            EXPECT_EQ(trend.Points()[i].Y, fresh.Points()[i].Y) << width;
        }
    }
}

TEST(TrendData, NoValuesGiveNoPointsAndNoMean)
{
    // With no readings there is no point and the mean is NaN rather than 0.
    const TTrendData trend(SeriesOfCount(0), MicrometresAutoRange, 100);
    EXPECT_TRUE(trend.Points().empty());
    EXPECT_TRUE(std::isnan(trend.Mean()));
}

TEST(DistributionPie, SlicesFollowTheLimitsThatAreSet)
{
    TStatData series(pcFN);
    for (double value : {10.0, 50.0, 60.0, 120.0})
        series.AddReading(value, true, 1);
    // With only an upper limit of 100: 10, 50 and 60 are within (3 of 4, 75%) and 120 is above
    // (25%). There is no below slice.
    series.SetInput(siUpperLimit, 100);
    series.Calculate();
    const TDistributionPie upperOnly(series);
    ASSERT_EQ(upperOnly.Slices().size(), 2u);
    EXPECT_EQ(upperOnly.Slices()[0].Kind, TDistributionPie::skWithin);
    EXPECT_EQ(upperOnly.Slices()[0].Count, 3);
    EXPECT_EQ(upperOnly.Slices()[0].Label, "75% within the limits");
    EXPECT_EQ(upperOnly.Slices()[1].Kind, TDistributionPie::skAbove);
    EXPECT_EQ(upperOnly.Slices()[1].Label, "25% above the limit");

    // A lower limit of 20 adds a third slice for 10 (1 of 4). Calculate must run again after the
    // change, before the pie is built.
    series.SetInput(siLowerLimit, 20);
    series.Calculate();
    const TDistributionPie both(series);
    ASSERT_EQ(both.Slices().size(), 3u);
    EXPECT_EQ(both.Slices()[2].Kind, TDistributionPie::skBelow);
    EXPECT_EQ(both.Slices()[2].Count, 1);
    EXPECT_EQ(both.Slices()[2].Label, "25% below the limit");

    // An empty series gives no slices at all.
    EXPECT_TRUE(TDistributionPie(TStatData(pcFN)).Slices().empty());
}

/*
 * These tests check THistogramData and TChartAxisUnit. THistogramData sorts a series into classes
 * 0 to 30 between Lo and Hi and derives the value and count axes, a normal curve and sigma marks.
 * TChartAxisUnit picks one unit for a whole axis and formats values as FormatThickness would in
 * that unit. Series come from SeriesOf with a default thickness format that shows micrometres and
 * switches to millimetres for larger values.
 */
#include "present/HistogramData.h"
#include "store/batch/StatData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numeric>

namespace {

// Builds a calculated FN series. Limits default to NoValue, meaning no limit.
TStatData SeriesOf(std::initializer_list<double> values, double upper = NoValue, double lower = NoValue)
{
    TStatData series(pcFN);
    for (double value : values)
        series.AddReading(value, true, 1);
    series.SetInput(siUpperLimit, upper);
    series.SetInput(siLowerLimit, lower);
    series.Calculate();
    return series;
}

// Sums all bar counts; the sum must equal the number of values.
int CountedValues(const THistogramData &histogram)
{
    return std::accumulate(histogram.Bars().begin(), histogram.Bars().end(), 0,
                           [](int sum, const THistogramBar &bar) { return sum + bar.Count; });
}

const TThicknessFormat MicrometresAutoRange{};

} // namespace

TEST(HistogramClassIndex, BoundariesAndDegenerateWidths)
{
    struct TCase { double value, lo, width; int expected; };
    // ClassIndex is ceil((value - lo) / width), kept within 0..30. Only lo itself falls in class
    // 0, and each later class k covers (lo + (k - 1) w, lo + k w]. A zero width or NaN gives class
    // 0.
    const TCase cases[] = {
        {10, 10, 1, 0},             // the minimum itself
        {10.5, 10, 1, 1},           // (lo, lo + w] is class 1
        {11, 10, 1, 1},
        {11.0001, 10, 1, 2},
        {40, 10, 1, 30},            // the maximum, lo + 30 w
        {41, 10, 1, 30},            // beyond (an upper limit moved hi) stays in the last class
        {9, 10, 1, 0},              // below lo
        {1.1, 0, 1.1 / 30, 30},     // ceil(1.1 / (1.1 / 30)) is 31 in floating point
        {5, 5, 0, 0},               // all values equal: width 0
        {NAN, 0, 1, 0},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(THistogramData::ClassIndex(c.value, c.lo, c.width), c.expected)
            << c.value << " lo " << c.lo << " w " << c.width;
}

// With w = (hi - lo) / 30, lo + 30 w can fall below the maximum (12.3 to
// 45.6) and (hi - lo) / w can round above 30 (0 to 1.1).
TEST(HistogramData, EveryValueIsCountedOnAwkwardRanges)
{
    // The last series has an upper limit of 45.6 above its values, which moves hi beyond the
    // maximum.
    for (const TStatData &series : {SeriesOf({0.1, 0.2, 0.3}), SeriesOf({1.7, 2.9, 3.3, 5.9, 100.1}),
                                    SeriesOf({12.3, 45.6}), SeriesOf({0, 1.1}), SeriesOf({12.3, 20}, 45.6)}) {
        const THistogramData histogram(series, MicrometresAutoRange);
        EXPECT_EQ(CountedValues(histogram), series.Count);
        EXPECT_EQ(histogram.Bars().front().Count, 1) << "the minimum is in class 0";
    }
}

TEST(HistogramData, IdenticalValuesAllGoToClassZeroOnASaneAxis)
{
    const THistogramData histogram(SeriesOf({50, 50, 50, 50}), MicrometresAutoRange);
    // Equal values give width 0, so all four land in class 0. A spread of 0 also means no curve
    // and no sigma marks. The axis is still widened around 50, and the count axis reaches 5 for a
    // count of 4.
    EXPECT_EQ(histogram.ClassWidth(), 0);
    EXPECT_EQ(histogram.Bars()[0].Count, 4);
    EXPECT_EQ(CountedValues(histogram), 4);
    EXPECT_LT(histogram.AxisMin(), 50);
    EXPECT_GT(histogram.AxisMax(), 50);
    EXPECT_EQ(histogram.CountAxisTop(), 5);
    EXPECT_TRUE(histogram.NormalCurve().empty());
    EXPECT_TRUE(histogram.SigmaMarks().empty());
}

TEST(HistogramData, AllZeroAndNegativeSeriesGetAnAxisAroundTheirValues)
{
    const THistogramData zeros(SeriesOf({0, 0, 0}), MicrometresAutoRange);
    EXPECT_LT(zeros.AxisMin(), 0);
    EXPECT_GT(zeros.AxisMax(), 0);

    // Scaling by 0.995 and 1.005 would turn a negative range inside out.
    const THistogramData negative(SeriesOf({-10, -5, -2}), MicrometresAutoRange);
    // Class 0 holds -10 and class 30 holds -2.
    EXPECT_LT(negative.AxisMin(), -10);
    EXPECT_GT(negative.AxisMax(), -2);
    EXPECT_EQ(CountedValues(negative), 3);
    EXPECT_EQ(negative.Bars()[0].Count, 1);
    EXPECT_EQ(negative.Bars()[30].Count, 1);
}

TEST(HistogramData, LimitsWidenClassesAndAxis)
{
    // The upper limit 100 raises Hi, while the classes still start at the minimum 20, so width is
    // (100 - 20) / 30. The axis widens further to include the lower limit 10.
    const THistogramData histogram(SeriesOf({20, 30, 40}, 100, 10), MicrometresAutoRange);
    EXPECT_EQ(histogram.Hi(), 100);
    EXPECT_DOUBLE_EQ(histogram.ClassWidth(), 80.0 / 30);
    EXPECT_LT(histogram.AxisMin(), 10);
    EXPECT_GT(histogram.AxisMax(), 100);
    EXPECT_EQ(histogram.UpperLimit(), 100);
    EXPECT_EQ(histogram.LowerLimit(), 10);
    EXPECT_EQ(histogram.UpperLimitText(), "100 um");
    EXPECT_EQ(histogram.LowerLimitText(), "10 um");
    EXPECT_EQ(histogram.MeanText(), "30.0 um");   // one extra decimal, as the statistics show it
    // Without limits, the limit text is empty.
    EXPECT_EQ(THistogramData(SeriesOf({20}), MicrometresAutoRange).UpperLimitText(), "");
}

TEST(HistogramData, NormalCurvePeaksAtTheMeanAndFitsTheCountAxis)
{
    // The values 10, 20, 30 give mean 20, standard deviation 10 and class width (30 - 10) / 30 =
    // 2/3.
    const THistogramData histogram(SeriesOf({10, 20, 30}), MicrometresAutoRange);
    // The curve has 601 points with point 300 at the mean. There are seven sigma marks from -3 to
    // 3 deviations, the first at 20 - 3 * 10 = -10.
    ASSERT_EQ(histogram.NormalCurve().size(), 601u);
    const TChartPoint &centre = histogram.NormalCurve()[300];
    EXPECT_DOUBLE_EQ(centre.X, 20);
    // scale = count * w / sigma = 3 * (20 / 30) / 10
    EXPECT_NEAR(centre.Y, NormalDensity(0) * 0.2, 1e-12);
    EXPECT_GE(histogram.CountAxisTop(), centre.Y);
    ASSERT_EQ(histogram.SigmaMarks().size(), 7u);
    EXPECT_EQ(histogram.SigmaMarks().front().Label, "-3x");
    EXPECT_DOUBLE_EQ(histogram.SigmaMarks().front().X, -10);
    EXPECT_EQ(histogram.SigmaMarks().back().Label, "3x");
}

TEST(ChartAxisUnit, OneUnitForTheWholeAxis)
{
    // FormatThickness alone would give 999 um and 1.1 mm.
    const THistogramData histogram(SeriesOf({999, 1100}), MicrometresAutoRange);
    // The largest value, 1100, decides the unit, so both ends are in mm: 0.999 and 1.1. With 999
    // as the largest value, the axis stays in um.
    EXPECT_EQ(histogram.Unit().UnitText(), "mm");
    EXPECT_DOUBLE_EQ(histogram.Lo(), 0.999);
    EXPECT_DOUBLE_EQ(histogram.Hi(), 1.1);

    const THistogramData small(SeriesOf({500, 999}), MicrometresAutoRange);
    EXPECT_EQ(small.Unit().UnitText(), "um");
    EXPECT_EQ(small.Hi(), 999);
}

TEST(ChartAxisUnit, RoundsAsFormatThicknessInThePickedUnit)
{
    struct TCase { int baseUnit; double largest; bool fixDecimal; };
    // The cases cover several base units, with and without fixed decimals.
    const TCase cases[] = {{tuMicrometre, 1500, false}, {tuMicrometre, 1.5e6, false}, {tuMils, 30000, false},
                           {tuMils, 100, true}, {tuBcmPerSquareInch, 10, false}, {tuInch, 10, false}};
    for (const TCase &c : cases) {
        TThicknessFormat format;
        format.BaseUnit = c.baseUnit;
        format.FixDecimal = c.fixDecimal;
        format.Decimal = 2;
        const TChartAxisUnit unit(format, c.largest);
        // The unit is the one FormatThickness picks for the largest value. Each value is then
        // formatted in that unit with auto range off, so values, texts and decimals must match,
        // including negatives and 1e13.
        EXPECT_EQ(unit.UnitIndex(), FormatThickness(c.largest, 0, format).UnitIndex);
        TThicknessFormat fixedUnit = format;
        fixedUnit.BaseUnit = unit.UnitIndex();
        fixedUnit.AutoRange = false;
        for (double value : {c.largest, 12.345, 254.0, -5.55, 1234.5678, 2.25, -2.75, 0.05, 1e13})
            for (int extra : {0, 1}) {
                const TFormattedThickness expected = FormatThickness(value, extra, fixedUnit);
                EXPECT_DOUBLE_EQ(unit.Value(value, extra), expected.Rounded) << value << " unit " << c.baseUnit;
                EXPECT_EQ(unit.Text(value, extra), expected.Text) << value << " unit " << c.baseUnit;
                EXPECT_EQ(unit.Decimals(value, extra), expected.Decimals) << value;
            }
    }
    // NoValue gives NaN and an empty text.
    EXPECT_TRUE(std::isnan(TChartAxisUnit(MicrometresAutoRange, 1).Value(NoValue, 0)));
    EXPECT_EQ(TChartAxisUnit(MicrometresAutoRange, 1).Text(NoValue, 0), "");
    TThicknessFormat comma;
    comma.DecimalSeparator = QLatin1Char(',');
    // 1500 um in mm with a comma separator gives "1,500 mm".
    EXPECT_EQ(TChartAxisUnit(comma, 1500).Text(1500, 0), "1,500 mm");
    // AxisLabelFormat(3) allows up to three optional decimals.
    EXPECT_EQ(AxisLabelFormat(3), "0.###");
}

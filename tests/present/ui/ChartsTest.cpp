/*
 * Tests that the histogram, trend and pie chart views build their Qt Charts series and axes from
 * the statistics of one series, and that chart pages of the batch views are built only when their
 * tab is first shown. SeriesOf turns a plain list of values into a calculated TStatData with
 * limits. FindSeries and HorizontalAxis look up chart parts by object name and by orientation, so
 * every check goes through names such as "HistoReadings". ChartsTest needs only an application
 * object, while ChartPagesTest uses the ShellFixture main window, writes .dv7 batch files into its
 * temporary dir and shows them through the file view.
 */
#include "app/ShellFixture.h"
#include "present/ui/FileView.h"
#include "present/DistributionPie.h"
#include "present/HistogramData.h"
#include "present/ui/BatchPageSet.h"
#include "present/ui/BatchViews.h"
#include "present/ui/DeferredPage.h"
#include "present/ui/DistributionPieChart.h"
#include "present/ui/HistogramChart.h"
#include "present/ui/TrendChart.h"
#include "store/batch/BatchObject.h"
#include "store/batch/StatData.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QTabWidget>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Each value becomes a reading with the same flag and weight. Calculate runs last, after the
// readings and both limits are in place, so the returned series carries statistics for exactly
// these inputs.
TStatData SeriesOf(const std::vector<double> &values, double upper, double lower)
{
    TStatData series(pcFN);
    // Reserving first avoids repeated regrowth when the trend test adds a million readings.
    series.Readings.reserve(values.size());
    for (double value : values)
        series.AddReading(value, true, 1);
    series.SetInput(siUpperLimit, upper);
    series.SetInput(siLowerLimit, lower);
    series.Calculate();
    return series;
}

// Returns the first series with a matching objectName. qobject_cast gives nullptr both when no
// series has the name and when the named series has another type, so a caller's ASSERT_NE catches
// either case.
template <typename TSeries>
TSeries *FindSeries(const QChart &chart, const QString &name)
{
    for (QAbstractSeries *series : chart.series()) {
        if (series->objectName() == name)
            return qobject_cast<TSeries *>(series);
    }
    return nullptr;
}

QValueAxis *HorizontalAxis(const QChart &chart)
{
    const QList<QAbstractAxis *> axes = chart.axes(Qt::Horizontal);
    // Exactly one horizontal axis is accepted, and none or several give nullptr, which also proves
    // that all series share one x axis. QCategoryAxis derives from QValueAxis, so the label test
    // can cast this result further.
    return axes.size() == 1 ? qobject_cast<QValueAxis *>(axes.front()) : nullptr;
}

class ChartsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
};

} // namespace

// Means from 950 um to 1100 um: FormatThickness alone would mix um and mm.
TEST_F(ChartsTest, HistogramBarsAreTheCoreClassesOnOneUnitAxis)
{
    // The limits 1150 and 900 lie outside the values, so both limit lines have a place on the
    // axis. The upper one is expected at x = 1.15 once shown in mm.
    const TStatData series = SeriesOf({950, 980, 999, 999, 1010, 1040, 1100, 1100, 1100}, 1150, 900);
    const THistogramData data(series, TThicknessFormat{});
    // The loop runs with and without limit lines. Bars, axis, mean and normal curve must come out
    // the same both times, and only the two limit series follow the flag.
    for (bool limitLines : {true, false}) {
        THistogramChart view(data, limitLines);
        const QChart &chart = *view.chart();

        auto *bars = FindSeries<QAreaSeries>(chart, QStringLiteral("HistoReadings"));
        ASSERT_NE(bars, nullptr);
        const QList<QPointF> outline = bars->upperSeries()->points();
        // The bar outline holds four points per class. For class i, points 4i and 4i+3 are the
        // left and right base corners, so their x midpoint is the class centre bar.X, and point
        // 4i+1 lies at the bar's height, the count.
        ASSERT_EQ(outline.size(), 4 * THistogramData::ClassCount);
        for (int i = 0; i < THistogramData::ClassCount; ++i) {
            const THistogramBar &bar = data.Bars()[static_cast<std::size_t>(i)];
            EXPECT_EQ(outline[4 * i + 1].y(), bar.Count) << "class " << i;
            EXPECT_DOUBLE_EQ((outline[4 * i].x() + outline[4 * i + 3].x()) / 2, bar.X) << "class " << i;
        }

        // One x axis in mm, shared by bars, curve and lines.
        QValueAxis *axis = HorizontalAxis(chart);
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(axis->titleText(), QStringLiteral("mm"));
        EXPECT_DOUBLE_EQ(axis->min(), data.AxisMin());
        EXPECT_DOUBLE_EQ(axis->max(), data.AxisMax());
        EXPECT_LT(axis->max(), 2) << "the values are in mm, not um";
        // Every shown series, limit lines included when present, must be attached to this one axis
        // exactly once.
        for (QAbstractSeries *shown : chart.series())
            EXPECT_EQ(shown->attachedAxes().count(axis), 1) << shown->objectName().toStdString();

        auto *upper = FindSeries<QLineSeries>(chart, QStringLiteral("HistoUpperLimit"));
        EXPECT_EQ(upper != nullptr, limitLines);
        EXPECT_EQ(FindSeries<QLineSeries>(chart, QStringLiteral("HistoLowerLimit")) != nullptr, limitLines);
        if (upper) {
            // The 1150 um upper limit appears at 1.15 on the mm axis.
            EXPECT_EQ(upper->at(0).x(), 1.15);
        }
        auto *mean = FindSeries<QLineSeries>(chart, QStringLiteral("HistoMean"));
        ASSERT_NE(mean, nullptr);
        EXPECT_EQ(mean->at(0).x(), data.Mean());
        EXPECT_NE(FindSeries<QLineSeries>(chart, QStringLiteral("HistoNormal")), nullptr);
    }
}

// The axis labels are laid out from round ticks: no "-0.0" beside a zero,
// and the user's decimal separator.
TEST_F(ChartsTest, AxisLabelsUseTheSeparatorAndShowZeroUnsigned)
{
    struct TCase { std::vector<double> values; QChar separator; QString expectedLabel; };
    // All zeros; values straddling zero (-0.4 to 0.3), where a rounded tick could print a signed
    // zero; and a comma separator, where the tick 10.4 must read "10,4". Every case sets no
    // limits.
    const TCase cases[] = {{{0, 0, 0}, QLatin1Char('.'), QStringLiteral("0.0")},
                           {{-0.4, 0.2, 0.3}, QLatin1Char('.'), QStringLiteral("0.0")},
                           {{10.5, 10.75, 11}, QLatin1Char(','), QStringLiteral("10,4")}};
    for (const TCase &c : cases) {
        TThicknessFormat format;
        format.DecimalSeparator = c.separator;
        THistogramChart view(THistogramData(SeriesOf(c.values, NoValue, NoValue), format), true);
        auto *axis = qobject_cast<QCategoryAxis *>(HorizontalAxis(*view.chart()));
        ASSERT_NE(axis, nullptr);
        const QStringList labels = axis->categoriesLabels();
        EXPECT_TRUE(labels.contains(c.expectedLabel)) << labels.join(QLatin1Char(' ')).toStdString();
        for (const QString &label : labels) {
            // A label that starts with "-0" and still parses to zero would be a signed zero.
            EXPECT_FALSE(label.startsWith(QStringLiteral("-0")) && label.toDouble() == 0) << label.toStdString();
            // No label may contain the other separator, so no tick falls back to a fixed format.
            EXPECT_FALSE(label.contains(c.separator == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.')))
                << label.toStdString();
        }
    }
}

// A million block means draw as at most two points per pixel column of the
// plot, extremes kept, and a narrower chart reduces them again.
TEST_F(ChartsTest, TrendOfAMillionValuesHoldsAtMostTwoPointsAPixelColumn)
{
    // A million readings are drawn from a normal distribution with mean 120 and deviation 15, then
    // rounded. Seed 3 makes every run draw the same values.
    std::vector<double> values(1000000);
    std::mt19937 random(3);
    std::normal_distribution<double> thickness(120, 15);
    std::generate(values.begin(), values.end(), [&] { return std::round(thickness(random)); });
    // Two extremes are planted, at indices 777777 and 123. They must survive the reduction and
    // appear at x 777778 and 124, because the chart's x is the one-based reading number.
    values[777777] = 400;
    values[123] = 5;
    const TStatData series = SeriesOf(values, 160, 90);

    TTrendChart view(series, TThicknessFormat{}, true);
    // The plot width is rounded up to whole pixel columns, and ReducedWidth must equal this value.
    const auto plotWidth = [&view] { return static_cast<int>(std::ceil(view.chart()->plotArea().width())); };
    // The second, narrower width checks that an already shown chart is reduced again for its
    // smaller plot.
    for (int width : {700, 450}) {
        view.resize(width, 400);
        // Only the first pass shows the view. A single processEvents must then be enough for the
        // reduction to match the plot, with no waiting.
        if (!view.isVisible()) {
            // Shown: reduced for its plot at once, before any resize pause.
            view.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(view.ReducedWidth(), plotWidth());
        }
        // After a resize the reduction may come later, so the value is polled for up to five
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(view.ReducedWidth(), plotWidth(), 5000);
        ASSERT_LT(view.ReducedWidth(), width);
        const QList<QPointF> points = view.Readings()->points();
        // Between one and two points per pixel column, that is, a minimum and a maximum per
        // column. For example, a 600-column plot holds 600 to 1200 points.
        EXPECT_LE(points.size(), 2 * view.ReducedWidth());
        EXPECT_GE(points.size(), view.ReducedWidth());
        EXPECT_TRUE(points.contains(QPointF(777778, 400)));
        EXPECT_TRUE(points.contains(QPointF(124, 5)));
        // The x axis still spans all million readings, not just the reduced points.
        EXPECT_DOUBLE_EQ(HorizontalAxis(*view.chart())->max(), 1000000);
    }
}

TEST_F(ChartsTest, PieSlicesCarryTheCoreLabelsInLimeBlueAndRed)
{
    // With limits 150 and 80, one value lies below, three lie between and one lies above the
    // limits. The three slices must match pie.Slices() in order, in lime, blue and red.
    const TStatData series = SeriesOf({50, 100, 110, 120, 200}, 150, 80);
    const TDistributionPie pie(series);
    TDistributionPieChart view(pie);
    auto *shown = FindSeries<QPieSeries>(*view.chart(), QStringLiteral("ReadingDistribution"));
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->count(), 3);
    const QColor colours[] = {QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 0, 0)};
    for (int i = 0; i < 3; ++i) {
        QPieSlice *slice = shown->slices().at(i);
        EXPECT_EQ(slice->label(), pie.Slices()[static_cast<std::size_t>(i)].Label);
        EXPECT_EQ(slice->value(), pie.Slices()[static_cast<std::size_t>(i)].Count);
        EXPECT_EQ(slice->color(), colours[i]);
    }
}

// The main window with the views bound, showing a batch file of three
// series with limits.
class ChartPagesTest : public ShellFixture
{
protected:
    // Built on references to main and its file view, so TearDown resets it before main.
    std::unique_ptr<TBatchViews> views;

    void TearDown() override
    {
        views.reset();
        main.reset();
    }

    // Writes charts<calType>.dv7 with three series of readings 100, 120 and 140, each shifted by
    // the series index (series 2 holds 102, 122 and 142), and limits 130 and 90. Statistics are
    // calculated before saving.
    QString WriteBatch(int calType)
    {
        const QString path = dir.filePath(QStringLiteral("charts%1.dv7").arg(calType));
        TBatchObject batch(path);
        batch.SetInteger(TBatchObject::ifCalTypeNumber, calType);
        batch.SetInteger(TBatchObject::ifSeriesCount, 3);
        for (int series = 0; series < 3; ++series) {
            TStatData &data = batch.Series(series);
            for (double value : {100.0, 120.0, 140.0})
                data.AddReading(value + series, true, 1);
            data.SetInput(siUpperLimit, 130);
            data.SetInput(siLowerLimit, 90);
        }
        batch.CalcStatistics();
        EXPECT_TRUE(batch.Save());
        return path;
    }
    void Show(const QString &path)
    {
        // processEvents lets the view's queued work run before the test checks the pages.
        main->FileView()->ShowFile(path);
        QCoreApplication::processEvents();
    }
    QTabWidget &Pages() const { return *main->FileView()->BatchPageControl(); }
    // Finds a series tab widget by object name anywhere under the batch pages, or nullptr.
    QTabWidget *SeriesTabs(const char *name) const { return Pages().findChild<QTabWidget *>(QString::fromLatin1(name)); }
};

// Histogram and trend of a series are built when their tab is first shown;
// the overview shows a pie per series while the calibration gives limits a meaning.
TEST_F(ChartPagesTest, ChartsAreBuiltWhenTheirTabIsFirstShown)
{
    Start();
    views = std::make_unique<TBatchViews>(*main, *main->FileView());
    main->resize(1000, 800);
    main->show();
    // With calibration type 1, the overview shows its per-series pie tabs.
    Show(WriteBatch(1));
    EXPECT_TRUE(SeriesTabs("OverviewSeries")->isVisibleTo(&Pages()));
    // The active window must still be the main window.
    EXPECT_EQ(QApplication::activeWindow(), main.get()) << "no part of the views opened a window of its own";

    auto *histogram = Pages().findChild<TDeferredPage *>(QStringLiteral("FrameHisto1"));
    auto *trend = Pages().findChild<TDeferredPage *>(QStringLiteral("FrameTrend1"));
    ASSERT_NE(histogram, nullptr);
    ASSERT_NE(trend, nullptr);
    // Before its tab is shown, the deferred histogram page holds no chart.
    EXPECT_EQ(histogram->findChild<THistogramChart *>(), nullptr);
    Pages().setCurrentIndex(views->PageSet()->PageIndex(bpHistogram));
    // Selecting tab 1 shows FrameHisto1, which builds its chart. The trend page, not yet shown,
    // stays without one.
    SeriesTabs("HistogramSeries")->setCurrentIndex(1);
    EXPECT_NE(histogram->findChild<THistogramChart *>(), nullptr);
    EXPECT_EQ(trend->findChild<TTrendChart *>(), nullptr);

    // Built on showing, the trend is reduced for its laid-out plot at once.
    Pages().setCurrentIndex(views->PageSet()->PageIndex(bpTrend));
    SeriesTabs("TrendSeries")->setCurrentIndex(1);
    QCoreApplication::processEvents();
    auto *trendChart = trend->findChild<TTrendChart *>();
    ASSERT_NE(trendChart, nullptr);
    // After a single processEvents, the new trend is already reduced to its laid-out plot width.
    EXPECT_EQ(trendChart->ReducedWidth(), static_cast<int>(std::ceil(trendChart->chart()->plotArea().width())));
    EXPECT_GT(trendChart->chart()->plotArea().width(), 300);

    // Calibration type 0 hides the overview pies.
    Show(WriteBatch(0));
    EXPECT_FALSE(SeriesTabs("OverviewSeries")->isVisibleTo(&Pages()));
}

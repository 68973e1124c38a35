/*
 * Shows one trend as a chart view: the readings line, a horizontal mean line and, when limitLines
 * is set, the upper and lower limit lines, over a value axis sized by ValueRange. The trend data
 * is first reduced for the screen width, which FReducedWidth records. ReduceToPlotWidth later
 * reduces it again for the real plot width and swaps the readings line's points. It runs once from
 * a queued call after showEvent, and after resizes through the single-shot FReduceTimer, which
 * plot-area changes restart only while the view is visible. An empty series gets only a title, and
 * FReadings stays null, which turns the reduction off.
 */
#include "present/ui/TrendChart.h"

#include "present/TrendData.h"
#include "present/ui/ChartBuilder.h"

#include <QChart>
#include <QGuiApplication>
#include <QLegend>
#include <QLineSeries>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

constexpr double ValueAxisPadShare = 0.05;
// Up to this many values each one is marked on the line.
constexpr int FewValues = 100;

QList<QPointF> PointsOf(const TTrendData &trend)
{
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(trend.Points().size()));
    for (const TChartPoint &point : trend.Points())
        points << QPointF(point.X, point.Y);
    return points;
}

// From the values, mean and limits, padded so the lines do not sit on the frame.
std::pair<double, double> ValueRange(const TTrendData &trend, bool limitLines)
{
    // Infinite starting bounds let the first value set both low and high.
    double low = INFINITY;
    double high = -INFINITY;
    for (const TChartPoint &point : trend.Points()) {
        low = std::min(low, point.Y);
        high = std::max(high, point.Y);
    }
    // With limitLines off the limits become NaN, so the loop skips them, and a NaN mean is skipped
    // the same way.
    for (double line : {trend.Mean(), limitLines ? trend.UpperLimit() : NAN, limitLines ? trend.LowerLimit() : NAN}) {
        if (!std::isnan(line)) {
            low = std::min(low, line);
            high = std::max(high, line);
        }
    }
    // Example: values from 10 to 30 give a pad of 1 and a range of 9 to 31. If every value is 20,
    // the span is 0, so the pad is 5% of 20 and the range is 19 to 21. If every value is 0, the
    // pad is 1.
    double pad = (high - low) * ValueAxisPadShare;
    // The negated test also catches a NaN pad.
    if (!(pad > 0))
        pad = std::fabs(high) > 0 ? std::fabs(high) * ValueAxisPadShare : 1.0;
    return {low - pad, high + pad};
}

// Before the plot has a width the screen's width bounds it.
int FirstWidth()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the width falls back to 1920, and the max with 1 keeps a reported
    // width positive.
    return screen ? std::max(screen->size().width(), 1) : 1920;
}

} // namespace

TTrendChart::TTrendChart(const TStatData &series, const TThicknessFormat &format, bool limitLines, QWidget *parent)
    : QChartView(parent)
    , FTrend(series, format, FirstWidth())
{
    auto *chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    // Room on the right for half the last axis label.
    chart->setMargins(QMargins(4, 4, 24, 4));
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);

    // Records the width FTrend was built for, so a later call that finds the same plot width skips
    // reducing again.
    FReducedWidth = FirstWidth();
    // No values: the view shows a title, skips the timer wiring and leaves FReadings null, so
    // showEvent and ReduceToPlotWidth do nothing.
    if (FTrend.ValueCount() == 0) {
        chart->setTitle(tr("This series has no values."));
        chart->legend()->hide();
        return;
    }
    TChartBuilder builder(*chart, FTrend.Unit().DecimalSeparator());
    builder.SetCountAxis(Qt::Horizontal, FTrend.XAxisMax());
    const auto [low, high] = ValueRange(FTrend, limitLines);
    builder.SetYAxis(low, high, FTrend.Unit().UnitText());
    AddLines(builder, limitLines);

    // Each plotAreaChanged restarts this single-shot timer, so a continuous resize reduces once,
    // ReduceDelayMs (150 ms) after the last change.
    FReduceTimer.setSingleShot(true);
    FReduceTimer.setInterval(ReduceDelayMs);
    connect(&FReduceTimer, &QTimer::timeout, this, &TTrendChart::ReduceToPlotWidth);
    connect(chart, &QChart::plotAreaChanged, this, [this] {
        if (isVisible())
            FReduceTimer.start();
    });
}

void TTrendChart::AddLines(TChartBuilder &builder, bool limitLines)
{
    const TTrendData &trend = FTrend;
    FReadings = builder.AddLine(QStringLiteral("TrendReadings"), tr("Readings"), PointsOf(trend),
                                TChartBuilder::LinePen(TChartBuilder::ReadingsColour, 1));
    // Whether markers show depends on the number of values, not on the number of reduced points,
    // so it never changes after a reduction.
    FReadings->setPointsVisible(trend.ValueCount() <= FewValues);
    // Each extra line runs from x = 0 to XAxisMax at one level, and a NaN level adds neither a
    // line nor a legend entry.
    const auto across = [&builder, &trend](const QString &name, const QString &legendText, double y, const QPen &pen) {
        if (!std::isnan(y))
            builder.AddLine(name, legendText, {QPointF(0, y), QPointF(trend.XAxisMax(), y)}, pen);
    };
    across(QStringLiteral("TrendMean"), tr("Mean"), trend.Mean(), TChartBuilder::LinePen(TChartBuilder::MeanColour, 2));
    if (!limitLines)
        return;
    across(QStringLiteral("TrendUpperLimit"), tr("Upper limit"), trend.UpperLimit(),
           TChartBuilder::LinePen(TChartBuilder::UpperLimitColour, 2, Qt::DashLine));
    across(QStringLiteral("TrendLowerLimit"), tr("Lower limit"), trend.LowerLimit(),
           TChartBuilder::LinePen(TChartBuilder::LowerLimitColour, 2, Qt::DashLine));
}

// Queued, so that the chart has laid out its plot for the shown size.
void TTrendChart::showEvent(QShowEvent *event)
{
    QChartView::showEvent(event);
    if (FReadings)
        QTimer::singleShot(0, this, &TTrendChart::ReduceToPlotWidth);
}

void TTrendChart::ReduceToPlotWidth()
{
    // Stopping the timer keeps a direct call, such as one for a report, from being followed by a
    // second reduction when the timer fires.
    FReduceTimer.stop();
    // A series without values has no line to reduce.
    if (!FReadings)
        return;
    // The width is rounded up, and a width below 1 means the plot has no layout yet, so nothing is
    // done.
    const int width = static_cast<int>(std::ceil(chart()->plotArea().width()));
    if (width < 1 || width == FReducedWidth)
        return;
    FTrend.Reduce(width);
    // replace swaps every point of the existing series at once, so its pen, name and legend entry
    // stay as they are.
    FReadings->replace(PointsOf(FTrend));
    FReducedWidth = width;
}

/*
 * Builds the histogram chart of a THistogramData through TChartBuilder. It sets an x axis over the
 * data's axis range and a vertical count axis, then adds the bars, the normal curve with its sigma
 * marks and labels, and the mean and limit lines. The axes are set first because, per the builder,
 * series added afterwards are attached to them. The bars are one area series over a single
 * outline, and the curve is one line series that drops to the axis at each sigma mark. Data
 * without values gets only a title and no axes.
 */
#include "present/ui/HistogramChart.h"

#include "present/HistogramData.h"
#include "present/ui/ChartBuilder.h"

#include <QAreaSeries>
#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QScatterSeries>

#include <cmath>

namespace {

// Share of the class width a bar covers, so neighbouring bars stay apart.
constexpr double BarShare = 0.8;
// Tops of the limit and mean lines as shares of the count axis.
constexpr double LimitLineTop = 0.92;
// The limit lines reach higher than the mean line, so their texts sit above the mean's. With a
// count axis top of 40, the limit lines end at 36.8 and the mean line at 34.
constexpr double MeanLineTop = 0.85;

// Used for the curve, its marks and, through the curve series, the sigma labels.
const QColor CurveColour(230, 120, 0);

// Each bar as four outline points, so one area series draws them all.
QList<QPointF> BarOutline(const THistogramData &data)
{
    // Identical values give classes of width 0: their bar takes a share of the axis.
    const double classWidth = data.ClassWidth() > 0 ? data.ClassWidth()
                                                    : (data.AxisMax() - data.AxisMin()) / THistogramData::ClassCount;
    // With a class width of 0.5 a bar is 0.4 wide, running from X−0.2 to X+0.2.
    const double half = classWidth * BarShare / 2;
    QList<QPointF> outline;
    // Reserves four points per class; the loop below appends four per bar.
    outline.reserve(4 * THistogramData::ClassCount);
    for (const THistogramBar &bar : data.Bars()) {
        // Each bar starts and ends at count 0, so the outline runs along the axis between bars and
        // only the bar tops enclose area.
        outline << QPointF(bar.X - half, 0) << QPointF(bar.X - half, bar.Count)
                << QPointF(bar.X + half, bar.Count) << QPointF(bar.X + half, 0);
    }
    return outline;
}

// The curve with a line down to the axis at each whole sigma.
QList<QPointF> CurveWithDrops(const THistogramData &data)
{
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(data.NormalCurve().size() + 2 * data.SigmaMarks().size()));
    // At most one mark is inserted per curve point, after the first point whose X reaches the
    // mark; marks still pending when the curve ends get no drop.
    auto mark = data.SigmaMarks().begin();
    for (const TChartPoint &point : data.NormalCurve()) {
        points << QPointF(point.X, point.Y);
        if (mark != data.SigmaMarks().end() && point.X >= mark->X) {
            // The line goes down to the axis and back up to the mark before the next curve point.
            // A point at 2.1 with a mark at 2.0 gives (2.1, y), (2.0, 0), (2.0, mark y), then the
            // following point.
            points << QPointF(mark->X, 0) << QPointF(mark->X, mark->Y);
            ++mark;
        }
    }
    return points;
}

} // namespace

THistogramChart::THistogramChart(const THistogramData &data, bool limitLines, QWidget *parent)
    : QChartView(parent)
{
    auto *chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    // Room on the right for half the last axis label.
    chart->setMargins(QMargins(4, 4, 24, 4));
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);

    // Returns before any axis or series is added, so an empty histogram is only the title.
    if (!data.HasValues()) {
        chart->setTitle(tr("This series has no values."));
        chart->legend()->hide();
        return;
    }
    // Axis labels use the decimal separator of the data's unit.
    TChartBuilder builder(*chart, data.Unit().DecimalSeparator());
    builder.SetXAxis(data.AxisMin(), data.AxisMax(), data.Unit().UnitText());
    builder.SetCountAxis(Qt::Vertical, data.CountAxisTop());
    AddBars(builder, data);
    AddNormalCurve(builder, data);
    AddMeanAndLimits(builder, data, limitLines);
}

void THistogramChart::AddBars(TChartBuilder &builder, const THistogramData &data)
{
    auto *outline = new QLineSeries;
    outline->replace(BarOutline(data));
    auto *bars = new QAreaSeries(outline);
    // Parenting the outline to the area series frees it together with the area series.
    outline->setParent(bars);
    bars->setObjectName(QStringLiteral("HistoReadings"));
    bars->setName(tr("Readings"));
    bars->setColor(TChartBuilder::ReadingsColour);
    // The border is the fill colour with its brightness divided by 1.3.
    bars->setBorderColor(TChartBuilder::ReadingsColour.darker(130));
    builder.AddSeries(bars);
}

void THistogramChart::AddNormalCurve(TChartBuilder &builder, const THistogramData &data)
{
    // Without a curve, the sigma marks and their labels are skipped as well.
    if (data.NormalCurve().empty())
        return;
    QLineSeries *curve = builder.AddLine(QStringLiteral("HistoNormal"), tr("Normal curve"), CurveWithDrops(data),
                                         TChartBuilder::LinePen(CurveColour, 1.5));
    auto *marks = new QScatterSeries;
    marks->setObjectName(QStringLiteral("HistoStdDev"));
    marks->setMarkerSize(6);
    marks->setColor(CurveColour);
    marks->setBorderColor(CurveColour);
    for (const TChartMark &mark : data.SigmaMarks())
        marks->append(mark.X, mark.Y);
    // Keeps the marks out of the legend; the curve's entry stands for them.
    builder.AddSeries(marks, false);
    // The texts are anchored on the curve series, so they take the curve's colour.
    for (const TChartMark &mark : data.SigmaMarks())
        builder.AddText(curve, QPointF(mark.X, mark.Y), mark.Label, TChartBuilder::tpAbove);
}

void THistogramChart::AddMeanAndLimits(TChartBuilder &builder, const THistogramData &data, bool limitLines)
{
    // Every line top is a share of the count axis top, so the lines stay inside the plot.
    const double top = data.CountAxisTop();
    AddVerticalLine(builder, QStringLiteral("HistoMean"), tr("Mean"), data.Mean(), MeanLineTop * top,
                    data.MeanText(), TChartBuilder::LinePen(TChartBuilder::MeanColour, 2), TChartBuilder::tpRight);
    // Without limitLines only the mean line is drawn.
    if (!limitLines)
        return;
    AddVerticalLine(builder, QStringLiteral("HistoUpperLimit"), tr("Upper limit"), data.UpperLimit(),
                    LimitLineTop * top, data.UpperLimitText(),
                    TChartBuilder::LinePen(TChartBuilder::UpperLimitColour, 2, Qt::DashLine), TChartBuilder::tpRight);
    // The two limit texts go on opposite sides of their lines: the upper limit's to the right, the
    // lower limit's to the left.
    AddVerticalLine(builder, QStringLiteral("HistoLowerLimit"), tr("Lower limit"), data.LowerLimit(),
                    LimitLineTop * top, data.LowerLimitText(),
                    TChartBuilder::LinePen(TChartBuilder::LowerLimitColour, 2, Qt::DashLine), TChartBuilder::tpLeft);
}

// A line from the axis up to top at x, with its text beside the top; none
// where x is missing.
void THistogramChart::AddVerticalLine(TChartBuilder &builder, const QString &name, const QString &legendText, double x,
                                      double top, const QString &text, const QPen &pen,
                                      TChartBuilder::TTextPlacement placement)
{
    // A NaN value draws no line, no text and no legend entry.
    if (std::isnan(x))
        return;
    // A two-point series from the axis straight up to top.
    QLineSeries *line = builder.AddLine(name, legendText, {QPointF(x, 0), QPointF(x, top)}, pen);
    builder.AddText(line, QPointF(x, top), text, placement);
}

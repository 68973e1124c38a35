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
constexpr double MeanLineTop = 0.85;

const QColor BarColour(70, 130, 180);
const QColor CurveColour(230, 120, 0);
const QColor MeanColour(0, 128, 0);
const QColor UpperColour(Qt::blue);
const QColor LowerColour(Qt::red);

// Each bar as four outline points, so one area series draws them all.
QList<QPointF> BarOutline(const THistogramData &data)
{
    // Identical values give classes of width 0: their bar takes a share of the axis.
    const double classWidth = data.ClassWidth() > 0 ? data.ClassWidth()
                                                    : (data.AxisMax() - data.AxisMin()) / THistogramData::ClassCount;
    const double half = classWidth * BarShare / 2;
    QList<QPointF> outline;
    outline.reserve(4 * THistogramData::ClassCount);
    for (const THistogramBar &bar : data.Bars()) {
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
    auto mark = data.SigmaMarks().begin();
    for (const TChartPoint &point : data.NormalCurve()) {
        points << QPointF(point.X, point.Y);
        if (mark != data.SigmaMarks().end() && point.X >= mark->X) {
            points << QPointF(mark->X, 0) << QPointF(mark->X, mark->Y);
            ++mark;
        }
    }
    return points;
}

QPen LinePen(const QColor &colour, qreal width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(colour, width, style);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

THistogramChart::THistogramChart(const THistogramData &data, bool limitLines, QWidget *parent)
    : QChartView(parent)
{
    auto *chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);

    if (!data.HasValues()) {
        chart->setTitle(tr("This series has no values."));
        chart->legend()->hide();
        return;
    }
    TChartBuilder builder(*chart, data.Unit().DecimalSeparator());
    builder.SetXAxis(data.AxisMin(), data.AxisMax(), data.Unit().UnitText());
    builder.SetCountAxis(Qt::Vertical, data.CountAxisTop());

    auto *outline = new QLineSeries;
    outline->replace(BarOutline(data));
    auto *bars = new QAreaSeries(outline);
    outline->setParent(bars);
    bars->setObjectName(QStringLiteral("HistoReadings"));
    bars->setName(tr("Readings"));
    bars->setColor(BarColour);
    bars->setBorderColor(BarColour.darker(130));
    builder.AddSeries(bars);

    if (!data.NormalCurve().empty()) {
        QLineSeries *curve = builder.AddLine(QStringLiteral("HistoNormal"), tr("Normal curve"), CurveWithDrops(data),
                                             LinePen(CurveColour, 1.5));
        auto *marks = new QScatterSeries;
        marks->setObjectName(QStringLiteral("HistoStdDev"));
        marks->setMarkerSize(6);
        marks->setColor(CurveColour);
        marks->setBorderColor(CurveColour);
        for (const TChartMark &mark : data.SigmaMarks())
            marks->append(mark.X, mark.Y);
        builder.AddSeries(marks, false);
        for (const TChartMark &mark : data.SigmaMarks())
            builder.AddText(curve, QPointF(mark.X, mark.Y), mark.Label, TChartBuilder::tpAbove);
    }

    const double top = data.CountAxisTop();
    QLineSeries *mean = builder.AddLine(QStringLiteral("HistoMean"), tr("Mean"),
                                        {QPointF(data.Mean(), 0), QPointF(data.Mean(), MeanLineTop * top)},
                                        LinePen(MeanColour, 2));
    builder.AddText(mean, QPointF(data.Mean(), MeanLineTop * top), data.MeanText(), TChartBuilder::tpRight);
    if (!limitLines)
        return;
    if (!std::isnan(data.UpperLimit())) {
        QLineSeries *upper = builder.AddLine(QStringLiteral("HistoUpperLimit"), tr("Upper limit"),
                                             {QPointF(data.UpperLimit(), 0), QPointF(data.UpperLimit(), LimitLineTop * top)},
                                             LinePen(UpperColour, 2, Qt::DashLine));
        builder.AddText(upper, QPointF(data.UpperLimit(), LimitLineTop * top), data.UpperLimitText(),
                        TChartBuilder::tpRight);
    }
    if (!std::isnan(data.LowerLimit())) {
        QLineSeries *lower = builder.AddLine(QStringLiteral("HistoLowerLimit"), tr("Lower limit"),
                                             {QPointF(data.LowerLimit(), 0), QPointF(data.LowerLimit(), LimitLineTop * top)},
                                             LinePen(LowerColour, 2, Qt::DashLine));
        builder.AddText(lower, QPointF(data.LowerLimit(), LimitLineTop * top), data.LowerLimitText(),
                        TChartBuilder::tpLeft);
    }
}

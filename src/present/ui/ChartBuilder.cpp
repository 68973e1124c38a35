/*
 * Helps build Qt charts with fixed colours, cosmetic pens, hand-laid axes and labelled lines. Axes
 * get evenly spaced ticks from NiceStep and labels with the builder's decimal separator. The last
 * X and Y axes are remembered, and each series added afterwards is attached to them, so axes must
 * be set before series are added. AddText puts a boxed label at a data point and places it again
 * whenever the plot area changes.
 */
#include "present/ui/ChartBuilder.h"

#include <QCategoryAxis>
#include <QChart>
#include <QFont>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include <cmath>

namespace {

// This is the most intervals NiceStep aims for; MakeAxis caps its loop at 2 * AxisTicks + 1 ticks.
constexpr int AxisTicks = 10;
// The gap, in scene units, between a label and its point.
constexpr double TextGap = 4;

} // namespace

TChartBuilder::TChartBuilder(QChart &chart, QChar decimalSeparator)
    : FChart(chart)
    , FDecimalSeparator(decimalSeparator)
{
    FChart.setAnimationOptions(QChart::NoAnimation);
}

const QColor TChartBuilder::ReadingsColour(70, 130, 180);
const QColor TChartBuilder::MeanColour(0, 128, 0);
const QColor TChartBuilder::UpperLimitColour(0, 0, 255);
const QColor TChartBuilder::LowerLimitColour(255, 0, 0);

QPen TChartBuilder::LinePen(const QColor &colour, qreal width, Qt::PenStyle style)
{
    QPen pen(colour, width, style);
    // A cosmetic pen keeps its width in pixels however the chart is scaled.
    pen.setCosmetic(true);
    return pen;
}

double TChartBuilder::NiceStep(double range, int maxTicks)
{
    // A range that is zero, negative, NaN or infinite, or no ticks, gives a step of 1.
    if (!(range > 0) || !std::isfinite(range) || maxTicks < 1)
        return 1;
    // Range 37 over 10 ticks gives a raw step of 3.7 and magnitude 1; 1 and 2 are too small, so
    // the step is 5. Range 0.12 gives 0.02.
    const double raw = range / maxTicks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double multiple : {1.0, 2.0, 5.0}) {
        if (multiple * magnitude >= raw)
            return multiple * magnitude;
    }
    // Reached when even 5 is too small: a raw step of 7 gives 10.
    return 10 * magnitude;
}

int TChartBuilder::StepDecimals(double step)
{
    // A step of 0.05 needs 2 decimals. The epsilon keeps a step of 0.1, whose log may round just
    // past 1, at 1 decimal.
    return step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}

// The ticks are laid out here rather than by the chart, which adds up the
// step and shows the tick at 0 as "-0.0"; the labels get the separator.
QValueAxis *TChartBuilder::MakeAxis(Qt::Orientation orientation, double min, double max, double step,
                                    const QString &title)
{
    auto *axis = new QCategoryAxis;
    axis->setRange(min, max);
    axis->setStartValue(min);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const int decimals = StepDecimals(step);
    // The first tick is the first multiple of the step at or above min. For example, min -3.7 with
    // step 2 gives ceil(-1.85) = -1, so the first tick is -2.
    const double first = std::ceil(min / step);
    // Counted, so that a step too small for the magnitude cannot loop forever.
    for (int tick = 0; tick <= 2 * AxisTicks + 1; ++tick) {
        const double value = (first + tick) * step + 0.0;   // + 0.0 turns -0 into 0
        // A tolerance keeps a tick equal to max despite rounding; the negated test also stops on
        // NaN.
        if (!(value <= max + step * 1e-9))
            break;
        QString label = QString::number(value, 'f', decimals);
        if (FDecimalSeparator != QLatin1Char('.'))
            label.replace(QLatin1Char('.'), FDecimalSeparator);
        axis->append(label, value);
    }
    axis->setTitleText(title);
    FChart.addAxis(axis, orientation == Qt::Horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    return axis;
}

QValueAxis *TChartBuilder::SetXAxis(double min, double max, const QString &title)
{
    FXAxis = MakeAxis(Qt::Horizontal, min, max, NiceStep(max - min, AxisTicks), title);
    return FXAxis;
}

QValueAxis *TChartBuilder::SetYAxis(double min, double max, const QString &title)
{
    FYAxis = MakeAxis(Qt::Vertical, min, max, NiceStep(max - min, AxisTicks), title);
    return FYAxis;
}

QValueAxis *TChartBuilder::SetCountAxis(Qt::Orientation orientation, double top)
{
    // Counts are whole numbers, so the step is at least 1: a top of 4 gives a nice step of 0.5,
    // raised to 1.
    const double step = std::max(1.0, NiceStep(top, AxisTicks));
    QValueAxis *axis = MakeAxis(orientation, 0, top, step, QString());
    (orientation == Qt::Horizontal ? FXAxis : FYAxis) = axis;
    return axis;
}

void TChartBuilder::AddSeries(QAbstractSeries *series, bool inLegend)
{
    FChart.addSeries(series);
    if (FXAxis)
        series->attachAxis(FXAxis);
    if (FYAxis)
        series->attachAxis(FYAxis);
    // AddLine puts a series in the legend only when it has legend text.
    if (!inLegend) {
        for (QLegendMarker *marker : FChart.legend()->markers(series))
            marker->setVisible(false);
    }
}

QLineSeries *TChartBuilder::AddLine(const QString &name, const QString &legendText, const QList<QPointF> &points,
                                    const QPen &pen)
{
    auto *line = new QLineSeries;
    line->setObjectName(name);
    line->setName(legendText);
    line->setPen(pen);
    line->replace(points);
    AddSeries(line, !legendText.isEmpty());
    return line;
}

void TChartBuilder::AddText(QXYSeries *series, QPointF at, const QString &text, TTextPlacement placement)
{
    // A pale box under the text keeps it readable over bars and lines.
    auto *box = new QGraphicsRectItem(&FChart);
    box->setPen(Qt::NoPen);
    box->setBrush(QColor(255, 255, 255, 190));
    box->setZValue(10);
    auto *item = new QGraphicsSimpleTextItem(text, box);
    // The text takes the series colour, darkened, so it is linked to its line.
    item->setBrush(series->pen().color().darker(120));
    QFont font = item->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    item->setFont(font);
    const QRectF textBox = item->boundingRect();
    // The box is widened by one unit on each side.
    box->setRect(textBox.adjusted(-1, 0, 1, 0));
    QChart *chart = &FChart;
    const auto place = [chart, series, box, textBox, at, placement] {
        const QPointF point = chart->mapToPosition(at, series);
        const QRectF plot = chart->plotArea();
        const double left = point.x() - textBox.width() - TextGap;
        const double right = point.x() + TextGap;
        double x = point.x() - textBox.width() / 2;
        // Beside a line near the frame the text goes to the side with room.
        if (placement == tpLeft)
            x = left < plot.left() ? right : left;
        else if (placement == tpRight)
            x = right + textBox.width() > plot.right() ? left : right;
        // The bottom of the box sits at the point; above placement lifts it by half the gap, and
        // any other placement leaves the text centred on the point.
        box->setPos(x, point.y() - textBox.height() - (placement == tpAbove ? TextGap / 2 : 0));
        // The label hides when its point leaves the plot area, allowing one unit of slack.
        box->setVisible(plot.adjusted(-1, -1, 1, 1).contains(point));
    };
    // The chart is the context, so the connection ends with the chart; place runs once now for the
    // first layout.
    QObject::connect(&FChart, &QChart::plotAreaChanged, &FChart, place);
    place();
}

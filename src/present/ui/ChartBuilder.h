#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPen>
#include <QString>

class QAbstractSeries;
class QChart;
class QLineSeries;
class QValueAxis;
class QXYSeries;

// Puts the common parts of the batch charts into a chart: numeric axes with
// round tick steps, named lines on those axes, and texts that stay beside a
// point of a series when the plot area moves. Numbers on the axes use the
// user's decimal separator.
class TChartBuilder
{
public:
    enum TTextPlacement { tpAbove, tpLeft, tpRight };

    TChartBuilder(QChart &chart, QChar decimalSeparator);

    // The x and y axes; every series added afterwards is attached to both.
    QValueAxis *SetXAxis(double min, double max, const QString &title);
    QValueAxis *SetYAxis(double min, double max, const QString &title);
    // A count axis: whole-number ticks only.
    QValueAxis *SetCountAxis(Qt::Orientation orientation, double top);

    void AddSeries(QAbstractSeries *series, bool inLegend = true);
    QLineSeries *AddLine(const QString &name, const QString &legendText, const QList<QPointF> &points, const QPen &pen);
    // A text beside the point of the series, in the series' colour.
    void AddText(QXYSeries *series, QPointF at, const QString &text, TTextPlacement placement);

    // Colours the charts share: upper limit blue and lower red as in the grid.
    static const QColor ReadingsColour;
    static const QColor MeanColour;
    static const QColor UpperLimitColour;
    static const QColor LowerLimitColour;
    // A pen of that width in pixels whatever the chart's scale.
    static QPen LinePen(const QColor &colour, qreal width, Qt::PenStyle style = Qt::SolidLine);

    // A round step (1, 2 or 5 times a power of ten) giving at most maxTicks
    // intervals over the range.
    static double NiceStep(double range, int maxTicks);
    // Decimals a tick label needs to show the step exactly.
    static int StepDecimals(double step);

private:
    QValueAxis *MakeAxis(Qt::Orientation orientation, double min, double max, double step, const QString &title);

    QChart &FChart;
    QValueAxis *FXAxis = nullptr;
    QValueAxis *FYAxis = nullptr;
    QChar FDecimalSeparator;
};

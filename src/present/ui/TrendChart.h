#pragma once

#include "present/TrendData.h"

#include <QChartView>
#include <QTimer>

class QLineSeries;
class TChartBuilder;
class TStatData;

// The trend page of one series: the block means in order, reduced to the
// smallest and largest value of each pixel column of the plot, with the
// mean line and, where limits apply, the limit lines. The series is reduced
// again for the plot's width when the chart is shown and once a resize has
// paused; a hidden chart does no work.
class TTrendChart : public QChartView
{
    Q_OBJECT

public:
    // limitLines: whether the batch's calibration gives the limits a meaning.
    TTrendChart(const TStatData &series, const TThicknessFormat &format, bool limitLines, QWidget *parent = nullptr);

    // The plot width in pixels the shown points were reduced for.
    int ReducedWidth() const { return FReducedWidth; }
    QLineSeries *Readings() const { return FReadings; }

    static constexpr int ReduceDelayMs = 150;

    // Reduces the points for the plot's present width at once (a chart
    // drawn without being shown, as in a report).
    void ReduceToPlotWidth();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void AddLines(TChartBuilder &builder, bool limitLines);

    TTrendData FTrend;
    QLineSeries *FReadings = nullptr;
    int FReducedWidth = 0;
    QTimer FReduceTimer;
};

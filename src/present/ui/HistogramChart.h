#pragma once

#include "present/ui/ChartBuilder.h"

#include <QChartView>

class THistogramData;

// The histogram page of one series: the 31 classes of the block means as
// bars on a numeric axis in one display unit, the normal curve with its
// sigma marks, the mean line and, where limits apply, the limit lines.
class THistogramChart : public QChartView
{
    Q_OBJECT

public:
    // limitLines: whether the batch's calibration gives the limits a meaning.
    THistogramChart(const THistogramData &data, bool limitLines, QWidget *parent = nullptr);

private:
    static void AddBars(TChartBuilder &builder, const THistogramData &data);
    static void AddNormalCurve(TChartBuilder &builder, const THistogramData &data);
    static void AddMeanAndLimits(TChartBuilder &builder, const THistogramData &data, bool limitLines);
    static void AddVerticalLine(TChartBuilder &builder, const QString &name, const QString &legendText, double x,
                                double top, const QString &text, const QPen &pen,
                                TChartBuilder::TTextPlacement placement);
};

#pragma once

#include <QChartView>

class TDistributionPie;

// The pie of one series' values within the limits (lime), above (blue) and
// below them (red), with the slice labels in the legend beside it.
class TDistributionPieChart : public QChartView
{
    Q_OBJECT

public:
    explicit TDistributionPieChart(const TDistributionPie &pie, QWidget *parent = nullptr);
};

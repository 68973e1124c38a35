/*
 * Builds a pie chart view from the slices of a TDistributionPie. Each slice becomes a pie slice
 * coloured by its kind, and the legend on the right carries the labels. When the pie has no
 * slices, the legend is hidden and a title says so instead.
 */
#include "present/ui/DistributionPieChart.h"

#include "present/DistributionPie.h"

#include <QChart>
#include <QLegend>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>

namespace {

QColor SliceColour(TDistributionPie::TSliceKind kind)
{
    // skAbove and skBelow return here; skWithin, and any value outside the enum, falls through to
    // the colour after the switch.
    switch (kind) {
    case TDistributionPie::skAbove: return QColor(0, 0, 255);
    case TDistributionPie::skBelow: return QColor(255, 0, 0);
    case TDistributionPie::skWithin: break;
    }
    return QColor(0, 255, 0);
}

} // namespace

TDistributionPieChart::TDistributionPieChart(const TDistributionPie &pie, QWidget *parent)
    : QChartView(parent)
{
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setAlignment(Qt::AlignRight);
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(90);

    auto *series = new QPieSeries;
    series->setObjectName(QStringLiteral("ReadingDistribution"));
    for (const TDistributionPie::TSlice &slice : pie.Slices()) {
        QPieSlice *shown = series->append(slice.Label, slice.Count);
        const QColor colour = SliceColour(slice.Kind);
        shown->setColor(colour);
        // A border would show as a radius on a lone full slice and as a
        // line for an empty one.
        shown->setPen(slice.Count > 0 ? QPen(colour) : QPen(Qt::NoPen));
    }
    chart->addSeries(series);
    // The legend and the title both depend only on whether the slice list is empty, so exactly one
    // of them shows.
    chart->legend()->setVisible(!pie.Slices().empty());
    if (pie.Slices().empty())
        chart->setTitle(tr("This series has no values."));
}

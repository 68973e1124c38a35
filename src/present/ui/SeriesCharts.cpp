#include "present/ui/SeriesCharts.h"

#include "present/DistributionPie.h"
#include "present/HistogramData.h"
#include "present/ui/DeferredPage.h"
#include "present/ui/DistributionPieChart.h"
#include "present/ui/HistogramChart.h"
#include "present/ui/TrendChart.h"
#include "store/batch/BatchObject.h"

#include <QVBoxLayout>

QWidget *TSeriesCharts::Build(TBatchPage page, const TBatchObject &batch, int series,
                              const TBatchViewOptions &options, QWidget *parent)
{
    if (series < 0 || series >= batch.SeriesCount())
        return nullptr;
    const TStatData &data = batch.Series(series);
    const bool limitLines = batch.CalTypeNumber() > 0;
    const TThicknessFormat format = options.Format;
    QWidget *chart = nullptr;
    QString name;
    switch (page) {
    case bpOverview:
        chart = new TDistributionPieChart(TDistributionPie(data), parent);
        name = QStringLiteral("OverviewPie");
        break;
    case bpHistogram:
        chart = new TDeferredPage([&data, format, limitLines](QWidget *owner) {
            return new THistogramChart(THistogramData(data, format), limitLines, owner);
        }, parent);
        name = QStringLiteral("FrameHisto");
        break;
    case bpTrend:
        chart = new TDeferredPage([&data, format, limitLines](QWidget *owner) {
            return new TTrendChart(data, format, limitLines, owner);
        }, parent);
        name = QStringLiteral("FrameTrend");
        break;
    default:
        return nullptr;
    }
    chart->setObjectName(series == 0 ? name : name + QString::number(series));
    return chart;
}

QString TSeriesCharts::SeriesPagesName(TBatchPage page)
{
    switch (page) {
    case bpOverview: return QStringLiteral("OverviewSeries");
    case bpHistogram: return QStringLiteral("HistogramSeries");
    case bpTrend: return QStringLiteral("TrendSeries");
    default: return {};
    }
}

QWidget *TSeriesCharts::WithPies(QWidget *overview, QWidget *pieTabs, const TBatchObject &batch)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(overview, 3);
    layout->addWidget(pieTabs, 2);
    // Only once it has a parent: showing a widget without one opens a window.
    pieTabs->setVisible(batch.CalTypeNumber() > 0);
    return page;
}

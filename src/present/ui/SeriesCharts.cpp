#include "present/ui/SeriesCharts.h"

#include "present/DistributionPie.h"
#include "present/HistogramData.h"
#include "present/ui/DeferredPage.h"
#include "present/ui/DistributionPieChart.h"
#include "present/ui/HistogramChart.h"
#include "present/ui/TrendChart.h"
#include "store/batch/BatchObject.h"

#include <QSplitter>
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
    // The batch fields keep the height they need; the pies take what is left
    // and the person can move the border.
    auto *page = new QSplitter(Qt::Vertical);
    page->setChildrenCollapsible(false);
    page->addWidget(overview);
    page->addWidget(pieTabs);
    page->setStretchFactor(0, 0);
    page->setStretchFactor(1, 1);
    // A chart asks for much room; here it gets what the fields leave over.
    overview->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    pieTabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    pieTabs->setMinimumHeight(120);
    // Only once it has a parent: showing a widget without one opens a window.
    pieTabs->setVisible(batch.CalTypeNumber() > 0);
    return page;
}

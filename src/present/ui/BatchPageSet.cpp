#include "present/ui/BatchPageSet.h"

#include "present/DistributionPie.h"
#include "present/HistogramData.h"
#include "present/OverviewTexts.h"
#include "present/ReadingGridModel.h"
#include "present/StatisticsTexts.h"
#include "present/ui/DeferredPage.h"
#include "present/ui/DistributionPieChart.h"
#include "present/ui/HistogramChart.h"
#include "present/ui/OverviewPage.h"
#include "present/ui/ReadingGrid.h"
#include "present/ui/StatisticsPage.h"
#include "present/ui/TrendChart.h"
#include "store/batch/BatchObject.h"

#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

TBatchPageSet::TBatchPageSet(QTabWidget &pages, TBatchObject &batch, const TBatchViewOptions &options)
    : FPages(pages)
    , FBatch(batch)
    , FOptions(options)
{
}

TBatchPageSet::~TBatchPageSet()
{
    Clear();
}

void TBatchPageSet::Clear()
{
    while (FPages.count() > 0) {
        QWidget *page = FPages.widget(0);
        FPages.removeTab(0);
        delete page;
    }
    FPageKinds.clear();
    FGrids.clear();
    FModels.clear();
}

void TBatchPageSet::Fill()
{
    const bool refill = !FPageKinds.empty();
    const TBatchPage shownPage = refill && FPages.currentIndex() >= 0
                                     ? FPageKinds.at(static_cast<std::size_t>(FPages.currentIndex()))
                                     : TBatchPages::FirstPage(FOptions);
    Clear();
    const int seriesCount = std::max(FBatch.SeriesCount(), 1);
    FSeriesShown = std::min(FSeriesShown, seriesCount - 1);
    for (int series = 0; series < FBatch.SeriesCount(); ++series)
        FModels.push_back(std::make_unique<TReadingGridModel>(FBatch, series, FOptions));
    FGrids.resize(FModels.size());

    for (const TBatchPageTab &tab : TBatchPages::PageTabs(FOptions)) {
        const int index = FPages.addTab(BuildPage(tab.Page), tab.Caption);
        FPages.setTabVisible(index, tab.Visible);
        FPageKinds.push_back(tab.Page);
    }
    FPages.setCurrentIndex(std::max(PageIndex(shownPage), 0));
}

QWidget *TBatchPageSet::BuildPage(TBatchPage page)
{
    switch (page) {
    case bpOverview:
        return BuildOverview();
    case bpStatistics:
    case bpReadings:
    case bpHistogram:
    case bpTrend:
        return BuildSeriesPages(page);
    case bpPictures:
        return NotShownYet(tr("The pictures are not shown yet."));
    case bpNotes:
        return NotShownYet(tr("The notes are not shown yet."));
    }
    return NotShownYet(QString());
}

QWidget *TBatchPageSet::BuildSeriesPages(TBatchPage page)
{
    auto *seriesPages = new QTabWidget;
    seriesPages->setObjectName(SeriesPagesName(page));
    seriesPages->setDocumentMode(true);
    seriesPages->setTabPosition(QTabWidget::South);
    const std::vector<TSeriesTab> tabs = TBatchPages::SeriesTabs(FBatch.SeriesCount());
    for (const TSeriesTab &tab : tabs) {
        const int index = seriesPages->addTab(BuildSeriesPage(page, tab.Series, seriesPages), tab.Caption);
        // A tab widget whose only tab is hidden shows no page at all: a lone
        // series keeps its tab and loses the tab bar instead.
        if (tabs.size() > 1)
            seriesPages->setTabVisible(index, tab.Visible);
    }
    seriesPages->tabBar()->setVisible(tabs.size() > 1);
    seriesPages->setCurrentIndex(FSeriesShown);
    connect(seriesPages, &QTabWidget::currentChanged, this, [this](int index) { FSeriesShown = index; });
    return seriesPages;
}

QWidget *TBatchPageSet::BuildSeriesPage(TBatchPage page, int series, QWidget *parent)
{
    if (series >= FBatch.SeriesCount())
        return NotShownYet(tr("This batch has no readings."));
    if (QWidget *chart = BuildChart(page, series, parent))
        return chart;
    if (page == bpStatistics) {
        auto *stat = new TStatisticsPage(TStatisticsTexts::Of(FBatch, series, FOptions), parent);
        stat->setObjectName(series == 0 ? QStringLiteral("FrameStat") : QStringLiteral("FrameStat%1").arg(series));
        return Scrollable(stat);
    }
    auto *grid = new TReadingGrid(*FModels.at(static_cast<std::size_t>(series)), parent);
    grid->setObjectName(series == 0 ? QStringLiteral("ReadingList") : QStringLiteral("ReadingList%1").arg(series));
    FGrids.at(static_cast<std::size_t>(series)) = grid;
    connect(grid, &TReadingGrid::ReadingsChanged, this, &TBatchPageSet::RequestRefresh);
    return grid;
}

// A low pane scrolls its page instead of squeezing its rows together.
QWidget *TBatchPageSet::Scrollable(QWidget *page)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(page);
    return area;
}

QWidget *TBatchPageSet::NotShownYet(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: grey;"));
    return label;
}

// Queued, so that the grid whose menu asked is not freed under its handler.
void TBatchPageSet::RequestRefresh()
{
    if (FRefreshPending)
        return;
    FRefreshPending = true;
    QTimer::singleShot(0, this, [this] {
        FRefreshPending = false;
        Refresh();
    });
}

void TBatchPageSet::Refresh()
{
    CollectEdits();
    FBatch.CalcStatistics();
    Fill();
}

bool TBatchPageSet::CollectEdits()
{
    for (const QPointer<TReadingGrid> &grid : FGrids) {
        if (grid)
            grid->CommitOpenEditor();
    }
    bool changed = false;
    for (const auto &model : FModels)
        changed = model->CollectEdits() || changed;
    return changed;
}

TReadingGrid *TBatchPageSet::Grid(int series) const
{
    if (series < 0 || series >= static_cast<int>(FGrids.size()))
        return nullptr;
    return FGrids.at(static_cast<std::size_t>(series));
}

int TBatchPageSet::PageIndex(TBatchPage page) const
{
    const auto found = std::find(FPageKinds.begin(), FPageKinds.end(), page);
    return found == FPageKinds.end() ? -1 : static_cast<int>(found - FPageKinds.begin());
}

QString TBatchPageSet::SeriesPagesName(TBatchPage page)
{
    switch (page) {
    case bpOverview: return QStringLiteral("OverviewSeries");
    case bpStatistics: return QStringLiteral("StatisticsSeries");
    case bpHistogram: return QStringLiteral("HistogramSeries");
    case bpTrend: return QStringLiteral("TrendSeries");
    default: return QStringLiteral("ReadingsSeries");
    }
}

// The batch's fields above the distribution pie of each series; the pies
// only where the calibration gives the limits a meaning.
QWidget *TBatchPageSet::BuildOverview()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TOverviewPage(TOverviewTexts::Of(FBatch, FOptions)));
    QWidget *pies = BuildSeriesPages(bpOverview);
    pies->setVisible(FBatch.CalTypeNumber() > 0);
    layout->addWidget(pies, 1);
    return Scrollable(page);
}

// The chart of a series on the overview, histogram and trend pages; null on
// other pages. Histogram and trend are built when their tab is first shown.
QWidget *TBatchPageSet::BuildChart(TBatchPage page, int series, QWidget *parent)
{
    const TStatData &data = FBatch.Series(series);
    const bool limitLines = FBatch.CalTypeNumber() > 0;
    const TThicknessFormat format = FOptions.Format;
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

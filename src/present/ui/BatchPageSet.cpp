#include "present/ui/BatchPageSet.h"

#include "present/OverviewTexts.h"
#include "present/ReadingGridModel.h"
#include "present/StatisticsTexts.h"
#include "present/ui/OverviewPage.h"
#include "present/ui/ReadingGrid.h"
#include "present/ui/SeriesCharts.h"
#include "present/ui/StatisticsPage.h"
#include "store/batch/BatchObject.h"

#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>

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
        QWidget *page = BuildPage(tab.Page);
        if (tab.Page == bpOverview)
            page = TSeriesCharts::WithPies(page, BuildSeriesPages(bpOverview), FBatch);
        const int index = FPages.addTab(page, tab.Caption);
        FPages.setTabVisible(index, tab.Visible);
        FPageKinds.push_back(tab.Page);
    }
    FPages.setCurrentIndex(std::max(PageIndex(shownPage), 0));
}

QWidget *TBatchPageSet::BuildPage(TBatchPage page)
{
    switch (page) {
    case bpOverview:
        return Scrollable(new TOverviewPage(TOverviewTexts::Of(FBatch, FOptions)));
    case bpStatistics:
    case bpReadings:
        return BuildSeriesPages(page);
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
    seriesPages->setObjectName(page == bpStatistics ? QStringLiteral("StatisticsSeries")
                                                    : QStringLiteral("ReadingsSeries"));
    if (const QString chartPages = TSeriesCharts::SeriesPagesName(page); !chartPages.isEmpty())
        seriesPages->setObjectName(chartPages);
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
    if (QWidget *chart = TSeriesCharts::Build(page, FBatch, series, FOptions, parent))
        return chart;
    if (series >= FBatch.SeriesCount())
        return NotShownYet(tr("This batch has no readings."));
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

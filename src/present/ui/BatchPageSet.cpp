/*
 * Builds the tab pages of one batch inside a page control that belongs to the caller, and carries
 * what is typed on them back into the batch. Fill remembers the shown page and the focused field,
 * deletes every tab, then builds one page per entry of TBatchPages::PageTabs. Series pages hold a
 * south-side tab widget with one tab per series. Grid models, grids and statistics frames sit in
 * per-series vectors that Fill sizes; grids and frames are QPointers, so a deleted widget reads as
 * null. Grid, overview, picture and notes edits reach the batch through CollectEdits, while limit
 * and block-size fields write into it when left; both paths end in RequestRefresh, and the owner
 * later calls Refresh.
 */
#include "present/ui/BatchPageSet.h"

#include "base/UserDialog.h"
#include "present/OverviewTexts.h"
#include "present/ReadingGridModel.h"
#include "present/StatisticsTexts.h"
#include "present/ui/DeferredPage.h"
#include "present/ui/FieldEntryWatch.h"
#include "present/ui/NotesEditor.h"
#include "present/ui/OverviewPage.h"
#include "present/ui/PicturesPage.h"
#include "present/ui/ReadingGrid.h"
#include "present/ui/SeriesCharts.h"
#include "present/ui/StatisticsPage.h"
#include "store/batch/BatchObject.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>

#include <algorithm>

TBatchPageSet::TBatchPageSet(QTabWidget &pages, TBatchObject &batch, const TBatchViewOptions &options,
                             IUserDialog &dialog)
    : FPages(pages)
    , FBatch(batch)
    , FOptions(options)
    , FDialog(dialog)
    , FPictures(dialog)
    , FEntryWatch(new TFieldEntryWatch(this))
{
    // The watch's Entered signal is passed on unchanged as BatchInformationEntered.
    connect(FEntryWatch, &TFieldEntryWatch::Entered, this, &TBatchPageSet::BatchInformationEntered);
}

TBatchPageSet::~TBatchPageSet()
{
    // The page control outlives this object, so the pages, whose handlers capture this object, are
    // deleted here rather than left in it.
    Clear();
}

void TBatchPageSet::Clear()
{
    // removeTab leaves the widget alive, so each page is taken from the front and deleted once it
    // is out of the control.
    while (FPages.count() > 0) {
        QWidget *page = FPages.widget(0);
        FPages.removeTab(0);
        delete page;
    }
    // The models are unique_ptrs and die here with their edits, so any edits must be collected
    // before a Clear, as Refresh does.
    FPageKinds.clear();
    FGrids.clear();
    FStatPages.clear();
    FModels.clear();
}

void TBatchPageSet::Fill()
{
    // A non-empty FPageKinds marks a refill. The kind of the current tab is kept rather than its
    // index, so the same kind of page is shown again even if its position changed.
    const bool refill = !FPageKinds.empty();
    const TBatchPage shownPage = refill && FPages.currentIndex() >= 0
                                     ? FPageKinds.at(static_cast<std::size_t>(FPages.currentIndex()))
                                     : TBatchPages::FirstPage(FOptions);
    // Only a line edit inside the pages counts. Its object name is kept because Clear deletes the
    // widget itself.
    QWidget *focused = QApplication::focusWidget();
    const QString focusedField = qobject_cast<QLineEdit *>(focused) && FPages.isAncestorOf(focused)
                                     ? focused->objectName()
                                     : QString();
    Clear();
    FPictures.Assign(FBatch.Pictures());
    // The series shown is clamped to the last series, with at least one counted. For example, 3
    // with a batch of 2 series gives 1, and with 0 series it gives 0.
    const int seriesCount = std::max(FBatch.SeriesCount(), 1);
    FSeriesShown = std::min(FSeriesShown, seriesCount - 1);
    // The vectors get one slot per actual series, possibly none. Tabs for a series past that count
    // get a placeholder in BuildSeriesPage, before any slot is touched.
    FModels.resize(static_cast<std::size_t>(FBatch.SeriesCount()));
    FGrids.resize(FModels.size());
    FStatPages.resize(FModels.size());

    for (const TBatchPageTab &tab : TBatchPages::PageTabs(FOptions)) {
        QWidget *page = BuildPage(tab.Page);
        // The overview tab holds the overview page combined by TSeriesCharts::WithPies with a
        // second set of series pages, built here for the overview kind.
        if (tab.Page == bpOverview)
            page = TSeriesCharts::WithPies(page, BuildSeriesPages(bpOverview), FBatch);
        const int index = FPages.addTab(page, tab.Caption);
        FPages.setTabVisible(index, tab.Visible);
        // FPageKinds stays parallel to the tab indexes, hidden tabs included, which PageIndex and
        // the refill above rely on.
        FPageKinds.push_back(tab.Page);
    }
    // PageIndex gives -1 when the remembered kind is no longer a tab; max turns that into the
    // first tab.
    FPages.setCurrentIndex(std::max(PageIndex(shownPage), 0));
    // Runs after the current index is set, because RestoreFocus searches only the page now shown.
    RestoreFocus(focusedField);
}

QWidget *TBatchPageSet::BuildPage(TBatchPage page)
{
    switch (page) {
    case bpOverview:
        // FOverview is a QPointer and reads null once Clear deletes the page. Its fields are
        // watched for entry, and a refused character makes the dialog beep.
        FOverview = new TOverviewPage(TOverviewTexts::Of(FBatch, FOptions));
        WatchFields(FOverview->EditableFields());
        connect(FOverview, &TOverviewPage::CharacterRefused, this, [this] { FDialog.Beep(); });
        return Scrollable(FOverview);
    case bpStatistics:
    case bpReadings:
        return BuildSeriesPages(page);
    case bpHistogram:
    case bpTrend:
        return BuildSeriesPages(page);
    case bpPictures:
        return BuildPicturesPage();
    case bpNotes:
        return BuildNotesPage();
    }
    // A kind the switch does not handle gets an empty grey label.
    return NotShownYet(QString());
}

QWidget *TBatchPageSet::BuildSeriesPages(TBatchPage page)
{
    auto *seriesPages = new QTabWidget;
    // The name is first chosen by kind and then replaced by the chart name when TSeriesCharts
    // gives one, so histogram and trend start as ReadingsSeries.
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
    // Every series tab widget opens on the same series, so choosing a series on one page carries
    // over to all pages after the next Fill.
    seriesPages->setCurrentIndex(FSeriesShown);
    // Connected only after the tabs are added and the index is set, so the currentChanged that the
    // first addTab emits does not reset FSeriesShown to 0.
    connect(seriesPages, &QTabWidget::currentChanged, this, [this](int index) { FSeriesShown = index; });
    return seriesPages;
}

QWidget *TBatchPageSet::BuildSeriesPage(TBatchPage page, int series, QWidget *parent)
{
    // A chart built by TSeriesCharts for this kind and series wins. Only when there is none do
    // statistics and readings get their own pages.
    if (QWidget *chart = TSeriesCharts::Build(page, FBatch, series, FOptions, parent))
        return chart;
    // This check also keeps the FGrids and FStatPages .at() calls in the builders below within
    // range.
    if (series >= FBatch.SeriesCount())
        return NotShownYet(tr("This batch has no readings."));
    if (page == bpStatistics)
        return BuildStatisticsPage(series, parent);
    // The rows of a long series are built when the page is first shown.
    return new TDeferredPage([this, series](QWidget *page) { return BuildReadingGrid(series, page); }, parent);
}

QWidget *TBatchPageSet::BuildReadingGrid(int series, QWidget *parent)
{
    auto *grid = new TReadingGrid(GridModel(series), parent);
    // Series 0 keeps the plain name and later series get their index appended: ReadingList,
    // ReadingList1, ReadingList2.
    grid->setObjectName(series == 0 ? QStringLiteral("ReadingList") : QStringLiteral("ReadingList%1").arg(series));
    // Stored so that Grid and CollectEdits find it; the QPointer slot clears itself when Clear
    // deletes the page.
    FGrids.at(static_cast<std::size_t>(series)) = grid;
    // A reading change only asks for a refresh, because the refresh deletes this very grid.
    connect(grid, &TReadingGrid::ReadingsChanged, this, &TBatchPageSet::RequestRefresh);
    return grid;
}

QWidget *TBatchPageSet::BuildStatisticsPage(int series, QWidget *parent)
{
    auto *stat = new TStatisticsPage(TStatisticsTexts::Of(FBatch, series, FOptions), parent);
    stat->setObjectName(series == 0 ? QStringLiteral("FrameStat") : QStringLiteral("FrameStat%1").arg(series));
    FStatPages.at(static_cast<std::size_t>(series)) = stat;
    WatchFields(stat->EditableFields());
    // The series is captured so the limit and block-size handlers know which frame was edited.
    // BlockSizeLeft takes none because the block size belongs to the batch.
    connect(stat, &TStatisticsPage::LimitFieldLeft, this,
            [this, series](TLimitField field, const QString &text) { LimitFieldLeft(series, field, text); });
    connect(stat, &TStatisticsPage::BlockSizeEdited, this,
            [this, series](const QString &text) { BlockSizeEdited(series, text); });
    connect(stat, &TStatisticsPage::BlockSizeLeft, this, &TBatchPageSet::BlockSizeLeft);
    return Scrollable(stat);
}

QWidget *TBatchPageSet::BuildNotesPage()
{
    auto *notes = new TNotesEditor;
    notes->setObjectName(QStringLiteral("NotesEditor"));
    notes->SetDialog(&FDialog);
    notes->LoadNotes(FBatch.Notes());
    FNotes = notes;
    return notes;
}

QWidget *TBatchPageSet::BuildPicturesPage()
{
    // The page edits FPictures, which Fill reloads from the batch, and gets the folder of the
    // batch file.
    return new TPicturesPage(FPictures, FDialog, QFileInfo(FBatch.FileName()).absolutePath());
}

void TBatchPageSet::WatchFields(const QList<QLineEdit *> &fields)
{
    for (QLineEdit *field : fields)
        FEntryWatch->Watch(field);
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

// The owner refreshes through its event queue, so that the grid or field
// that asked is not freed under its handler; requests until then are one.
void TBatchPageSet::RequestRefresh()
{
    if (FRefreshPending)
        return;
    FRefreshPending = true;
    emit RefreshRequested();
}

void TBatchPageSet::Refresh()
{
    // The flag is cleared first so that requests made while collecting or filling lead to a new
    // refresh. CollectEdits must come before Fill, which deletes the widgets and models holding
    // the edits.
    FRefreshPending = false;
    CollectEdits();
    FBatch.CalcStatistics();
    Fill();
}

void TBatchPageSet::CollectEdits()
{
    // Editors still open in a grid are committed first, so the models' CollectEdits below see the
    // value being typed.
    for (const QPointer<TReadingGrid> &grid : FGrids) {
        if (grid)
            grid->CommitOpenEditor();
    }
    if (FOverview)
        FOverview->Edits().StoreInto(FBatch);
    for (const auto &model : FModels) {
        if (model)
            model->CollectEdits();
    }
    // The picture list is stored on every collect, unlike the notes below.
    FPictures.StoreInto(FBatch);
    // Notes that were only looked at keep their bytes: viewing never writes.
    if (FNotes && FNotes->IsModified())
        FBatch.SetNotes(FNotes->TakeNotes());
}

TNotesEditor *TBatchPageSet::Notes() const
{
    return FNotes;
}

void TBatchPageSet::AddPictures(const std::vector<TBatchPicture> &pictures)
{
    // The pictures only join the list here; they reach the batch with the next CollectEdits.
    for (const TBatchPicture &picture : pictures)
        FPictures.Add(picture.Name, picture.Data);
}

// Leaving a limit or NDFT field stores the limits into the series of its
// frame; the views show them after the refresh.
void TBatchPageSet::LimitFieldLeft(int series, TLimitField field, const QString &text)
{
    TStatData &data = FBatch.Series(series);
    // The text is read in the base unit of the options and stored straight into the series data,
    // not through CollectEdits.
    TLimitEditing::Store(data, TLimitEditing::Edit(data, field, text, FOptions.Format.BaseUnit));
    RequestRefresh();
}

// The block size belongs to the batch: every frame shows what is typed.
void TBatchPageSet::BlockSizeEdited(int series, const QString &text)
{
    for (std::size_t other = 0; other < FStatPages.size(); ++other) {
        // The frame being typed in is skipped. A series of -1, as BlockSizeLeft passes, updates
        // every frame.
        if (static_cast<int>(other) != series && FStatPages[other])
            FStatPages[other]->SetBlockSizeText(text);
    }
}

void TBatchPageSet::BlockSizeLeft(const QString &text)
{
    const TBlockSizeEntry entry = TLimitEditing::ParseBlockSize(text);
    // A refused entry shows its message and puts the batch's current block size back into every
    // frame.
    if (entry.State == bsRefused) {
        FDialog.ShowMessage(entry.Message);
        BlockSizeEdited(-1, QString::number(FBatch.BlockSize()));
        return;
    }
    // Only a valid value that differs from the batch's is stored and refreshed; any other state,
    // or the same value, changes nothing.
    if (entry.State == bsValid && entry.Value != FBatch.BlockSize()) {
        FBatch.SetInteger(TBatchObject::ifBlockSize, entry.Value);
        RequestRefresh();
    }
}

// The innermost page shown: the series frame on the series pages.
QWidget *TBatchPageSet::ShownPage() const
{
    QWidget *page = FPages.currentWidget();
    if (auto *series = qobject_cast<QTabWidget *>(page))
        return series->currentWidget();
    return page;
}

// The field that had the focus before the pages were built anew gets it
// back, so typing Tab through the limits is not broken by each refresh.
void TBatchPageSet::RestoreFocus(const QString &fieldName)
{
    // An empty name means no field had the focus. Only the shown page is searched, so a field on
    // another page or series does not get it back.
    QWidget *page = fieldName.isEmpty() ? nullptr : ShownPage();
    if (auto *field = page ? page->findChild<QLineEdit *>(fieldName) : nullptr)
        field->setFocus(Qt::OtherFocusReason);
}

TStatisticsPage *TBatchPageSet::StatisticsPage(int series) const
{
    // Out of range gives null, and so does a frame that was never built or has been deleted.
    if (series < 0 || series >= static_cast<int>(FStatPages.size()))
        return nullptr;
    return FStatPages.at(static_cast<std::size_t>(series));
}

TReadingGridModel &TBatchPageSet::GridModel(int series)
{
    // .at() throws for a series out of range. The model is made on first use and kept until Clear,
    // so the grid built later and CollectEdits share it.
    std::unique_ptr<TReadingGridModel> &model = FModels.at(static_cast<std::size_t>(series));
    if (!model)
        model = std::make_unique<TReadingGridModel>(FBatch, series, FOptions);
    return *model;
}

TReadingGrid *TBatchPageSet::Grid(int series)
{
    if (series < 0 || series >= static_cast<int>(FGrids.size()))
        return nullptr;
    // A grid whose readings page was never shown does not exist yet; building its deferred page
    // stores the grid in FGrids. The result can still be null, for example when a chart took the
    // page.
    if (!FGrids.at(static_cast<std::size_t>(series)))
        BuildGridPage(series);
    return FGrids.at(static_cast<std::size_t>(series));
}

// Builds the deferred page that holds the grid of a series.
void TBatchPageSet::BuildGridPage(int series)
{
    // The readings page is found by kind and its series by tab index. Without a readings tab
    // PageIndex gives -1, widget(-1) is null and nothing is built.
    const int pageIndex = PageIndex(bpReadings);
    auto *seriesPages = qobject_cast<QTabWidget *>(FPages.widget(pageIndex));
    auto *page = seriesPages ? qobject_cast<TDeferredPage *>(seriesPages->widget(series)) : nullptr;
    if (page)
        page->Content();
}

int TBatchPageSet::PageIndex(TBatchPage page) const
{
    // This is a linear search that returns the first tab of that kind.
    const auto found = std::find(FPageKinds.begin(), FPageKinds.end(), page);
    return found == FPageKinds.end() ? -1 : static_cast<int>(found - FPageKinds.begin());
}

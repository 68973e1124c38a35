#pragma once

#include "present/BatchPages.h"
#include "present/BatchViewOptions.h"
#include "present/LimitEditing.h"
#include "present/PictureList.h"
#include "present/ui/OverviewPage.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class IUserDialog;
class QLineEdit;
class QTabWidget;
class TBatchObject;
class TFieldEntryWatch;
class TNotesEditor;
class TReadingGrid;
class TReadingGridModel;
class TStatisticsPage;

// Fills a batch page control with the pages of one batch: overview (with
// the distribution pies), statistics, readings, histogram and trend per
// series, pictures and notes. The grid models and the picture list,
// and so the edits, live here until CollectEdits writes them into the batch.
// Edits that need new statistics ask for a refresh (RefreshRequested); the
// owner answers through its event queue with Refresh().
class TBatchPageSet : public QObject
{
    Q_OBJECT

public:
    TBatchPageSet(QTabWidget &pages, TBatchObject &batch, const TBatchViewOptions &options, IUserDialog &dialog);
    ~TBatchPageSet() override;

    // Builds every page anew from the batch; the shown page, series and
    // field stay.
    void Fill();
    // Writes the edits of the fields, grids and pictures into the batch.
    // Only what the person edited is written.
    void CollectEdits();
    // Takes the edits back, recomputes the statistics and fills again.
    void Refresh();
    // The pictures of an imported batch join the list.
    void AddPictures(const std::vector<TBatchPicture> &pictures);
    // Emits RefreshRequested unless a refresh is pending already.
    void RequestRefresh();

    int SeriesCount() const { return static_cast<int>(FModels.size()); }
    // The grid model of a series, built on first use.
    TReadingGridModel &GridModel(int series);
    // The grid of a series (built now when its page was not shown yet), or
    // null when the series has none.
    TReadingGrid *Grid(int series);
    // The statistics frame of a series, or null.
    TStatisticsPage *StatisticsPage(int series) const;
    TOverviewPage *OverviewPage() const { return FOverview; }
    TNotesEditor *Notes() const;
    // Index of a page in the page control, -1 when absent.
    int PageIndex(TBatchPage page) const;

signals:
    void RefreshRequested();
    // The person entered a filled batch-information field.
    void BatchInformationEntered();

private:
    void Clear();
    QWidget *BuildPage(TBatchPage page);
    QWidget *BuildSeriesPages(TBatchPage page);
    QWidget *BuildSeriesPage(TBatchPage page, int series, QWidget *parent);
    QWidget *BuildStatisticsPage(int series, QWidget *parent);
    QWidget *BuildReadingGrid(int series, QWidget *parent);
    void BuildGridPage(int series);
    QWidget *BuildPicturesPage();
    QWidget *BuildNotesPage();
    QWidget *NotShownYet(const QString &text);
    static QWidget *Scrollable(QWidget *page);
    void WatchFields(const QList<QLineEdit *> &fields);
    void LimitFieldLeft(int series, TLimitField field, const QString &text);
    void BlockSizeEdited(int series, const QString &text);
    void BlockSizeLeft(const QString &text);
    QWidget *ShownPage() const;
    void RestoreFocus(const QString &fieldName);

    QTabWidget &FPages;
    TBatchObject &FBatch;
    TBatchViewOptions FOptions;
    IUserDialog &FDialog;
    TPictureList FPictures;
    TFieldEntryWatch *FEntryWatch = nullptr;
    std::vector<TBatchPage> FPageKinds;            // the page of each tab
    std::vector<std::unique_ptr<TReadingGridModel>> FModels;   // null until used
    std::vector<QPointer<TReadingGrid>> FGrids;
    std::vector<QPointer<TStatisticsPage>> FStatPages;
    QPointer<TOverviewPage> FOverview;
    QPointer<TNotesEditor> FNotes;
    int FSeriesShown = 0;                          // series tab shown on the series pages
    bool FRefreshPending = false;
};

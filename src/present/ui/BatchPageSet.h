#pragma once

#include "present/BatchPages.h"
#include "present/BatchViewOptions.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QTabWidget;
class TBatchObject;
class TReadingGrid;
class TReadingGridModel;

// Fills a batch page control with the pages of one batch: overview,
// statistics and readings per series; the chart, picture and notes pages
// say that they are not shown yet. The grid models, and so the note edits,
// live here until CollectEdits writes them into the batch.
class TBatchPageSet : public QObject
{
    Q_OBJECT

public:
    TBatchPageSet(QTabWidget &pages, TBatchObject &batch, const TBatchViewOptions &options);
    ~TBatchPageSet() override;

    // Builds every page anew from the batch; the shown page and series stay.
    void Fill();
    // Writes the note edits of every series into the batch; true when the
    // batch changed. Only rows the user edited are written.
    bool CollectEdits();
    // Takes the edits back, recomputes the statistics and fills again.
    void Refresh();

    int SeriesCount() const { return static_cast<int>(FModels.size()); }
    TReadingGridModel &GridModel(int series) const { return *FModels.at(static_cast<std::size_t>(series)); }
    // The grid of a series, or null when the page is not built.
    TReadingGrid *Grid(int series) const;
    // Index of a page in the page control, -1 when absent.
    int PageIndex(TBatchPage page) const;

private:
    void Clear();
    QWidget *BuildPage(TBatchPage page);
    QWidget *BuildSeriesPages(TBatchPage page);
    QWidget *BuildSeriesPage(TBatchPage page, int series, QWidget *parent);
    QWidget *NotShownYet(const QString &text);
    static QWidget *Scrollable(QWidget *page);
    void RequestRefresh();

    QTabWidget &FPages;
    TBatchObject &FBatch;
    TBatchViewOptions FOptions;
    std::vector<TBatchPage> FPageKinds;            // the page of each tab
    std::vector<std::unique_ptr<TReadingGridModel>> FModels;
    std::vector<QPointer<TReadingGrid>> FGrids;
    int FSeriesShown = 0;                          // series tab shown on the series pages
    bool FRefreshPending = false;
};

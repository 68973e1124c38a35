#pragma once

#include "present/BatchPages.h"
#include "present/BatchViewOptions.h"

#include <QString>

class QWidget;
class TBatchObject;

// The charts of a batch's series on the batch pages: the distribution pie
// below the overview, the histogram and the trend.
class TSeriesCharts
{
public:
    // The chart of a series on a page, or null for a page without charts.
    // Histogram and trend are built when their tab is first shown.
    static QWidget *Build(TBatchPage page, const TBatchObject &batch, int series, const TBatchViewOptions &options,
                          QWidget *parent);
    // Object name of the series tabs of a chart page; empty for other pages.
    static QString SeriesPagesName(TBatchPage page);
    // The overview page with the pies' series tabs below it, which show only
    // where the calibration gives limits a meaning. Call it before the page
    // joins the page control.
    static QWidget *WithPies(QWidget *overview, QWidget *pieTabs, const TBatchObject &batch);
};

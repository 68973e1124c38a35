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
    // Puts the pies' series tabs below the overview shown in the scroll
    // area; they show only where the calibration gives limits a meaning.
    static void PlacePies(QWidget &overviewArea, QWidget *pieTabs, const TBatchObject &batch);
};

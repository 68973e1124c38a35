#pragma once

#include "BatchViewOptions.h"

class TBatchObject;
class TSheetGrid;

// The statistics sheet of one series: distribution, statistics, process
// capability and NDFT in columns B to D, limits, extreme values and batch
// parameters in F to H, each section shown as on the statistics page.
class TStatisticsSheet
{
public:
    static void Fill(TSheetGrid &grid, const TBatchObject &batch, int series, const TBatchViewOptions &options);
};

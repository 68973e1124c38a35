#pragma once

#include "BatchViewOptions.h"

class TBatchObject;
class TSheetGrid;

// The overview sheet of the workbook: batch, system data and calibration
// frames with the texts of the overview page.
class TOverviewSheet
{
public:
    static void Fill(TSheetGrid &grid, const TBatchObject &batch, const TBatchViewOptions &options);
};

/*
 * Builds the pie slices from a series' counts: the within slice whenever there are values, and the
 * above and below slices only when the matching limit is set.
 */
#include "DistributionPie.h"

#include "store/batch/StatData.h"

TDistributionPie::TDistributionPie(const TStatData &series)
{
    if (series.Count <= 0)
        return;
    FSlices.push_back({skWithin, series.WithinCount, series.WithinText + QStringLiteral(" within the limits")});
    if (!IsNoValue(series.UpperLimit))
        FSlices.push_back({skAbove, series.AboveCount, series.AboveText + QStringLiteral(" above the limit")});
    if (!IsNoValue(series.LowerLimit))
        FSlices.push_back({skBelow, series.BelowCount, series.BelowText + QStringLiteral(" below the limit")});
}

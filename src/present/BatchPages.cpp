/*
 * Builds the tab lists of the batch window: the seven page tabs, shown or hidden by brand, the
 * page opened first, and the series tabs with the total first.
 */
#include "BatchPages.h"

#include <algorithm>

std::vector<TBatchPageTab> TBatchPages::PageTabs(const TBatchViewOptions &options)
{
    std::vector<TBatchPageTab> tabs = {
        {bpOverview, QStringLiteral("Overview"), true},
        {bpStatistics, QStringLiteral("Statistics"), true},
        {bpReadings, QStringLiteral("Readings"), true},
        {bpHistogram, QStringLiteral("Histogram"), true},
        {bpTrend, QStringLiteral("Trend diagram"), true},
        {bpPictures, QStringLiteral("Pictures"), true},
        {bpNotes, QStringLiteral("Notes"), true},
    };
    // Relies on the list order matching the enum values, so that tabs[bpReadings] is the readings
    // tab.
    if (options.Tarvex()) {
        for (TBatchPageTab &tab : tabs)
            tab.Visible = tab.Page == bpReadings || tab.Page == bpNotes;
        tabs[bpReadings].Caption = QStringLiteral("Measurement values");
    }
    return tabs;
}

TBatchPage TBatchPages::FirstPage(const TBatchViewOptions &options)
{
    return options.Tarvex() ? bpReadings : bpOverview;
}

std::vector<TSeriesTab> TBatchPages::SeriesTabs(int seriesCount)
{
    // A count below one still yields the Total tab; for example, 3 series give Total, Layer 1 and
    // Layer 2, and 1 series gives a hidden Total.
    const int count = std::max(seriesCount, 1);
    std::vector<TSeriesTab> tabs;
    tabs.reserve(static_cast<std::size_t>(count));
    tabs.push_back({0, QStringLiteral("Total"), count > 1});
    for (int series = 1; series < count; ++series)
        tabs.push_back({series, QStringLiteral("Layer %1").arg(series), true});
    return tabs;
}

#pragma once

#include "BatchViewOptions.h"

#include <QString>

#include <vector>

enum TBatchPage { bpOverview, bpStatistics, bpReadings, bpHistogram, bpTrend, bpPictures, bpNotes };

struct TBatchPageTab
{
    TBatchPage Page = bpOverview;
    QString Caption;
    bool Visible = true;
};

struct TSeriesTab
{
    int Series = 0;
    QString Caption;
    bool Visible = true;
};

// The tabs of the batch page control and the series tabs inside each of
// its per-series pages.
class TBatchPages
{
public:
    // The seven pages in order. The Tarvex brand shows only the readings,
    // captioned "Measurement values", and the notes.
    static std::vector<TBatchPageTab> PageTabs(const TBatchViewOptions &options);
    static TBatchPage FirstPage(const TBatchViewOptions &options);
    // "Total" for series 0 (shown only beside other series), "Layer k" for
    // series k; at least one tab.
    static std::vector<TSeriesTab> SeriesTabs(int seriesCount);
};

#pragma once

#include <QString>

#include <vector>

class TStatData;

// The pie of the distribution of a series' values: within the limits,
// above and below them. A series without values has no slices.
class TDistributionPie
{
public:
    enum TSliceKind { skWithin, skAbove, skBelow };

    struct TSlice
    {
        TSliceKind Kind = skWithin;   // lime, blue, red
        int Count = 0;
        QString Label;
    };

    explicit TDistributionPie(const TStatData &series);

    const std::vector<TSlice> &Slices() const { return FSlices; }

private:
    std::vector<TSlice> FSlices;
};

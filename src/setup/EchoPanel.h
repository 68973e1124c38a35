#pragma once

#include "store/ultrasonic/ZQDiagramData.h"

#include <vector>

// One line of the echo list beside the A-scan.
struct TEchoPanelLine
{
    QString Label;   // "Y", "Z" or the layer number of a used echo; empty for a discarded one
    int Layer = 0;   // 1..8 for a used layer echo
    int Rule = 0;    // 1..6: the rule that discarded the echo
    QString Text;    // position and amplitude (or distance in debug mode)
};

// What the echo panel shows: the layer thicknesses as a stacked bar and
// the echo positions.
class TEchoPanel
{
public:
    static constexpr int MinSegmentHeight = 21;
    static constexpr int ReservedHeight = 230; // the echo list below the bar

    // Segment heights of the readings (layers) for a panel of the given
    // height: each proportional to its reading but at least 21, the bar
    // scaled to the panel height less 230. Empty when there is no room.
    static std::vector<int> SegmentHeights(const TZQDiagramData &data, int panelHeight);
    static std::vector<TEchoPanelLine> Lines(const TZQDiagramData &data, bool debug);
    static double Total(const TZQDiagramData &data);
};

/*
 * Turns a diagram's readings and echo records into what the echo panel draws: the heights of the
 * stacked thickness bar, the sum of the readings, and one text line per listed echo. All three
 * functions are static, read only TZQDiagramData, and bound its counters to the array sizes before
 * indexing.
 */
#include "setup/EchoPanel.h"

#include <algorithm>
#include <cmath>

namespace {

// Clamped so that a damaged counter cannot index past Reading.
int ReadingCount(const TZQDiagramData &data)
{
    return std::clamp(data.ReadingCounter, 0, kZQLayerCount);
}

double Magnitude(double value)
{
    // Non-finite readings count as zero and negative ones by their size, so bar segments stay
    // positive.
    return std::isfinite(value) ? std::abs(value) : 0;
}

} // namespace

std::vector<int> TEchoPanel::SegmentHeights(const TZQDiagramData &data, int panelHeight)
{
    const int room = panelHeight - ReservedHeight;
    const int count = ReadingCount(data);
    std::vector<int> heights;
    if (room <= 0 || count == 0)
        return heights;
    std::vector<double> raw;
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        // Each segment gets at least MinSegmentHeight before scaling and at most 1e9, keeping the
        // sum finite.
        raw.push_back(std::max(double(MinSegmentHeight), std::min(Magnitude(data.Reading[std::size_t(i)]), 1e9)));
        sum += raw.back();
    }
    for (double h : raw)
        heights.push_back(int(std::lround(h * room / sum)));
    return heights;
}

double TEchoPanel::Total(const TZQDiagramData &data)
{
    double total = 0;
    for (int i = 0; i < ReadingCount(data); ++i)
        total += std::isfinite(data.Reading[std::size_t(i)]) ? data.Reading[std::size_t(i)] : 0;
    return total;
}

std::vector<TEchoPanelLine> TEchoPanel::Lines(const TZQDiagramData &data, bool debug)
{
    std::vector<TEchoPanelLine> lines;
    const int echoes = std::clamp(data.EchoCounter, 0, kZQEchoCount);
    int layer = 0;
    // Records 1 and 2 become Y and Z; from record 3, a used echo takes the next layer number
    // (capped at the layer count), a discarded one keeps its rule with no label, and any other
    // state is left out.
    for (int record = 1; record <= echoes; ++record) {
        const TZQEcho &echo = data.Echo[std::size_t(record - 1)];
        TEchoPanelLine line;
        if (record <= 2) {
            line.Label = QString(record == 1 ? u'Y' : u'Z');
        } else if (echo.EchoState == kZQEchoUsed) {
            layer = std::min(layer + 1, kZQLayerCount);
            line.Layer = layer;
            line.Label = QString::number(layer);
        } else if (echo.EchoState >= 1 && echo.EchoState <= 6) {
            line.Rule = echo.EchoState;
        } else {
            continue;
        }
        if (debug) {
            // In debug mode the bracket shows the distance from the previous record, or from 0 for
            // the first.
            const double previous = record > 1 ? data.Echo[std::size_t(record - 2)].Position : 0;
            line.Text = QString::asprintf("%5.1fns [%5.1fns]", echo.Position, echo.Position - previous);
        } else {
            line.Text = QString::asprintf("%5.1fns  %3.1f%%", echo.Position, echo.Amplitude);
        }
        lines.push_back(line);
    }
    return lines;
}

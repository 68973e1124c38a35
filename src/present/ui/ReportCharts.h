#pragma once

#include <QPicture>
#include <QRectF>

#include <functional>
#include <map>
#include <utility>

class QPainter;
class TReportData;

// The charts of a report: each series' trend, histogram and distribution
// pie, drawn with the views' chart classes. Those are widgets, so they live
// on the window's thread only; Record draws every chart the report shows
// once, there, into pictures (vectors, text stays text), and the report
// can then be painted on any thread.
class TReportCharts
{
public:
    enum TKind { ckTrend, ckHistogram, ckPie };

    // Charts done and charts in all; false stops.
    using TProgress = std::function<bool(int done, int total)>;

    // Records every chart the report shows; false when progress said stop.
    bool Record(const TReportData &report, const TProgress &progress = {});
    // Draws a chart into target, keeping its proportions: the recorded one,
    // or, when nothing was recorded, the chart made now (window's thread only).
    void Draw(QPainter &painter, const TReportData &report, TKind kind, int series, const QRectF &target) const;

    static QSize Pixels(TKind kind);

private:
    std::map<std::pair<int, int>, QPicture> FPictures;
    bool FRecorded = false;
};

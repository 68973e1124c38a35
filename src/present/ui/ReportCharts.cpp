#include "present/ui/ReportCharts.h"

#include "present/DistributionPie.h"
#include "present/HistogramData.h"
#include "present/ReportData.h"
#include "present/ui/DistributionPieChart.h"
#include "present/ui/HistogramChart.h"
#include "present/ui/TrendChart.h"
#include "store/batch/BatchObject.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// Charts are laid out at this size in pixels and scaled onto the page, so
// their fonts and lines keep the proportions of the views.
constexpr QSize ChartPixels(900, 380);
constexpr QSize PiePixels(260, 200);

void RenderChart(QPainter &painter, QChartView &view, QSize pixels, const QRectF &target)
{
    QChart *chart = view.chart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->resize(pixels);
    if (chart->layout())
        chart->layout()->activate();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    view.scene()->render(&painter, target, QRectF(QPointF(0, 0), pixels), Qt::KeepAspectRatio);
    painter.restore();
}

// The chart made now from the report's batch copy.
void DrawNow(QPainter &painter, const TReportData &report, TReportCharts::TKind kind, int series, const QRectF &target)
{
    const TBatchObject &batch = report.Batch();
    const TStatData &data = batch.Series(series);
    const bool limitLines = batch.CalTypeNumber() > 0;
    switch (kind) {
    case TReportCharts::ckTrend: {
        TTrendChart chart(data, report.Options().Format, limitLines);
        chart.chart()->resize(ChartPixels);
        chart.chart()->layout()->activate();
        chart.ReduceToPlotWidth();
        RenderChart(painter, chart, ChartPixels, target);
        break;
    }
    case TReportCharts::ckHistogram: {
        const THistogramData histogram(data, report.Options().Format);
        THistogramChart chart(histogram, limitLines);
        RenderChart(painter, chart, ChartPixels, target);
        break;
    }
    case TReportCharts::ckPie: {
        const TDistributionPie pie(data);
        TDistributionPieChart chart(pie);
        // The slice texts go below the pie, where they have its whole width.
        chart.chart()->legend()->hide();
        RenderChart(painter, chart, PiePixels, target);
        break;
    }
    }
}

// The charts the report's painter asks for: the pies beside the statistics
// and the charts of the selected kinds, per series.
std::vector<std::pair<TReportCharts::TKind, int>> ChartsShown(const TReportData &report)
{
    const auto visible = [&report](const char *section) { return report.SectionVisible(QString::fromLatin1(section)); };
    const auto hasPage = [&report](TReportPage page) {
        return std::find(report.Pages().begin(), report.Pages().end(), page) != report.Pages().end();
    };
    const bool compact = report.Template() == rtCompact;
    const bool pies = (compact ? visible("SectionStats") : hasPage(rpStatistics))
                      && visible("SectionDistributionOfReadingsNum");
    const bool trend = compact ? visible("SectionTrend") : hasPage(rpCharts) && report.Selection().Trend;
    const bool histogram = compact ? visible("SectionHisto") : hasPage(rpCharts) && report.Selection().Histo;
    std::vector<std::pair<TReportCharts::TKind, int>> shown;
    for (int series = 0; pies && series < report.RowCount(rcStatistic); ++series)
        shown.emplace_back(TReportCharts::ckPie, series);
    for (int series = 0; series < report.SeriesCount(); ++series) {
        if (trend)
            shown.emplace_back(TReportCharts::ckTrend, series);
        if (histogram)
            shown.emplace_back(TReportCharts::ckHistogram, series);
    }
    return shown;
}

} // namespace

QSize TReportCharts::Pixels(TKind kind)
{
    return kind == ckPie ? PiePixels : ChartPixels;
}

bool TReportCharts::Record(const TReportData &report, const TProgress &progress)
{
    FRecorded = true;
    const auto shown = ChartsShown(report);
    const int total = static_cast<int>(shown.size());
    int done = 0;
    for (const auto &[kind, series] : shown) {
        if (progress && !progress(done++, total))
            return false;
        QPicture picture;
        QPainter recorder(&picture);
        DrawNow(recorder, report, kind, series, QRectF(QPointF(0, 0), Pixels(kind)));
        recorder.end();
        FPictures[{kind, series}] = picture;
    }
    return true;
}

void TReportCharts::Draw(QPainter &painter, const TReportData &report, TKind kind, int series, const QRectF &target) const
{
    const auto found = FPictures.find({kind, series});
    if (found == FPictures.end()) {
        // Once recorded, this may run on a worker, where chart widgets must not be made.
        if (!FRecorded)
            DrawNow(painter, report, kind, series, target);
        return;
    }
    // Scaled to fit and centred, as the chart itself would be drawn.
    const QSizeF pixels = Pixels(kind);
    const QSizeF size = pixels.scaled(target.size(), Qt::KeepAspectRatio);
    painter.save();
    painter.translate(target.center() - QPointF(size.width() / 2, size.height() / 2));
    painter.scale(size.width() / pixels.width(), size.height() / pixels.height());
    // Playing a picture scales it from the default resolution to the device's: undone here.
    const QPicture &picture = found->second;
    if (const QPaintDevice *device = painter.device())
        painter.scale(qreal(picture.logicalDpiX()) / device->logicalDpiX(),
                      qreal(picture.logicalDpiY()) / device->logicalDpiY());
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

/*
 * Paginates a TReportData and paints it onto a paged device. Layout measures against the device.
 * BuildBands turns the report's pages, or its compact sections, into one flat list of bands. Place
 * then fills pages in order, splitting document and reading-row bands a line or row at a time.
 * Paint walks each page's bands, asking Height again for each band so painting matches the layout.
 * Charts come from the painter's own TReportCharts unless SetCharts supplies another. Paint and
 * PageCount rely on a Layout call before them.
 */
#include "present/ui/ReportPainter.h"

#include "present/DistributionPie.h"
#include "present/ui/ReportCharts.h"
#include "present/ui/ReportDocument.h"
#include "store/batch/BatchObject.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The statistics band's width splits 0.27 to the pie and 0.41 to the left column, so the right
// column gets the remaining 0.32.
constexpr qreal ChartHeightMm = 80;
constexpr qreal PieShare = 0.27;
constexpr qreal LeftColumnShare = 0.41;
constexpr qreal PieHeightMm = 34;
constexpr qreal FieldIndentMm = 4;
constexpr qreal FieldLabelMm = 48;
const QColor RuleColour(150, 150, 150);
const QColor GreyText(110, 110, 110);
const QColor UpperColour(0, 0, 200);
const QColor LowerColour(210, 0, 0);

// Column shares of the readings table.
constexpr qreal NumberShare = 0.10;
constexpr qreal ValueShare = 0.17;
constexpr qreal SystemShare = 0.20;
constexpr qreal LimitShare = 0.08;

// sizeRule sees the size from the image header and returns the size to decode at. An empty result
// means nothing is decoded. A different size makes the reader scale while reading.
QImage ReadImage(QIODevice &device, QSize (*sizeRule)(QSize))
{
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    const QSize target = sizeRule(size);
    if (target.isEmpty())
        return {};
    if (target != size)
        reader.setScaledSize(target);
    return reader.read();
}

// Refuses empty or oversized logos, so ReadImage returns a null image; otherwise the logo is
// decoded at its own size.
QSize LogoSize(QSize image)
{
    if (image.isEmpty() || qint64(image.width()) * image.height() > ReportPictureMaxPixels)
        return {};
    return image;
}

// The slice colours of the overview's pie.
QColor SliceColour(TDistributionPie::TSliceKind kind)
{
    // Within slices and any other kind fall through to green.
    switch (kind) {
    case TDistributionPie::skAbove: return QColor(0, 0, 255);
    case TDistributionPie::skBelow: return QColor(255, 0, 0);
    case TDistributionPie::skWithin: break;
    }
    return QColor(0, 255, 0);
}

QColor SignColour(const QString &sign)
{
    // ">>>" is blue, "<<<" and "!" are red, and anything else is black.
    if (sign == u">>>")
        return UpperColour;
    if (sign == u"<<<" || sign == u"!")
        return LowerColour;
    return Qt::black;
}

} // namespace

// FCharts points at the painter's own charts until SetCharts replaces it.
TReportPainter::TReportPainter(const TReportData &report, const QString &printed)
    : FReport(report), FPrinted(printed), FOwnCharts(std::make_unique<TReportCharts>()), FCharts(FOwnCharts.get())
{
    const bool compact = report.Template() == rtCompact;
    FBodyFont = QFont(QStringLiteral("DejaVu Sans"));
    // The compact template uses a smaller body and heading font.
    FBodyFont.setPointSizeF(compact ? 8.5 : 9.5);
    // No ligatures: the PDF's text stays searchable and copyable as typed.
    FBodyFont.setStyleStrategy(QFont::PreferNoShaping);
    FSmallFont = FBodyFont;
    FSmallFont.setPointSizeF(7.5);
    FHeadingFont = FBodyFont;
    FHeadingFont.setPointSizeF(compact ? 10 : 11.5);
    FHeadingFont.setBold(true);
    FTitleFont = FBodyFont;
    FTitleFont.setPointSizeF(20);
    FTitleFont.setBold(true);
}

TReportPainter::~TReportPainter() = default;

void TReportPainter::SetCharts(const TReportCharts *charts)
{
    // The painter does not own charts passed in, so they must outlive it; passing null goes back
    // to the painter's own charts.
    FCharts = charts ? charts : FOwnCharts.get();
}

int TReportPainter::Layout(QPagedPaintDevice &device)
{
    FDevice = &device;
    // Millimetres are converted with the vertical dpi.
    FDpi = device.logicalDpiY();
    FPage = QRectF(0, 0, device.width(), device.height());
    // 13 mm at the top and 9 mm at the bottom are kept for the header and footer.
    const qreal header = Mm(13);
    const qreal footer = Mm(9);
    FBody = FPage.adjusted(0, header, 0, -footer);
    // The body line is 1.2 times the font's line spacing, and a readings row is 1.05 times that.
    FLine = QFontMetricsF(FBodyFont, &device).lineSpacing() * 1.2;
    FRow = FLine * 1.05;
    // Every call rebuilds documents, bands and pages from scratch for this device.
    FDocuments.clear();
    FDocumentLines.clear();
    FBands.clear();
    BuildBands();
    FPages.clear();
    FPages.emplace_back();
    FUsed = 0;
    for (const TReportBand &band : FBands)
        Place(band);
    // A trailing empty page is dropped, but the first page always stays, so at least one page is
    // counted.
    if (FPages.back().empty() && FPages.size() > 1)
        FPages.pop_back();
    return PageCount();
}

void TReportPainter::BuildBands()
{
    if (FReport.Template() == rtCompact) {
        AddCompact();
        return;
    }
    bool first = true;
    for (TReportPage page : FReport.Pages()) {
        // Page breaks separate the report's pages; none comes before the first.
        if (!first)
            FBands.emplace_back(TReportBand::bkPageBreak);
        first = false;
        switch (page) {
        case rpCover: AddCover(); break;
        case rpOverview: AddOverview(); break;
        case rpStatistics: AddStatistics(); break;
        case rpCharts: AddCharts(FReport.Selection().Trend, FReport.Selection().Histo); break;
        case rpPictures: AddPictures(); break;
        case rpReadings: AddReadings(1); break;
        default: break;
        }
    }
}

void TReportPainter::AddCover()
{
    FBands.emplace_back(TReportBand::bkTitle);
    TReportBand content{TReportBand::bkLines};
    content.Text = P("ReportCovers") + u':';
    // Each newline-separated part of the content becomes its own line in the band.
    content.Lines = FReport.Content().split(u'\n');
    FBands.push_back(content);
    if (!FReport.SectionVisible(QStringLiteral("SectionNotes")))
        return;
    FBands.emplace_back(TReportBand::bkHeading, P("ReportNotesTitle"));
    AddDocument(FReport.Notes());
}

void TReportPainter::AddOverview()
{
    FBands.emplace_back(TReportBand::bkHeading, P("ReportOverview"));
    TReportBand batch{TReportBand::bkFields, P("ReportGlobalBatch")};
    batch.Fields = {{P("ReportOVLabelBatchName"), P("ReportOVBatchName")},
                    {P("ReportOVLabelUser"), P("ReportOVUser")},
                    {P("ReportOVLabelCreate"), P("ReportOVCreate")},
                    {P("ReportOVLabelChanged"), P("ReportOVChanged")}};
    FBands.push_back(batch);
    TReportBand system{TReportBand::bkFields, P("ReportOVSystem")};
    system.Fields = {{P("ReportOVLabelGaugeTyp"), P("ReportOVGaugeTyp")},
                     {P("ReportOVLabelGaugeSerial"), P("ReportOVGaugeSerial")},
                     {P("ReportOVLabelSensorTyp"), P("ReportOVSensorTyp")},
                     {P("ReportOVLabelSensorSerial"), P("ReportOVSensorSerial")}};
    FBands.push_back(system);
    if (!FReport.SectionVisible(QStringLiteral("SectionCalibration")))
        return;
    TReportBand calibration{TReportBand::bkFields, P("ReportOVCal")};
    calibration.Fields = {{P("ReportOVLabelCalTyp"), P("ReportOVCalTyp")}};
    // The calibration point row appears only when its label and the points are both non-empty. Its
    // value is empty because the points follow as a document indented past the label, at
    // FieldIndentMm + FieldLabelMm = 52 mm.
    const bool points = !P("ReportOVLabelCalPoint").isEmpty() && !FReport.CalPoints().IsEmpty();
    if (points)
        calibration.Fields.emplace_back(P("ReportOVLabelCalPoint"), QString());
    FBands.push_back(calibration);
    if (points) {
        AddDocument(FReport.CalPoints(), FieldIndentMm + FieldLabelMm);
    }
}

void TReportPainter::AddDocument(const TRichText &text, qreal indentMm)
{
    auto document = std::make_unique<TReportDocument>(text, FBodyFont, FDevice, FBody.width() - Mm(indentMm));
    // The bands of a line reach to the next line, so paragraph spacing travels along.
    std::vector<TReportDocument::TLine> lines = document->Lines();
    // For example, a line at Top 0 with height 14, followed by a line at Top 20, gets height 20.
    // The last line keeps its own height.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        lines[i].Height = std::max(lines[i].Height, lines[i + 1].Top - lines[i].Top);
    TReportBand band{TReportBand::bkDocument};
    band.Indent = Mm(indentMm);
    // FDocuments and FDocumentLines grow together, so Index selects the same document in both.
    band.Index = static_cast<int>(FDocuments.size());
    band.Count = static_cast<int>(lines.size());
    FDocuments.push_back(std::move(document));
    FDocumentLines.push_back(std::move(lines));
    // A document with no lines is still stored to keep the indices aligned, but it gets no band.
    if (band.Count > 0)
        FBands.push_back(band);
}

void TReportPainter::AddStatistics()
{
    for (int series = 0; series < FReport.RowCount(rcStatistic); ++series) {
        TReportBand band{TReportBand::bkStatistics};
        band.Index = series;
        FBands.push_back(band);
    }
}

void TReportPainter::AddCharts(bool trend, bool histogram)
{
    for (int series = 0; series < FReport.SeriesCount(); ++series) {
        // Within each series, the trend comes before the histogram; a false flag skips its chart.
        for (const auto &[wanted, chart] : {std::pair{trend, TReportBand::chTrend}, {histogram, TReportBand::chHistogram}}) {
            if (!wanted)
                continue;
            TReportBand band{TReportBand::bkChart};
            band.Index = series;
            band.Chart = chart;
            FBands.push_back(band);
        }
    }
}

void TReportPainter::AddPictures()
{
    FBands.emplace_back(TReportBand::bkHeading, P("ReportPictureTitle"));
    for (int picture = 0; picture < FReport.RowCount(rcPicture); ++picture) {
        TReportBand band{TReportBand::bkPicture};
        band.Index = picture;
        FBands.push_back(band);
    }
}

void TReportPainter::AddReadings(int connection)
{
    for (int series = 0; series < FReport.RowCount(rcBatches); ++series) {
        // Connection 1 reads the first readings table and any other value reads the second. A
        // series with no rows gets no title or column header either.
        const int rows = FReport.RowCount(connection == 1 ? rcReadings1 : rcReadings2, series);
        if (rows == 0)
            continue;
        TReportBand title{TReportBand::bkReadingTitle, FReport.BatchesRow(series)};
        title.Index = series;
        FBands.push_back(title);
        FBands.emplace_back(TReportBand::bkReadingColumns);
        TReportBand band{TReportBand::bkReadingRows};
        band.Index = series;
        band.Connection = connection;
        band.Count = rows;
        FBands.push_back(band);
    }
}

void TReportPainter::AddCompact()
{
    const auto visible = [this](const char *section) { return FReport.SectionVisible(QString::fromLatin1(section)); };
    FBands.emplace_back(TReportBand::bkTitle);
    // The compact template keeps this fixed order of sections, each one included only when
    // visible.
    if (visible("SectionOverview"))
        AddOverview();
    if (visible("SectionNotes")) {
        FBands.emplace_back(TReportBand::bkHeading, P("ReportNotesTitle"));
        AddDocument(FReport.Notes());
    }
    if (visible("SectionStats"))
        AddStatistics();
    AddCharts(visible("SectionTrend"), visible("SectionHisto"));
    if (visible("SectionMeasVal"))
        AddReadings(1);
    // Additional readings and picture pages from the page list follow, each after a page break.
    for (TReportPage page : FReport.Pages()) {
        if (page == rpReadingsContinued) {
            FBands.emplace_back(TReportBand::bkPageBreak);
            AddReadings(2);
        } else if (page == rpPictures) {
            FBands.emplace_back(TReportBand::bkPageBreak);
            AddPictures();
        }
    }
}

void TReportPainter::NewPage()
{
    FPages.emplace_back();
    FUsed = 0;
}

// Headings and table titles stay with what follows them.
void TReportPainter::Place(const TReportBand &band)
{
    // A break starts a new page only when the current page holds something, so repeated breaks or
    // a break at the top add no blank page.
    if (band.Kind == TReportBand::bkPageBreak) {
        if (!FPages.back().empty())
            NewPage();
        return;
    }
    if (!band.Splits()) {
        const qreal height = Height(band);
        const bool keepWithNext = band.Kind == TReportBand::bkHeading || band.Kind == TReportBand::bkReadingTitle
                                  || band.Kind == TReportBand::bkReadingColumns;
        // Headings, reading titles and column headers need three rows of room beyond their own
        // height. For example, a heading with only two rows left below it moves to the next page.
        const qreal needed = height + (keepWithNext ? 3 * FRow : 0);
        // A band is placed on an empty page even when it is too tall, so placement always moves
        // forward.
        if (needed > SpaceLeft() && !FPages.back().empty())
            NewPage();
        FPages.back().push_back(band);
        FUsed += height;
        return;
    }
    TReportBand rest = band;
    while (rest.Count > 0) {
        int fit = 0;
        qreal height = 0;
        while (fit < rest.Count) {
            const qreal unit = UnitHeight(rest, rest.First + fit);
            // The first unit on an empty page is always taken, even if it is taller than the page,
            // so the loop cannot stall.
            if (height + unit > SpaceLeft() && !(fit == 0 && FPages.back().empty()))
                break;
            height += unit;
            ++fit;
        }
        if (fit == 0) {
            NewPage();
            if (rest.Kind == TReportBand::bkReadingRows)
                Place(TReportBand(TReportBand::bkReadingColumns));
            continue;
        }
        // The piece covers units First to First + fit - 1; the rest continues after them.
        TReportBand piece = rest;
        piece.Count = fit;
        FPages.back().push_back(piece);
        FUsed += height;
        rest.First += fit;
        rest.Count -= fit;
    }
}

qreal TReportPainter::UnitHeight(const TReportBand &band, int unit) const
{
    if (band.Kind == TReportBand::bkReadingRows)
        return FRow;
    // For a document, the unit is an absolute line index into the stretched line heights made by
    // AddDocument.
    return FDocumentLines[static_cast<std::size_t>(band.Index)][static_cast<std::size_t>(unit)].Height;
}

qreal TReportPainter::Height(const TReportBand &band) const
{
    const qreal gap = FLine * 0.5;
    switch (band.Kind) {
    case TReportBand::bkTitle: {
        // The title is the taller of the logo height, 833/5000 of the body width, and 2.2 title
        // lines. For example, a 700-pixel body gives a logo height of about 116.6 pixels.
        const qreal logo = FBody.width() * 833.0 / 5000.0;
        return std::max(logo, QFontMetricsF(FTitleFont, FDevice).lineSpacing() * 2.2) + gap;
    }
    case TReportBand::bkHeading:
        return QFontMetricsF(FHeadingFont, FDevice).lineSpacing() * 1.6;
    case TReportBand::bkLines:
        // One heading line plus the content lines, and a half-line gap above and below.
        return FLine * (band.Lines.size() + 1) + gap * 2;
    case TReportBand::bkFields:
        // The extra line is the group title above the fields.
        return FLine * (band.Fields.size() + 1) + gap;
    case TReportBand::bkStatistics:
        return StatisticsHeight();
    case TReportBand::bkChart:
        return FLine * 1.5 + Mm(ChartHeightMm) + gap;
    case TReportBand::bkPicture:
        return PictureHeight();
    case TReportBand::bkReadingTitle:
        return QFontMetricsF(FHeadingFont, FDevice).lineSpacing() * 1.6;
    case TReportBand::bkReadingColumns:
        return FRow * 1.3;
    case TReportBand::bkReadingRows:
    // The sum goes over the band's own slice of units, so a split piece measures only its part.
    case TReportBand::bkDocument: {
        qreal height = 0;
        for (int unit = band.First; unit < band.First + band.Count; ++unit)
            height += UnitHeight(band, unit);
        return height;
    }
    case TReportBand::bkPageBreak:
        break;
    }
    return 0;
}

// Two columns of sections (left: distribution, statistics, capability;
// right: limits, extremes, parameters, NDFT) and the pie beside them.
qreal TReportPainter::StatisticsHeight() const
{
    int left = 0;
    int right = 0;
    int index = 0;
    for (const TReportStatisticsSection &section : TReportData::StatisticsSections()) {
        // The first three sections go in the left column. The index advances before the visibility
        // check, so a hidden section does not move later ones to the other column.
        const bool leftColumn = index++ < 3;
        if (!FReport.SectionVisible(QString::fromLatin1(section.Section)))
            continue;
        int lines = 1;
        for (const TReportStatisticsLine &line : section.Lines)
            lines += P(line.Label).isEmpty() ? 0 : 1;
        (leftColumn ? left : right) += lines + 1;
    }
    const qreal title = QFontMetricsF(FHeadingFont, FDevice).lineSpacing() * 1.6;
    // The body is whichever is taller, the longer column or the pie with four legend lines. The
    // heading sits above it and one line follows.
    return title + std::max(std::max(left, right) * FLine, Mm(PieHeightMm) + 4 * FLine) + FLine;
}

qreal TReportPainter::PictureHeight() const
{
    // About half the remaining body height, so two pictures share a page.
    return FLine * 1.5 + (FBody.height() - FLine * 4) / 2;
}

bool TReportPainter::Paint(QPainter &painter, QPagedPaintDevice &device, const TProgress &progress)
{
    // A painter that is not active paints nothing and reports failure.
    if (!painter.isActive())
        return false;
    const int count = PageCount();
    for (int page = 0; page < count; ++page) {
        // progress receives the pages done so far and the total; returning false stops before that
        // page.
        if (progress && !progress(page, count))
            return false;
        // Every page after the first needs newPage; a device refusing it ends painting with false.
        if (page > 0 && !device.newPage())
            return false;
        PaintHeader(painter, page);
        qreal y = FBody.top();
        for (const TReportBand &band : FPages[static_cast<std::size_t>(page)]) {
            // Heights are computed the same way Layout placed them, so bands land where pagination
            // expected.
            const qreal height = Height(band);
            PaintBand(painter, band, QRectF(FBody.left(), y, FBody.width(), height));
            y += height;
        }
    }
    // A final call reports all pages done; its return value is ignored.
    if (progress)
        progress(count, count);
    return true;
}

void TReportPainter::PaintHeader(QPainter &painter, int page) const
{
    painter.save();
    painter.setFont(FBodyFont);
    const QFontMetricsF metrics(FBodyFont, FDevice);
    const qreal line = metrics.lineSpacing();
    QRectF top(FPage.left(), FPage.top(), FPage.width(), line);
    painter.setPen(Qt::black);
    painter.drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                     P("ReportGlobalBatch") + QStringLiteral(": ") + P("ReportGlobalBatchName"));
    painter.drawText(top, Qt::AlignRight | Qt::AlignVCenter, P("ReportGlobalPrint") + u' ' + FPrinted);
    painter.setFont(FSmallFont);
    painter.setPen(GreyText);
    const QRectF path = top.translated(0, line);
    painter.drawText(path, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(FSmallFont, FDevice).elidedText(P("ReportGlobalFilePath"), Qt::ElideMiddle, path.width()));
    QPen rule(RuleColour);
    rule.setWidthF(Mm(0.25));
    painter.setPen(rule);
    // The header rule sits 3 mm above the body, and the footer rule 1.5 mm above the footer line.
    const qreal ruleY = FBody.top() - Mm(3);
    painter.drawLine(QPointF(FPage.left(), ruleY), QPointF(FPage.right(), ruleY));
    const qreal footY = FPage.bottom() - line - Mm(1.5);
    painter.drawLine(QPointF(FPage.left(), footY), QPointF(FPage.right(), footY));
    painter.setPen(Qt::black);
    painter.setFont(FSmallFont);
    const QRectF foot(FPage.left(), FPage.bottom() - line, FPage.width(), line);
    painter.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, P("ReportTitle"));
    painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("%1 %2 of %3").arg(P("ReportGlobalPage")).arg(page + 1).arg(PageCount()));
    painter.restore();
}

void TReportPainter::PaintBand(QPainter &painter, const TReportBand &band, const QRectF &rect) const
{
    painter.save();
    painter.setPen(Qt::black);
    switch (band.Kind) {
    case TReportBand::bkTitle:
        PaintTitle(painter, rect);
        break;
    case TReportBand::bkHeading:
    case TReportBand::bkReadingTitle:
        painter.setFont(FHeadingFont);
        // Heading text sits at the bottom of its band, 0.3 of a line above the band's lower edge.
        painter.drawText(rect.adjusted(0, 0, 0, -FLine * 0.3), Qt::AlignLeft | Qt::AlignBottom, band.Text);
        break;
    case TReportBand::bkLines: {
        painter.setFont(FHeadingFont);
        painter.drawText(QRectF(rect.left(), rect.top(), rect.width(), FLine), Qt::AlignLeft | Qt::AlignVCenter, band.Text);
        painter.setFont(FBodyFont);
        qreal y = rect.top() + FLine * 1.5;
        for (const QString &line : band.Lines) {
            painter.drawText(QRectF(rect.left() + Mm(4), y, rect.width(), FLine), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += FLine;
        }
        break;
    }
    case TReportBand::bkFields:
        PaintFields(painter, band, rect);
        break;
    case TReportBand::bkDocument:
        PaintDocument(painter, band, rect);
        break;
    case TReportBand::bkStatistics:
        PaintStatistics(painter, band.Index, rect);
        break;
    case TReportBand::bkChart:
        PaintChart(painter, band, rect);
        break;
    case TReportBand::bkPicture:
        PaintPicture(painter, band.Index, rect);
        break;
    case TReportBand::bkReadingColumns:
        PaintReadingColumns(painter, rect);
        break;
    case TReportBand::bkReadingRows:
        PaintReadingRows(painter, band, rect);
        break;
    case TReportBand::bkPageBreak:
        break;
    }
    painter.restore();
}

void TReportPainter::PaintTitle(QPainter &painter, const QRectF &rect) const
{
    const TReportTemplate reportTemplate = FReport.Template();
    const QString logoFile = FReport.LogoFile();
    // This is the same logo height that Height reserved for the title band.
    const qreal logoHeight = FBody.width() * 833.0 / 5000.0;
    if (!logoFile.isEmpty()) {
        QFile file(logoFile);
        if (file.open(QIODevice::ReadOnly)) {
            const QImage logo = ReadImage(file, LogoSize);
            const TLogoPlacement placement = TLogoPlacement::Fit(logo.size(), reportTemplate);
            if (!logo.isNull() && !placement.Target.isEmpty()) {
                // The logo canvas spans the body's width, at the top right of the title.
                const qreal scale = rect.width() / placement.Canvas.width();
                const QRectF canvas(rect.left(), rect.top(), rect.width(), placement.Canvas.height() * scale);
                const QRectF target(canvas.left() + placement.Target.left() * scale,
                                    canvas.top() + placement.Target.top() * scale,
                                    placement.Target.width() * scale, placement.Target.height() * scale);
                // The shrink factor caps the logo at the reserved height while keeping its right
                // edge. For example, a target 200 tall with a limit of 100 is drawn at half size,
                // right-aligned.
                const qreal shrink = std::min(1.0, logoHeight / target.height());
                painter.drawImage(QRectF(target.right() - target.width() * shrink, target.top(),
                                         target.width() * shrink, target.height() * shrink),
                                  logo);
            }
        }
    }
    painter.setFont(FTitleFont);
    const QFontMetricsF title(FTitleFont, FDevice);
    painter.drawText(QRectF(rect.left(), rect.top(), rect.width(), title.lineSpacing()),
                     Qt::AlignLeft | Qt::AlignVCenter, P("ReportTitle"));
    // The compact template always shows the batch line; the user text is added when the batch has
    // a user.
    if (FReport.SectionVisible(QStringLiteral("SectionUser")) || reportTemplate == rtCompact) {
        painter.setFont(FHeadingFont);
        painter.drawText(QRectF(rect.left(), rect.top() + title.lineSpacing() * 1.1, rect.width(), FLine * 1.2),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         FReport.Batch().User().isEmpty() ? P("ReportGlobalBatchName")
                                                          : P("ReportGlobalBatchName") + u' ' + P("ReportUser"));
    }
}

void TReportPainter::PaintFields(QPainter &painter, const TReportBand &band, const QRectF &rect) const
{
    QFont bold = FBodyFont;
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(QRectF(rect.left(), rect.top(), rect.width(), FLine), Qt::AlignLeft | Qt::AlignVCenter, band.Text);
    painter.setFont(FBodyFont);
    const qreal labelWidth = Mm(FieldLabelMm);
    qreal y = rect.top() + FLine;
    for (const auto &[label, value] : band.Fields) {
        const QRectF row(rect.left() + Mm(FieldIndentMm), y, rect.width() - Mm(FieldIndentMm), FLine);
        painter.setPen(GreyText);
        painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, label);
        painter.setPen(Qt::black);
        // Values start 48 mm after the 4 mm indent and are cut at the right to fit the row.
        painter.drawText(row.adjusted(labelWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(FBodyFont, FDevice).elidedText(value, Qt::ElideRight, row.width() - labelWidth));
        y += FLine;
    }
}

void TReportPainter::PaintDocument(QPainter &painter, const TReportBand &band, const QRectF &rect) const
{
    const auto &lines = FDocumentLines[static_cast<std::size_t>(band.Index)];
    // The origin moves up by the first line's Top, so that line lands at the band's top edge.
    const qreal top = lines[static_cast<std::size_t>(band.First)].Top;
    // The clip keeps lines from neighbouring slices, which the layout would also draw, out of this
    // band.
    painter.setClipRect(QRectF(rect.left() + band.Indent, rect.top(), rect.width() - band.Indent, rect.height()));
    FDocuments[static_cast<std::size_t>(band.Index)]->Draw(painter, QPointF(rect.left() + band.Indent, rect.top() - top),
                                                           band.First, band.Count);
}

void TReportPainter::PaintStatistics(QPainter &painter, int series, const QRectF &rect) const
{
    const TReportStatisticsRow &row = FReport.StatisticRow(series);
    const qreal titleHeight = QFontMetricsF(FHeadingFont, FDevice).lineSpacing() * 1.6;
    painter.setFont(FHeadingFont);
    painter.drawText(QRectF(rect.left(), rect.top(), rect.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter, row.Title);
    const qreal pieWidth = rect.width() * PieShare;
    const qreal columnWidths[2] = {rect.width() * LeftColumnShare, rect.width() * (1 - PieShare - LeftColumnShare)};
    const QFontMetricsF body(FBodyFont, FDevice);
    qreal y[2] = {rect.top() + titleHeight, rect.top() + titleHeight};
    int index = 0;
    for (const TReportStatisticsSection &section : TReportData::StatisticsSections()) {
        // The column split is the same as in StatisticsHeight, so the heights match.
        const int column = index++ < 3 ? 0 : 1;
        if (!FReport.SectionVisible(QString::fromLatin1(section.Section)))
            continue;
        const qreal left = rect.left() + column * columnWidths[0];
        const qreal columnWidth = columnWidths[column];
        const QString title = FReport.StatisticsSectionTitle(row, section);
        QFont bold = FBodyFont;
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(QRectF(left, y[column], columnWidth, FLine), Qt::AlignLeft | Qt::AlignVCenter,
                         title);
        y[column] += FLine;
        painter.setFont(FBodyFont);
        for (const TReportStatisticsLine &line : section.Lines) {
            const QString label = P(line.Label);
            if (label.isEmpty())
                continue;
            const QRectF cell(left + Mm(3), y[column], columnWidth - Mm(9), FLine);
            const QString value = row.Fields.value(QString::fromLatin1(line.Field));
            // The value takes at most 62 % of the cell, and the label gets what is left minus a
            // 1.5 mm gap.
            const qreal valueWidth = std::min(body.horizontalAdvance(value), cell.width() * 0.62);
            painter.setPen(GreyText);
            painter.drawText(cell.adjusted(0, 0, -valueWidth - Mm(1.5), 0), Qt::AlignLeft | Qt::AlignVCenter,
                             body.elidedText(label, Qt::ElideRight, cell.width() - valueWidth - Mm(1.5)));
            painter.setPen(Qt::black);
            // Eliding on the left keeps the end of a long value.
            painter.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, body.elidedText(value, Qt::ElideLeft, valueWidth + 1));
            y[column] += FLine;
        }
        y[column] += FLine;
    }
    if (!FReport.SectionVisible(QStringLiteral("SectionDistributionOfReadingsNum")))
        return;
    // This pie only supplies the legend labels; the pie itself comes from FCharts.
    const TDistributionPie pie(FReport.Batch().Series(series));
    const QRectF pieArea(rect.right() - pieWidth, rect.top() + titleHeight, pieWidth, Mm(PieHeightMm));
    FCharts->Draw(painter, FReport, TReportCharts::ckPie, series, pieArea);
    painter.setFont(FSmallFont);
    const qreal mark = Mm(2.2);
    qreal legendY = pieArea.bottom() + Mm(1);
    for (const TDistributionPie::TSlice &slice : pie.Slices()) {
        // Each legend entry is a small square in the slice colour, followed by its label.
        painter.fillRect(QRectF(pieArea.left() + Mm(4), legendY + (FLine - mark) / 2, mark, mark), SliceColour(slice.Kind));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(pieArea.left() + Mm(4) + mark * 1.8, legendY, pieArea.width(), FLine),
                         Qt::AlignLeft | Qt::AlignVCenter, slice.Label);
        legendY += FLine * 0.85;
    }
}

void TReportPainter::PaintChart(QPainter &painter, const TReportBand &band, const QRectF &rect) const
{
    const bool trend = band.Chart == TReportBand::chTrend;
    painter.setFont(FHeadingFont);
    painter.drawText(QRectF(rect.left(), rect.top(), rect.width(), FLine * 1.4), Qt::AlignLeft | Qt::AlignVCenter,
                     trend ? FReport.TrendName(band.Index) : FReport.HistoName(band.Index));
    const QRectF target(rect.left(), rect.top() + FLine * 1.5, rect.width(), Mm(ChartHeightMm));
    FCharts->Draw(painter, FReport, trend ? TReportCharts::ckTrend : TReportCharts::ckHistogram, band.Index, target);
}

void TReportPainter::PaintPicture(QPainter &painter, int index, const QRectF &rect) const
{
    const TBatchPicture &picture = FReport.Batch().Pictures().at(static_cast<std::size_t>(index));
    painter.setFont(FBodyFont);
    painter.drawText(QRectF(rect.left(), rect.top(), rect.width(), FLine * 1.3), Qt::AlignLeft | Qt::AlignVCenter,
                     picture.Name);
    const QRectF area(rect.left(), rect.top() + FLine * 1.5, rect.width(), rect.height() - FLine * 2);
    // The bytes are copied because QBuffer needs a non-const byte array.
    QByteArray bytes = picture.Data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage image = ReadImage(buffer, ReportPictureSize);
    // A picture that does not decode shows as a 60 x 30 mm frame reading "No picture".
    if (image.isNull()) {
        QPen frame(RuleColour);
        frame.setWidthF(Mm(0.3));
        painter.setPen(frame);
        const QRectF box(area.left(), area.top(), Mm(60), Mm(30));
        painter.drawRect(box);
        painter.setPen(GreyText);
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("No picture"));
        return;
    }
    QSizeF size = image.size();
    // The image is scaled up or down to fill the area, keeping its proportions, from the top left.
    size.scale(area.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(area.topLeft(), size), image);
}

void TReportPainter::PaintReadingColumns(QPainter &painter, const QRectF &rect) const
{
    QFont bold = FBodyFont;
    bold.setBold(true);
    painter.setFont(bold);
    // The grey header fill leaves the lowest 0.15 of a row unfilled as a gap.
    painter.fillRect(rect.adjusted(0, 0, 0, -FRow * 0.15), QColor(232, 232, 232));
    qreal x = rect.left();
    const std::pair<const char *, qreal> columns[] = {{"ReportReadingNumber", NumberShare},
                                                      {"ReportReadingValue", ValueShare},
                                                      {"ReportReadingSystem", SystemShare},
                                                      {"ReportReadingLimit", LimitShare},
                                                      {"ReportReadingNotes", 1 - NumberShare - ValueShare - SystemShare - LimitShare}};
    for (const auto &[name, share] : columns) {
        const qreal width = rect.width() * share;
        // The notes caption is left-aligned like its cells; the other captions are centred.
        const bool notes = QByteArrayView(name) == QByteArrayView("ReportReadingNotes");
        painter.drawText(QRectF(x + Mm(1), rect.top(), width - Mm(2), rect.height() - FRow * 0.15),
                         (notes ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter, P(name));
        x += width;
    }
}

void TReportPainter::PaintReadingRows(QPainter &painter, const TReportBand &band, const QRectF &rect) const
{
    painter.setFont(FBodyFont);
    const QFontMetricsF metrics(FBodyFont, FDevice);
    const qreal widths[] = {rect.width() * NumberShare, rect.width() * ValueShare, rect.width() * SystemShare,
                            rect.width() * LimitShare};
    // The notes column gets the width the four shares leave.
    const qreal notesWidth = rect.width() - widths[0] - widths[1] - widths[2] - widths[3];
    QPen rule(QColor(215, 215, 215));
    rule.setWidthF(Mm(0.15));
    qreal y = rect.top();
    for (int r = band.First; r < band.First + band.Count; ++r, y += FRow) {
        const TReportReadingRow row = FReport.ReadingRow(band.Index, band.Connection, r);
        // Deleted and missing readings are drawn in grey throughout.
        const bool grey = row.Kind == rkDeleted || row.Kind == rkMissing;
        if (row.Kind == rkBlock)
            painter.fillRect(QRectF(rect.left(), y, rect.width(), FRow), QColor(228, 240, 228));
        const QColor colour = grey ? GreyText : SignColour(row.Limit);
        qreal x = rect.left();
        const QString cells[] = {row.Number, row.Value, row.System, row.Limit};
        for (int c = 0; c < 4; ++c) {
            // Numbers, values and signs fit their columns; only names may need shortening.
            if (!cells[c].isEmpty()) {
                // The number column is black unless the row is grey; the value, system and limit
                // columns take the colour of the limit sign.
                painter.setPen(c == 0 ? (grey ? GreyText : QColor(Qt::black)) : colour);
                painter.drawText(QRectF(x, y, widths[c], FRow), Qt::AlignCenter,
                                 c == 2 ? metrics.elidedText(cells[c], Qt::ElideRight, widths[c]) : cells[c]);
            }
            x += widths[c];
        }
        if (!row.Notes.isEmpty()) {
            painter.setPen(Qt::black);
            painter.drawText(QRectF(x + Mm(1), y, notesWidth - Mm(1), FRow), Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(row.Notes, Qt::ElideRight, notesWidth - Mm(1)));
        }
        painter.setPen(rule);
        // A light rule is drawn under every row, including the last row of the piece.
        painter.drawLine(QPointF(rect.left(), y + FRow), QPointF(rect.right(), y + FRow));
    }
}

/*
 * Gathers everything a data report needs from a batch into one object, which the report layout
 * reads by key and by row. The constructor copies the batch, then in fixed order picks the pages,
 * the visible sections, the labelled parameters, the logo with the contents and notes, and the
 * per-series statistics. ChoosePages needs the grid slots sized first, and SetGlobal reads the
 * sections that SetSections made. Reading grids are built lazily per series from the copy. In the
 * compact template, RowCount and ReadingRow split the grid rows between a first page and a
 * continuation page.
 */
#include "ReportData.h"

#include "BatchCopy.h"
#include "BatchPages.h"
#include "OverviewTexts.h"
#include "RtfReader.h"
#include "StatisticsTexts.h"
#include "base/Settings.h"
#include "store/batch/BatchObject.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

const QString TReportData::NoBatchMessage = QStringLiteral("No batch has been opened !");
const QString TReportData::EmptyReportMessage =
    QStringLiteral("The report has no pages: the report settings leave out every part this batch has.");

namespace {

// The views' captions, through the same translation contexts as the views,
// so the report speaks the language the person sees.
QString OverviewCaption(const char *text)
{
    // QCoreApplication::translate returns the given text unchanged when the context has no
    // translation for it.
    return QCoreApplication::translate("TOverviewPage", text);
}

QString StatisticsCaption(const char *text)
{
    return QCoreApplication::translate("TStatisticsPage", text);
}

QString PageCaption(TBatchPage page)
{
    // Tabs are built with default options, so the captions do not depend on the report's view
    // options; at throws for a page with no tab.
    return TBatchPages::PageTabs(TBatchViewOptions{}).at(static_cast<std::size_t>(page)).Caption;
}

TRichText CalibrationPointsText(const std::vector<TCalibrationPointList> &lists)
{
    TRichText text;
    TRichCharFormat heading;
    heading.Bold = heading.Underline = true;
    // Each list becomes a bold, underlined heading paragraph, followed by one plain paragraph per
    // point.
    for (const TCalibrationPointList &list : lists) {
        text.Paragraphs.emplace_back().Append(list.Name, heading);
        for (const QString &point : list.Points)
            text.Paragraphs.emplace_back().Append(point, {});
    }
    return text;
}

QString ContentLine(const std::vector<std::pair<bool, QString>> &parts)
{
    QString line;
    for (const auto &[shown, name] : parts) {
        // Example: Overview shown and Statistics hidden gives "- Overview"; both shown give "-
        // Overview / Statistics"; none shown gives an empty line.
        if (shown)
            line += (line.isEmpty() ? QStringLiteral("- ") : QStringLiteral(" / ")) + name;
    }
    return line;
}

} // namespace

TReportSelection TReportSelection::From(const TSettingsRecord &settings)
{
    return {settings.ExportOverview, settings.ExportStats, settings.ExportReadings, settings.ExportNotes,
            settings.ExportHisto,    settings.ExportTrend, settings.ExportPicture};
}

TReportSettings TReportSettings::From(const TSettingsRecord &settings)
{
    // The second member is true only when ReportOutput is 1.
    return {TReportSelection::From(settings), settings.ReportOutput == 1, settings.CompanyLogo};
}

TLogoPlacement TLogoPlacement::Fit(QSize image, TReportTemplate reportTemplate)
{
    TLogoPlacement placement;
    // The canvas size depends only on the template; an empty image leaves Scale and Target at
    // their defaults.
    placement.Canvas = reportTemplate == rtFull ? QSize(5000, 833) : QSize(3000, 1548);
    if (image.isEmpty())
        return placement;
    const double widthRatio = double(placement.Canvas.width()) / image.width();
    const double heightRatio = double(placement.Canvas.height()) / image.height();
    // Taking the smaller ratio keeps the whole image inside the canvas with its aspect ratio
    // intact.
    placement.Scale = std::min(widthRatio, heightRatio);
    const QSize scaled(int(image.width() * placement.Scale), int(image.height() * placement.Scale));
    // When height limits the scale, the logo is pushed to the right edge, one unit in. A 1000 x
    // 833 image on the full canvas gets scale 1 and left 5000 - 1000 - 1 = 3999. Otherwise it
    // starts at 0.
    const int left = heightRatio < widthRatio ? placement.Canvas.width() - scaled.width() - 1 : 0;
    placement.Target = QRect(QPoint(left, 0), scaled);
    return placement;
}

QSize ReportPictureSize(QSize image)
{
    // The pixel count is taken in 64 bits, so large sides cannot overflow int before the
    // comparison.
    if (image.isEmpty() || qint64(image.width()) * image.height() > ReportPictureMaxPixels)
        return {};
    if (image.width() >= 1000 && image.width() <= 2000)
        return image;
    // Widths outside 1000..2000 are rescaled to 1000 keeping the aspect: 4000 x 3000 gives 1000 x
    // 750 and 500 x 10 gives 1000 x 20; the height never drops below 1.
    const int height = std::max(1, int(std::lround(1000.0 * image.height() / image.width())));
    return {1000, height};
}

TReportData::TReportData(const TBatchObject &batch, const TBatchViewOptions &options,
                         const TReportSettings &settings, TReportOutput output)
    : FBatch(CopyOfBatch(batch)), FOptions(options), FSelection(settings.Selection), FOutput(output)
    , FSourceFile(batch.FileName())
{
    // Text output always uses the full template, whatever the compact setting says.
    FTemplate = output == roText || !settings.Compact ? rtFull : rtCompact;
    // One empty grid slot per series; Grid fills a slot on first use. The slots must exist before
    // ChoosePages, which asks for the rows of series 0.
    FGrids.resize(static_cast<std::size_t>(SeriesCount()));
    ChoosePages();
    // SetSections must run before SetGlobal, which reads SectionNotes and SectionCalibration.
    SetSections();
    // The source file is passed as an absolute path; a batch without a file name gets an empty
    // path.
    SetParameters(batch.FileName().isEmpty() ? QString() : QFileInfo(batch.FileName()).absoluteFilePath());
    SetGlobal(settings.CompanyLogo);
    SetStatistics();
}

TReportData::~TReportData() = default;

QString TReportData::Problem() const
{
    // An empty report outranks a notes problem; when there is neither, FNotesProblem is still
    // empty.
    return IsEmpty() ? EmptyReportMessage : FNotesProblem;
}

int TReportData::SeriesCount() const
{
    return FBatch->SeriesCount();
}

TReadingGridModel &TReportData::Grid(int series) const
{
    // at throws for a series outside the slots. The model is built from the report's own copy of
    // the batch, not the caller's.
    auto &grid = FGrids.at(static_cast<std::size_t>(series));
    if (!grid)
        grid = std::make_unique<TReadingGridModel>(*FBatch, series, FOptions);
    return *grid;
}

int TReportData::GridRows(int series) const
{
    // A series past the last one gives 0 rows without building a grid.
    return series < SeriesCount() ? Grid(series).rowCount() : 0;
}

void TReportData::ChoosePages()
{
    const TReportSelection &s = FSelection;
    // Pictures need the setting, at least one picture in the batch, and graphic output.
    const bool pictures = s.Pictures && !FBatch->Pictures().empty() && FOutput == roGraphic;
    if (FTemplate == rtCompact) {
        FPages.push_back(rpCompact);
        // The compact template always has its main page; a continuation page is added only when
        // series 0 has more grid rows than the first page holds.
        if (s.Readings && GridRows(0) > CompactFirstPageRows)
            FPages.push_back(rpReadingsContinued);
        if (pictures)
            FPages.push_back(rpPictures);
        return;
    }
    // The cover comes with the overview or the notes, charts need graphic output and either chart,
    // and the readings page needs series 0 to have a count above 0.
    if (s.Overview || s.Notes)
        FPages.push_back(rpCover);
    if (s.Overview)
        FPages.push_back(rpOverview);
    if (s.Stats)
        FPages.push_back(rpStatistics);
    if (FOutput == roGraphic && (s.Histo || s.Trend))
        FPages.push_back(rpCharts);
    if (pictures)
        FPages.push_back(rpPictures);
    if (s.Readings && SeriesCount() > 0 && FBatch->Series(0).Count > 0)
        FPages.push_back(rpReadings);
}

void TReportData::SetSections()
{
    // The limit-dependent sections follow the statistics texts of series 0 only.
    const TStatisticsTexts stats = TStatisticsTexts::Of(*FBatch, 0, FOptions);
    const TReportSelection &s = FSelection;
    FSections = {
        {QStringLiteral("SectionNotes"), s.Notes},
        {QStringLiteral("SectionUser"), !FBatch->User().isEmpty()},
        // The overview always shows its calibration group.
        {QStringLiteral("SectionCalibration"), true},
        {QStringLiteral("SectionDistributionOfReadingsNum"), stats.LimitsVisible},
        {QStringLiteral("SectionStatistics"), true},
        {QStringLiteral("SectionProcessCapability"), stats.LimitsVisible},
        {QStringLiteral("SectionLimits"), stats.LimitsVisible},
        {QStringLiteral("SectionExtremeValues"), true},
        {QStringLiteral("SectionBatchParameters"), true},
        {QStringLiteral("SectionNDFT"), FBatch->CalTypeNumber() == 8},
    };
    // The compact template drops the user section and adds one visibility entry for each report
    // part.
    if (FTemplate == rtCompact) {
        FSections.erase(QStringLiteral("SectionUser"));
        FSections[QStringLiteral("SectionOverview")] = s.Overview;
        FSections[QStringLiteral("SectionStats")] = s.Stats;
        FSections[QStringLiteral("SectionTrend")] = s.Trend;
        FSections[QStringLiteral("SectionHisto")] = s.Histo;
        FSections[QStringLiteral("SectionMeasVal")] = s.Readings;
    }
}

bool TReportData::SectionVisible(const QString &section) const
{
    // Names that are not in the map count as hidden.
    const auto found = FSections.find(section);
    return found != FSections.end() && found->second;
}

void TReportData::SetParameters(const QString &filePath)
{
    const TBatchObject &b = *FBatch;
    const TOverviewTexts overview = TOverviewTexts::Of(b, FOptions);
    const TStatisticsTexts stats = TStatisticsTexts::Of(b, 0, FOptions);
    const bool ndft = b.CalTypeNumber() == 8;
    const bool ultrasonic = b.ProbeClass() == pcUltrasonic;
    // Appends a colon, so a caption X becomes "X:".
    const auto colon = [](const QString &caption) { return caption + u':'; };
    // Keys are the names the layout looks up. Labels of hidden parts are set to empty strings
    // rather than removed: the upper-limit label for calibration type 8, the calibration heading
    // for ultrasonic probes, and offset and roughness when limits are not visible.
    FParameters = {
        {"ReportGlobalPrint", QStringLiteral("Print date:")},
        {"ReportGlobalBatch", OverviewCaption("Batch")},
        {"ReportGlobalBatchName", b.BatchName()},
        {"ReportGlobalFilePath", filePath},
        {"ReportGlobalPage", QStringLiteral("Page")},
        {"ReportTitle", QStringLiteral("Data report")},
        {"ReportUser", QStringLiteral("(") + b.User() + u')'},
        {"ReportNotesTitle", colon(PageCaption(bpNotes))},
        {"ReportCovers", QStringLiteral("This data report includes")},
        {"ReportPages", QStringLiteral("Pages")},
        {"ReportOverview", colon(PageCaption(bpOverview))},
        {"ReportOVLabelBatchName", OverviewCaption("Batch name:")},
        {"ReportOVBatchName", overview.BatchName},
        {"ReportOVLabelUser", OverviewCaption("User:")},
        {"ReportOVUser", overview.User},
        {"ReportOVLabelCreate", OverviewCaption("Created:")},
        {"ReportOVCreate", overview.CreateDate},
        {"ReportOVLabelChanged", OverviewCaption("Changed:")},
        {"ReportOVChanged", overview.ChangeDate},
        {"ReportOVSystem", OverviewCaption("Gauge")},
        {"ReportOVLabelGaugeTyp", OverviewCaption("Gauge type:")},
        {"ReportOVGaugeTyp", overview.GaugeType},
        {"ReportOVLabelGaugeSerial", OverviewCaption("Gauge serial:")},
        {"ReportOVGaugeSerial", overview.GaugeSerial},
        {"ReportOVLabelSensorTyp", OverviewCaption("Probe type:")},
        {"ReportOVSensorTyp", overview.ProbeType},
        {"ReportOVLabelSensorSerial", OverviewCaption("Probe serial:")},
        {"ReportOVSensorSerial", overview.ProbeSerial},
        {"ReportOVCal", ultrasonic ? QString() : OverviewCaption("Calibration")},
        {"ReportOVLabelCalTyp", overview.CalibrationLabel},
        {"ReportOVCalTyp", overview.CalTypeText},
        {"ReportOVLabelCalPoint", overview.CalibrationPointsVisible ? QStringLiteral("Calibration points:") : QString()},
        {"ReportStatsReadingDivision", StatisticsCaption("Distribution of readings")},
        {"ReportStatsLabelUpperCount", StatisticsCaption("Above the limit:")},
        {"ReportStatsLabelInCount", StatisticsCaption("Within the limits:")},
        {"ReportStatsLabelLowerCount", StatisticsCaption("Below the limit:")},
        {"ReportStatsLabelTotalCount", StatisticsCaption("Readings:")},
        {"ReportStatsStatistics", StatisticsCaption("Statistics")},
        {"ReportStatsLabelMean", StatisticsCaption("Mean:")},
        {"ReportStatsLabelStd", StatisticsCaption("Standard deviation:")},
        {"ReportStatsLabelVar", StatisticsCaption("Coefficient of variation:")},
        {"ReportStatsLabelMedian", StatisticsCaption("Median:")},
        {"ReportStatsProcess", StatisticsCaption("Process capability")},
        {"ReportStatsLabelCp", StatisticsCaption("Cp:")},
        {"ReportStatsLabelCpk", StatisticsCaption("Cpk:")},
        {"ReportStatsLimits", stats.LimitsCaption},
        {"ReportStatsLabelUpperLimit", ndft ? QString() : StatisticsCaption("Upper limit:")},
        {"ReportStatsLabelLowerLimit", StatisticsCaption("Lower limit:")},
        {"ReportStatsLabelLimitArea", StatisticsCaption("Limit range:")},
        {"ReportStatsExtrem", QStringLiteral("Extreme values")},
        {"ReportStatsLabelMax", StatisticsCaption("Maximum:")},
        {"ReportStatsLabelMin", StatisticsCaption("Minimum:")},
        {"ReportStatsLabelRange", StatisticsCaption("Range:")},
        {"ReportStatsParameter", QStringLiteral("Batch parameters")},
        {"ReportStatsLabelBlockSize", StatisticsCaption("Block size:")},
        {"ReportStatsLabelOffset", stats.LimitsVisible ? StatisticsCaption("Offset:") : QString()},
        {"ReportStatsLabelRough", stats.LimitsVisible ? StatisticsCaption("Roughness:") : QString()},
        {"ReportStatsNDFTGroup", StatisticsCaption("NDFT")},
        {"ReportStatsLabelNDFT", StatisticsCaption("NDFT:")},
        {"ReportStatsLabel9010Rule", StatisticsCaption("90/10 rule:")},
        {"ReportStatsLabelGTNDFT", StatisticsCaption("Above NDFT:")},
        {"ReportStatsLabelLT09NDFT", StatisticsCaption("Below 0.9 x NDFT:")},
        {"ReportTrendTitle", colon(PageCaption(bpTrend))},
        {"ReportHistoTitle", colon(PageCaption(bpHistogram))},
        {"ReportPictureTitle", colon(PageCaption(bpPictures))},
        {"ReportReadingNumber", QStringLiteral("Number")},
        {"ReportReadingValue", QStringLiteral("Reading")},
        {"ReportReadingSystem", QStringLiteral("System")},
        {"ReportReadingLimit", QStringLiteral("OOT")},
        {"ReportReadingNotes", QStringLiteral("Notes")},
    };
}

void TReportData::SetGlobal(const QString &logoFile)
{
    const QString suffix = QFileInfo(logoFile).suffix().toUpper();
    // The logo is kept only when it names an existing file ending in jpg, jpeg or bmp, in any
    // case; otherwise FLogoFile is left unchanged.
    if (!logoFile.isEmpty() && QFileInfo(logoFile).isFile()
        && (suffix == u"JPG" || suffix == u"JPEG" || suffix == u"BMP"))
        FLogoFile = logoFile;

    const TReportSelection &s = FSelection;
    QStringList lines;
    // The cover sheet line is always present, with Notes appended when notes are chosen.
    lines << ContentLine({{true, QStringLiteral("Cover sheet")}, {s.Notes, QStringLiteral("Notes")}});
    for (const QString &line : {ContentLine({{s.Overview, QStringLiteral("Overview")}, {s.Stats, QStringLiteral("Statistics")}}),
                                ContentLine({{s.Trend, QStringLiteral("Trend diagram")}, {s.Histo, QStringLiteral("Histogram")}})}) {
        if (!line.isEmpty())
            lines << line;
    }
    if (s.Pictures && !FBatch->Pictures().empty())
        lines << QStringLiteral("- Pictures");
    if (s.Readings)
        lines << QStringLiteral("- Readings");
    // Example: with Overview, Statistics and Readings chosen and nothing else, the lines are "-
    // Cover sheet", "- Overview / Statistics" and "- Readings", one per line.
    FContent = lines.join(u'\n');

    // When notes are not chosen, a one-paragraph empty RTF document is used instead of the batch
    // notes.
    FRtfNotes = s.Notes ? FBatch->Notes() : QByteArrayLiteral("{\\rtf1 \\par}");
    // SectionNotes mirrors the Notes choice, so the RTF is parsed only when notes are shown.
    if (SectionVisible(QStringLiteral("SectionNotes"))) {
        TRtfReadResult notes = TRtfReader::Read(FRtfNotes);
        FNotes = std::move(notes.Text);
        // Damaged notes show what could be read; notes too large to read are refused, as everywhere.
        if (notes.Error == TRtfReader::TooLargeMessage)
            FNotesProblem = notes.Error;
    }
    // Calibration points are listed only together with the notes, because SectionCalibration is
    // always on.
    if (s.Notes && SectionVisible(QStringLiteral("SectionCalibration")))
        FCalPoints = CalibrationPointsText(TOverviewTexts::Of(*FBatch, FOptions).CalibrationPoints);
}

QString TReportData::SeriesCaption(int series) const
{
    // at throws for a series that has no tab.
    return TBatchPages::SeriesTabs(SeriesCount()).at(static_cast<std::size_t>(series)).Caption;
}

QString TReportData::BatchesRow(int series) const
{
    // Yields the readings caption followed by " (", the series caption and "):"; TrendName and
    // HistoName follow the same pattern.
    return PageCaption(bpReadings) + QStringLiteral(" (") + SeriesCaption(series) + QStringLiteral("):");
}

QString TReportData::TrendName(int series) const
{
    return PageCaption(bpTrend) + QStringLiteral(" (") + SeriesCaption(series) + QStringLiteral("):");
}

QString TReportData::HistoName(int series) const
{
    return PageCaption(bpHistogram) + QStringLiteral(" (") + SeriesCaption(series) + QStringLiteral("):");
}

void TReportData::SetStatistics()
{
    // Calibration type 8 blanks the upper limit for every series, matching the blank label in
    // SetParameters.
    const bool ndft = FBatch->CalTypeNumber() == 8;
    for (int series = 0; series < SeriesCount(); ++series) {
        const TStatData &data = FBatch->Series(series);
        const TStatisticsTexts texts = TStatisticsTexts::Of(*FBatch, series, FOptions);
        // The share is right-aligned in 4 characters and the count in 6: share "12%" with 5
        // readings gives "( 12%)       5".
        const auto count = [](const QString &share, int n) {
            return QString::asprintf("(%4s)  %6d", qUtf8Printable(share), n);
        };
        TReportStatisticsRow row;
        // Title ends with "):", while StatisticsCaption ends with ")" only and is used for the
        // statistics section heading.
        const QString caption = PageCaption(bpStatistics) + QStringLiteral(" (") + SeriesCaption(series);
        row.Title = caption + QStringLiteral("):");
        row.StatisticsCaption = caption + u')';
        row.Fields = {
            {"ReportStatsUpperCount", count(data.AboveText, data.AboveCount)},
            {"ReportStatsInCount", count(data.WithinText, data.WithinCount)},
            {"ReportStatsLowerCount", count(data.BelowText, data.BelowCount)},
            {"ReportStatsTotalCount", texts.Count},
            {"ReportStatsMean", texts.Mean},
            {"ReportStatsStd", texts.StdDev},
            {"ReportStatsVar", texts.CV},
            {"ReportStatsMedian", texts.Median},
            {"ReportStatsCp", texts.Cp},
            {"ReportStatsCpk", texts.Cpk},
            {"ReportStatsUpperLimit", ndft ? QString() : texts.UpperLimit},
            {"ReportStatsLowerLimit", texts.LowerLimit},
            {"ReportStatsLimitArea", texts.LimitRange},
            {"ReportStatsMax", texts.Max},
            {"ReportStatsMin", texts.Min},
            {"ReportStatsRange", texts.Range},
            {"ReportStatsBlockSize", texts.BlockSize},
            {"ReportStatsOffset", texts.LimitsVisible ? texts.Offset : QString()},
            {"ReportStatsRough", texts.LimitsVisible ? texts.Rough : QString()},
            {"ReportStatsNDFT", texts.NDFT},
            {"ReportStats9010Rule", texts.Rule9010},
            {"ReportStatsGTNDFT", texts.NDFTAbove},
            {"ReportStatsLT09NDFT", texts.NDFTBelow},
        };
        // Rows are pushed in series order, so StatisticRow(series) can index them directly.
        FStatistics.push_back(std::move(row));
    }
}

const std::vector<TReportStatisticsSection> &TReportData::StatisticsSections()
{
    // Each entry names a section key of FSections, a title key of FParameters, and pairs of a
    // label key (FParameters) and a value key (row Fields); the table is built on the first call.
    static const std::vector<TReportStatisticsSection> sections = {
        {"SectionDistributionOfReadingsNum", "ReportStatsReadingDivision",
         {{"ReportStatsLabelUpperCount", "ReportStatsUpperCount"},
          {"ReportStatsLabelInCount", "ReportStatsInCount"},
          {"ReportStatsLabelLowerCount", "ReportStatsLowerCount"}}},
        {"SectionStatistics", "ReportStatsStatistics",
         {{"ReportStatsLabelTotalCount", "ReportStatsTotalCount"},
          {"ReportStatsLabelMean", "ReportStatsMean"},
          {"ReportStatsLabelStd", "ReportStatsStd"},
          {"ReportStatsLabelVar", "ReportStatsVar"},
          {"ReportStatsLabelMedian", "ReportStatsMedian"}}},
        {"SectionProcessCapability", "ReportStatsProcess",
         {{"ReportStatsLabelCp", "ReportStatsCp"}, {"ReportStatsLabelCpk", "ReportStatsCpk"}}},
        {"SectionLimits", "ReportStatsLimits",
         {{"ReportStatsLabelUpperLimit", "ReportStatsUpperLimit"},
          {"ReportStatsLabelLowerLimit", "ReportStatsLowerLimit"},
          {"ReportStatsLabelLimitArea", "ReportStatsLimitArea"}}},
        {"SectionExtremeValues", "ReportStatsExtrem",
         {{"ReportStatsLabelMax", "ReportStatsMax"},
          {"ReportStatsLabelMin", "ReportStatsMin"},
          {"ReportStatsLabelRange", "ReportStatsRange"}}},
        {"SectionBatchParameters", "ReportStatsParameter",
         {{"ReportStatsLabelBlockSize", "ReportStatsBlockSize"},
          {"ReportStatsLabelOffset", "ReportStatsOffset"},
          {"ReportStatsLabelRough", "ReportStatsRough"}}},
        {"SectionNDFT", "ReportStatsNDFTGroup",
         {{"ReportStatsLabelNDFT", "ReportStatsNDFT"},
          {"ReportStatsLabel9010Rule", "ReportStats9010Rule"},
          {"ReportStatsLabelGTNDFT", "ReportStatsGTNDFT"},
          {"ReportStatsLabelLT09NDFT", "ReportStatsLT09NDFT"}}},
    };
    return sections;
}

const TReportStatisticsRow &TReportData::StatisticRow(int series) const
{
    return FStatistics.at(static_cast<std::size_t>(series));
}

QString TReportData::StatisticsSectionTitle(const TReportStatisticsRow &row, const TReportStatisticsSection &section) const
{
    const QString title = QString::fromLatin1(section.Title);
    // The statistics section gets the per-series caption; every other section title is the shared
    // parameter of that key.
    return title == u"ReportStatsStatistics" ? row.StatisticsCaption : Parameter(title);
}

QString TReportData::PrintedNow()
{
    // Read at each call, in the system locale's short format.
    return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

int TReportData::RowCount(TReportConnection connection, int series) const
{
    const int seriesCount = SeriesCount();
    // Readings are split across two pages only in the compact template.
    const bool split = FTemplate == rtCompact;
    switch (connection) {
    case rcBatches:
    case rcGlobal:
        return seriesCount;
    case rcStatistic:
        // Statistic, trend and histogram rows exist only when their part was chosen, while batches
        // and global always have one row per series.
        return FSelection.Stats ? seriesCount : 0;
    case rcReadings1:
        // Example: if CompactFirstPageRows were 25, a series with 30 grid rows gives 25 rows here
        // and 5 for rcReadings2; in the full template all 30 go here and rcReadings2 gets 0.
        return split ? std::min(GridRows(series), CompactFirstPageRows) : GridRows(series);
    case rcReadings2:
        return split ? std::max(0, GridRows(series) - CompactFirstPageRows) : 0;
    case rcTrend:
        return FSelection.Trend ? seriesCount : 0;
    case rcHisto:
        return FSelection.Histo ? seriesCount : 0;
    case rcPicture:
        // One row per picture, whatever the picture setting.
        return static_cast<int>(FBatch->Pictures().size());
    }
    return 0;
}

TReportReadingRow TReportData::ReadingRow(int series, int connection, int row) const
{
    TReadingGridModel &grid = Grid(series);
    // Connection 2 starts CompactFirstPageRows rows in, so its row 0 is the first row after the
    // first page's share.
    const int gridRow = connection == 2 ? row + CompactFirstPageRows : row;
    const TReadingRow &data = grid.Row(gridRow);
    // Cells are read through the model's display role and trimmed, so the report shows the grid's
    // own formatting.
    const auto cell = [&](int column) { return grid.data(grid.index(gridRow, column)).toString().trimmed(); };
    TReportReadingRow result;
    result.Kind = data.Kind;
    // Deleted rows show "X", counted rows show their grid label, and missing and block rows show
    // no number.
    result.Number = data.Kind == rkDeleted ? QStringLiteral("X") : data.Kind == rkCounted ? cell(0) : QString();
    result.Value = cell(1);
    result.System = cell(2);
    result.Limit = cell(3);
    // Only grid column 4 is taken as the notes.
    result.Notes = cell(4);
    return result;
}

/*
 * These tests check TReportData, which picks report pages and fills per-series rows and fields
 * from a batch, the TReportSettings and the output kind. Each Report() call builds a new report
 * from the current batch and settings, so tests change settings first. The report is a snapshot
 * that stays valid after the batch is changed or destroyed. The last two tests cover the helpers
 * that place the logo and size pictures.
 */
#include "present/BatchFixture.h"

#include "present/ReportData.h"
#include "present/StatisticsTexts.h"

namespace {

class ReportDataTest : public BatchViewTest
{
protected:
    // Tests change these settings before calling Report(). By default every part is selected, as
    // the full page list shows.
    TReportSettings settings;

    void SetUp() override
    {
        // Every report test starts from this batch name, probe type and one available calibration
        // named Steel. Reading rows show that name as their system.
        batch->SetText(TBatchObject::tfBatchName, QStringLiteral("Hull 7"));
        batch->SetText(TBatchObject::tfProbeType, QStringLiteral("FN1.5"));
        batch->SetInteger(TBatchObject::ifCalTypeNumber, 1);
        batch->CalibrationData().SetAvailable(0, 1);
        batch->CalibrationData().SetName(0, QStringLiteral("Steel"));
    }

    void AddValues(int count, int series = 0)
    {
        TStatData &data = batch->Series(series);
        for (int i = 0; i < count; ++i)
            data.AddReading(100 + i % 7, true, 1);
        batch->CalcStatistics();
    }

    void SelectOnly(bool TReportSelection::*part)
    {
        // Clears all seven selection flags before turning one on, so only that part remains.
        settings.Selection = {false, false, false, false, false, false, false};
        settings.Selection.*part = true;
    }

    std::unique_ptr<TReportData> Report(TReportOutput output = roGraphic) const
    {
        // The report reads batch, options and settings when it is built; later changes need a new
        // call.
        return std::make_unique<TReportData>(*batch, options, settings, output);
    }
};

TEST_F(ReportDataTest, FullTemplateDropsThePagesOfPartsLeftOut)
{
    AddValues(5);
    batch->AddPicture(QStringLiteral("a.png"), QByteArray("x"));
    // With all parts selected and a picture present, the graphic report has every page.
    EXPECT_EQ(Report()->Pages(), (std::vector<TReportPage>{rpCover, rpOverview, rpStatistics, rpCharts, rpPictures,
                                                           rpReadings}));
    // Text output never has charts or pictures.
    EXPECT_EQ(Report(roText)->Pages(),
              (std::vector<TReportPage>{rpCover, rpOverview, rpStatistics, rpReadings}));

    SelectOnly(&TReportSelection::Readings);
    EXPECT_EQ(Report()->Pages(), std::vector<TReportPage>{rpReadings});
    // Notes have no page of their own; they appear as a section of the cover page.
    SelectOnly(&TReportSelection::Notes);
    EXPECT_EQ(Report()->Pages(), std::vector<TReportPage>{rpCover});
    EXPECT_TRUE(Report()->SectionVisible(QStringLiteral("SectionNotes")));
    SelectOnly(&TReportSelection::Pictures);
    EXPECT_EQ(Report()->Pages(), std::vector<TReportPage>{rpPictures});
}

TEST_F(ReportDataTest, NothingToPrintLeavesNoPages)
{
    SelectOnly(&TReportSelection::Readings);
    // A selected part with no data gives no page, so the report is empty. A selection with nothing
    // on is empty too, even when values exist.
    EXPECT_TRUE(Report()->IsEmpty()) << "series 0 has no values";
    SelectOnly(&TReportSelection::Pictures);
    EXPECT_TRUE(Report()->IsEmpty()) << "the batch has no pictures";
    AddValues(3);
    settings.Selection = {false, false, false, false, false, false, false};
    EXPECT_TRUE(Report()->IsEmpty());
}

TEST_F(ReportDataTest, CompactReportSplitsTheReadingsAfter48Rows)
{
    settings.Compact = true;
    // 60 rows overflow the 48 rows of the compact page, so 12 move to the continuation page.
    // ReadingRow takes series, part and row, and numbering continues from 48 to 49.
    AddValues(60);
    const auto report = Report();
    EXPECT_EQ(report->Template(), rtCompact);
    EXPECT_EQ(report->Pages(), (std::vector<TReportPage>{rpCompact, rpReadingsContinued}));
    EXPECT_EQ(report->RowCount(rcReadings1), 48);
    EXPECT_EQ(report->RowCount(rcReadings2), 12);
    EXPECT_EQ(report->ReadingRow(0, 1, 47).Number, QStringLiteral("48"));
    EXPECT_EQ(report->ReadingRow(0, 2, 0).Number, QStringLiteral("49"));
    EXPECT_EQ(report->ReadingRow(0, 2, 11).Number, QStringLiteral("60"));

    // The split follows the template in use: text output is always full.
    const auto text = Report(roText);
    EXPECT_EQ(text->Template(), rtFull);
    EXPECT_EQ(text->RowCount(rcReadings1), 60);
    EXPECT_EQ(text->RowCount(rcReadings2), 0);
}

TEST_F(ReportDataTest, CompactReportKeepsOnePageUpTo48Rows)
{
    settings.Compact = true;
    AddValues(48);
    EXPECT_EQ(Report()->Pages(), std::vector<TReportPage>{rpCompact});
    EXPECT_EQ(Report()->RowCount(rcReadings2), 0);
}

TEST_F(ReportDataTest, PerSeriesConnectionsHaveARowPerSeries)
{
    // Series 0, 1 and 2 get 4, 5 and 6 values, so RowCount(rcReadings1, 2) is 6.
    batch->SetInteger(TBatchObject::ifSeriesCount, 3);
    for (int series = 0; series < 3; ++series)
        AddValues(4 + series, series);
    auto report = Report();
    for (TReportConnection connection : {rcBatches, rcGlobal, rcStatistic, rcTrend, rcHisto})
        EXPECT_EQ(report->RowCount(connection), 3) << connection;
    // Series 0 is titled Total and the others by layer number, as the expected titles show.
    EXPECT_EQ(report->BatchesRow(2), QStringLiteral("Readings (Layer 2):"));
    EXPECT_EQ(report->StatisticRow(1).Title, QStringLiteral("Statistics (Layer 1):"));
    EXPECT_EQ(report->TrendName(0), QStringLiteral("Trend diagram (Total):"));
    EXPECT_EQ(report->RowCount(rcReadings1, 2), 6);

    // With statistics, trend and histogram off, their connections have no rows.
    settings.Selection.Stats = settings.Selection.Trend = settings.Selection.Histo = false;
    report = Report();
    for (TReportConnection connection : {rcStatistic, rcTrend, rcHisto})
        EXPECT_EQ(report->RowCount(connection), 0) << connection;
}

TEST_F(ReportDataTest, StatisticsFieldsAreTheViewTexts)
{
    // With limits 140 and 90, 150 is the one value above and 80 the one below, out of four values.
    AddReadings({{80}, {120}, {150}, {99}});
    SetLimits(140, 90);
    batch->CalcStatistics();
    const auto report = Report();
    const TStatisticsTexts view = TStatisticsTexts::Of(*batch, 0, options);
    const QHash<QString, QString> &fields = report->StatisticRow(0).Fields;
    // Field texts must equal the statistics view texts rather than be formatted separately.
    EXPECT_EQ(fields.value("ReportStatsMean"), view.Mean);
    EXPECT_EQ(fields.value("ReportStatsStd"), view.StdDev);
    EXPECT_EQ(fields.value("ReportStatsVar"), view.CV);
    EXPECT_EQ(fields.value("ReportStatsCp"), view.Cp);
    EXPECT_EQ(fields.value("ReportStatsUpperLimit"), view.UpperLimit);
    // Count fields pad the percentage and the count, as the asprintf pattern for the upper count
    // shows.
    EXPECT_EQ(fields.value("ReportStatsTotalCount"), QStringLiteral("(100%)       4"));
    EXPECT_EQ(fields.value("ReportStatsUpperCount"),
              QString::asprintf("(%4s)  %6d", qUtf8Printable(batch->Series(0).AboveText), 1));
    EXPECT_EQ(report->Parameter(QStringLiteral("ReportStatsLabelMean")), QStringLiteral("Mean:"));
    EXPECT_EQ(report->Parameter(QStringLiteral("ReportGlobalBatchName")), QStringLiteral("Hull 7"));
}

TEST_F(ReportDataTest, NdftCalibrationHidesTheUpperLimit)
{
    // With calibration type number 8 and a third limit argument, the NDFT section is shown and
    // both the upper limit label and value are blank.
    batch->SetInteger(TBatchObject::ifCalTypeNumber, 8);
    AddReadings({{100}, {110}});
    SetLimits(120, 90, 100);
    const auto report = Report();
    EXPECT_TRUE(report->SectionVisible(QStringLiteral("SectionNDFT")));
    EXPECT_EQ(report->Parameter(QStringLiteral("ReportStatsLabelUpperLimit")), QString());
    EXPECT_EQ(report->StatisticRow(0).Fields.value("ReportStatsUpperLimit"), QString());
}

TEST_F(ReportDataTest, ReadingRowsCarryTheGridTextsAndSigns)
{
    // The last reading is deleted. Its row is numbered "X", while counted readings are numbered
    // from 1.
    AddReadings({{80}, {120}, {200}, {130, rfPresent}});
    SetLimits(150, 100);
    batch->Series(0).Notes.push_back({'M', 1, QStringLiteral(" spot A ")});
    batch->CalcStatistics();
    const auto report = Report();
    ASSERT_EQ(report->RowCount(rcReadings1), 4);
    const TReportReadingRow low = report->ReadingRow(0, 1, 0);
    EXPECT_EQ(low.Number, QStringLiteral("1"));
    EXPECT_EQ(low.Value, Thickness(80));
    EXPECT_EQ(low.System, QStringLiteral("Steel"));
    // 80 is below the lower limit 100 and 200 is above the upper limit 150. The note on reading
    // index 1 is shown trimmed.
    EXPECT_EQ(low.Limit, QStringLiteral("<<<"));
    EXPECT_EQ(report->ReadingRow(0, 1, 1).Notes, QStringLiteral("spot A"));
    EXPECT_EQ(report->ReadingRow(0, 1, 2).Limit, QStringLiteral(">>>"));
    EXPECT_EQ(report->ReadingRow(0, 1, 3).Number, QStringLiteral("X"));
}

TEST_F(ReportDataTest, ReportIsASnapshotThatOutlivesTheBatch)
{
    AddValues(10);
    batch->SetNotes(QByteArrayLiteral("{\\rtf1 hello}"));
    const auto report = Report();
    // Changes made after the report is built, and even destroying the batch, do not reach the
    // report.
    batch->Series(0).Readings.clear();
    batch->SetText(TBatchObject::tfBatchName, QStringLiteral("changed"));
    batch->DiscardChanges();
    batch.reset();
    EXPECT_EQ(report->RowCount(rcReadings1), 10);
    EXPECT_EQ(report->ReadingRow(0, 1, 9).Number, QStringLiteral("10"));
    EXPECT_EQ(report->Batch().BatchName(), QStringLiteral("Hull 7"));
    EXPECT_EQ(report->RtfNotes(), QByteArrayLiteral("{\\rtf1 hello}"));
}

TEST_F(ReportDataTest, ContentNamesTheReportsParts)
{
    AddValues(2);
    // Parts sharing a page are joined with " / ". Pictures is listed only once the batch has a
    // picture.
    EXPECT_EQ(Report()->Content(), QStringLiteral("- Cover sheet / Notes\n- Overview / Statistics\n"
                                                  "- Trend diagram / Histogram\n- Readings"));
    batch->AddPicture(QStringLiteral("p.jpg"), QByteArray("x"));
    settings.Selection.Notes = settings.Selection.Overview = settings.Selection.Trend = false;
    EXPECT_EQ(Report()->Content(),
              QStringLiteral("- Cover sheet\n- Statistics\n- Histogram\n- Pictures\n- Readings"));
}

TEST_F(ReportDataTest, CalibrationPointsNeedTheNotes)
{
    AddValues(2);
    // With point state 2 and thickness 50, the points text has two paragraphs: the calibration
    // name in bold, then the thickness. With notes deselected, it is empty.
    batch->CalibrationData().SetPointState(0, 0, 2);
    batch->CalibrationData().SetPointThickness(0, 0, 50);
    const TRichText points = Report()->CalPoints();
    ASSERT_EQ(points.Paragraphs.size(), 2u);
    EXPECT_EQ(points.Paragraphs[0].Runs[0].Text, QStringLiteral("Steel"));
    EXPECT_TRUE(points.Paragraphs[0].Runs[0].Format.Bold);
    EXPECT_EQ(points.Paragraphs[1].Runs[0].Text, Thickness(50));
    settings.Selection.Notes = false;
    EXPECT_TRUE(Report()->CalPoints().IsEmpty());
}

TEST(ReportLogoTest, LogoIsScaledByTheSmallerRatio)
{
    // Scale is the smaller of the width and height ratios. For 1000 x 1000 the height ratio 0.833
    // wins, and the logo sits against the right edge. For 10000 x 500 the width ratio 5000 / 10000
    // = 0.5 wins, and it sits at the left.
    const TLogoPlacement square = TLogoPlacement::Fit(QSize(1000, 1000), rtFull);
    EXPECT_NEAR(square.Scale, 0.833, 0.001);
    EXPECT_EQ(square.Target, QRect(5000 - 833 - 1, 0, 833, 833)) << "height limits: at the right edge";

    const TLogoPlacement wide = TLogoPlacement::Fit(QSize(10000, 500), rtFull);
    EXPECT_DOUBLE_EQ(wide.Scale, 0.5);
    EXPECT_EQ(wide.Target, QRect(0, 0, 5000, 250)) << "width limits: at the left edge";

    // The compact canvas is 3000 x 1548, so a 300 x 300 logo is scaled by 1548 / 300 to 1548 x
    // 1548.
    const TLogoPlacement compact = TLogoPlacement::Fit(QSize(300, 300), rtCompact);
    EXPECT_EQ(compact.Canvas, QSize(3000, 1548));
    EXPECT_EQ(compact.Target.size(), QSize(1548, 1548));

    // An empty size keeps scale 1 and gives an empty target.
    const TLogoPlacement empty = TLogoPlacement::Fit(QSize(), rtFull);
    EXPECT_DOUBLE_EQ(empty.Scale, 1);
    EXPECT_TRUE(empty.Target.isEmpty());
}

TEST(ReportPictureTest, PicturesAreResampledOutsideTheirWidthBand)
{
    // Widths from 1000 to 2000 are kept. Narrower pictures are scaled up and wider ones down, to
    // width 1000 with the aspect ratio kept: 4000 x 3000 becomes 1000 x 750, and 5000 x 1 keeps
    // height 1. A zero width or a huge picture gives an empty size.
    const struct
    {
        QSize in, out;
    } cases[] = {
        {{1500, 900}, {1500, 900}},   {{1000, 10}, {1000, 10}}, {{2000, 100}, {2000, 100}},
        {{500, 250}, {1000, 500}},    {{4000, 3000}, {1000, 750}}, {{5000, 1}, {1000, 1}},
        {{0, 100}, {}},               {{100000, 100000}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReportPictureSize(c.in), c.out) << c.in.width() << "x" << c.in.height();
}

} // namespace

/*
 * Tests the presentation tables and texts computed from a batch and view options, with no widgets
 * involved. Series tabs and page tabs are checked by caption and visibility. TStatisticsTexts is
 * checked for unit-following values, dashes for missing values and the visibility and editability
 * flags driven by the calibration type. TOverviewTexts is checked for which calibration records
 * list their points.
 */
#include "BatchFixture.h"

#include "present/BatchPages.h"
#include "present/OverviewTexts.h"
#include "present/StatisticsTexts.h"

namespace {

// Returns all captions, or only the visible ones when visibleOnly is set.
QStringList Captions(const std::vector<TSeriesTab> &tabs, bool visibleOnly)
{
    QStringList captions;
    for (const TSeriesTab &tab : tabs) {
        if (tab.Visible || !visibleOnly)
            captions << tab.Caption;
    }
    return captions;
}

// A single series still yields a Total tab, but it is hidden; a count of 0 gives the same table.
TEST(BatchPages, OneSeriesShowsNoSeriesTabs)
{
    const auto tabs = TBatchPages::SeriesTabs(1);
    EXPECT_EQ(Captions(tabs, false), QStringList{QStringLiteral("Total")});
    EXPECT_TRUE(Captions(tabs, true).isEmpty());
    EXPECT_EQ(Captions(TBatchPages::SeriesTabs(0), false), QStringList{QStringLiteral("Total")});
}

TEST(BatchPages, ThreeSeriesShowTotalAndLayers)
{
    // Three series give Total and two layers, so the layer numbering starts at the second series.
    EXPECT_EQ(Captions(TBatchPages::SeriesTabs(3), true),
              (QStringList{QStringLiteral("Total"), QStringLiteral("Layer 1"), QStringLiteral("Layer 2")}));
}

// The brand decides the page set. Tarvex shows two pages and opens on the readings page, while
// Vantrell lists seven tabs and opens on the overview.
TEST(BatchPages, TarvexShowsOnlyMeasurementValuesAndNotes)
{
    TBatchViewOptions options;
    options.Brand = brTarvex;
    QStringList visible;
    for (const TBatchPageTab &tab : TBatchPages::PageTabs(options)) {
        if (tab.Visible)
            visible << tab.Caption;
    }
    EXPECT_EQ(visible, (QStringList{QStringLiteral("Measurement values"), QStringLiteral("Notes")}));
    EXPECT_EQ(TBatchPages::FirstPage(options), bpReadings);

    options.Brand = brVantrell;
    EXPECT_EQ(TBatchPages::PageTabs(options).size(), 7u);
    EXPECT_EQ(TBatchPages::PageTabs(options)[bpTrend].Caption, QStringLiteral("Trend diagram"));
    EXPECT_EQ(TBatchPages::FirstPage(options), bpOverview);
}

using StatisticsTextsTest = BatchViewTest;

TEST_F(StatisticsTextsTest, FieldsFollowTheUserUnitAndMarkMissingValues)
{
    // The mean of 1500 and 2500 µm is 2000, shown in mm with a comma and one extra decimal.
    AddReadings({{1500}, {2500}});
    options.Format.BaseUnit = tuMillimetre;
    options.Format.DecimalSeparator = QLatin1Char(',');
    const TStatisticsTexts texts = TStatisticsTexts::Of(*batch, 0, options);

    EXPECT_EQ(texts.Mean, FormatThickness(2000, 1, options.Format).Text);
    EXPECT_TRUE(texts.Mean.endsWith(QStringLiteral("mm")));
    EXPECT_TRUE(texts.Mean.contains(QLatin1Char(',')));
    EXPECT_EQ(texts.Count, QStringLiteral("(100%)       2"));
    EXPECT_EQ(texts.WithinCount, QStringLiteral("(100%)       2"));
    // Without limits the above-limit percentage is shown as dashes while the count is still 0.
    EXPECT_EQ(texts.AboveCount, QStringLiteral("(---)       0"));
    EXPECT_EQ(texts.UpperLimit, QStringLiteral("---"));
    EXPECT_EQ(texts.Cp, QStringLiteral("---"));
    EXPECT_EQ(texts.NDFT, QStringLiteral("---"));
    EXPECT_EQ(texts.BlockSize, QStringLiteral("1"));
}

TEST_F(StatisticsTextsTest, EmptySeriesShowsDashesForExtremesAndRange)
{
    const TStatisticsTexts texts = TStatisticsTexts::Of(*batch, 0, options);
    EXPECT_EQ(texts.Max, QStringLiteral("---"));
    EXPECT_EQ(texts.Min, QStringLiteral("---"));
    EXPECT_EQ(texts.Range, QStringLiteral("---"));
    // An empty series gives dashes for max, min and range, and "fail" for the 90/10 rule.
    EXPECT_EQ(texts.Rule9010, QStringLiteral("fail"));
}

TEST_F(StatisticsTextsTest, NDFTCalibrationHidesTheUpperLimitOnTheTotalPageOnly)
{
    // With two series and calibration type number 8, the total page hides the upper limit and
    // locks the lower limit and block size, while the layer page keeps them.
    batch->SetInteger(TBatchObject::ifSeriesCount, 2);
    batch->SetInteger(TBatchObject::ifCalTypeNumber, 8);
    const TStatisticsTexts total = TStatisticsTexts::Of(*batch, 0, options);
    EXPECT_TRUE(total.NDFTVisible);
    EXPECT_FALSE(total.UpperLimitVisible);
    EXPECT_FALSE(total.LowerLimitEditable);
    EXPECT_FALSE(total.BlockSizeEditable);
    const TStatisticsTexts layer = TStatisticsTexts::Of(*batch, 1, options);
    EXPECT_TRUE(layer.UpperLimitVisible);
    EXPECT_TRUE(layer.LowerLimitEditable);
    EXPECT_TRUE(layer.BlockSizeEditable);

    // With calibration type 0, limits and NDFT are hidden and the lower limit is locked, but the
    // upper limit stays editable.
    batch->SetInteger(TBatchObject::ifCalTypeNumber, 0);
    const TStatisticsTexts uncalibrated = TStatisticsTexts::Of(*batch, 0, options);
    EXPECT_FALSE(uncalibrated.LimitsVisible);
    EXPECT_FALSE(uncalibrated.NDFTVisible);
    EXPECT_FALSE(uncalibrated.LowerLimitEditable);
    EXPECT_TRUE(uncalibrated.UpperLimitEditable);
}

TEST(StatisticsTexts, LimitsCaptionNamesTheTarget)
{
    struct Case { const char *caption; int probeClass; int target; const char *expected; };
    // The caption is rewritten by probe class and target. pcF with target 1 adds "(Ferrous)", and
    // pcFN with target 2 adds "(NonFerrous)". An existing suffix is replaced, as "(Ferrous)" to
    // "(NonFerrous)". pcFH with target 1, the ultrasonic class and target 3 all leave plain
    // "Limits".
    const Case cases[] = {
        {"Limits", pcF, 1, "Limits (Ferrous)"},
        {"Limits", pcFN, 2, "Limits (NonFerrous)"},
        {"Limits (Ferrous)", pcN, 2, "Limits (NonFerrous)"},
        {"Limits (Ferrous)", pcFH, 1, "Limits"},
        {"Limits", pcUltrasonic, 2, "Limits"},
        {"Limits", pcF, 3, "Limits"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TStatisticsTexts::LimitsCaptionOf(QString::fromLatin1(c.caption), c.probeClass, c.target),
                  QString::fromLatin1(c.expected)) << c.caption << " " << c.probeClass << " " << c.target;
}

using OverviewTextsTest = BatchViewTest;

TEST_F(OverviewTextsTest, CalibrationPointsListOnlyRecordsWithPointsInUse)
{
    TCalibrationData &calibrations = batch->CalibrationData();
    calibrations.SetName(0, QStringLiteral("Steel"));
    calibrations.SetAvailable(0, 1);
    // Only point 2 of record 0 is given a state, so that record lists exactly one point, 1200 µm.
    calibrations.SetPointThickness(0, 2, 1200.0f);
    calibrations.SetPointState(0, 2, 2);
    // Record 1 is available but has no points in use, so it is left out of the list.
    calibrations.SetName(1, QStringLiteral("Unused"));
    calibrations.SetAvailable(1, 1);
    batch->SetText(TBatchObject::tfProbeType, QStringLiteral("FN 1.5"));
    const TOverviewTexts texts = TOverviewTexts::Of(*batch, options);
    ASSERT_EQ(texts.CalibrationPoints.size(), 1u);
    EXPECT_EQ(texts.CalibrationPoints[0].Name, QStringLiteral("Steel"));
    EXPECT_EQ(texts.CalibrationPoints[0].Points, QStringList{Thickness(1200)});
    EXPECT_TRUE(texts.CalibrationPointsVisible);

    // Probe type "ZQ 5" switches the label to the parameter name and hides the point list.
    batch->SetText(TBatchObject::tfProbeType, QStringLiteral("ZQ 5"));
    const TOverviewTexts ultrasonic = TOverviewTexts::Of(*batch, options);
    EXPECT_EQ(ultrasonic.CalibrationLabel, QStringLiteral("Parameter name:"));
    EXPECT_FALSE(ultrasonic.CalibrationPointsVisible);
}

} // namespace

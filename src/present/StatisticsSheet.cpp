/*
 * Fills a TSheetGrid with the statistics sheet of one series. Fill sets eight column widths,
 * builds the view texts for their visibility flags, and then lays out the left sections (columns B
 * to D) and the right sections (F to H). Every section sits at fixed rows: a title, data rows and
 * a frame from the title row to a fixed last row. Hidden sections leave their rows empty instead
 * of moving the others up. Numbers go through DataRow, so they keep the unit conversion and the
 * number format of the grid.
 */
#include "StatisticsSheet.h"

#include "SheetGrid.h"
#include "StatisticsTexts.h"

#include "store/batch/BatchObject.h"

namespace {

// Sheet column numbers: B, D, F and H are 2, 4, 6 and 8, the first and last columns of the left
// and right sections.
constexpr int B = 2;
constexpr int D = 4;
constexpr int F = 6;
constexpr int H = 8;

using Item = TDataItem;

void FillLeft(TSheetGrid &grid, const TStatData &data, const TStatisticsTexts &texts)
{
    // DataRow replaces this placeholder with the unit of the value to its left.
    const QString unit = QStringLiteral("#Unit");
    if (texts.LimitsVisible) {
        // Right-aligns the share texts in column D of the four distribution rows 4 to 7.
        grid.Align(4, D, 7, haRight);
        // Title at row 2 returns 4, so the data takes rows 4 to 7 and the frame from row 2 to 7
        // includes the title and the empty row 3.
        int row = grid.Title(2, B, 3, QStringLiteral("Distribution of readings"));
        row = grid.DataRow(row, B, {Item::Label(QStringLiteral("Above the limit:")), Item::Integer(data.AboveCount), Item::Label(data.AboveText)});
        row = grid.DataRow(row, B, {Item::Label(QStringLiteral("Within the limits:")), Item::Integer(data.WithinCount), Item::Label(data.WithinText)});
        row = grid.DataRow(row, B, {Item::Label(QStringLiteral("Below the limit:")), Item::Integer(data.BelowCount), Item::Label(data.BelowText)});
        grid.DataRow(row, B, {Item::Label(QStringLiteral("Total:")), Item::Integer(data.Count), Item::Label(QStringLiteral("100%"))});
        grid.Frame(2, B, 7, D);
    }

    int row = grid.Title(10, B, 3, QStringLiteral("Statistics"));
    row = grid.DataRow(row, B, {Item::Label(QStringLiteral("Mean:")), Item::Value(data.Mean, 1), Item::Label(unit)});
    row = grid.DataRow(row, B, {Item::Label(QStringLiteral("Standard deviation:")), Item::Value(data.StdDev, 1), Item::Label(unit)});
    // The '%' character both fills the unit column and keeps the coefficient unconverted.
    row = grid.DataRow(row, B, {Item::Label(QStringLiteral("Coefficient of variation:")), Item::Value(data.CV, 1), Item::Character(u'%')});
    grid.DataRow(row, B, {Item::Label(QStringLiteral("Median:")), Item::Value(data.Median, 0), Item::Label(unit)});
    grid.Frame(10, B, 15, D);

    if (texts.LimitsVisible) {
        row = grid.Title(18, B, 3, QStringLiteral("Process capability"));
        // The '*' character is written into the unit column and keeps the ratio unconverted.
        row = grid.DataRow(row, B, {Item::Label(QStringLiteral("Cp:")), Item::Value(data.Cp, 2), Item::Character(u'*')});
        grid.DataRow(row, B, {Item::Label(QStringLiteral("Cpk:")), Item::Value(data.Cpk, 2), Item::Character(u'*')});
        grid.Frame(18, B, 21, D);
    }

    if (texts.NDFTVisible) {
        row = grid.Title(23, B, 3, QStringLiteral("NDFT (Normal Dry Film Thickness)"));
        row = grid.DataRow(row, B, {Item::Label(QStringLiteral("NDFT:")), Item::Value(data.NDFT, 1), Item::Label(unit)});
        // Rule9010 already holds the "pass" or "fail" text.
        row = grid.DataRow(row, B, {Item::Label(QStringLiteral("90/10 Rule:")), Item::Label(texts.Rule9010)});
        row = grid.DataRow(row, B, {Item::Label(QStringLiteral(">= NDFT:")), Item::Integer(data.AboveCount), Item::Label(data.NDFTAboveText)});
        grid.DataRow(row, B, {Item::Label(QStringLiteral("< 0.9 NDFT:")), Item::Integer(data.BelowCount), Item::Label(data.NDFTBelowText)});
        grid.Frame(23, B, 28, D);
    }
}

void FillRight(TSheetGrid &grid, const TBatchObject &batch, const TStatData &data, const TStatisticsTexts &texts)
{
    const Item unit = Item::Label(QStringLiteral("#Unit"));
    if (texts.LimitsVisible) {
        int row = grid.Title(2, F, 3, texts.LimitsCaption);
        // With NDFT shown the upper limit row is left out, so the next rows move up one while the
        // frame still ends at row 6.
        if (!texts.NDFTVisible)
            row = grid.DataRow(row, F, {Item::Label(QStringLiteral("Upper limit:")), Item::Value(data.UpperLimit, 0), unit});
        row = grid.DataRow(row, F, {Item::Label(QStringLiteral("Lower limit:")), Item::Value(data.LowerLimit, 0), unit});
        grid.DataRow(row, F, {Item::Label(QStringLiteral("Range of limits:")), Item::Value(data.LimitRange, 0), unit});
        grid.Frame(2, F, 6, H);
    }

    int row = grid.Title(9, F, 3, QStringLiteral("Extreme values"));
    // Without values the extremes are infinite and the range spans nothing:
    // all three show as missing.
    const double range = data.Count > 0 ? data.Range : NoValue;
    row = grid.DataRow(row, F, {Item::Label(QStringLiteral("Maximum:")), Item::Value(data.Max, 0), unit});
    row = grid.DataRow(row, F, {Item::Label(QStringLiteral("Minimum:")), Item::Value(data.Min, 0), unit});
    grid.DataRow(row, F, {Item::Label(QStringLiteral("Measuring range:")), Item::Value(range, 0), unit});
    grid.Frame(9, F, 13, H);

    row = grid.Title(16, F, 3, QStringLiteral("Batch parameters"));
    row = grid.DataRow(row, F, {Item::Label(QStringLiteral("Block size:")), Item::Integer(batch.BlockSize())});
    // Offset and roughness rows appear only for probe classes other than ultrasonic; the frame
    // keeps its size either way.
    if (batch.ProbeClass() != pcUltrasonic) {
        row = grid.DataRow(row, F, {Item::Label(QStringLiteral("Offset:")), Item::Value(data.Offset, 0), unit});
        grid.DataRow(row, F, {Item::Label(QStringLiteral("Roughness:")), Item::Value(data.Rough, 0), unit});
    }
    grid.Frame(16, F, 20, H);
}

} // namespace

void TStatisticsSheet::Fill(TSheetGrid &grid, const TBatchObject &batch, int series, const TBatchViewOptions &options)
{
    // Widths for columns 1 to 8; columns 1 and 5 are the narrow margins left of each section.
    static constexpr double widths[] = {5, 30, 10, 7, 5, 30, 10, 7};
    for (int column = 1; column <= 8; ++column)
        grid.SetColumn(column, widths[column - 1]);
    const TStatisticsTexts texts = TStatisticsTexts::Of(batch, series, options);
    const TStatData &data = batch.Series(series);
    FillLeft(grid, data, texts);
    FillRight(grid, batch, data, texts);
}

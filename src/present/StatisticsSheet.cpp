#include "StatisticsSheet.h"

#include "SheetGrid.h"
#include "StatisticsTexts.h"

#include "store/batch/BatchObject.h"

namespace {

constexpr int B = 2;
constexpr int D = 4;
constexpr int F = 6;
constexpr int H = 8;

using I = TDataItem;

void FillLeft(TSheetGrid &grid, const TStatData &data, const TStatisticsTexts &texts)
{
    const QString unit = QStringLiteral("#Unit");
    if (texts.LimitsVisible) {
        grid.Align(4, D, 7, haRight);
        int row = grid.Title(2, B, 3, QStringLiteral("Distribution of readings"));
        row = grid.DataRow(row, B, {I::Label(QStringLiteral("Above the limit:")), I::Integer(data.AboveCount), I::Label(data.AboveText)});
        row = grid.DataRow(row, B, {I::Label(QStringLiteral("Within the limits:")), I::Integer(data.WithinCount), I::Label(data.WithinText)});
        row = grid.DataRow(row, B, {I::Label(QStringLiteral("Below the limit:")), I::Integer(data.BelowCount), I::Label(data.BelowText)});
        grid.DataRow(row, B, {I::Label(QStringLiteral("Total:")), I::Integer(data.Count), I::Label(QStringLiteral("100%"))});
        grid.Frame(2, B, 7, D);
    }

    int row = grid.Title(10, B, 3, QStringLiteral("Statistics"));
    row = grid.DataRow(row, B, {I::Label(QStringLiteral("Mean:")), I::Value(data.Mean, 1), I::Label(unit)});
    row = grid.DataRow(row, B, {I::Label(QStringLiteral("Standard deviation:")), I::Value(data.StdDev, 1), I::Label(unit)});
    row = grid.DataRow(row, B, {I::Label(QStringLiteral("Coefficient of variation:")), I::Value(data.CV, 1), I::Character(u'%')});
    grid.DataRow(row, B, {I::Label(QStringLiteral("Median:")), I::Value(data.Median, 0), I::Label(unit)});
    grid.Frame(10, B, 15, D);

    if (texts.LimitsVisible) {
        row = grid.Title(18, B, 3, QStringLiteral("Process capability"));
        row = grid.DataRow(row, B, {I::Label(QStringLiteral("Cp:")), I::Value(data.Cp, 2), I::Character(u'*')});
        grid.DataRow(row, B, {I::Label(QStringLiteral("Cpk:")), I::Value(data.Cpk, 2), I::Character(u'*')});
        grid.Frame(18, B, 21, D);
    }

    if (texts.NDFTVisible) {
        row = grid.Title(23, B, 3, QStringLiteral("NDFT (Normal Dry Film Thickness)"));
        row = grid.DataRow(row, B, {I::Label(QStringLiteral("NDFT:")), I::Value(data.NDFT, 1), I::Label(unit)});
        row = grid.DataRow(row, B, {I::Label(QStringLiteral("90/10 Rule:")), I::Label(texts.Rule9010)});
        row = grid.DataRow(row, B, {I::Label(QStringLiteral(">= NDFT:")), I::Integer(data.AboveCount), I::Label(data.NDFTAboveText)});
        grid.DataRow(row, B, {I::Label(QStringLiteral("< 0.9 NDFT:")), I::Integer(data.BelowCount), I::Label(data.NDFTBelowText)});
        grid.Frame(23, B, 28, D);
    }
}

void FillRight(TSheetGrid &grid, const TBatchObject &batch, const TStatData &data, const TStatisticsTexts &texts)
{
    const I unit = I::Label(QStringLiteral("#Unit"));
    if (texts.LimitsVisible) {
        int row = grid.Title(2, F, 3, texts.LimitsCaption);
        if (!texts.NDFTVisible)
            row = grid.DataRow(row, F, {I::Label(QStringLiteral("Upper limit:")), I::Value(data.UpperLimit, 0), unit});
        row = grid.DataRow(row, F, {I::Label(QStringLiteral("Lower limit:")), I::Value(data.LowerLimit, 0), unit});
        grid.DataRow(row, F, {I::Label(QStringLiteral("Range of limits:")), I::Value(data.LimitRange, 0), unit});
        grid.Frame(2, F, 6, H);
    }

    int row = grid.Title(9, F, 3, QStringLiteral("Extreme values"));
    // Without values the extremes are infinite and the range spans nothing:
    // all three show as missing.
    const double range = data.Count > 0 ? data.Range : NoValue;
    row = grid.DataRow(row, F, {I::Label(QStringLiteral("Maximum:")), I::Value(data.Max, 0), unit});
    row = grid.DataRow(row, F, {I::Label(QStringLiteral("Minimum:")), I::Value(data.Min, 0), unit});
    grid.DataRow(row, F, {I::Label(QStringLiteral("Measuring range:")), I::Value(range, 0), unit});
    grid.Frame(9, F, 13, H);

    row = grid.Title(16, F, 3, QStringLiteral("Batch parameters"));
    row = grid.DataRow(row, F, {I::Label(QStringLiteral("Block size:")), I::Integer(batch.BlockSize())});
    if (batch.ProbeClass() != pcUltrasonic) {
        row = grid.DataRow(row, F, {I::Label(QStringLiteral("Offset:")), I::Value(data.Offset, 0), unit});
        grid.DataRow(row, F, {I::Label(QStringLiteral("Roughness:")), I::Value(data.Rough, 0), unit});
    }
    grid.Frame(16, F, 20, H);
}

} // namespace

void TStatisticsSheet::Fill(TSheetGrid &grid, const TBatchObject &batch, int series, const TBatchViewOptions &options)
{
    static constexpr double widths[] = {5, 30, 10, 7, 5, 30, 10, 7};
    for (int column = 1; column <= 8; ++column)
        grid.SetColumn(column, widths[column - 1]);
    const TStatisticsTexts texts = TStatisticsTexts::Of(batch, series, options);
    const TStatData &data = batch.Series(series);
    FillLeft(grid, data, texts);
    FillRight(grid, batch, data, texts);
}

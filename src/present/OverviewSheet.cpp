/*
 * Lays out the overview worksheet on a TSheetGrid. It uses a narrow first column, label column B
 * and value column C. Three framed sections are placed at fixed top rows 2, 10 and 18. The batch
 * and system sections take their texts from TOverviewTexts::Of. The calibration section lists each
 * available calibration with the thickness of each of its points in use.
 */
#include "OverviewSheet.h"

#include "OverviewTexts.h"
#include "SheetGrid.h"

#include "store/batch/BatchObject.h"

namespace {

// B holds the labels and C the values. Both are set to width 40 in Fill.
constexpr int B = 2;
constexpr int C = 3;

// Each available calibration by name, then the thickness of each point in use.
QStringList CalibrationEntries(const TCalibrationData &calibrations, const TThicknessFormat &format)
{
    constexpr std::uint8_t pointInUse = 2;
    QStringList entries;
    for (int record = 0; record < TCalibrationData::RecordCount; ++record) {
        if (!calibrations.Available(record))
            continue;
        entries << calibrations.Name(record);
        for (int point = 0; point < TCalibrationData::PointCount; ++point) {
            if (calibrations.PointState(record, point) == pointInUse)
                entries << FormatThickness(calibrations.PointThickness(record, point), 0, format).Text;
        }
    }
    return entries;
}

void FillCalibration(TSheetGrid &grid, const TBatchObject &batch, const TOverviewTexts &texts,
                     const TBatchViewOptions &options)
{
    const bool ultrasonic = batch.ProbeClass() == pcUltrasonic;
    // Ultrasonic batches get an untitled section, the "Parameter name:" label, and no points
    // caption. Their calibration entries are still listed.
    int row = grid.Title(18, B, 2, ultrasonic ? QString() : QStringLiteral("Calibration"));
    grid.Text(row, B, ultrasonic ? texts.CalibrationLabel : QStringLiteral("Calibration mode:"));
    grid.Text(row, C, texts.CalTypeText);
    ++row;
    grid.Text(row, B, ultrasonic ? QString() : QStringLiteral("Calibration points:"));
    const QStringList entries = CalibrationEntries(batch.CalibrationData(), options.Format);
    // Names and thicknesses share column C, one row each, in record order, with each name followed
    // by its points.
    for (const QString &entry : entries)
        grid.Text(row++, C, entry);
    // The frame reaches the row after the last entry (row 21 without entries).
    grid.Frame(18, B, row, C);
}

} // namespace

void TOverviewSheet::Fill(TSheetGrid &grid, const TBatchObject &batch, const TBatchViewOptions &options)
{
    const TOverviewTexts texts = TOverviewTexts::Of(batch, options);
    grid.SetColumn(1, 5);
    grid.SetColumn(B, 40);
    grid.SetColumn(C, 40);

    // The frame's last row is the literal 7, not taken from row. Adding a pair to this list needs
    // that bound moved too; the same holds for 15 below.
    int row = grid.Title(2, B, 2, QStringLiteral("Batch"));
    for (const auto &[label, value] : {std::pair{QStringLiteral("Batch name:"), texts.BatchName},
                                       {QStringLiteral("User:"), texts.User},
                                       {QStringLiteral("Creation date:"), texts.CreateDate},
                                       {QStringLiteral("Modification date:"), texts.ChangeDate}}) {
        grid.Text(row, B, label);
        grid.Text(row++, C, value);
    }
    grid.Frame(2, B, 7, C);

    row = grid.Title(10, B, 2, QStringLiteral("System data"));
    for (const auto &[label, value] : {std::pair{QStringLiteral("Gauge type:"), texts.GaugeType},
                                       {QStringLiteral("Gauge serial number:"), texts.GaugeSerial},
                                       {QStringLiteral("Sensor type:"), texts.ProbeType},
                                       {QStringLiteral("Sensor serial number:"), texts.ProbeSerial}}) {
        grid.Text(row, B, label);
        grid.Text(row++, C, value);
    }
    grid.Frame(10, B, 15, C);

    // Starts at row 18, below the system data frame that ends at row 15.
    FillCalibration(grid, batch, texts, options);
}

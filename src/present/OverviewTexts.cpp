/*
 * Builds the texts of a batch's overview page from TBatchObject, and writes the person-editable
 * ones back. Dates become locale-formatted text or the missing-value text. The calibration label
 * and the visibility of the points depend on whether the probe class is ultrasonic. Each available
 * calibration that has at least one point in use becomes a named list of formatted thicknesses.
 */
#include "OverviewTexts.h"

#include "store/batch/BatchObject.h"
#include "store/tagged/QelTextForms.h"

#include <QLocale>

#include <cmath>

namespace {

// A date of 0 is no date at all (a file that did not load, a batch the gauge left undated).
QString DateText(double days)
{
    // NaN or infinite day counts are also shown as missing rather than converted.
    if (days == 0 || !std::isfinite(days))
        return MissingValueText;
    // Formatted in the system locale's short form, so the same batch shows different date text on
    // differently configured machines.
    return QLocale::system().toString(DateTimeFromDays(days), QLocale::ShortFormat);
}

std::vector<TCalibrationPointList> CalibrationPointLists(const TCalibrationData &calibrations,
                                                         const TThicknessFormat &format)
{
    constexpr std::uint8_t pointInUse = 2;
    std::vector<TCalibrationPointList> lists;
    for (int record = 0; record < TCalibrationData::RecordCount; ++record) {
        if (!calibrations.Available(record))
            continue;
        TCalibrationPointList list{calibrations.Name(record), {}};
        for (int point = 0; point < TCalibrationData::PointCount; ++point) {
            if (calibrations.PointState(record, point) == pointInUse)
                list.Points << FormatThickness(calibrations.PointThickness(record, point), 0, format).Text;
        }
        // A calibration without any point in use is left out entirely, name included.
        if (!list.Points.isEmpty())
            lists.push_back(std::move(list));
    }
    return lists;
}

} // namespace

TOverviewTexts TOverviewTexts::Of(const TBatchObject &batch, const TBatchViewOptions &options)
{
    TOverviewTexts texts;
    texts.BatchName = batch.BatchName();
    texts.User = batch.User();
    texts.CreateDate = DateText(batch.CreateDate());
    texts.ChangeDate = DateText(batch.ChangeDate());
    texts.GaugeType = batch.GaugeType();
    texts.GaugeSerial = batch.GaugeSerial();
    texts.ProbeType = batch.ProbeType();
    texts.ProbeSerial = batch.ProbeSerial();
    texts.CalTypeText = batch.CalTypeText();
    const bool ultrasonic = batch.ProbeClass() == pcUltrasonic;
    texts.CalibrationLabel = ultrasonic ? QStringLiteral("Parameter name:") : QStringLiteral("Calibration:");
    // The point lists are still built for ultrasonic batches; only their visibility is switched
    // off.
    texts.CalibrationPointsVisible = !ultrasonic;
    texts.CalibrationPoints = CalibrationPointLists(batch.CalibrationData(), options.Format);
    return texts;
}

// Only the six editable fields are stored. Dates, calibration type and calibration points are
// read-only and are never written back.
void TOverviewTexts::StoreInto(TBatchObject &batch) const
{
    batch.SetText(TBatchObject::tfBatchName, BatchName);
    batch.SetText(TBatchObject::tfUser, User);
    batch.SetText(TBatchObject::tfGaugeType, GaugeType);
    batch.SetText(TBatchObject::tfGaugeSerial, GaugeSerial);
    batch.SetText(TBatchObject::tfProbeType, ProbeType);
    batch.SetText(TBatchObject::tfProbeSerial, ProbeSerial);
}

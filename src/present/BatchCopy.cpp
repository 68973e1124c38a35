/*
 * Builds a batch with no file and copies the source into it through its setters: texts, integers,
 * dates, notes, pictures, calibrations, then the series. DiscardChanges runs last, so the copy has
 * no pending changes.
 */
#include "BatchCopy.h"

#include "store/batch/BatchObject.h"

std::unique_ptr<TBatchObject> CopyOfBatch(const TBatchObject &batch)
{
    // An empty file name gives a copy with no file behind it.
    auto copy = std::make_unique<TBatchObject>(QString());
    using B = TBatchObject;
    for (const auto &[field, text] : {std::pair{B::tfBatchName, batch.BatchName()}, {B::tfUser, batch.User()},
                                      {B::tfGaugeType, batch.GaugeType()}, {B::tfGaugeSerial, batch.GaugeSerial()},
                                      {B::tfProbeType, batch.ProbeType()}, {B::tfProbeSerial, batch.ProbeSerial()},
                                      {B::tfCalTypeText, batch.CalTypeText()},
                                      {B::tfGaugeModelId, batch.GaugeModelId()}})
        copy->SetText(field, text);
    for (const auto &[field, value] : {std::pair{B::ifBlockSize, batch.BlockSize()},
                                       {B::ifCalTypeNumber, batch.CalTypeNumber()},
                                       {B::ifTargetNumber, batch.TargetNumber()}, {B::ifMeasMode, batch.MeasMode()}})
        copy->SetInteger(field, value);
    copy->SetDate(B::dfCreateDate, batch.CreateDate());
    copy->SetDate(B::dfChangeDate, batch.ChangeDate());
    copy->SetNotes(batch.Notes());
    for (const TBatchPicture &picture : batch.Pictures())
        copy->AddPicture(picture.Name, picture.Data);
    copy->CalibrationData() = batch.CalibrationData();
    // Readings are shared until one side changes them.
    copy->Series() = batch.Series();
    // Called after every setter so that nothing set above counts as an unsaved change.
    copy->DiscardChanges();
    return copy;
}

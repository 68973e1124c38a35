#pragma once

#include <memory>

class TBatchObject;

// A copy of a batch for outputs, independent of the original: texts,
// numbers, dates, notes, pictures, calibrations and series. It has no file
// (it is never saved) and shares the readings until either side changes
// them, so it is cheap; a worker thread may read it while the original is
// edited, refreshed or closed.
std::unique_ptr<TBatchObject> CopyOfBatch(const TBatchObject &batch);

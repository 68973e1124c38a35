/*
 * Averages repeated thickness readings of a reference sample and derives a sound velocity for each
 * layer from them. Start seeds the true thicknesses and clears the running sums. Each
 * AddMeasurement first checks the layer count, then the deviation from the running mean. Only an
 * accepted reading enters the sums and recomputes the velocities. TakeInto writes the results back
 * into a set.
 */
#include "ZQSpeedCalibration.h"

#include <cmath>

namespace {
const QString kPresetCount = QStringLiteral("Number of readings differing from the preset value");
const QString kFirstCount = QStringLiteral("Number of readings differing from the first measurement");

void MarkLayers(std::array<QString, kZQLayerCount> &marks, int from, int to, const QString &text)
{
    // Layer numbers are 1-based and clamped to the array, so an empty or reversed range marks
    // nothing.
    for (int n = qMax(from, 1); n <= qMin(to, kZQLayerCount); ++n)
        marks[std::size_t(n - 1)] = text;
}
} // namespace

void TZQSpeedCalibration::Start(const TZQDiagramData &set)
{
    FThickness = set.Thickness;
    FSum = {};
    FVelocity = {};
    FCount = 0;
    FFirstCount = 0;
}

double TZQSpeedCalibration::Mean(int layer) const
{
    return FCount > 0 ? FSum.at(std::size_t(layer)) / FCount : 0;
}

bool TZQSpeedCalibration::OutOfBounds(int layer) const
{
    const double v = RawVelocity(layer);
    // A raw 0 means not yet known and is not counted as out of bounds.
    return v != 0 && (v < kMinSpeed || v > kMaxSpeed || !std::isfinite(v));
}

double TZQSpeedCalibration::Velocity(int layer) const
{
    return OutOfBounds(layer) ? 0 : RawVelocity(layer);
}

QString TZQSpeedCalibration::VelocityText(int layer) const
{
    return QStringLiteral("=> %1 m/s").arg(qRound(Velocity(layer)), 4);
}

bool TZQSpeedCalibration::CheckLayerCount(const TZQDiagramData &set, TCheck &check) const
{
    const int m = set.ReadingCounter;
    if (set.LayerMax != 0) {
        if (m == set.LayerMax)
            return true;
        // With a preset maximum, the count must match it exactly; the layers above the reported
        // count get the hint, so 3 readings with LayerMax 5 mark layers 4 and 5.
        MarkLayers(check.WrongCount, m + 1, set.LayerMax, kPresetCount);
        return false;
    }
    if (FCount == 0)
        return m != 0;
    if (m == FFirstCount)
        return true;
    // Only one of these two ranges is non-empty: with a first count of 3, a count of 5 marks
    // layers 4 and 5, and a count of 2 marks layer 3.
    MarkLayers(check.WrongCount, m + 1, FFirstCount, kFirstCount);
    MarkLayers(check.WrongCount, FFirstCount + 1, m, kFirstCount);
    return false;
}

bool TZQSpeedCalibration::CheckDeviation(const TZQDiagramData &set, TCheck &check) const
{
    if (FCount == 0)
        return true;
    bool fine = true;
    for (int k = 0; k < qMin(int(set.ReadingCounter), kZQLayerCount); ++k) {
        const double mean = Mean(k);
        const double reading = set.Reading[std::size_t(k)];
        // Accepts readings within 20% of the mean of earlier accepted readings, widened by one
        // unit: a mean of 100 allows 79 to 121.
        if (reading < 0.8 * mean - 1 || reading > 1.2 * mean + 1) {
            check.Deviation[std::size_t(k)] = QStringLiteral("Deviation from mean value is too high (%1µm)")
                                                  .arg(mean, 0, 'f', 1);
            fine = false;
        }
    }
    return fine;
}

TZQSpeedCalibration::TCheck TZQSpeedCalibration::AddMeasurement(const TZQDiagramData &set)
{
    TCheck check;
    // Short-circuit: a wrong layer count skips the deviation check, so only count hints come back.
    if (!CheckLayerCount(set, check) || !CheckDeviation(set, check))
        return check;
    if (FCount == 0)
        FFirstCount = set.ReadingCounter;
    ++FCount;
    for (std::size_t n = 0; n < std::size_t(kZQLayerCount); ++n) {
        FSum[n] += set.Reading[n];
        const double mean = FSum[n] / FCount;
        // The velocity that would have produced the true thickness: 2000 m/s with 100 true and a
        // mean of 80 measured gives 2500 m/s.
        FVelocity[n] = mean != 0 ? set.Speed[n] * FThickness[n] / mean : 0;
    }
    check.Accepted = true;
    return check;
}

void TZQSpeedCalibration::TakeInto(TZQDiagramData &set) const
{
    set.Thickness = FThickness;
    for (int n = 0; n < kZQLayerCount; ++n) {
        // Unknown or refused velocities leave the set's speed as it was, while the thicknesses are
        // always copied.
        if (Velocity(n) > 0)
            set.Speed[std::size_t(n)] = Velocity(n);
    }
}

/*
 * Checks TZQSpeedCalibration: Start takes the layer layout, SetThickness gives true thicknesses,
 * and AddMeasurement accepts or rejects each measured set. Velocity scales the set's speed by true
 * thickness over mean reading, and TakeInto copies the accepted velocities and thicknesses into a
 * target set. Rejections explain themselves per layer through the WrongCount and Deviation texts.
 */
#include "setup/ZQSpeedCalibration.h"

#include <gtest/gtest.h>

namespace {

// Builds a reset set with the given layer count and readings in order. The reading counter follows
// the list length.
TZQDiagramData Measured(quint8 layerMax, std::initializer_list<double> readings)
{
    TZQDiagramData set;
    set.Reset();
    set.LayerMax = layerMax;
    set.ReadingCounter = qint32(readings.size());
    std::size_t i = 0;
    for (double r : readings)
        set.Reading[i++] = r;
    return set;
}

} // namespace

TEST(ZQSpeedCalibration, VelocityFromTrueThicknessAndMeanReading)
{
    TZQSpeedCalibration cal;
    TZQDiagramData set = Measured(2, {47.0, 30.0});
    cal.Start(set);
    cal.SetThickness(0, 50);
    cal.SetThickness(1, 30);
    EXPECT_TRUE(cal.AddMeasurement(set).Accepted);
    set.Reading[0] = 48.0;
    EXPECT_TRUE(cal.AddMeasurement(set).Accepted);
    EXPECT_EQ(cal.Count(), 2);
    EXPECT_DOUBLE_EQ(cal.Mean(0), 47.5);
    // The mean of 47 and 48 is 47.5, so the velocity is 2375 · 50 / 47.5 = 2500. Layer 2 reads its
    // true 30 µm and keeps 2375.
    EXPECT_DOUBLE_EQ(cal.Velocity(0), 2500); // 2375 * 50 / 47.5
    EXPECT_EQ(cal.VelocityText(0), QStringLiteral("=> 2500 m/s"));
    EXPECT_DOUBLE_EQ(cal.Velocity(1), 2375);
    EXPECT_EQ(cal.Velocity(2), 0); // no true thickness

    TZQDiagramData target;
    target.Reset();
    // TakeInto writes only layers that have a velocity. Layer 3, with no thickness, keeps its
    // default speed.
    cal.TakeInto(target);
    EXPECT_DOUBLE_EQ(target.Speed[0], 2500);
    EXPECT_DOUBLE_EQ(target.Speed[2], 2375); // untouched
    EXPECT_EQ(target.Thickness[0], 50);
}

TEST(ZQSpeedCalibration, VelocityOutsideTheSensorsRangeIsRefused)
{
    TZQSpeedCalibration cal;
    TZQDiagramData set = Measured(2, {10.0, 100.0});
    cal.Start(set);
    // The resulting velocities are 2375 · 100 / 10 and 2375 · 10 / 100. Both lie outside the
    // accepted range, so Velocity returns 0 and TakeInto keeps 2375.
    cal.SetThickness(0, 100); // 23750 m/s
    cal.SetThickness(1, 10);  // 237.5 m/s
    ASSERT_TRUE(cal.AddMeasurement(set).Accepted);
    EXPECT_TRUE(cal.OutOfBounds(0));
    EXPECT_TRUE(cal.OutOfBounds(1));
    EXPECT_EQ(cal.Velocity(0), 0);
    TZQDiagramData target;
    target.Reset();
    cal.TakeInto(target);
    EXPECT_EQ(target.Speed[0], 2375);
    EXPECT_EQ(target.Speed[1], 2375);
}

TEST(ZQSpeedCalibration, LayerCountChecks)
{
    TZQSpeedCalibration cal;
    // Layer count 0 at Start: every later measurement's own LayerMax decides the check.
    cal.Start(Measured(0, {}));
    // Preset layer count 2: three readings are refused without a mark
    // (no layer between 4 and 2), one reading marks layer 2.
    TZQSpeedCalibration::TCheck check = cal.AddMeasurement(Measured(2, {50, 40, 30}));
    EXPECT_FALSE(check.Accepted);
    for (const QString &mark : check.WrongCount)
        EXPECT_TRUE(mark.isEmpty());
    check = cal.AddMeasurement(Measured(2, {50}));
    EXPECT_FALSE(check.Accepted);
    EXPECT_EQ(check.WrongCount[1], QStringLiteral("Number of readings differing from the preset value"));

    // Unknown layer count: an empty first measurement is not counted, later
    // ones must match the first counted one.
    EXPECT_FALSE(cal.AddMeasurement(Measured(0, {})).Accepted);
    EXPECT_TRUE(cal.AddMeasurement(Measured(0, {50, 40})).Accepted);
    check = cal.AddMeasurement(Measured(0, {50, 40, 30}));
    EXPECT_FALSE(check.Accepted);
    EXPECT_EQ(check.WrongCount[2], QStringLiteral("Number of readings differing from the first measurement"));
    EXPECT_TRUE(check.WrongCount[1].isEmpty());
    EXPECT_EQ(cal.Count(), 1);
}

TEST(ZQSpeedCalibration, DeviationFromTheMeanRejects)
{
    // Around a first reading of 100, 79 and 121 are accepted and 78.9 and 121.1 rejected. The
    // limit is a distance of 21 from the mean, inclusive.
    const struct { double second; bool accepted; } cases[] = {{79, true}, {78.9, false}, {121, true}, {121.1, false}};
    for (const auto &c : cases) {
        TZQSpeedCalibration cal;
        cal.Start(Measured(1, {}));
        ASSERT_TRUE(cal.AddMeasurement(Measured(1, {100})).Accepted);
        const TZQSpeedCalibration::TCheck check = cal.AddMeasurement(Measured(1, {c.second}));
        EXPECT_EQ(check.Accepted, c.accepted) << c.second;
        EXPECT_EQ(check.Deviation[0].isEmpty(), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(check.Deviation[0], QStringLiteral("Deviation from mean value is too high (100.0µm)"));
        }
        EXPECT_EQ(cal.Count(), c.accepted ? 2 : 1);
    }
}

// The simulated sensor's detection follows the parameters the PC wrote.

#include "sim/GaugeSimulator.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr quint8 Used = TEchoDetection::efUsed;
// Readings follow the same rule: time difference times speed divided by 2000. The base echoes lie
// near 95.5 (45 + 60 * 2000 / 2375) and 127.5 (plus 40 * 2000 / 2500 = 32). When the echo between
// the layers is not counted, one reading spans both: 82.5 * 2375 / 2000 ≈ 97.97.
constexpr double Total = (127.5 - 45.0) * 2375 / 2000; // both layers at the speed of layer 1

} // namespace

TEST(SimEchoDetection, ParametersDecideWhichEchoesCount)
{
    struct TCase
    {
        const char *Name;
        std::function<void(TSimSensorParameters &)> Change;
        QVector<quint8> Flags;    // of the echoes after the coupling echo
        QVector<double> Readings;
    };
    // Each case changes one group of parameters on the unchanged scenario, whose two echoes after
    // the coupling echo both count and give 60 and 40.
    const TCase cases[] = {
        {"two layers", [](TSimSensorParameters &) {}, {Used, Used}, {60, 40}},
        {"layer limit", [](TSimSensorParameters &p) { p.LayerMax = 1; }, {Used, TEchoDetection::efLayerLimit}, {60}},
        {"highest echo", [](TSimSensorParameters &p) { p.Analyse = 3; }, {TEchoDetection::efSelection, Used}, {Total}},
        {"first echo deselected",
         [](TSimSensorParameters &p) { p.Analyse = 4; p.EchoSelect = 0xFE; },
         {TEchoDetection::efSelection, Used},
         {Total}},
        {"blocked domain",
         [](TSimSensorParameters &p) { p.RestFlag = true; p.Rest[0] = {true, 40, 0.2}; },
         {TEchoDetection::efBlocked, Used},
         {Total}},
        {"expectancy window",
         [](TSimSensorParameters &p) { p.ExpFlag = true; p.Exp[0] = {true, 0, 40}; },
         {TEchoDetection::efExpectancy, TEchoDetection::efExpectancy},
         {}},
        {"global clip above layer 1", [](TSimSensorParameters &p) { p.PosClip = 0.15; p.NegClip = -0.15; }, {Used}, {Total}},
        {"clipping domain above layer 2",
         [](TSimSensorParameters &p) { p.ClipMode = 1; p.Clip[0] = {true, false, 70, 0.6}; },
         {Used},
         {60}},
        {"multiple echo found",
         [](TSimSensorParameters &p) { p.PosClip = 0.004; p.NegClip = -0.004; p.LayerMax = 5; },
         {Used, Used, Used},
         {60, 40, (146.05 - 127.5) * 2375 / 2000}},
        {"multiple echo suppressed",
         [](TSimSensorParameters &p) { p.PosClip = 0.004; p.NegClip = -0.004; p.LayerMax = 5; p.SuppressMultiEchos = true; },
         {Used, Used, TEchoDetection::efMultiple},
         {60, 40}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh simulator per case keeps one case's parameters from reaching the next.
        std::unique_ptr<TGaugeSimulator> sim = TGaugeSimulator::FromScenario(QStringLiteral("ultrasonic-gauge"));
        ASSERT_TRUE(sim && sim->UltrasonicSensor());
        TUltrasonicSensor &sensor = *sim->UltrasonicSensor();
        c.Change(sensor.Params);
        sensor.Evaluate();
        const TSimEvaluation &e = sensor.Evaluation;
        ASSERT_TRUE(e.HasTip && e.HasCoupling);
        // No change in the cases moves the coupling echo, which stays at 45.
        EXPECT_NEAR(e.Coupling.Position, 45, 0.05);
        QVector<quint8> flags;
        for (const TSimDetectedEcho &echo : e.Candidates)
            flags.append(echo.Flags);
        EXPECT_EQ(flags, c.Flags);
        ASSERT_EQ(e.Readings.size(), c.Readings.size());
        for (int k = 0; k < e.Readings.size(); ++k)
            EXPECT_NEAR(e.Readings[k], c.Readings[k], 0.05) << k;
    }
}

TEST(SimEchoDetection, CouplingEchoMustFollowWithinTheCouplingTime)
{
    std::unique_ptr<TGaugeSimulator> sim = TGaugeSimulator::FromScenario(QStringLiteral("ultrasonic-gauge"));
    TUltrasonicSensor &sensor = *sim->UltrasonicSensor();
    sensor.Params.CouplingTime = 20; // the couplant takes 30 ns
    sensor.Evaluate();
    // Without a coupling echo, no reading is made at all.
    EXPECT_FALSE(sensor.Evaluation.HasCoupling);
    EXPECT_TRUE(sensor.Evaluation.Readings.isEmpty());
}

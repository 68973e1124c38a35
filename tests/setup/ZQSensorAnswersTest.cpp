// The sensor class against scripted answers: layouts the simulated sensor
// never produces on its own.

#include "setup/ZQSensor.h"

#include "comm/commands/GaugeTestLink.h"

#include <gtest/gtest.h>

namespace {

QByteArray Int32(qint64 value)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char(quint32(value) >> shift));
    return bytes;
}

} // namespace

TEST(ZQSensorAnswers, EchoFlagsGiveTheEchoStates)
{
    auto port = std::make_unique<TScriptedGaugePort>();
    TScriptedGaugePort &sensor = *port;
    TZYKComm2Item item;
    OpenFastItem(item, std::move(port));
    TZQSensor zq(item);
    zq.SetConnected(true);
    zq.SetVersion(QStringLiteral("0.96B185"));

    sensor.Answer({});                              // *MMA
    sensor.Answer({});                              // *MME
    sensor.Answer(Bytes({0, 0, 0x05}));             // *SF
    sensor.Answer(Int32(qint64(0x80000000)));       // *PRP1TF: 1.0 as an unsigned fraction
    sensor.Answer(Int32(0x20000000) + Int32(45000) + Bytes({4}) + Int32(60000) + Int32(40000) + Int32(12345)
                  + Int32(-5)); // *NTX
    sensor.Answer(Bytes({4, 0x80, 0x20, 0x01, 0x00})); // *NFP
    sensor.Answer(Bytes({6}));                         // *XTEKN
    for (int j = 0; j < 6; ++j)
        sensor.Answer(Int32(10000 * (j + 1)) + Int32(0x10000000)); // *XTEK Y, Z, 1..4: 10 ns steps, 12.5 %

    TZQDiagramData set;
    set.Echo[5].EchoState = 3;
    ASSERT_EQ(zq.Measure(set, true), 0);
    EXPECT_EQ(set.SignalFlag, 1);
    EXPECT_DOUBLE_EQ(set.SpeedCorrectionFactor, 1.0);
    EXPECT_DOUBLE_EQ(set.CouplingFactor, 0.25);
    EXPECT_DOUBLE_EQ(set.CouplingEcho, 45.0);
    ASSERT_EQ(set.ReadingCounter, 4);
    EXPECT_DOUBLE_EQ(set.Reading[2], 12.3); // rounded to 0.1 µm
    EXPECT_EQ(set.Echo[0].EchoState, 7);
    EXPECT_EQ(set.Echo[1].EchoState, 7);
    EXPECT_EQ(set.Echo[2].EchoState, 7);
    EXPECT_EQ(set.Echo[3].EchoState, 6);
    EXPECT_EQ(set.Echo[4].EchoState, 1);
    EXPECT_EQ(set.Echo[5].EchoState, 3); // no flag: unchanged
    EXPECT_EQ(set.EchoCounter, 6);
    EXPECT_DOUBLE_EQ(set.Echo[5].Position, 60.0);
    EXPECT_DOUBLE_EQ(set.Echo[5].Amplitude, 12.5);
    EXPECT_DOUBLE_EQ(set.XMin, 0.0);      // 10 ns - 15 ns, not below 0
    EXPECT_DOUBLE_EQ(set.XMax, 30 + 15.0); // the last used echo
    EXPECT_EQ(sensor.Requests.at(7).mid(1), QByteArray("TEKY")); // "*XTEKY"
    EXPECT_EQ(sensor.Requests.at(12).mid(1), QByteArray("TEK4"));
}

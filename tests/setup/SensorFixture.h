/*
 * Builds, per test, a TZQSensor wired to an in-process simulated ultrasonic gauge through a
 * TZYKComm2Item, with optional simulator faults loaded by name. Construct first, then call Open to
 * enter service mode and read the parameters before using the set.
 */
#pragma once

// The sensor class on the simulated ultrasonic gauge, in process.

#include "setup/ZQSensor.h"

#include "comm/ZYKComm2Item.h"
#include "sim/GaugeSimulator.h"
#include "support/QtTestApp.h"
#include "support/ScriptedUserDialog.h"

#include <gtest/gtest.h>

struct TSensorFixture
{
    std::shared_ptr<TGaugeSimulator> Sim;
    TZYKComm2Item Item;
    ScriptedUserDialog Dialog;
    std::unique_ptr<TZQSensor> Sensor;

    explicit TSensorFixture(const QStringList &faults = {})
    {
        EnsureQtApp();
        QString error;
        Sim = TGaugeSimulator::FromScenario(QStringLiteral("ultrasonic-gauge"), &error);
        EXPECT_TRUE(Sim) << error.toStdString();
        EXPECT_TRUE(Sim->Faults().AddAll(faults, &error)) << error.toStdString();
        // No send delay, a 150 ms receive timeout and a retry maximum of 1 keep fault scenarios
        // from stalling the tests.
        Item.SetCmdSendDelay(0);
        Item.SetReceiveTimeout(150);
        Item.SetRetryMax(1);
        Item.AttachTransport(TGaugeSimulator::Attach(Sim));
        Item.Open(true);
        Sensor = std::make_unique<TZQSensor>(Item, &Dialog);
    }
    TUltrasonicSensor &Device() { return *Sim->UltrasonicSensor(); }
    // Service mode on and the parameters read into set.
    void Open(TZQDiagramData &set)
    {
        ASSERT_EQ(Sensor->EnterServiceMode(), TZQSensor::TServiceResult::Ok);
        set.Reset(Sensor->Version());
        ASSERT_EQ(Sensor->ReadParameters(set), 0);
    }
};

/*
 * Drives TZQSensor against the simulated gauge behind TSensorFixture. Each test builds a fixture,
 * optionally with fault rules that refuse or cut answers, then checks three things: which commands
 * the device received and in what order, what came back into a TZQDiagramData, and which code each
 * sensor method returns. Open leaves the sensor in service mode with identity and parameters read.
 * WriteParameters takes an optional synchronised copy and sends only the fields that differ from
 * it. Several tests round-trip values through the device model (Params, Measurement, Reference) or
 * through TZQParamFile on disk.
 */
#include "SensorFixture.h"

#include "store/ultrasonic/ZQParamFile.h"
#include "store/ultrasonic/ZQRawSignalFile.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The parameter reads expected after the identity exchange. "*PRP1K" and "*PRP1FP" each appear
// twice, so the ordered comparison in the opening test requires both repeats.
QStringList ParameterReads()
{
    QStringList reads{"*PRDGM", "*PRK1EN", "*PRP1K", "*PRE1KT", "*PRE1M", "*PRE1AO", "*PRE1AU", "*PRE1FL", "*PRE1AD"};
    // Adds one read per index, "*PRE1C1" through "*PRE1C8".
    for (int n = 1; n <= 8; ++n)
        reads << QStringLiteral("*PRE1C%1").arg(n);
    reads << QStringList{"*PRP1HT", "*PRP1HR", "*PRP1K", "*PRP1AX", "*PRP1SFX", "*PRP1SAX", "*PRP1SLX", "*PRP1N",
                         "*PRP1VX", "*PRP1FP", "*PRP1FP", "*PRP1EAX", "*PRP1EEX"};
    return reads;
}

} // namespace

TEST(ZQSensor, OpeningReadsIdentityAndParametersInOrderAndClosingRestores)
{
    TSensorFixture f;
    TZQDiagramData set;
    f.Open(set);
    EXPECT_TRUE(f.Sim->Model().SensorServiceMode);
    EXPECT_EQ(f.Sensor->Version(), QStringLiteral("0.96B185"));
    // QStringList equality is ordered, so any added, dropped or reordered read fails here, not
    // just a missing one.
    EXPECT_EQ(f.Device().Received, QStringList({"PING", "VS", "VB"}) + ParameterReads());
    EXPECT_EQ(set.Range, 0);
    EXPECT_EQ(set.LayerMax, 2);
    EXPECT_EQ(set.Speed[1], 2500);
    EXPECT_NEAR(set.PosGlobalClip, 3.0, 1e-6);
    EXPECT_NEAR(set.NegGlobalClip, -3.0, 1e-6);
    EXPECT_EQ(set.CouplingMode, 0); // 45 ns is "thin"

    // An empty string from LeaveServiceMode means success. The checks below show the effects: the
    // model leaves service mode, its mode becomes "U", the receive address is back at 53 and the
    // sensor counts as disconnected.
    EXPECT_TRUE(f.Sensor->LeaveServiceMode().isEmpty());
    EXPECT_FALSE(f.Sim->Model().SensorServiceMode);
    EXPECT_EQ(f.Sim->Model().SensorMode, QStringLiteral("U"));
    EXPECT_EQ(f.Item.ReceiveAdr(), 53);
    EXPECT_FALSE(f.Sensor->Connected());
}

TEST(ZQSensor, SensorAnswersOnlyInServiceMode)
{
    TSensorFixture f;
    // The simulator answers only at receive address 53, so a ping to 99 goes unanswered. The next
    // line restores 53 for the rest of the test.
    f.Item.SetReceiveAdr(99);
    EXPECT_FALSE(f.Item.Ping());
    f.Item.SetReceiveAdr(53);
    f.Sim->Model().SensorInfo.clear();
    // With the SSSE command refused, EnterServiceMode must report the specific ServiceModeRefused
    // result rather than a generic failure.
    f.Sim->Faults().Add(QStringLiteral("nak=SSSE:*"));
    EXPECT_EQ(f.Sensor->EnterServiceMode(), TZQSensor::TServiceResult::ServiceModeRefused);
}

TEST(ZQSensor, ChangedClipLevelSendsOnlyItsWrite)
{
    TSensorFixture f;
    TZQDiagramData set;
    f.Open(set);
    // Stands for what the device holds right after Open. Passing it to WriteParameters limits the
    // writes to fields that differ from it.
    const TZQDiagramData synchronised = set;
    set.Clip[2].ClipLevel = 12.5;
    f.Device().Received.clear();
    EXPECT_EQ(f.Sensor->WriteParameters(set, &synchronised), 0);
    // Clip index 2 produces the write with suffix 3, so the command suffixes count from 1.
    EXPECT_EQ(f.Device().Received, QStringList{"*PWE1A3"});
    // A clip level of 12.5 reaches the device as 0.125, that is, the percentage divided by 100.
    EXPECT_NEAR(f.Device().Params.Clip[2].Level, 0.125, 1e-9);

    f.Device().Received.clear();
    // Comparing the set with itself finds no difference, so nothing at all is sent.
    EXPECT_EQ(f.Sensor->WriteParameters(set, &set), 0);
    EXPECT_TRUE(f.Device().Received.isEmpty());
}

TEST(ZQSensor, NewSpeedMovesTheExpectancyWindowTheSensorKeeps)
{
    TSensorFixture f;
    TZQDiagramData set;
    f.Open(set);
    // Exp entries are {ExpStart, ExpEnd, ExpEnable}, matching the read-back checks in the
    // round-trip test.
    set.Exp[0] = {20, 80, true};
    ASSERT_EQ(f.Sensor->WriteParameters(set, nullptr), 0);
    const TZQDiagramData synchronised = set;
    set.Speed[0] = 2000;
    f.Device().Received.clear();
    ASSERT_EQ(f.Sensor->WriteParameters(set, &synchronised), 0);
    // Changing only Speed[0] also rewrites layer 1's expectancy window and FP. The window the
    // device stores depends on the layer speed, so it has to be sent again.
    EXPECT_EQ(f.Device().Received, QStringList({"*PWP1V1", "*PWP1EA1", "*PWP1EE1", "*PWP1FP"}));
    // The expected expressions work out to 20 and 80. The device must still hold the window the
    // set asks for after the speed change.
    EXPECT_NEAR(f.Device().Params.Exp[0].Start, 20 * 2000.0 / 2000, 1e-3);
    EXPECT_NEAR(f.Device().Params.Exp[0].End, 80 * 2000.0 / 2000, 1e-3);
}

TEST(ZQSensor, EverythingWrittenReadsBackTheSame)
{
    TSensorFixture f;
    TZQDiagramData set;
    f.Open(set);
    set.Range = 2;
    set.Optimize = true;
    set.ClipMode = 1;
    set.PosGlobalClip = 7.25;
    set.NegGlobalClip = -4.5;
    set.MinStepHeight = 1.5;
    set.CouplingMode = 3;
    set.CouplingTimeMax = 120;
    // Clip entries are {ClipEnable, ClipInvert, ClipStart, ClipLevel}. Rest entries below are
    // {RestStart, RestLevel, RestEnable}.
    set.Clip[0] = {true, true, 35.5, -20};
    set.Clip[7] = {false, true, 300, 99.5};
    set.EchoSelect = {true, false, true, false, true, false, true, false};
    set.Rest[3] = {150.25, 12, true};
    set.LayerMax = 4;
    set.Speed[2] = 3100;
    set.Exp[2] = {10, 50, true};
    EXPECT_EQ(f.Sensor->WriteParameters(set, nullptr), 0);

    TZQDiagramData back;
    // Reset first, so every checked field starts from its default and can only match if
    // ReadParameters brought it back from the device.
    back.Reset(f.Sensor->Version());
    ASSERT_EQ(f.Sensor->ReadParameters(back), 0);
    EXPECT_EQ(back.Range, 2);
    EXPECT_TRUE(back.Optimize);
    EXPECT_EQ(back.ClipMode, 1);
    EXPECT_NEAR(back.PosGlobalClip, 7.25, 1e-6);
    EXPECT_NEAR(back.NegGlobalClip, -4.5, 1e-6);
    EXPECT_NEAR(back.MinStepHeight, 1.5, 1e-6);
    EXPECT_EQ(back.CouplingMode, 3);
    EXPECT_EQ(back.CouplingTimeMax, 120);
    for (int n : {0, 7}) {
        EXPECT_EQ(back.Clip[n].ClipEnable, set.Clip[n].ClipEnable);
        EXPECT_EQ(back.Clip[n].ClipInvert, set.Clip[n].ClipInvert);
        // Starts are compared at 1e-9 and levels at 1e-6, because levels travel scaled (12.5
        // becomes 0.125). The expectancy bounds further down allow 0.01.
        EXPECT_NEAR(back.Clip[n].ClipStart, set.Clip[n].ClipStart, 1e-9);
        EXPECT_NEAR(back.Clip[n].ClipLevel, set.Clip[n].ClipLevel, 1e-6);
    }
    EXPECT_EQ(back.EchoSelect, set.EchoSelect);
    EXPECT_TRUE(back.Rest[3].RestEnable);
    EXPECT_NEAR(back.Rest[3].RestStart, 150.25, 1e-9);
    EXPECT_NEAR(back.Rest[3].RestLevel, 12, 1e-6);
    EXPECT_EQ(back.LayerMax, 4);
    EXPECT_EQ(back.Speed[2], 3100);
    EXPECT_TRUE(back.Exp[2].ExpEnable);
    EXPECT_NEAR(back.Exp[2].ExpStart, 10, 0.01);
    EXPECT_NEAR(back.Exp[2].ExpEnd, 50, 0.01);
    // With Rest[3] and Exp[2] enabled, the device model's RestFlag and ExpFlag end up set.
    EXPECT_TRUE(f.Device().Params.RestFlag);
    EXPECT_TRUE(f.Device().Params.ExpFlag);
}

TEST(ZQSensor, LayersMeasureWithTheConfiguredVelocities)
{
    TSensorFixture f;
    TZQDiagramData set;
    f.Open(set);
    ASSERT_EQ(f.Sensor->Measure(set, true), 0);
    ASSERT_EQ(set.ReadingCounter, 2);
    // With the configured speeds the simulated coating measures 60 and 40 µm.
    EXPECT_NEAR(set.Reading[0], 60, 0.1);
    EXPECT_NEAR(set.Reading[1], 40, 0.1);
    EXPECT_EQ(set.EchoCounter, 4); // Y, Z and the two layers; the weak multiple echo stays below the clip level
    EXPECT_EQ(set.Echo[2].EchoState, kZQEchoUsed);
    EXPECT_EQ(set.Echo[3].EchoState, kZQEchoUsed);
    EXPECT_NEAR(set.SpeedCorrectionFactor, 1.0, 1e-9);
    EXPECT_GT(set.CouplingEcho, 40);

    // a wrong velocity for layer 1 gives the error the sound-velocity calibration corrects
    const TZQDiagramData synchronised = set;
    // The set now says 2200 m/s while the simulated layer stays at 2375. Layer 1 should therefore
    // read 60 · 2200 / 2375 ≈ 55.6 µm.
    set.Speed[0] = 2200;
    ASSERT_EQ(f.Sensor->WriteParameters(set, &synchronised), 0);
    ASSERT_EQ(f.Sensor->Measure(set, false), 0);
    EXPECT_NEAR(set.Reading[0], 60 * 2200.0 / 2375.0, 0.1);
    // Inverting the error recovers the true speed: 2200 · 60 / 55.6 ≈ 2375. This is the relation
    // the speed calibration relies on.
    EXPECT_NEAR(set.Speed[0] * 60 / set.Reading[0], 2375, 5);
    // Layer 2 keeps its speed, so its reading stays at 40 µm.
    EXPECT_NEAR(set.Reading[1], 40, 0.1);
}

TEST(ZQSensor, CurveDecodesToTheSensorsSignal)
{
    TSensorFixture f;
    TZQDiagramData set;
    f.Open(set);
    ASSERT_EQ(f.Sensor->Measure(set, false), 0);
    ASSERT_EQ(f.Sensor->LoadCurve(set), 0);
    // The decoded curve has 2031 samples, fewer than the 2048 the raw files hold.
    ASSERT_EQ(set.DiagramCounter, 2031);
    const QVector<double> &signal = f.Device().Measurement;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(set.Diagram[i], -999) << i; // the sensor's dead time
    for (int i = 8; i < set.DiagramCounter; ++i)
        ASSERT_NEAR(set.Diagram[i], signal[i] * 100, 0.1) << i;
    const TSimEvaluation &e = f.Device().Evaluation;
    // Echo ArrayPos values are sample indices into the same curve: Echo[0] the tip, Echo[1] the
    // coupling echo, Echo[3] the second candidate.
    EXPECT_EQ(set.Echo[0].ArrayPos, e.Tip.SampleIndex);
    EXPECT_EQ(set.Echo[1].ArrayPos, e.Coupling.SampleIndex);
    EXPECT_EQ(set.Echo[3].ArrayPos, e.Candidates[1].SampleIndex);

    ASSERT_EQ(f.Sensor->LoadReferenceCurve(set), 0);
    EXPECT_EQ(set.ReferenceCounter, 2031);
    // The reference curve decodes with the same count and the same factor of 100.
    EXPECT_NEAR(set.Reference[e.Tip.SampleIndex], f.Device().Reference[e.Tip.SampleIndex] * 100, 0.1);
}

TEST(ZQSensor, FullSaveWritesTheSensorsRawSignalsAndLoadingWritesThemBack)
{
    TSensorFixture f;
    TZQDiagramData set;
    f.Open(set);
    ASSERT_EQ(f.Sensor->Measure(set, false), 0);
    QTemporaryDir dir;
    TZQParamFile file(&f.Dialog, f.Sensor.get());
    // Writing a ".zqpfull" name produces the four files checked below, each with its own
    // extension.
    ASSERT_TRUE(file.Write(set, dir.filePath(QStringLiteral("coat.zqpfull"))));
    EXPECT_TRUE(f.Sensor->SignalsComplete());
    const QVector<double> reference = f.Device().Reference;
    const QVector<double> measurement = f.Device().Measurement;
    for (const char *extension : {"zqp", "ardat", "amdat", "pic"})
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("coat.") + QLatin1String(extension)))) << extension;
    // "ardat" must hold the device's reference and "amdat" its measurement, each parsed back to
    // all 2048 samples.
    for (const auto &[extension, expected] : {std::pair{"ardat", reference}, std::pair{"amdat", measurement}}) {
        QFile raw(dir.filePath(QStringLiteral("coat.") + QLatin1String(extension)));
        ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
        const TZQRawSignalFile::TParseResult parsed = TZQRawSignalFile::Parse(raw.readAll());
        ASSERT_TRUE(parsed.Ok);
        ASSERT_EQ(parsed.Samples.size(), 2048);
        for (int i = 0; i < 2048; ++i)
            ASSERT_NEAR(parsed.Samples[i], expected[i], 1e-9) << extension << " " << i;
    }

    // Zeroing the device's buffers means the later comparison can only pass if loading the file
    // wrote the signals back.
    f.Device().Reference.fill(0);
    f.Device().Measurement.fill(0);
    TZQDiagramData loaded = set;
    // Queues the user's answer for the question Read asks while loading.
    f.Dialog.answers = {IUserDialog::TAnswer::No};
    ASSERT_TRUE(file.Read(loaded, dir.filePath(QStringLiteral("coat.zqp")), true));
    for (int i = 0; i < 2048; ++i) {
        ASSERT_NEAR(f.Device().Reference[i], reference[i], 1e-9) << i;
        ASSERT_NEAR(f.Device().Measurement[i], measurement[i], 1e-9) << i;
    }
    // The device must see the finishing commands in exactly this order, and "*MMR" must be the
    // last command sent.
    EXPECT_EQ(f.Device().Finishing, QStringList({"XTFR", "XTFFR", "XTFFM", "XTFD", "XTFI", "XTFN", "XTFCT", "XTFCA"}));
    EXPECT_EQ(f.Device().Received.last(), QStringLiteral("*MMR"));
}

TEST(ZQSensor, FailedRawBlockMarksTheSaveIncomplete)
{
    // The XTRMT fault rule breaks one raw-signal block during the save.
    TSensorFixture f({QStringLiteral("nakpc=XTRMT:3")});
    TZQDiagramData set;
    f.Open(set);
    QTemporaryDir dir;
    TZQParamFile file(&f.Dialog, f.Sensor.get());
    EXPECT_FALSE(file.Write(set, dir.filePath(QStringLiteral("coat.zqpfull"))));
    EXPECT_FALSE(f.Sensor->SignalsComplete());
    // The failure reaches the user as ReadRawErrorText, not just as the false return.
    EXPECT_TRUE(f.Dialog.messages.contains(TZQParamFile::ReadRawErrorText));
}

// Answers that do not fit their layouts: the command's code, the tables
// clamped, nothing read past an answer's end.
TEST(ZQSensor, HostileAnswersGiveTheCommandsCode)
{
    struct TCase
    {
        const char *Name;
        QStringList Rules;
        // The cases put 200 in the one entry under test and -1 in the entries they leave alone.
        TUltrasonicSensor::TFaults Faults;
        int Code;
    };
    // The codes group by stage: -4000 for a refused measurement, -4200 for readings, -4300 for
    // echo flags, -4400 for echo detail. Cut answers map to the same codes as oversized counters.
    const TCase cases[] = {
        {"reading counter 200", {}, {200, -1, -1, -1}, -4200},
        {"echo flag count 200", {}, {-1, -1, 200, -1}, -4300},
        {"echo counter 200", {}, {-1, 200, -1, -1}, -4400},
        {"short readings", {"truncate=10@NTX:*"}, {}, -4200},
        {"readings header cut", {"truncate=3@NTX:*"}, {}, -4200},
        {"short echo detail", {"truncate=5@XTEKZ:*"}, {}, -4400},
        {"measure refused", {"nak=MMA:*"}, {}, -4000},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TSensorFixture f(c.Rules);
        TZQDiagramData set;
        f.Open(set);
        // Faults are set after Open, so they hit only the measurement, not the opening reads.
        f.Device().Faults = c.Faults;
        EXPECT_EQ(f.Sensor->Measure(set, true), c.Code);
        // Whatever code comes back, the counters must stay within the table sizes of 8 readings
        // and 10 echoes.
        EXPECT_LE(set.ReadingCounter, 8);
        EXPECT_LE(set.EchoCounter, 10);
    }
}

TEST(ZQSensor, HostileParameterAnswersGiveTheCommandsCode)
{
    // Each rule is paired with the code ReadParameters must return when that parameter's answer is
    // refused or cut.
    const std::pair<const char *, int> cases[] = {
        {"truncate=0@PRDGM:*", -2000}, {"truncate=9@PRE1C4:*", -2074}, {"nak=PRE1AO:*", -2040},
        {"truncate=31@PRP1VX:*", -2180}, {"truncate=35@PRP1SAX:*", -2110}, {"nakpc=PRP1EEX:*", -2170},
    };
    for (const auto &[rule, code] : cases) {
        SCOPED_TRACE(rule);
        TSensorFixture f({QString::fromLatin1(rule)});
        // Only service mode is entered here. Open would already run the parameter read and meet
        // the fault before the test calls ReadParameters.
        ASSERT_EQ(f.Sensor->EnterServiceMode(), TZQSensor::TServiceResult::Ok);
        TZQDiagramData set;
        set.Reset(f.Sensor->Version());
        EXPECT_EQ(f.Sensor->ReadParameters(set), code);
    }
}

TEST(ZQSensor, InvalidRangeAndSpeedsFromTheSensorAreRefused)
{
    TSensorFixture f;
    ASSERT_EQ(f.Sensor->EnterServiceMode(), TZQSensor::TServiceResult::Ok);
    TZQDiagramData set;
    set.Reset(f.Sensor->Version());
    f.Device().Params.Range = -1; // answers range byte 0
    // A refused range returns -2000 and leaves set.Range at its value from Reset.
    EXPECT_EQ(f.Sensor->ReadParameters(set), -2000);
    EXPECT_EQ(set.Range, 0);
    f.Device().Params.Range = 0;
    f.Device().Params.Speed[3] = 0;
    // A zero speed returns -2180 and leaves Speed[3] at its default of 2375.
    EXPECT_EQ(f.Sensor->ReadParameters(set), -2180);
    EXPECT_EQ(set.Speed[3], 2375);

    set.Speed[5] = 0; // never reaches the sensor
    f.Device().Received.clear();
    // A zero speed in the set makes WriteParameters return -1226. The write for index 5, suffix
    // V6, is never sent.
    EXPECT_EQ(f.Sensor->WriteParameters(set, nullptr), -1226);
    EXPECT_FALSE(f.Device().Received.contains(QStringLiteral("*PWP1V6")));
}

TEST(ZQSensor, CurveWithTooManySamplesIsClampedAndReported)
{
    TSensorFixture f;
    TZQDiagramData set;
    f.Open(set);
    f.Device().Faults.CurveSamples = 5000;
    // The device offers 5000 samples. LoadCurve reports ecCurveOverflow and stops at the
    // 2048-sample table size.
    EXPECT_EQ(f.Sensor->LoadCurve(set), TZQSensor::ecCurveOverflow);
    EXPECT_EQ(set.DiagramCounter, 2048);
}

TEST(ZQSensor, ReferenceCountsOnlyWithAValidStatus)
{
    {
        TSensorFixture f;
        ASSERT_EQ(f.Sensor->EnterServiceMode(), TZQSensor::TServiceResult::Ok);
        f.Device().ReferenceValid = false;
        EXPECT_EQ(f.Sensor->TakeReference(), TZQSensor::TReferenceResult::Ok);
        EXPECT_TRUE(f.Device().ReferenceValid);
        // After TakeReference the link is left with a receive timeout of 150 and one retry.
        EXPECT_EQ(f.Item.ReceiveTimeout(), 150u);
        EXPECT_EQ(f.Item.RetryMax(), 1u);
    }
    {
        // A cut SF status answer makes TakeReference fail even though the reference command itself
        // succeeded.
        TSensorFixture f({QStringLiteral("truncate=1@SF:*")});
        ASSERT_EQ(f.Sensor->EnterServiceMode(), TZQSensor::TServiceResult::Ok);
        EXPECT_EQ(f.Sensor->TakeReference(), TZQSensor::TReferenceResult::Failed);
    }
}

TEST(ZQSensor, StatusAndParameterErrorLog)
{
    TSensorFixture f;
    ASSERT_EQ(f.Sensor->EnterServiceMode(), TZQSensor::TServiceResult::Ok);
    f.Device().ParameterError = true;
    f.Device().ParameterErrors = {{0x21, 0x1234}, {0x05, 0xDEADBEEF}};
    f.Device().Trigger = true;
    TZQSensorStatus status;
    ASSERT_TRUE(f.Sensor->ReadStatus(status));
    EXPECT_TRUE(status.ParameterError);
    EXPECT_TRUE(status.Trigger);
    EXPECT_TRUE(status.ReferenceValid);

    // The log starts with the given timestamp, a rule and the reset flag and temperature. Then,
    // per error, comes a blank line, the stage as two hex digits (0x21 → "21") and the offset as
    // eight upper-case hex digits (0x1234 → "00001234").
    const QStringList log = f.Sensor->ParameterErrorLog(QDateTime(QDate(2026, 5, 4), QTime(10, 20, 30)));
    EXPECT_EQ(log, QStringList({"2026-05-04 10:20:30", "--------------------------", "ResetFlag: 0x0001",
                                QStringLiteral("Sensor temperature: 23.5°C"), "", "NStage: 21", "Offset: 00001234",
                                "", "NStage: 05", "Offset: DEADBEEF"}));
    // After the log has been read, the next status shows ParameterError cleared.
    ASSERT_TRUE(f.Sensor->ReadStatus(status));
    EXPECT_FALSE(status.ParameterError);
}

TEST(ZQSensor, FactoryResetAndRestoreReportFailures)
{
    TSensorFixture f;
    TZQDiagramData set;
    f.Open(set);
    EXPECT_EQ(f.Sensor->FactoryReset(set), 0);
    EXPECT_EQ(set.LayerMax, 0); // the factory set
    EXPECT_EQ(f.Sensor->Restore(set), 0);
    EXPECT_EQ(set.LayerMax, 0); // "PSS" made the factory set the one to restore

    // Refusing PDS and PLP makes each operation report its own code instead of 0.
    TSensorFixture refused({QStringLiteral("nak=PDS:*"), QStringLiteral("nakpc=PLP:*")});
    refused.Open(set);
    EXPECT_EQ(refused.Sensor->FactoryReset(set), TZQSensor::ecFactoryDefaults);
    EXPECT_EQ(refused.Sensor->Restore(set), TZQSensor::ecRestore);
}

// Which commands a sensor version gets: the coupling time is read only from
// versions above "0.93B180", the head-echo window and the variable clip start
// only from "0.95B185".
TEST(ZQSensor, SensorVersionDecidesTheCommands)
{
    struct TCase
    {
        const char *Version;
        bool ReadsCoupling;
        bool ReadsHeadRange;
    };
    // The versions sit on the boundaries: "0.93B180" reads neither, "0.93B181" reads only the
    // coupling time, "0.95B185" reads both.
    for (const TCase &c : {TCase{"0.93B180", false, false}, TCase{"0.93B181", true, false}, TCase{"0.95B185", true, true}}) {
        SCOPED_TRACE(c.Version);
        TSensorFixture f;
        f.Device().Version = QString::fromLatin1(c.Version);
        TZQDiagramData set;
        f.Open(set);
        const QStringList &received = f.Device().Received;
        EXPECT_EQ(received.contains(QStringLiteral("*PRE1KT")), c.ReadsCoupling);
        EXPECT_EQ(received.contains(QStringLiteral("*PRP1HR")), c.ReadsHeadRange);
        // Without the head-range read the set keeps its defaults of 3880 and 3920.
        if (!c.ReadsHeadRange) {
            EXPECT_EQ(set.HeadEchoStart, 3880);
            EXPECT_EQ(set.HeadEchoEnd, 3920);
        }

        // A variable clip mode with a nonzero start: the TD write is sent only to versions that
        // also read the head range. T1 is never sent to any of these versions.
        set.ClipMode = 2;
        set.Clip[0].ClipStart = 12.5;
        f.Device().Received.clear();
        ASSERT_EQ(f.Sensor->WriteParameters(set, nullptr), 0);
        EXPECT_TRUE(received.contains(QStringLiteral("*PWE1KT"))); // written from "0.93B180" on
        EXPECT_EQ(received.contains(QStringLiteral("*PWE1TD")), c.ReadsHeadRange);
        EXPECT_FALSE(received.contains(QStringLiteral("*PWE1T1")));
    }
}

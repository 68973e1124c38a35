/*
 * Tests the ZQ set normalisation rules and TZQEditorModel's editing, delayed automatic transfer,
 * status polling, busy sections, parameter error logging and material database offers. A
 * FakeSensor records each call and returns scripted codes and status, while a ScriptedUserDialog
 * supplies answers and collects questions and messages. Timer-driven behaviour is observed by
 * spinning the Qt event loop with SpinUntil or Spin until a condition holds or a deadline passes.
 */
#include "setup/ZQEditorModel.h"
#include "setup/ZQSetRules.h"

#include "support/QtTestApp.h"
#include "support/ScriptedUserDialog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Records every call; answers with the codes and status given.
class FakeSensor : public IZQParameterSensor
{
public:
    // An empty Synchronised means the whole set was written with no reference set to compare
    // against.
    struct TWrite
    {
        TZQDiagramData Set;
        std::optional<TZQDiagramData> Synchronised;
    };
    std::vector<TWrite> writes;
    std::vector<bool> measures; // newSignal of each measurement
    int reads = 0;
    int curves = 0;
    int statusReads = 0;
    int writeCode = 0;
    bool statusOk = true;
    TZQSensorStatus status{false, true, false};
    std::function<void(TZQDiagramData &)> onRead;
    std::function<void(TZQDiagramData &)> onMeasure;

    int ReadParameters(TZQDiagramData &set) override
    {
        ++reads;
        if (onRead)
            onRead(set);
        return 0;
    }
    int WriteParameters(const TZQDiagramData &set, const TZQDiagramData *synchronised) override
    {
        writes.push_back({set, synchronised ? std::optional(*synchronised) : std::nullopt});
        return writeCode;
    }
    int Measure(TZQDiagramData &set, bool newSignal) override
    {
        measures.push_back(newSignal);
        if (onMeasure)
            onMeasure(set);
        return 0;
    }
    int LoadCurve(TZQDiagramData &) override
    {
        ++curves;
        return 0;
    }
    bool ReadStatus(TZQSensorStatus &s) override
    {
        ++statusReads;
        s = status;
        return statusOk;
    }
};

// Processes Qt events every 2 ms so the model's timers can fire. When the deadline passes it just
// returns, and the expectations that follow report the failure.
void SpinUntil(const std::function<bool()> &done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
}

void Spin(int ms)
{
    // The condition is never met, so this always runs for the full time.
    SpinUntil([] { return false; }, ms);
}

class ZQEditorModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureQtApp();
        model.OnPause = [](int) {};
        // Version 0.96B185 is one that reports no parameter error details; see the log test.
        model.SetSensorConnected(true, QStringLiteral("0.96B185"));
    }
    int Binding(const char *name) { return FindZQValueBinding(QLatin1String(name)); }

    QTemporaryDir dataDir;
    FakeSensor sensor;
    ScriptedUserDialog dialog;
    // Declared last so that dataDir, sensor and dialog are already constructed when the model
    // takes them.
    TZQEditorModel model{sensor, dialog, dataDir.path()};
};

// Fills the first domains in order with the given start and level; the other domains keep their
// Reset values.
TZQDiagramData ClipSet(quint8 mode, std::initializer_list<std::pair<double, double>> domains)
{
    TZQDiagramData set;
    set.Reset();
    set.ClipMode = mode;
    std::size_t i = 0;
    for (auto [start, level] : domains)
        set.Clip[i++] = {false, true, start, level};
    return set;
}

} // namespace

TEST(ZQSetRules, DomainClippingSortsByStartAndSwitchesOffPositionZero)
{
    // The domain at start 0 is switched off and sorted after those in use, giving 100, 200, then
    // the former 0.
    TZQDiagramData set = ClipSet(cpDomain, {{0, 11}, {200, 22}, {100, 33}});
    EXPECT_TRUE(NormaliseZQSet(set));
    EXPECT_EQ(set.Clip[0].ClipStart, 100);
    EXPECT_EQ(set.Clip[0].ClipLevel, 33);
    EXPECT_EQ(set.Clip[1].ClipStart, 200);
    EXPECT_EQ(set.Clip[2].ClipLevel, 11); // the former first, now after the others
    EXPECT_FALSE(set.Clip[2].ClipEnable);
    EXPECT_TRUE(set.Clip[0].ClipEnable && set.Clip[1].ClipEnable);
    // A return of false means normalisation changed nothing.
    EXPECT_FALSE(NormaliseZQSet(set)); // stable once normalised
}

TEST(ZQSetRules, ClippingModesTreatUnusedDomainsDifferently)
{
    // In global mode both domains are off but still sorted by start, so 50 comes first.
    TZQDiagramData global = ClipSet(cpGlobal, {{100, 5}, {50, 5}});
    NormaliseZQSet(global);
    EXPECT_FALSE(global.Clip[0].ClipEnable || global.Clip[1].ClipEnable);
    EXPECT_EQ(global.Clip[0].ClipStart, 50);

    // Variable clipping: the sensor computes the starts; a domain with a level
    // stays in use and moves before one with neither start nor level.
    TZQDiagramData variable = ClipSet(cpVariable, {{0, 0}, {0, 7}});
    NormaliseZQSet(variable);
    EXPECT_EQ(variable.Clip[0].ClipLevel, 7);
    EXPECT_TRUE(variable.Clip[0].ClipEnable);
}

TEST(ZQSetRules, BlockedAndExpectancyDomains)
{
    TZQDiagramData set;
    set.Reset();
    set.Rest[0] = {0, 20, true}; // switched on at position 0
    NormaliseZQSet(set);
    EXPECT_FALSE(set.Rest[0].RestEnable);
    EXPECT_FALSE(set.RestActive());

    // The switched-off domain at 0 moves behind the used ones at 150 and 300.
    set.Rest[0] = {0, 1, false};
    set.Rest[1] = {300, 2, true};
    set.Rest[2] = {150, 3, true};
    NormaliseZQSet(set);
    EXPECT_EQ(set.Rest[0].RestStart, 150);
    EXPECT_EQ(set.Rest[1].RestStart, 300);
    EXPECT_EQ(set.Rest[2].RestLevel, 1);
    EXPECT_TRUE(set.RestActive());

    // The two expectancy domains differ only in their middle value, 0 versus 40, and only the 0
    // one is switched off.
    set.Exp[0] = {10, 0, true};
    set.Exp[1] = {10, 40, true};
    NormaliseZQSet(set);
    EXPECT_FALSE(set.Exp[0].ExpEnable);
    EXPECT_TRUE(set.Exp[1].ExpEnable);
}

TEST(ZQSetRules, CouplingClasses)
{
    // Only 45, 90 and 150 ns match a class exactly; any other time, even 44.9 or 46, is user
    // defined, and user defined maps back to 0.
    const struct { double ns; quint8 mode; } cases[] = {{45, cmThin}, {46, cmUserDefined}, {90, cmMiddle},
                                                        {150, cmThick}, {44.9, cmUserDefined}, {0, cmUserDefined}};
    for (const auto &c : cases)
        EXPECT_EQ(CouplingModeOfTime(c.ns), c.mode) << c.ns;
    EXPECT_EQ(CouplingTimeOfMode(cmMiddle), 90);
    EXPECT_EQ(CouplingTimeOfMode(cmUserDefined), 0);
}

TEST_F(ZQEditorModelTest, EditingRules)
{
    // With auto-transfer off, edits stay in the working set and are not written unless a test
    // calls for it.
    model.SetAutoTransfer(false);
    // Coupling classes set their time; user defined keeps the one typed.
    ASSERT_TRUE(model.SetValue(QStringLiteral("CouplingMode"), cmThick));
    EXPECT_EQ(model.Working().CouplingTimeMax, 150);
    model.SetValue(QStringLiteral("CouplingMode"), cmUserDefined);
    model.SetValue(QStringLiteral("CouplingTimeMax"), 77.0);
    EXPECT_EQ(model.Working().CouplingTimeMax, 77);

    // "all echos" sets the default layer count.
    model.SetValue(QStringLiteral("LayerMax"), 2);
    model.SetValue(QStringLiteral("Analyse"), anFirst);
    model.SetValue(QStringLiteral("Analyse"), anAllEchoes);
    EXPECT_EQ(model.Working().LayerMax, kZQDefaultLayerCount);

    // A double click restores the synchronised value; modified flags follow.
    const int pos = FindZQValueBinding(QStringLiteral("PosGlobalClip"));
    model.SetValue(pos, 12.5);
    EXPECT_TRUE(model.IsModified(pos));
    model.RestoreSynchronised(pos);
    EXPECT_EQ(model.Value(pos).toDouble(), 3);
    EXPECT_FALSE(model.IsModified(pos));

    // An unknown name is rejected with a message instead of changing anything.
    EXPECT_FALSE(model.SetValue(QStringLiteral("NoSuchField"), 1));
    EXPECT_EQ(dialog.messages, QStringList{QStringLiteral("Bad value index !")});
}

TEST_F(ZQEditorModelTest, DomainAndVariableClippingKeepTheirOwnStarts)
{
    model.SetAutoTransfer(false);
    // ReplaceSet writes the set even with auto-transfer off.
    model.ReplaceSet(ClipSet(cpDomain, {{100, 10}, {200, 20}}));
    model.SetValue(QStringLiteral("ClipMode"), cpVariable);
    // The sensor computes other starts in variable clipping.
    sensor.onMeasure = [](TZQDiagramData &set) {
        set.Clip[0].ClipStart = 5;
        set.Clip[1].ClipStart = 6;
    };
    // Transfer measures, and the fake puts starts 5 and 6 into the set. Switching back to domain
    // mode brings back 100 and 200, so the model keeps the domain starts separately.
    model.Transfer();
    EXPECT_EQ(model.Working().Clip[1].ClipStart, 6);
    model.SetValue(QStringLiteral("ClipMode"), cpDomain);
    EXPECT_EQ(model.Working().Clip[0].ClipStart, 100);
    EXPECT_EQ(model.Working().Clip[1].ClipStart, 200);
}

TEST_F(ZQEditorModelTest, RangeChangeAsksOnlyWhileUnsent)
{
    model.SetAutoTransfer(false);
    int resets = 0;
    QObject::connect(&model, &TZQEditorModel::ViewResetRequested, [&] { ++resets; });
    // The first change has nothing unsent, so it needs no question. The view reset fires for each
    // accepted change only.
    EXPECT_TRUE(model.SetValue(QStringLiteral("Range"), 1));
    EXPECT_TRUE(dialog.questions.isEmpty());
    EXPECT_EQ(resets, 1);

    // The Range change is now unsent, so each further change asks: No rejects it and keeps 1, and
    // Yes accepts 3.
    dialog.answers = {IUserDialog::TAnswer::No, IUserDialog::TAnswer::Yes};
    EXPECT_FALSE(model.SetValue(QStringLiteral("Range"), 2));
    EXPECT_EQ(model.Working().Range, 1);
    EXPECT_TRUE(model.SetValue(QStringLiteral("Range"), 3));
    EXPECT_EQ(model.Working().Range, 3);
    EXPECT_EQ(dialog.questions.size(), 2);
    EXPECT_EQ(resets, 2);
}

TEST_F(ZQEditorModelTest, DeletingADomainClearsItAndRenormalises)
{
    model.SetAutoTransfer(false);
    TZQDiagramData set = ClipSet(cpDomain, {{100, 10}, {200, 20}});
    set.Clip[0].ClipInvert = true;
    model.ReplaceSet(set);
    // Domain 0 is cleared and the set normalised again, so 200 moves into slot 0 and slot 1
    // becomes a default domain.
    model.DeleteDomain(TZQEditorModel::dkClip, 0);
    EXPECT_EQ(model.Working().Clip[0].ClipStart, 200);
    EXPECT_EQ(model.Working().Clip[1], TZQClipDomain());
}

TEST_F(ZQEditorModelTest, TwoQuickChangesGiveOneTransferOfOnlyThoseFields)
{
    std::vector<bool> blocks;
    model.OnInputBlock = [&](bool blocked) { blocks.push_back(blocked); };
    QElapsedTimer clock;
    clock.start();
    // The second change, 200 ms later, restarts the transfer delay, so both are sent in one write.
    // The 20 ms margin allows for timer jitter.
    model.SetValue(QStringLiteral("PosGlobalClip"), 10.0);
    Spin(200);
    model.SetValue(QStringLiteral("NegGlobalClip"), -10.0);
    const qint64 second = clock.elapsed();
    SpinUntil([&] { return !sensor.writes.empty(); }, 5000);
    const qint64 written = clock.elapsed();
    // The extra wait would catch a second, unwanted write.
    Spin(700);

    ASSERT_EQ(sensor.writes.size(), 1u);
    EXPECT_GE(written - second, TZQEditorModel::kTransferDelayMs - 20); // restarted by the second change
    ASSERT_TRUE(sensor.writes[0].Synchronised.has_value());
    EXPECT_EQ(DifferingZQFields(sensor.writes[0].Set, *sensor.writes[0].Synchronised),
              (QStringList{QStringLiteral("PosGlobalClip"), QStringLiteral("NegGlobalClip")}));
    // After the write, input is released and one measurement runs on the last signal.
    EXPECT_EQ(sensor.measures, std::vector<bool>{false}); // measured on the last signal
    EXPECT_FALSE(model.AnyModified());
    EXPECT_EQ(blocks, (std::vector<bool>{true, false}));
}

TEST_F(ZQEditorModelTest, FailedTransferReleasesTheInputAndKeepsTheChange)
{
    // A non-zero write code is a failure. AutoTransferDone reports it, input is still released,
    // the field stays modified and no measurement follows.
    sensor.writeCode = -1040;
    std::vector<bool> blocks;
    int done = 0;
    model.OnInputBlock = [&](bool blocked) { blocks.push_back(blocked); };
    QObject::connect(&model, &TZQEditorModel::AutoTransferDone, [&](int code) { done = code; });
    model.SetValue(QStringLiteral("PosGlobalClip"), 10.0);
    SpinUntil([&] { return done != 0; }, 5000);
    EXPECT_EQ(done, -1040);
    EXPECT_EQ(blocks, (std::vector<bool>{true, false}));
    EXPECT_TRUE(model.IsModified(FindZQValueBinding(QStringLiteral("PosGlobalClip"))));
    EXPECT_TRUE(sensor.measures.empty());
}

TEST_F(ZQEditorModelTest, BusySectionHoldsBackPollAndTransfer)
{
    // Shown starts the poll at kPollMs. Inside the busy section the interval is kSlowPollMs, polls
    // and transfers are held back and Measure returns kBusy.
    model.Shown();
    EXPECT_EQ(model.PollInterval(), TZQEditorModel::kPollMs);
    {
        TZQEditorModel::TBusySection busy(model); // a material synchronisation, say
        EXPECT_EQ(model.PollInterval(), TZQEditorModel::kSlowPollMs);
        model.SetValue(QStringLiteral("Optimize"), true);
        Spin(1300);
        EXPECT_EQ(sensor.statusReads, 0);
        EXPECT_TRUE(sensor.writes.empty());
        EXPECT_EQ(model.Measure(), TZQEditorModel::kBusy);
    }
    // Leaving the section sends the held-back change once and lets polling run again.
    SpinUntil([&] { return !sensor.writes.empty() && sensor.statusReads > 0; }, 5000);
    EXPECT_EQ(sensor.writes.size(), 1u); // the change held back is sent afterwards
    EXPECT_GT(sensor.statusReads, 0);
    model.Hidden();
}

TEST_F(ZQEditorModelTest, FailedPollDisconnects)
{
    bool closed = false;
    model.OnDisconnect = [&] { closed = true; };
    sensor.statusOk = false;
    // A failed status read calls OnDisconnect, marks the sensor disconnected, slows the poll and
    // makes Measure return kNoSensor.
    model.PollStatus();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(model.SensorConnected());
    EXPECT_EQ(model.PollInterval(), TZQEditorModel::kSlowPollMs);
    EXPECT_EQ(model.Measure(), TZQEditorModel::kNoSensor);
}

TEST_F(ZQEditorModelTest, TriggerMeasuresOncePerPress)
{
    sensor.status.Trigger = true;
    // A trigger held over two polls measures and loads a curve once. Only a release followed by a
    // new press measures again.
    model.PollStatus();
    model.PollStatus();
    EXPECT_EQ(sensor.measures, std::vector<bool>{true});
    EXPECT_EQ(sensor.curves, 1);
    sensor.status.Trigger = false;
    model.PollStatus();
    sensor.status.Trigger = true;
    model.PollStatus();
    EXPECT_EQ(sensor.measures.size(), 2u);
}

TEST_F(ZQEditorModelTest, InvalidReferenceAbortStopsThePoll)
{
    model.Shown();
    // An invalid reference asks OnReferenceNeeded; returning false stops the poll until the next
    // Shown.
    sensor.status.ReferenceValid = false;
    int asked = 0;
    model.OnReferenceNeeded = [&] { ++asked; return false; };
    model.PollStatus();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(model.PollRunning());
    model.Shown();
    EXPECT_TRUE(model.PollRunning());
    model.Hidden();
}

TEST_F(ZQEditorModelTest, ParameterErrorLogGoesToTheFirstFreeFile)
{
    sensor.status.ParameterError = true;
    model.OnParameterErrorLines = [] { return QStringList{QStringLiteral("ResetFlag: 0x0102")}; };
    // With this version nothing is written to the data directory.
    model.PollStatus(); // 0.96B185 reports no details
    EXPECT_TRUE(QDir(dataDir.path()).entryList(QDir::Files).isEmpty());

    model.SetSensorConnected(true, QStringLiteral("0.96B187"));
    // An existing ParErrorLog_1.txt makes the model pick ParErrorLog_2.txt.
    QFile(dataDir.filePath(QStringLiteral("ParErrorLog_1.txt"))).open(QIODevice::WriteOnly);
    model.PollStatus();
    QFile log(dataDir.filePath(QStringLiteral("ParErrorLog_2.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[1], "--------------------------\r");
    EXPECT_EQ(lines[2], "ResetFlag: 0x0102\r");
    ASSERT_EQ(dialog.messages.size(), 1);
    // The message names the log file, and the model beeps once.
    EXPECT_TRUE(dialog.messages[0].startsWith(QStringLiteral("Parameter error !\n\n(See \"")));
    EXPECT_TRUE(dialog.messages[0].endsWith(QStringLiteral("ParErrorLog_2.txt\" for more information)")));
    EXPECT_EQ(dialog.beeps, 1);
}

TEST_F(ZQEditorModelTest, LoadedSetIsWrittenWholeAndReadSetIsSynchronised)
{
    model.SetAutoTransfer(false);
    TZQDiagramData set;
    set.Reset();
    set.Speed[0] = 2500;
    // A replaced set is written whole, and afterwards nothing counts as modified.
    EXPECT_EQ(model.ReplaceSet(set), 0);
    ASSERT_EQ(sensor.writes.size(), 1u);
    EXPECT_FALSE(sensor.writes[0].Synchronised.has_value()); // all fields
    EXPECT_FALSE(model.AnyModified());

    sensor.onRead = [](TZQDiagramData &s) { s.Speed[1] = 3100; };
    // ReadAll puts the read values into the working set as synchronised and then measures once
    // without a new signal.
    EXPECT_EQ(model.ReadAll(), 0);
    EXPECT_EQ(model.Working().Speed[1], 3100);
    EXPECT_FALSE(model.AnyModified());
    EXPECT_EQ(sensor.measures, std::vector<bool>{false});
}

TEST_F(ZQEditorModelTest, NewLayerPairIsOfferedToTheMaterialDatabase)
{
    model.SetAutoTransfer(false);
    TMaterialDatabase materials;
    // Load succeeds on the fresh temporary directory, giving an empty database.
    ASSERT_TRUE(materials.Load(dataDir.filePath(TMaterialDatabase::FileName)));
    model.SetMaterialDatabase(&materials);
    model.SetValue(QStringLiteral("Speed1"), 2380.0);
    // The offer for layer 0 uses Speed1 and Material1, and without a material name it is refused
    // without asking.
    EXPECT_FALSE(model.OfferMaterial(0)); // no material name
    model.SetValue(QStringLiteral("Material1"), QStringLiteral("PVC"));
    dialog.answers = {IUserDialog::TAnswer::No};
    // No refuses, and the next offer, with no scripted answer left, adds PVC at 2380 as a PC
    // entry.
    EXPECT_FALSE(model.OfferMaterial(0));
    EXPECT_TRUE(model.OfferMaterial(0));
    EXPECT_EQ(dialog.questions, QStringList(2, QStringLiteral("Add entry to the material database?")));
    ASSERT_EQ(materials.Count(), 1);
    EXPECT_EQ(materials.Entries()[0], (TMaterialEntry{QStringLiteral("PVC"), 2380, TMaterialSource::PC}));
    // An entry already in the database is not offered again, so no third question is asked.
    EXPECT_FALSE(model.OfferMaterial(0)); // the database has it now
    EXPECT_EQ(dialog.questions.size(), 2);
}

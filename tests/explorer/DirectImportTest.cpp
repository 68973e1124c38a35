/*
 * Tests importing live readings from the gauge's data output. TDataOutputText::Parse splits one
 * output text into number, value and unit. TDirectImportList numbers the parsed readings, adds the
 * default unit and warns once when the gauge's numbers skip. TDirectImport::Start switches the
 * output on and takes the active batch. Save writes the listed readings with that batch's
 * parameters read from the gauge. Finish, or destroying the import, sets the switch back only if
 * Start changed it. Readings come either from the simulator's Measure through the event loop, or
 * from texts handed to List().Receive directly.
 */
#include "ExplorerFixture.h"

#include "explorer/DirectImport.h"
#include "store/batch/BatchObject.h"
#include "store/batch/ThicknessUnits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstring>

// Live readings: the data-output texts taken apart, the list with its sync
// check, the gauge's switch, and the batch file saved at the end.

namespace {

// The output switch as the simulated EEPROM holds it; in these tests 1 means off and 2 means on.
int OutputSwitch(TGaugeModel &model)
{
    return model.Eeprom.value(QStringLiteral("ConfExtDataOut")).Value;
}

// Lets the simulator's data output reach the import.
void WaitForReadings(const TDirectImport &import, size_t count)
{
    // Processes events in 5 ms slices until the list holds count readings or 3 s pass. It never
    // fails itself; callers check the size.
    QElapsedTimer timer;
    timer.start();
    while (import.List().Readings().size() < count && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Each reading's number, with "*" when the list assigned it because the text had none. For
// example, "25.4" then "2 30.0 mils" then "---" gives 1*, 2, 3*.
QStringList Numbers(const TDirectImportList &list)
{
    QStringList numbers;
    for (const TDirectReading &r : list.Readings())
        numbers << QString::number(r.Number) + (r.FromGauge ? "" : "*");
    return numbers;
}

} // namespace

TEST(DataOutputText, TakesNumberValueAndUnitApart)
{
    struct TCase { const char *text; std::optional<int> number; const char *value; const char *unit; };
    // A number is taken only from a leading whole number. Decimal commas, "---" and Latin-1 units
    // pass through as text.
    const TCase cases[] = {
        {"12 25.4 um", 12, "25.4", "um"},
        {"25.4", std::nullopt, "25.4", ""},
        {"---", std::nullopt, "---", ""},
        {"3 ---", 3, "---", ""},
        {"  7   26,1 mils ", 7, "26,1", "mils"},
        {"9 30.2 \xB5m", 9, "30.2", "\xB5m"},
        {"12.5 7.0 um", std::nullopt, "12.5 7.0", "um"}, // no whole number in front
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.text);
        // Texts are read as Latin-1, so the micro sign byte stays one character of the unit.
        const TDataOutputText parsed = TDataOutputText::Parse(QString::fromLatin1(c.text));
        EXPECT_EQ(parsed.Number, c.number);
        EXPECT_EQ(parsed.Value, QString::fromLatin1(c.value));
        EXPECT_EQ(parsed.Unit, QString::fromLatin1(c.unit));
    }
}

TEST(DirectImportList, NumbersAndUnitsForTextsWithoutThem)
{
    ScriptedUserDialog dialog;
    // "um" is the unit given to texts that carry none.
    TDirectImportList list(QStringLiteral("um"), dialog);
    // The returned reading's Text() already includes the default unit.
    EXPECT_EQ(list.Receive(QStringLiteral("25.4")).Text(), QStringLiteral("25.4 um"));
    list.Receive(QStringLiteral("2 30.0 mils"));
    list.Receive(QStringLiteral("---"));
    EXPECT_EQ(Numbers(list), QStringList({"1*", "2", "3*"}));
    EXPECT_EQ(list.Readings()[1].Unit, QStringLiteral("mils"));
    EXPECT_EQ(list.Readings()[2].Text(), QStringLiteral("--- um"));
    EXPECT_TRUE(dialog.messages.isEmpty());
}

TEST(DirectImportList, AGapWarnsOnceAndDeletingRestoresTheSync)
{
    ScriptedUserDialog dialog;
    TDirectImportList list(QStringLiteral("um"), dialog);
    // Each reading is shown before the warning about it.
    QList<qsizetype> warningsWhenShown;
    // Records how many warnings existed when each reading was added, so the warning must follow
    // the reading it concerns.
    list.OnAdded = [&](const TDirectReading &) { warningsWhenShown << dialog.messages.size(); };
    for (const char *text : {"1 10.0 um", "2 11.0 um", "4 12.0 um", "5 13.0 um"})
        list.Receive(QString::fromLatin1(text));
    EXPECT_EQ(dialog.messages, QStringList{TDirectImportList::OutOfSyncText});
    // The jump from 2 to 4 is noticed as 4 arrives, but shown after 4 is listed; 5 then sees one
    // warning.
    EXPECT_EQ(warningsWhenShown, QList<qsizetype>({0, 0, 0, 1}));
    EXPECT_TRUE(list.OutOfSync());

    // Delete returns the index to select next: removing the last of four readings selects index 2.
    EXPECT_EQ(list.Delete(3), 2); // "5": the last one is selected next
    EXPECT_EQ(list.Delete(2), 1); // "4": 1, 2 are in step again
    EXPECT_FALSE(list.OutOfSync());
    // A text with no number continues the list's own numbering, giving 3*.
    list.Receive(QStringLiteral("14.0"));
    EXPECT_EQ(Numbers(list), QStringList({"1", "2", "3*"}));
    EXPECT_FALSE(list.OutOfSync());
    EXPECT_EQ(dialog.messages.size(), 1);

    // Out of step again: a new warning; a list number makes Delete renumber.
    list.Receive(QStringLiteral("7 15.0 um"));
    EXPECT_EQ(dialog.messages.size(), 2);
    // Removing the first reading renumbers the rest from 1: the gauge's 2, the listed 3* and the
    // gauge's 7 become 1, 2* and 3.
    EXPECT_EQ(list.Delete(0), 0);
    EXPECT_EQ(Numbers(list), QStringList({"1", "2*", "3"}));
    EXPECT_FALSE(list.OutOfSync());

    list.Receive(QStringLiteral("9 1.0 um"));
    list.DeleteAll();
    EXPECT_TRUE(list.Empty());
    EXPECT_FALSE(list.OutOfSync());
    // Delete on an empty list returns -1.
    EXPECT_EQ(list.Delete(0), -1);
}

class DirectImportTest : public ::testing::Test
{
protected:
    // A failed connect aborts the test before its body runs.
    void SetUp() override { ASSERT_TRUE(F.Connect()); }
    // Every fixture test runs on the full-gauge scenario, whose active batch is Girder 4.
    TExplorerFixture F{QStringLiteral("full-gauge")};
    QTemporaryDir Dir;
};

TEST_F(DirectImportTest, OutputIsOnWhileImportingAndSetBackHoweverItEnds)
{
    ASSERT_EQ(OutputSwitch(F.Model()), 1);
    {
        // Measured values are listed in micrometres.
        TDirectImport import(F.E(), tuMicrometre);
        ASSERT_TRUE(import.Start());
        EXPECT_FALSE(import.NoteNeeded());
        EXPECT_TRUE(F.E().Busy());
        EXPECT_EQ(OutputSwitch(F.Model()), 2);
        EXPECT_EQ(import.BatchName(), QStringLiteral("Girder 4"));
        F.Sim->Measure(250.0);
        WaitForReadings(import, 1);
        ASSERT_EQ(import.List().Readings().size(), 1u);
        // The first live reading continues the active batch's numbering: Girder 4 held 64
        // readings, so this one is 65.
        EXPECT_EQ(import.List().Readings()[0].Number, 65); // Girder 4 held 64
        // The person cancels the busy work; the switch is still set back.
        F.E().Cancel();
    }
    // The import was destroyed at the end of the scope; the switch is back at 1 and the explorer
    // is idle.
    EXPECT_EQ(OutputSwitch(F.Model()), 1);
    EXPECT_FALSE(F.E().Busy());

    // An output that was on already stays on.
    F.Model().Eeprom[QStringLiteral("ConfExtDataOut")].Value = 2;
    TDirectImport import(F.E(), tuMicrometre);
    ASSERT_TRUE(import.Start());
    EXPECT_TRUE(import.Finish());
    EXPECT_EQ(OutputSwitch(F.Model()), 2);
    F.Sim->Measure(251.0);
    QCoreApplication::processEvents();
    // A measurement after Finish is not listed.
    EXPECT_TRUE(import.List().Empty()); // nothing is listed after the end
}

// A switch the gauge refuses is no switch: the start fails saying so, and
// nothing is set back afterwards that was never set.
TEST_F(DirectImportTest, RefusedOutputSwitchIsNotCountedAsSwitched)
{
    // The gauge refuses every EW request. DataOutputCheck fails with one message, reports no
    // change, and the switch stays at 1.
    F.Sim->Faults().Add(QStringLiteral("nakpc=EW:*"));
    bool changed = true;
    EXPECT_FALSE(F.E().DataOutputCheck(true, changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(F.Dialog.messages.size(), 1);
    EXPECT_EQ(OutputSwitch(F.Model()), 1);
}

TEST_F(DirectImportTest, SavesReadingsWithTheActiveBatchsParameters)
{
    // Calibration 1 with a sixth point: every point is taken.
    TSimFile *params = F.Model().File({3, 21, 0});
    ASSERT_TRUE(params);
    const TSimParamDef *point5 = F.Model().ParamByName(QStringLiteral("CalPnt5"));
    ASSERT_TRUE(point5);
    // Writes a sixth calibration point at index 1; the saved calibration must include it.
    ASSERT_EQ(F.Model().WriteParam(*params, point5->Id, 1, Bytes({0xE8, 0x03, 0, 0, 0, 0, 0x96, 0x43, 2})), seNone);

    TDirectImport import(F.E(), tuMicrometre);
    ASSERT_TRUE(import.Start());
    // The mm reading is converted to micrometres, giving 130.0. The "---" text is stored as no
    // value with flags 3.
    for (const char *text : {"1 120.5 um", "2 0,13 mm", "3 ---"})
        import.List().Receive(QString::fromLatin1(text));
    const QString file = Dir.filePath(QStringLiteral("Deck 2.5mm.dv7"));
    ASSERT_TRUE(import.Save(file)) << import.LastError().toStdString();
    EXPECT_TRUE(F.Dialog.messages.isEmpty()) << F.Dialog.messages.join(u'\n').toStdString();

    TBatchObject batch(file);
    ASSERT_FALSE(batch.FileRejected());
    // The batch name comes from the file name without .dv7, so "Deck 2.5mm" keeps its dot.
    EXPECT_EQ(batch.BatchName(), QStringLiteral("Deck 2.5mm"));
    EXPECT_EQ(batch.GaugeSerial(), QStringLiteral("70412"));
    EXPECT_EQ(batch.SeriesCount(), 1);
    EXPECT_FALSE(batch.TimeStamp()); // the batch's time stamps are not taken
    EXPECT_EQ(batch.CalTypeNumber(), 7);
    EXPECT_EQ(batch.BlockSize(), 5);
    const TStatData &series = batch.Series(0);
    EXPECT_FLOAT_EQ(float(series.Input(siUpperLimit)), 320.0f);
    EXPECT_FLOAT_EQ(float(series.Input(siLowerLimit)), 200.0f);
    ASSERT_EQ(series.Readings.size(), 3u);
    EXPECT_DOUBLE_EQ(series.Readings[0].Value, 120.5);
    EXPECT_DOUBLE_EQ(series.Readings[1].Value, 130.0);
    EXPECT_TRUE(IsNoValue(series.Readings[2].Value));
    EXPECT_EQ(series.Readings[2].Flags, 3);
    EXPECT_EQ(batch.CalibrationData().Name(0), QStringLiteral("Steel plate 3mm"));
    EXPECT_EQ(batch.CalibrationData().PointRaw(0, 5), 1000);
    EXPECT_EQ(batch.CalibrationData().PointRaw(1, 2), 1520118);
}

TEST_F(DirectImportTest, WithoutActiveBatchTheReadingsAreSavedAlone)
{
    // No active batch: the name shows "---" and the file holds the readings without limits.
    F.Model().ActiveBatch = NoEntry;
    TDirectImport import(F.E(), tuMicrometre);
    ASSERT_TRUE(import.Start());
    EXPECT_FALSE(import.HasActiveBatch());
    EXPECT_EQ(import.BatchName(), QStringLiteral("---"));
    import.List().Receive(QStringLiteral("1 99.0 um"));
    const QString file = Dir.filePath(QStringLiteral("live.dv7"));
    ASSERT_TRUE(import.Save(file));
    EXPECT_TRUE(F.Dialog.messages.isEmpty()) << F.Dialog.messages.join(u'\n').toStdString();
    TBatchObject batch(file);
    ASSERT_EQ(batch.Series(0).Readings.size(), 1u);
    EXPECT_TRUE(IsNoValue(batch.Series(0).Input(siUpperLimit)));
}

TEST_F(DirectImportTest, PartlyReadParametersAreLeftOutAndSaid)
{
    TDirectImport import(F.E(), tuMicrometre);
    ASSERT_TRUE(import.Start());
    import.List().Receive(QStringLiteral("1 120.5 um"));
    // The limits are read, then the calibration names get no answer.
    ASSERT_TRUE(F.Sim->Faults().Add(QStringLiteral("drop=FPR(CALNAME):*")));
    const QString file = Dir.filePath(QStringLiteral("live.dv7"));
    ASSERT_TRUE(import.Save(file)) << import.LastError().toStdString();
    EXPECT_TRUE(F.Dialog.messages.contains(TDirectImport::ParametersLeftOutText))
        << F.Dialog.messages.join(u'\n').toStdString();

    TBatchObject batch(file);
    ASSERT_FALSE(batch.FileRejected());
    ASSERT_EQ(batch.Series(0).Readings.size(), 1u);
    EXPECT_DOUBLE_EQ(batch.Series(0).Readings[0].Value, 120.5);
    EXPECT_TRUE(IsNoValue(batch.Series(0).Input(siUpperLimit))); // read, but not kept
    EXPECT_NE(batch.CalTypeNumber(), 7);
    EXPECT_EQ(batch.GaugeSerial(), QStringLiteral("70412"));
}

TEST_F(DirectImportTest, AFailedSaveKeepsTheReadingsAndSaysWhy)
{
    TDirectImport import(F.E(), tuMicrometre);
    ASSERT_TRUE(import.Start());
    import.List().Receive(QStringLiteral("65 120.5 um"));
    // The folder does not exist, so the save fails, writes nothing and keeps the listed reading
    // for a retry.
    const QString file = Dir.filePath(QStringLiteral("missing/folder/live.dv7"));
    EXPECT_FALSE(import.Save(file));
    EXPECT_FALSE(import.LastError().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(import.List().Readings().size(), 1u);
    // Saved on a second try.
    ASSERT_TRUE(import.Save(Dir.filePath(QStringLiteral("live.dv7"))));
}

// Readings that arrive while the parameters are read are listed; they are
// not taken for the answers of the parameter reads.
TEST(DirectImportBusyLink, ReadingsDuringTransactionsAreNoAnswers)
{
    QTemporaryDir dir;
    // Copies the full-gauge scenario with 400 data-output readings sent 1 ms apart, so readings
    // keep arriving during every parameter read.
    QFile in(TGaugeSimulator::ScenarioPath(QStringLiteral("full-gauge")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QJsonObject json = QJsonDocument::fromJson(in.readAll()).object();
    QJsonArray items;
    for (int i = 0; i < 400; ++i)
        items.append(100.0 + i);
    json.insert(QStringLiteral("dataOutput"), QJsonObject{{QStringLiteral("intervalMs"), 1}, {QStringLiteral("items"), items}});
    const QString scenario = dir.filePath(QStringLiteral("busy.json"));
    QFile out(scenario);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(json).toJson());
    out.close();

    TExplorerFixture f(scenario);
    ASSERT_TRUE(f.Connect());
    // Late answers: readings come in while the PC waits for them.
    ASSERT_TRUE(f.Sim->Faults().Add(QStringLiteral("delay=15")));
    TDirectImport import(f.E(), tuMicrometre);
    ASSERT_TRUE(import.Start());
    WaitForReadings(import, 5);
    const QString file = dir.filePath(QStringLiteral("busy.dv7"));
    ASSERT_TRUE(import.Save(file));
    EXPECT_TRUE(f.Dialog.messages.filter(QStringLiteral("error")).isEmpty()) << f.Dialog.messages.join(u'\n').toStdString();
    TBatchObject batch(file);
    // The batch parameters are read correctly despite the interleaved readings.
    EXPECT_EQ(batch.CalTypeNumber(), 7);
    EXPECT_FLOAT_EQ(float(batch.Series(0).Input(siUpperLimit)), 320.0f);
    EXPECT_EQ(batch.CalibrationData().PointRaw(1, 2), 1520118);
    EXPECT_TRUE(import.Finish());
    // Finish sets back the switch that Start turned on.
    EXPECT_EQ(OutputSwitch(f.Model()), 1);
}

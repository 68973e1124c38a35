/*
 * End-to-end tests of new-batch: gaugesim runs a named scenario on a pseudo-terminal, the
 * dalvo7-cli creates a batch there, and the state the simulator wrote on ending is searched for
 * the new entry. NewBatchOn owns the temporary folder and the simulator for one run, hands back
 * the command line's result through its out parameter, and reads the state only after the
 * simulator's scope has closed. The tests check unit conversion into gauge parameters, rollback on
 * a refused write, filling an empty compact entry, and usage errors that must stop before anything
 * is written.
 */
#include "CliProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Depth-first through nested "entries"; the first entry whose "batch" matches wins, and an empty
// object means none was found.
QJsonObject FindBatch(const QJsonArray &list, const QString &name)
{
    for (const QJsonValue &value : list) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QStringLiteral("batch")).toString() == name)
            return entry;
        const QJsonObject inner = FindBatch(entry.value(QStringLiteral("entries")).toArray(), name);
        if (!inner.isEmpty())
            return inner;
    }
    return {};
}

// Runs new-batch against gaugesim and gives the gauge's state afterwards.
QJsonObject NewBatchOn(const QString &scenario, const QStringList &faults, const QStringList &args, TCliRun &run)
{
    // The folder is removed when this function returns, so the state is read before that.
    QTemporaryDir dir;
    const QString stateFile = dir.filePath(QStringLiteral("state.json"));
    {
        // The scope ends the simulator so that its state file exists when read below.
        TSimProcess sim(scenario, faults, dir.path(), {QStringLiteral("--state-out"), stateFile});
        EXPECT_TRUE(sim.Started);
        run = RunCli(QStringLiteral("dalvo7-cli"),
                     QStringList{QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link, QStringLiteral("new-batch")} + args,
                     dir.path());
    }
    QFile file(stateFile);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

// Limits given in mils reach the gauge in micrometres, on both systems of
// the F/N sensor, with the settings asked for.
TEST(NewBatchE2e, LimitsInMilsAreWrittenInMicrometres)
{
    EnsureApp();
    TCliRun run;
    // 6 mils is 6 × 25.4 = 152.4 µm and 4 mil is 101.6 µm; both "mils" and "mil" must be
    // understood.
    const QJsonObject state = NewBatchOn(QStringLiteral("demo"), {},
        {QStringLiteral("Bridge 12\\Job 7"), QStringLiteral("--cal"), QStringLiteral("Manual"), QStringLiteral("--upper"),
         QStringLiteral("6 mils"), QStringLiteral("--lower"), QStringLiteral("4 mil"), QStringLiteral("--block-size"),
         QStringLiteral("5"), QStringLiteral("--mode"), QStringLiteral("continuous"), QStringLiteral("--user"), QStringLiteral("Bob")},
        run);
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // The printed path starts with the scenario's root directory name, and the backslash in the
    // argument separates folder from batch.
    EXPECT_EQ(run.Out.trimmed(), QStringLiteral("Solvanta 7 Demo\\Bridge 12\\Job 7"));
    const QJsonObject entry = FindBatch(state[QStringLiteral("tree")].toArray(), QStringLiteral("Job 7"));
    ASSERT_FALSE(entry.isEmpty());
    EXPECT_EQ(entry[QStringLiteral("user")].toString(), QStringLiteral("Bob"));
    const QJsonObject p = entry[QStringLiteral("parameters")].toObject();
    // The test expects 2 for Manual calibration and 2 for continuous mode.
    EXPECT_EQ(p[QStringLiteral("CalTyp")].toInt(), 2);
    EXPECT_EQ(p[QStringLiteral("ParMeasMode")].toInt(), 2);
    EXPECT_EQ(p[QStringLiteral("ParBlkSize")].toInt(), 5);
    // Indices 1 and 2 are the sensor's two systems; each must get the same limits.
    for (int c = 1; c <= 2; ++c) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(p[QStringLiteral("ParHiLim[%1]").arg(c)].toDouble(), 152.4, 1e-4);
        EXPECT_NEAR(p[QStringLiteral("ParLoLim[%1]").arg(c)].toDouble(), 101.6, 1e-4);
    }
}

// A refused write leaves nothing behind and says so with exit code 1.
TEST(NewBatchE2e, RefusedWriteRollsBack)
{
    EnsureApp();
    TCliRun run;
    // The gauge refuses the write of ParHiLim, which --upper sets.
    const QJsonObject state = NewBatchOn(QStringLiteral("demo"), {QStringLiteral("nak=FPW(ParHiLim)")},
                                         {QStringLiteral("Job 8"), QStringLiteral("--upper"), QStringLiteral("150 um")}, run);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("Failed to create file: Job 8 !"))) << run.Err.toStdString();
    // The tree is checked too, so an entry left half-written counts as a failure even with the
    // right message.
    EXPECT_TRUE(FindBatch(state[QStringLiteral("tree")].toArray(), QStringLiteral("Job 8")).isEmpty());
}

// On a compact gauge the path names the empty entry that is filled.
TEST(NewBatchE2e, FillsAnEmptyCompactEntry)
{
    EnsureApp();
    TCliRun run;
    const QJsonObject state = NewBatchOn(QStringLiteral("compact-gauge"), {},
                                         {QStringLiteral("Batch 03"), QStringLiteral("--cal"), QStringLiteral("Rough"),
                                          QStringLiteral("--offset"), QStringLiteral("0,02 mm")}, run);
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QJsonObject p = FindBatch(state[QStringLiteral("tree")].toArray(), QStringLiteral("Batch 03"))[QStringLiteral("parameters")].toObject();
    // The test expects 5 for Rough.
    EXPECT_EQ(p[QStringLiteral("CalTyp[1]")].toInt(), 5);
    EXPECT_NEAR(p[QStringLiteral("ParOffset[1]")].toDouble(), 20.0, 1e-4);
}

// new-batch refuses, before anything is written, what the gauge's sensor
// does not offer or what the gauge could not take; exit code 2 each time.
TEST(NewBatchE2e, RefusesChoicesTheGaugeDoesNotOffer)
{
    EnsureApp();
    struct TCase { const char *args; const char *message; };
    // For each scenario, arguments joined by '|' and a text that must appear in the error output.
    const std::vector<std::pair<const char *, std::vector<TCase>>> scenarios = {
        {"demo", {
            {"Bridge 12\\Girder 3", "already exists"},
            {"Bridge 12\\Girder/5", "No directory"},
            {"Bridge 12\\Longer than fifteen", "longer than 15"},
            {"Nowhere\\Job", "No directory Nowhere"},
            {"Job|--cal|Bogus", "is not offered"},
            {"Job|--rough|3 um", "does not apply to calibration mode Factory"},
            {"Job|--cal|SSPC|--block-size|2", "from 3 to 100"},
            {"Job|--cal|Manual|--upper|5 feet", "is not a thickness"},
            {"Job|--mode|sometimes", "Usage"},
            {"Job|--from|/nonexistent.dv7", "Cannot read"},
        }},
        {"compact-gauge", {{"Batch 01", "holds a batch already"}}},
        {"hall-gauge", {{"Bottle 2|--mode|single", "cannot be chosen"}}},
    };
    for (const auto &[scenario, cases] : scenarios) {
        QTemporaryDir dir;
        // One simulator per scenario serves all its cases, which works because every case is
        // refused before the gauge is written.
        TSimProcess sim(QString::fromLatin1(scenario), {}, dir.path());
        ASSERT_TRUE(sim.Started);
        for (const TCase &c : cases) {
            SCOPED_TRACE(std::string(scenario) + ": " + c.args);
            const QStringList args = QStringList{QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link,
                                                 QStringLiteral("new-batch")}
                + QString::fromUtf8(c.args).split(u'|');
            const TCliRun run = RunCli(QStringLiteral("dalvo7-cli"), args, dir.path());
            // Exit code 2 marks a refusal before writing, unlike the 1 of a refused write.
            EXPECT_EQ(run.ExitCode, 2) << run.Err.toStdString();
            EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.message))) << run.Err.toStdString();
        }
    }
}

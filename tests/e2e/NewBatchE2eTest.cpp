#include "CliProcess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// new-batch refuses, before anything is written, what the gauge's sensor
// does not offer or what the gauge could not take; exit code 2 each time.
TEST(NewBatchE2e, RefusesChoicesTheGaugeDoesNotOffer)
{
    EnsureApp();
    struct TCase { const char *args; const char *message; };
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
        TSimProcess sim(QString::fromLatin1(scenario), {}, dir.path());
        ASSERT_TRUE(sim.Started);
        for (const TCase &c : cases) {
            SCOPED_TRACE(std::string(scenario) + ": " + c.args);
            const QStringList args = QStringList{QStringLiteral("--port"), QStringLiteral("serial:") + sim.Link,
                                                 QStringLiteral("new-batch")}
                + QString::fromUtf8(c.args).split(u'|');
            const TCliRun run = RunCli(QStringLiteral("dalvo7-cli"), args, dir.path());
            EXPECT_EQ(run.ExitCode, 2) << run.Err.toStdString();
            EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.message))) << run.Err.toStdString();
        }
    }
}

/*
 * End-to-end tests of the materials command: gaugesim runs the "ultrasonic-gauge" scenario on a
 * pseudo-terminal and the kavra7-cli talks to it. A fixture owns a temporary folder that serves as
 * working folder and holds a PC material database, seeded before the gauge is started. Each test
 * reads back the gauge's material list through the JSON output, the database file's bytes, the
 * exit code and the messages on stdout and stderr. Syncing is checked without a direction, towards
 * the gauge, with a refused write and with bad usage.
 */
#include "CliProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Dir outlives each test's calls; Sim stays empty until StartGauge, so Cli and GaugeNames need it
// to have run first.
class MaterialsE2e : public ::testing::Test
{
protected:
    void SetUp() override { EnsureApp(); }

    void StartGauge(const QStringList &faults = {})
    {
        // Started with no state file, so these tests see the gauge only through the command line.
        Sim.emplace(QStringLiteral("ultrasonic-gauge"), faults, Dir.path());
        ASSERT_TRUE(Sim->Started);
    }
    // Prefixes every call with the simulator's pseudo-terminal; the program can be swapped to
    // check that another command line rejects the command.
    TCliRun Cli(const QStringList &args, const QString &program = QStringLiteral("kavra7-cli"))
    {
        return RunCli(program, QStringList{QStringLiteral("--port"), QStringLiteral("serial:") + Sim->Link} + args,
                      Dir.path());
    }
    // Where the tests expect the command line to keep its material database, below Dir.
    QString DatabasePath() const { return Dir.filePath(QStringLiteral("documents/Kavra 7/Material.DB")); }
    void SeedDatabase(const QByteArray &content)
    {
        // Creates the "documents/Kavra 7" folder first, since QFile does not create missing
        // folders.
        QDir().mkpath(QFileInfo(DatabasePath()).path());
        QFile file(DatabasePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Each material as "name speed" in the order the gauge lists them; a failed call gives an
    // empty list.
    QStringList GaugeNames()
    {
        const TCliRun run = Cli({QStringLiteral("materials"), QStringLiteral("--json")});
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        QStringList names;
        for (const QJsonValue &v : QJsonDocument::fromJson(run.Out.toUtf8()).array())
            names << QStringLiteral("%1 %2").arg(v[QStringLiteral("name")].toString()).arg(v[QStringLiteral("speed")].toInt());
        return names;
    }

    QTemporaryDir Dir;
    std::optional<TSimProcess> Sim;
};

// Oak is marked User=1 and Steel User=0, in the database's CRLF line format.
const QByteArray OakDatabase = "[Oak]\r\nUser=1\r\nSpeed=4000\r\n[Steel]\r\nUser=0\r\nSpeed=5900\r\n";

} // namespace

TEST_F(MaterialsE2e, ListsTheGaugesMaterials)
{
    StartGauge();
    // The scenario's four materials, in the gauge's own order.
    EXPECT_EQ(GaugeNames(), (QStringList{QStringLiteral("Lacquer 2350"), QStringLiteral("Epoxy primer 2480"),
                                         QStringLiteral("Epoxy top 2560"), QStringLiteral("PVC 2380")}));
    const TCliRun plain = Cli({QStringLiteral("materials")});
    EXPECT_EQ(plain.ExitCode, 0);
    EXPECT_TRUE(plain.Out.contains(QStringLiteral("Epoxy primer     2480 m/s"))) << plain.Out.toStdString();
}

TEST_F(MaterialsE2e, SyncWithoutDirectionOnlyFillsThePcDatabase)
{
    SeedDatabase(OakDatabase);
    StartGauge();
    const TCliRun run = Cli({QStringLiteral("materials"), QStringLiteral("sync")});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Without a direction the PC side is filled and the gauge left as it was: Oak is only
    // reported, and the gauge still has four materials.
    EXPECT_TRUE(run.Out.contains(QStringLiteral("Not on the gauge: Oak = 4000 m/s")));
    EXPECT_FALSE(run.Err.contains(QStringLiteral("Transfer data successfully!")));
    EXPECT_EQ(GaugeNames().size(), 4);
    QFile db(DatabasePath());
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    const QByteArray stored = db.readAll();
    // PVC is taken from the gauge as a user entry, and Steel with User=0 is kept.
    EXPECT_TRUE(stored.contains("[PVC]\r\nUser=1\r\nSpeed=2380\r\n"));
    EXPECT_TRUE(stored.contains("[Steel]\r\nUser=0\r\n"));
}

TEST_F(MaterialsE2e, SyncToGaugeWritesEveryUserValue)
{
    SeedDatabase(OakDatabase);
    StartGauge();
    const TCliRun run = Cli({QStringLiteral("materials"), QStringLiteral("sync"), QStringLiteral("--to-gauge")});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("Transfer data successfully!")));
    // After the write the gauge lists ascending speeds, 2350 to 4000, with Oak added and Steel
    // (User=0) left out.
    EXPECT_EQ(GaugeNames(), (QStringList{QStringLiteral("Lacquer 2350"), QStringLiteral("PVC 2380"),
                                         QStringLiteral("Epoxy primer 2480"), QStringLiteral("Epoxy top 2560"),
                                         QStringLiteral("Oak 4000")}));
}

TEST_F(MaterialsE2e, RefusedWriteFailsWithTheMessageAndNoSuccess)
{
    SeedDatabase(OakDatabase);
    // The gauge refuses the material write, so the sync must end with exit code 1.
    StartGauge({QStringLiteral("nak=FFW:*")});
    const TCliRun run = Cli({QStringLiteral("materials"), QStringLiteral("sync"), QStringLiteral("--to-gauge")});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("Error writing material database !"))) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("incomplete")));
    EXPECT_FALSE(run.Err.contains(QStringLiteral("Transfer data successfully!")));
}

TEST_F(MaterialsE2e, UsageErrors)
{
    StartGauge();
    // Exit code 2 for both directions at once, for an unknown subcommand, and for the other
    // command line, which has no materials command.
    EXPECT_EQ(Cli({QStringLiteral("materials"), QStringLiteral("sync"), QStringLiteral("--to-gauge"),
                   QStringLiteral("--from-gauge")}).ExitCode, 2);
    EXPECT_EQ(Cli({QStringLiteral("materials"), QStringLiteral("extra")}).ExitCode, 2);
    EXPECT_EQ(Cli({QStringLiteral("materials")}, QStringLiteral("dalvo7-cli")).ExitCode, 2);
}

// Editing the gauge's tree end to end: mkdir, rename, rm and push of the
// command line against gaugesim on a pseudo-terminal, checked in the
// simulator's state.

#include "GaugeRun.h"

#include "store/batch/BatchObject.h"
#include "support/BatchFolderFixture.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// "a/b" paths of every element in the state, with " (empty)" for an
// empty batch entry.
void CollectPaths(const QJsonArray &list, const QString &prefix, QStringList &paths)
{
    // Each entry is checked for each of the keys directory, batch and parameterSet. An entry with
    // none of them adds nothing, and its children are skipped.
    for (const QJsonValue &value : list) {
        const QJsonObject entry = value.toObject();
        for (const char *kind : {"directory", "batch", "parameterSet"}) {
            if (!entry.contains(QLatin1String(kind)))
                continue;
            const QString path = prefix + entry.value(QLatin1String(kind)).toString();
            // The " (empty)" mark goes only on the listed path, and children get the plain path
            // plus '/'. So {"directory": "Bridge 12", "entries": [{"batch": "Girder 3"}]} gives
            // "Bridge 12" and "Bridge 12/Girder 3".
            paths << path + (entry.value(QStringLiteral("empty")).toBool() ? QStringLiteral(" (empty)") : QString());
            CollectPaths(entry.value(QStringLiteral("entries")).toArray(), path + u'/', paths);
        }
    }
}

// Walks the state's tree depth first, with each parent before its children and in the tree's own
// order; the DirectMode-first check relies on this.
QStringList Paths(const QJsonObject &state)
{
    QStringList paths;
    CollectPaths(state.value(QStringLiteral("tree")).toArray(), QString(), paths);
    return paths;
}

// "insert NAME" / "delete NAME" in the order the gauge carried them out.
QStringList TreeChanges(const QJsonObject &state)
{
    QStringList list;
    // Changes of any other kind are ignored, and the order of the array is kept.
    for (const QJsonValue &change : state.value(QStringLiteral("changes")).toArray()) {
        const QString what = change[QStringLiteral("what")].toString();
        if (what == QLatin1String("insert") || what == QLatin1String("delete"))
            list << what + u' ' + change[QStringLiteral("name")].toString();
    }
    return list;
}

// Takes the values of the readings of series 0 only, in stored order.
std::vector<double> Values(const QString &file)
{
    TBatchObject batch(file);
    std::vector<double> values;
    for (const TReadingRecord &record : batch.Series(0).Readings)
        values.push_back(record.Value);
    return values;
}

// Each test gets its own temporary folder, used for the simulator and for local batch folders.
class TreeEditE2e : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        ASSERT_TRUE(FDir.isValid());
    }
    QString Dir() const { return FDir.path(); }
    QString Path(const QString &relative) const { return FDir.filePath(relative); }

    QTemporaryDir FDir;
};

} // namespace

TEST_F(TreeEditE2e, NamesOnCreateAndRename)
{
    TGaugeRun gauge(QStringLiteral("full-gauge"), {}, Dir());
    ASSERT_TRUE(gauge.Started());
    // A backslash separates levels. The new name is cut to 15 characters, so "Measurement 2024 A"
    // becomes "Measurement 202", and that name is printed.
    const TCliRun made = gauge.Cli({QStringLiteral("mkdir"), QStringLiteral("Bridge 12\\Measurement 2024 A")});
    ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
    EXPECT_EQ(made.Out.trimmed(), QStringLiteral("Bridge 12\\Measurement 202"));
    // "Measurement 2024 B" is cut to the same name, so it is refused with exit 2 and the message
    // shown.
    const TCliRun twin = gauge.Cli({QStringLiteral("mkdir"), QStringLiteral("Bridge 12\\Measurement 2024 B")});
    EXPECT_EQ(twin.ExitCode, 2);
    EXPECT_TRUE(twin.Err.contains(QStringLiteral("The name you enterd already exists !"))) << twin.Err.toStdString();
    // A slash inside a name is refused as a usage error.
    EXPECT_EQ(gauge.Cli({QStringLiteral("mkdir"), QStringLiteral("Bridge 12\\a/b")}).ExitCode, 2);

    const TCliRun renamed = gauge.Cli({QStringLiteral("rename"), QStringLiteral("Bridge 12\\Girder 3"), QStringLiteral("Girder 3 east")});
    ASSERT_EQ(renamed.ExitCode, 0) << renamed.Err.toStdString();
    // Renaming onto an existing sibling is refused the same way, and so is renaming DirectMode.
    const TCliRun sibling = gauge.Cli({QStringLiteral("rename"), QStringLiteral("Bridge 12\\Girder 3 east"), QStringLiteral("Girder 4")});
    EXPECT_EQ(sibling.ExitCode, 2);
    EXPECT_TRUE(sibling.Err.contains(QStringLiteral("The name you enterd already exists !")));
    EXPECT_EQ(gauge.Cli({QStringLiteral("rename"), QStringLiteral("DirectMode"), QStringLiteral("Other")}).ExitCode, 2);

    const QJsonObject state = gauge.State();
    const QStringList paths = Paths(state);
    for (const char *path : {"Bridge 12/Measurement 202", "Bridge 12/Girder 3 east", "Bridge 12/Girder 4", "DirectMode"})
        EXPECT_TRUE(paths.contains(QString::fromLatin1(path))) << path;
    // Only the one created directory is logged; renames and refused commands add no insert or
    // delete.
    EXPECT_EQ(TreeChanges(state), QStringList{QStringLiteral("insert Measurement 202")});
}

// Batches first, directories from the deepest up; DirectMode survives.
// Without --yes only the list comes out.
TEST_F(TreeEditE2e, RecursiveDeleteInOrder)
{
    TGaugeRun gauge(QStringLiteral("full-gauge"), {}, Dir());
    ASSERT_TRUE(gauge.Started());
    const QStringList order = {QStringLiteral("Bridge 12\\Girder 3"), QStringLiteral("Bridge 12\\Girder 4"),
                               QStringLiteral("Bridge 12\\Pier 2\\Bearing plate"), QStringLiteral("Bridge 12\\Pier 2"),
                               QStringLiteral("Bridge 12")};
    // Without --yes the command only lists the order: batches first, then directories from the
    // deepest up. The change log below shows that this run deleted nothing.
    const TCliRun listed = gauge.Cli({QStringLiteral("rm"), QStringLiteral("--recursive"), QStringLiteral("Bridge 12")});
    ASSERT_EQ(listed.ExitCode, 0) << listed.Err.toStdString();
    EXPECT_EQ(listed.Out.trimmed().split(u'\n'), order);
    EXPECT_EQ(gauge.Cli({QStringLiteral("rm"), QStringLiteral("--yes"), QStringLiteral("Bridge 12")}).ExitCode, 2); // needs --recursive
    const TCliRun removed = gauge.Cli({QStringLiteral("rm"), QStringLiteral("--recursive"), QStringLiteral("--yes"), QStringLiteral("Bridge 12")});
    ASSERT_EQ(removed.ExitCode, 0) << removed.Err.toStdString();

    const QJsonObject state = gauge.State();
    EXPECT_EQ(TreeChanges(state), (QStringList{QStringLiteral("delete Girder 3"), QStringLiteral("delete Girder 4"),
                                               QStringLiteral("delete Bearing plate"), QStringLiteral("delete Pier 2"),
                                               QStringLiteral("delete Bridge 12")}));
    // DirectMode stays and is still the first element of the tree.
    EXPECT_EQ(Paths(state).first(), QStringLiteral("DirectMode"));
    EXPECT_FALSE(Paths(state).contains(QStringLiteral("Bridge 12")));
}

TEST_F(TreeEditE2e, ParameterSetInUseStays)
{
    TGaugeRun gauge(QStringLiteral("ultrasonic-gauge"), {}, Dir());
    ASSERT_TRUE(gauge.Started());
    // The ultrasonic scenario is driven with kavra7-cli. The delete ends with exit 1 because one
    // parameter set is used by a batch.
    const TCliRun run = gauge.Cli({QStringLiteral("rm"), QStringLiteral("--recursive"), QStringLiteral("--yes"), QStringLiteral("Parameter sets")},
                                  QStringLiteral("kavra7-cli"));
    EXPECT_EQ(run.ExitCode, 1) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(
        QStringLiteral("The parameter set \"Epoxy on concre\" is used in batch \"Garage floor\" and therefore cannot be deleted.")))
        << run.Err.toStdString();
    const QStringList paths = Paths(gauge.State());
    // The used set and Lacquer on wood remain, while PP bumper is gone.
    EXPECT_TRUE(paths.contains(QStringLiteral("Parameter sets/Epoxy on concre")));
    EXPECT_TRUE(paths.contains(QStringLiteral("Parameter sets/Lacquer on wood")));
    EXPECT_FALSE(paths.contains(QStringLiteral("Parameter sets/PP bumper")));
}

TEST_F(TreeEditE2e, CompactRmLeavesAnEmptyEntry)
{
    TGaugeRun gauge(QStringLiteral("compact-gauge"), {}, Dir());
    ASSERT_TRUE(gauge.Started());
    // On the compact gauge, removed batches stay as entries marked empty, whatever order the names
    // were given in, and Batch 02 is untouched.
    const TCliRun run = gauge.Cli({QStringLiteral("rm"), QStringLiteral("--yes"), QStringLiteral("Batch 04"), QStringLiteral("Batch 01")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QStringList paths = Paths(gauge.State());
    EXPECT_TRUE(paths.contains(QStringLiteral("Batch 01 (empty)")));
    EXPECT_TRUE(paths.contains(QStringLiteral("Batch 04 (empty)")));
    EXPECT_TRUE(paths.contains(QStringLiteral("Batch 02")));
}

// A folder tree becomes the same tree, an existing directory is filled, and
// the pushed batches download with their readings.
TEST_F(TreeEditE2e, PushedTreeComesBack)
{
    const std::vector<double> readings = {101.5, 99.0, 250.2};
    // The three batches are: one named "Deck east" with three readings; one with an empty name,
    // which shows on the gauge as the file's base name p1; and one for an existing directory.
    WriteFolderBatch(Path(QStringLiteral("Job/Deck/d1.dv7")), QStringLiteral("Deck east"), readings);
    WriteFolderBatch(Path(QStringLiteral("Job/Pier/p1.dv7")), QString());
    WriteFolderBatch(Path(QStringLiteral("Fill/Bridge 12/new.dv7")), QStringLiteral("Girder 9"));
    TGaugeRun gauge(QStringLiteral("full-gauge"), {}, Dir());
    ASSERT_TRUE(gauge.Started());

    // --dry-run prints the planned gauge paths, with backslashes between levels.
    const TCliRun dry = gauge.Cli({QStringLiteral("push"), Path(QStringLiteral("Job")), QStringLiteral("--dry-run")});
    ASSERT_EQ(dry.ExitCode, 0) << dry.Err.toStdString();
    EXPECT_TRUE(dry.Out.contains(QStringLiteral("Job\\Deck\\Deck east")));
    // Pushing Job creates Job itself on the gauge, with Deck and Pier below it.
    const TCliRun pushed = gauge.Cli({QStringLiteral("push"), Path(QStringLiteral("Job"))});
    ASSERT_EQ(pushed.ExitCode, 0) << pushed.Err.toStdString();
    // --contents-only puts the children of Fill at the root. Its Bridge 12 therefore goes into the
    // existing directory, and only the new batch is printed.
    const TCliRun filled = gauge.Cli({QStringLiteral("push"), Path(QStringLiteral("Fill")), QStringLiteral("--contents-only")});
    ASSERT_EQ(filled.ExitCode, 0) << filled.Err.toStdString();
    EXPECT_EQ(filled.Out.trimmed(), QStringLiteral("Bridge 12\\Girder 9"));
    // Downloads the pushed batch by its gauge path to check that its readings survived.
    const TCliRun back = gauge.Cli({QStringLiteral("download"), QStringLiteral("Job\\Deck\\Deck east"), QStringLiteral("--to"), Path(QStringLiteral("back"))});
    ASSERT_EQ(back.ExitCode, 0) << back.Err.toStdString();

    const QJsonObject state = gauge.State();
    const QStringList paths = Paths(state);
    for (const char *path : {"Job", "Job/Deck", "Job/Pier", "Job/Deck/Deck east", "Job/Pier/p1", "Bridge 12/Girder 9"})
        EXPECT_TRUE(paths.contains(QString::fromLatin1(path))) << path;
    EXPECT_EQ(TreeChanges(state).filter(QStringLiteral("Bridge 12")), QStringList()); // filled, not made again
    QDirIterator files(Path(QStringLiteral("back")), {QStringLiteral("*.dv7")}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(files.hasNext());
    const std::vector<double> values = Values(files.next());
    ASSERT_EQ(values.size(), readings.size());
    // Readings come back within 0.05 of what was written.
    for (size_t i = 0; i < readings.size(); ++i)
        EXPECT_NEAR(values[i], readings[i], 0.05) << i;
}

// A collision is refused before anything is written; levels beyond the
// gauge's depth are skipped with a warning.
TEST_F(TreeEditE2e, PushRefusesCollisionsAndSkipsTooDeepLevels)
{
    // Both names would become "Measurement 202" on the gauge, as mkdir showed above, so the push
    // collides.
    WriteFolderBatch(Path(QStringLiteral("Twins/Measurement 2024 A/a.dv7")), QStringLiteral("A"));
    WriteFolderBatch(Path(QStringLiteral("Twins/Measurement 2024 B/b.dv7")), QStringLiteral("B"));
    WriteFolderBatch(Path(QStringLiteral("Deep/L2/L3/L4/x.dv7")), QStringLiteral("X"));
    WriteFolderBatch(Path(QStringLiteral("Deep/L2/y.dv7")), QStringLiteral("Y"));
    TGaugeRun gauge(QStringLiteral("full-gauge"), {}, Dir());
    ASSERT_TRUE(gauge.Started());
    const TCliRun twins = gauge.Cli({QStringLiteral("push"), Path(QStringLiteral("Twins"))});
    // The push exits with 2, and the error names both folders.
    EXPECT_EQ(twins.ExitCode, 2);
    EXPECT_TRUE(twins.Err.contains(QStringLiteral("Measurement 2024 A\" and \""))) << twins.Err.toStdString();
    // Pier 2 is at level 2: Deep (3), L2 (4), L3 (5); L4 is one too many.
    const TCliRun deep = gauge.Cli({QStringLiteral("push"), Path(QStringLiteral("Deep")), QStringLiteral("--to"), QStringLiteral("Bridge 12\\Pier 2")});
    EXPECT_EQ(deep.ExitCode, 0) << deep.Err.toStdString();
    EXPECT_TRUE(deep.Err.contains(QStringLiteral("a maximum number of 5 directory levels"))) << deep.Err.toStdString();

    const QJsonObject state = gauge.State();
    const QStringList paths = Paths(state);
    // No Measurement element appears at all, so the refused push left no trace.
    EXPECT_TRUE(paths.filter(QStringLiteral("Measurement")).isEmpty());
    // Batches show by their names (Y, not y), and L3 is created. Nothing of L4 or its batch x
    // arrives, while the push still exits 0.
    EXPECT_TRUE(paths.contains(QStringLiteral("Bridge 12/Pier 2/Deep/L2/Y")));
    EXPECT_TRUE(paths.contains(QStringLiteral("Bridge 12/Pier 2/Deep/L2/L3")));
    EXPECT_TRUE(paths.filter(QStringLiteral("L4")).isEmpty());
}

// Lost answers on inserts and deletes end in the asked state; a delete the
// gauge refuses ends with exit 1 and a list of what is left.
TEST_F(TreeEditE2e, LostAnswersEndInTheAskedStateOrSayWhatIsLeft)
{
    {
        // The inner block scopes this first TGaugeRun, so it is destroyed before the second one,
        // which uses its own folder. The drop faults must not change the outcome.
        TGaugeRun gauge(QStringLiteral("full-gauge"), {QStringLiteral("drop=FTI:1"), QStringLiteral("drop=FTD:1"), QStringLiteral("drop=FTD:3")},
                        Dir());
        ASSERT_TRUE(gauge.Started());
        const TCliRun made = gauge.Cli({QStringLiteral("mkdir"), QStringLiteral("Job 7")});
        EXPECT_EQ(made.ExitCode, 0) << made.Err.toStdString();
        const TCliRun removed = gauge.Cli({QStringLiteral("rm"), QStringLiteral("-r"), QStringLiteral("--yes"), QStringLiteral("Tank 4")});
        EXPECT_EQ(removed.ExitCode, 0) << removed.Err.toStdString();
        const QJsonObject state = gauge.State();
        // Tank 4 shell and Tank 4 roof are deleted before Tank 4 itself, each logged exactly once
        // despite the faults.
        EXPECT_EQ(TreeChanges(state), (QStringList{QStringLiteral("insert Job 7"), QStringLiteral("delete Tank 4 shell"),
                                                   QStringLiteral("delete Tank 4 roof"), QStringLiteral("delete Tank 4")}));
    }
    QTemporaryDir other;
    // With this reply fault the gauge refuses a delete. The command exits 1 and lists what remains
    // under "Still on the gauge:", and the state confirms it.
    TGaugeRun gauge(QStringLiteral("full-gauge"), {QStringLiteral("reply=01@FTD:2")}, other.path());
    ASSERT_TRUE(gauge.Started());
    const TCliRun refused = gauge.Cli({QStringLiteral("rm"), QStringLiteral("-r"), QStringLiteral("--yes"), QStringLiteral("Tank 4")});
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_TRUE(refused.Err.contains(QStringLiteral("Still on the gauge:"))) << refused.Err.toStdString();
    EXPECT_TRUE(refused.Err.contains(QStringLiteral("Tank 4\\Tank 4 roof")));
    EXPECT_TRUE(Paths(gauge.State()).contains(QStringLiteral("Tank 4/Tank 4 roof")));
}
